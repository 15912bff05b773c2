// The system services without the host layer.
#include "support/bare_services.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "services/system.h"
#include "support/virtual_time.h"

namespace qvl {

Result tst() { return kOk; }

namespace test {
namespace {

void require(Result result, const char* step) {
  if (result == kOk) return;
  std::fprintf(stderr, "%s failed with %d.\n", step, result);
  std::abort();
}

}  // namespace

void startServices() {
  static bool started = false;
  if (std::exchange(started, true)) return;
  require(SInit(), "SInit");
  // ThreadSanitizer reports a thread that has ended and was never joined.
  std::atexit([] { SDeInit(); });
}

ScopedTask::ScopedTask(U8 ent, ActvFn actvFn) : ent_(ent) {
  require(SRegOvraTsk(ent, 0, TSK_NORMAL, 0, nullptr, actvFn), "SRegOvraTsk");
  require(SCreateSysTsk(0, &systemTask_), "SCreateSysTsk");
  require(SAttachOvraTsk(ent, 0, systemTask_), "SAttachOvraTsk");
}

ScopedTask::~ScopedTask() {
  SDetachOvraTsk(ent_, 0);
  SDeregOvraTsk(ent_, 0);
  SDestroySysTsk(systemTask_);
  waitUntilIdle();  // returns at once on the real clock
}

}  // namespace test
}  // namespace qvl
