// What a message costs: taking it, filling it, sharing it and giving it back.
#include <benchmark/benchmark.h>

#include <array>

#include "services/message/bytes.h"
#include "support/bare_services.h"

namespace qvl {
namespace {

// Times four message operations on one region and pool, each in a loop of its own, with the
// services started in `main` before any of them runs.
constexpr std::array<U8, 32> kPayload{};

void getFillPut(benchmark::State& state) {
  for ([[maybe_unused]] auto _ : state) {
    Buffer* mBuf = nullptr;
    SGetMsg(kDefaultRegion, QVL_POOL_128, &mBuf);
    SAddPstMsgMult(kPayload.data(), kPayload.size(), mBuf);
    SPutMsg(mBuf);
  }
}
// The second run has four threads taking from the same region and pool at once.
BENCHMARK(getFillPut)->Name("SGetMsg + 32 octets + SPutMsg")->Threads(1)->Threads(4);

void addAndRemoveOctet(benchmark::State& state) {
  const Message message = Message::create(kDefaultRegion, QVL_POOL_128, kPayload);
  U8 octet = 0;
  for ([[maybe_unused]] auto _ : state) {
    // Each pass takes off the octet it put on, so the message does not grow from pass to pass.
    SAddPreMsg(octet, message.get());
    SRemPreMsg(&octet, message.get());
  }
}
BENCHMARK(addAndRemoveOctet)->Name("SAddPreMsg + SRemPreMsg");

void share(benchmark::State& state) {
  const Message message = Message::create(kDefaultRegion, QVL_POOL_128, kPayload);
  // The copy is a temporary that dies at the end of the statement, so giving it back is timed too.
  for ([[maybe_unused]] auto _ : state)
    Message::copyOf(message.get(), kDefaultRegion, QVL_POOL_128);
}
BENCHMARK(share)->Name("SCpyMsgMsg + SPutMsg");

void checkResources(benchmark::State& state) {
  S16 level = 0;
  for ([[maybe_unused]] auto _ : state) SChkRes(kDefaultRegion, QVL_POOL_128, &level);
}
BENCHMARK(checkResources)->Name("SChkRes");

}  // namespace
}  // namespace qvl

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qvl::test::startServices();
  benchmark::RunSpecifiedBenchmarks();
}
