// A typical SETUP through the codec, each way. The yardstick is one plain copy of its event.
#include <benchmark/benchmark.h>

#include <cstring>

#include "support/codec_runs.h"

namespace qvl::test {
namespace {

// Times the codec on one SETUP in both directions, from octets to event and from event to octets,
// with a memcpy of the same decoded event to compare them against.
constexpr U8 kVariant = 14;

ConEvnt typicalEvent() { return Decoded(hex(kTypicalSetup), kVariant, kAsNetwork).msg.setup; }

void copyEvent(benchmark::State& state) {
  ConEvnt evnt = typicalEvent();
  ConEvnt copy;
  for ([[maybe_unused]] auto _ : state) {
    // Lets the compiler assume that the event is reached through its address, so it cannot drop
    // the copy or move it out of the loop.
    benchmark::DoNotOptimize(&evnt);
    std::memcpy(&copy, &evnt, sizeof copy);
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(copyEvent)->Name("memcpy of a ConEvnt");

void decodeAndConvert(benchmark::State& state) {
  const Octets octets = hex(kTypicalSetup);
  MfCb cb;
  PduHdr hdr;
  MfMsgStr msg;
  ConEvnt evnt;
  for ([[maybe_unused]] auto _ : state) {
    // `cb` goes from the header to the message and then gives the conversion its `msgIdx`, so the
    // three calls keep this order.
    mfDecHdr(cb, octets, hdr, kVariant, kAsNetwork);
    if (!isClean(mfDecMsg(cb, octets, msg))) state.SkipWithError("the SETUP is refused");
    mfCnvEvnt(evnt, {msg, cb.msgIdx}, kVariant);
  }
}
BENCHMARK(decodeAndConvert)->Name("SETUP: decode + convert");

void convertAndEncode(benchmark::State& state) {
  const ConEvnt evnt = typicalEvent();
  const PduHdr hdr = headerOf(MfMsgIdx::Setup, kVariant);
  MfCb cb;
  MfMsgStr msg;
  for ([[maybe_unused]] auto _ : state) {
    // A new output for each pass, so octets do not pile up.
    MfOctets out;
    mfCnvMsg(msg, MfMsgIdx::Setup, evnt, kVariant);
    mfEncHdr(cb, hdr, out, kVariant, kAsUser);
    if (!isClean(mfEncMsg(cb, msg, out))) state.SkipWithError("the SETUP is refused");
  }
}
BENCHMARK(convertAndEncode)->Name("SETUP: convert + encode");

}  // namespace
}  // namespace qvl::test

BENCHMARK_MAIN();
