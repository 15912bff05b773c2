// Loads the shared library as a host does and sets it to work, in real time. Then it either frees
// and unloads it ("unload"), or exits with status 42 while it runs ("exit").
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "exports/process.h"
#include "support/host/stack_config.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;

constexpr int kOwnStatus = 42;

void* library = nullptr;
std::atomic<int> framesSent{0};
std::atomic<int> criticalErrors{0};

void check(bool holds, const char* expectation) {
  if (holds) return;
  std::fprintf(stderr, "Failed: %s\n", expectation);
  std::_Exit(EXIT_FAILURE);
}

template <typename Condition>
void checkEventually(Condition condition, const char* expectation) {
  for (int tries = 0; tries < 1000 && !condition(); ++tries) std::this_thread::sleep_for(10ms);
  check(condition(), expectation);
}

template <typename... Args>
U16 call(const char* name, Args... args) {
  const AnyFunction function = findExport(library, name);
  check(function != nullptr, name);
  return reinterpret_cast<U16 (*)(Args...)>(function)(args...);
}

template <typename Record>
void request(const char* name, Record record) {
  Pst post = managementPost(record.hdr.entId.ent);
  check(call(name, &post, &record) == QVL_STATUS_OK, name);
}

// Nobody answers, so LAPD repeats its SABME every 10 ms: timers, posts and callbacks all run.
void startWorking() {
  const qvl_isdn_callbacks callbacks{
      .critical_error = [](const char*) { ++criticalErrors; },
      .phy_data_req = [](U16, qvl_l1_frame*) { return ++framesSent, kOk; },
      .phy_cntrl = [](U16, qvl_l1_cntrl* cntrl) { return cntrl->value = 1, kOk; }};
  call("qvl_isdn_init", &callbacks);

  StackConfig config;
  SpanConfig& span = config.addSpan();
  config.lapd.tmrRes = 1;
  span.lapdSap.t200 = 1;
  span.lapdSap.n200 = 10000;

  request("qvl_isdn_phy_config", configRequest(config.physical));
  request("qvl_isdn_phy_config", configRequest(span.span));
  request("qvl_isdn_q921_config", configRequest(config.lapd));
  request("qvl_isdn_q921_config", configRequest(span.link));
  request("qvl_isdn_q921_config", configRequest(span.lapdSap));
  request("qvl_isdn_q931_config", configRequest(config.q931));
  request("qvl_isdn_q931_config", configRequest(span.upperSap));
  request("qvl_isdn_q931_config", configRequest(span.interface));
  request("qvl_isdn_q931_config", configRequest(span.dataLinks.front()));
  request("qvl_isdn_q921_cntrl", controlRequest(QVL_ELMNT_PHY_LINK, BdCntrl{{}, QVL_ACTION_BIND}));
  request(
      "qvl_isdn_q931_cntrl",
      controlRequest(QVL_Q931_ELMNT_ALL_SAPS, InCntrl{{}, QVL_ACTION_BIND, QVL_SUBACTION_ELEMENT}));
  checkEventually([] { return framesSent >= 3; }, "the library transmits");
}

// Whether `later` holds every thread of `earlier`, and more.
bool addsThreads(const std::set<unsigned long>& earlier, const std::set<unsigned long>& later) {
  return later.size() > earlier.size() && std::ranges::includes(later, earlier);
}

int run(const char* path, bool unload) {
  // A sanitizer starts a thread of its own with the first, and the system lists a thread for a
  // moment after it has been joined: this process's own threads are those once that one is gone.
  unsigned long first = 0;
  std::thread([&first] { first = ownThreadId(); }).join();
  checkEventually([&] { return !threadIds().contains(first); }, "a joined thread is gone");
  const std::set<unsigned long> ownThreads = threadIds();

  library = loadLibrary(path);
  check(library != nullptr && isLoaded(path), "the library loads");
  startWorking();
  check(addsThreads(ownThreads, threadIds()), "the library has threads");
  if (!unload) return kOwnStatus;

  call("qvl_isdn_free");
  check(criticalErrors == 0, "there is no critical error");
  checkForLeaks();  // the memory region is never given back, and only the library points to it
  unloadLibrary(library);
  check(!isLoaded(path), "the library unloads");
  checkEventually([&] { return threadIds() == ownThreads; }, "no thread of the library is left");
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace qvl::test

int main(int argc, char** argv) {
  qvl::test::check(argc == 3, "the arguments are the library and \"unload\" or \"exit\"");
  return qvl::test::run(argv[1], argv[2] == std::string_view("unload"));
}
