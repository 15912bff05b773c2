// The processor id, the clocks and random numbers.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <random>

#include "platform/clock.h"
#include "services/error_log.h"
#include "services/system.h"

namespace qvl {
namespace {

using namespace std::chrono_literals;

constexpr int kDateTimeBaseYear = 1900;
constexpr int kMillisecondsPerTenth = 100;
constexpr U32 kMaxSysTime = 0x7fffffff;

static_assert(sizeof(DateTime) == 7);

}  // namespace

std::atomic<U16> detail::ownProcId{0};

Result SGetSysTime(U32* time) {
  if (time == nullptr) return nsLogError(ERRCLS_INT_PAR, 21, 0, "Null pointer");
  *time = (platform::now() / 100ms) & kMaxSysTime;
  return kOk;
}

namespace {

// The random numbers' state, one for the whole process. Not the C library's rand: that keeps a
// state for each thread on some systems, where a seed given on the start-up thread would never
// reach the layers' threads that draw Ri, and a host that seeds it for its own use would give
// every device the same sequence again.
std::atomic<U32> randomState{0};

// A draw adds this to the state, whose every value it thus visits once in 2^32 draws.
constexpr U32 kRandomStep = 0x9E3779B9;

// The operating system's entropy, or 0 where the standard library has no source of it.
U32 systemEntropy() {
  try {
    std::random_device device;
    return device() ^ (device() << 16);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

void seedRandom() {
  // Two terminals that start together must not draw the same Ri for their identity requests
  // (Q.921 5.3.2), so the seed differs between processes and between starts: the system's entropy,
  // mixed with the clocks and an address, in case that entropy is missing or predictable.
  const U32 entropy = systemEntropy();
  const auto epochTicks = static_cast<std::uint64_t>(platform::timeSinceEpoch().count());
  const auto uptimeTicks = static_cast<std::uint64_t>(platform::now().count());
  const auto address = reinterpret_cast<std::uintptr_t>(&entropy);
  const std::uint64_t mixed = epochTicks ^ (uptimeTicks << 21) ^ (address << 7) ^ entropy;
  seedRandom(static_cast<U32>(mixed ^ (mixed >> 32)));
}

void seedRandom(U32 seed) { randomState.store(seed, std::memory_order_relaxed); }

Result SRandom(U16* value) {
  if (value == nullptr) return nsLogError(ERRCLS_INT_PAR, 24, 0, "Null pointer");
  // Each draw takes a step of its own, on whichever thread; mixing spreads the step's bits, so
  // that draws one step apart have nothing in common.
  U32 mixed = randomState.fetch_add(kRandomStep, std::memory_order_relaxed) + kRandomStep;
  mixed = (mixed ^ (mixed >> 16)) * 0x7FEB352D;
  mixed = (mixed ^ (mixed >> 15)) * 0x846CA68B;
  mixed ^= mixed >> 16;
  *value = static_cast<U16>(mixed >> 16);
  return kOk;
}

Result SGetEpochMs(U32* ms) {
  if (ms == nullptr) return kFailed;
  *ms = static_cast<U32>(platform::timeSinceEpoch() / 1ms);
  return kOk;
}

Result SGetElapsedSecs(U32 refSecs, U32* secs, U32* usecs) {
  if (secs == nullptr || usecs == nullptr) return nsLogError(ERRCLS_INT_PAR, 22, 0, "Null pointer");
  const std::chrono::microseconds elapsed =
      platform::timeSinceEpoch() - std::chrono::seconds{refSecs};
  if (elapsed < 0s) return nsLogError(ERRCLS_DEBUG, 23, 0, "Reference time exceeds present time");
  *secs = static_cast<U32>(elapsed / 1s);
  *usecs = static_cast<U32>((elapsed % 1s).count());
  return kOk;
}

Result SSetSysDateTime(const DateTime* dt) {
  if (dt == nullptr) return nsLogError(ERRCLS_INT_PAR, 20, 0, "Null pointer");
  const platform::CalendarTime utc{.year = dt->year + kDateTimeBaseYear,
                                   .month = dt->month,
                                   .day = dt->day,
                                   .hour = dt->hour,
                                   .minute = dt->min,
                                   .second = dt->sec,
                                   .millisecond = dt->tenths * kMillisecondsPerTenth};
  return platform::setSystemClock(utc) ? kOk : kFailed;
}

void nsExitProcess() { std::exit(1); }

}  // namespace qvl

using namespace qvl;

uint16_t SFndProcId() { return ownProcessorId(); }

uint16_t SSetProcId(uint16_t procId) {
  detail::ownProcId.store(procId, std::memory_order_relaxed);
  return procId;
}

int16_t SGetDateTime(DateTime* dt) {
  if (dt == nullptr) return nsLogError(ERRCLS_INT_PAR, 19, 0, "Null pointer");
  const platform::CalendarTime now = platform::localTime();
  dt->month = now.month;
  dt->day = now.day;
  dt->year = now.year - kDateTimeBaseYear;
  dt->hour = now.hour;
  dt->min = now.minute;
  dt->sec = now.second;
  dt->tenths = now.millisecond / kMillisecondsPerTenth;
  return kOk;
}
