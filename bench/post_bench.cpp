// A posted round trip between two tasks, beside the least that two threads need for one.
#include <benchmark/benchmark.h>

#include <thread>
#include <utility>

#include "mailbox.h"
#include "platform/immortal.h"
#include "services/message/message.h"
#include "services/task/post.h"
#include "support/bare_services.h"

namespace qvl::test {
namespace {

constexpr int kRoundTrips = 1000;  // for each time that the measuring thread is woken

using bench::Mailbox;

void bareRoundTrip(benchmark::State& state) {
  constexpr int kPing = 1;
  constexpr int kStop = 2;
  Mailbox<int> there;
  Mailbox<int> back;
  const std::jthread echo([&] {
    while (there.take() == kPing) back.put(kPing);
  });
  for ([[maybe_unused]] auto _ : state) {
    there.put(kPing);
    back.take();
  }
  there.put(kStop);
}
BENCHMARK(bareRoundTrip)->UseRealTime();

int hopsLeft = 0;
Immortal<Mailbox<int>> finished;

Result bounce(Pst* pst, Buffer* mBuf) {
  if (--hopsLeft > 0) {
    std::swap(pst->srcEnt, pst->dstEnt);
    return SPostTsk(pst, mBuf);
  }
  SPutMsg(mBuf);
  finished->put(1);
  return kOk;
}

void postedRoundTrip(benchmark::State& state) {
  startServices();
  const ScopedTask lapd(ENT_LD, bounce);
  const ScopedTask q931(ENT_IN, bounce);
  const Pst pst{.dstEnt = ENT_LD, .srcEnt = ENT_IN};
  while (state.KeepRunningBatch(kRoundTrips)) {
    hopsLeft = 2 * kRoundTrips;
    SPostTsk(&pst, Message::create(kDefaultRegion, kDefaultPool).release());
    finished->take();
  }
}
BENCHMARK(postedRoundTrip)->UseRealTime();

}  // namespace
}  // namespace qvl::test

BENCHMARK_MAIN();
