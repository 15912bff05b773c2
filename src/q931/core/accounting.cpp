// The report on a call's numbers and duration.
#include <algorithm>

#include "q931/core/layer.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "services/system.h"

namespace qvl {
namespace {

// Measures how long a call was connected and reports that, with its two numbers, to the layer
// manager. The numbers are saved from the SETUP and the start time when the call connects, because
// the report reads them from the call's block. `accountForRelease` has to run while the state is
// still Active, and it passes over calls whose reference the peer chose.
constexpr U32 kLatestTime = 0x7FFFFFFF;  // the clock wraps after it
constexpr U32 kSecond = 10;
constexpr U32 kMinute = 60 * kSecond;
constexpr U32 kHour = 60 * kMinute;
constexpr U32 kDay = 24 * kHour;

// An absent number gives length 0 and digits that are all zero.
SavedNumber savedFrom(const auto& number) {
  SavedNumber saved;
  if (!isPresent(number)) return saved;
  const std::span<const U8> digits = octetsOf(number.nmbDigits);
  saved.len = static_cast<U8>(digits.size());  // the manager sees that a number was cut
  std::copy_n(digits.begin(), std::min(digits.size(), saved.digits.size()), saved.digits.begin());
  return saved;
}

}  // namespace

void inSaveCallNmbs(InNtc& call, const ConEvnt& setup) {
  call.calledNmb = savedFrom(setup.calledNmb);
  call.callingNmb = savedFrom(setup.callingNmb[0]);
}

void noteConnectTime(InNtc& call) {
  if (inLayer.acntOn) SGetSysTime(&call.startTime);
}

U32 inCalcCallDur(const InNtc& call) {
  U32 now = 0;
  SGetSysTime(&now);
  const U32 elapsed =
      call.startTime > now ? now + (kLatestTime - call.startTime) : now - call.startTime;

  // The cast confines the days to the lowest octet, so that they cannot spill into the hours. An
  // elapsed time of 937845 is 1 day, 2 hours, 3 minutes and 4 seconds, packed as 0x04030201.
  const U32 days = static_cast<U8>(elapsed / kDay);
  const U32 hours = elapsed % kDay / kHour;
  const U32 minutes = elapsed % kHour / kMinute;
  const U32 seconds = elapsed % kMinute / kSecond;
  return days | hours << 8 | minutes << 16 | seconds << 24;
}

void inGenAcntInd(const InNtc& call) {
  if (!inLayer.acntOn) return;

  InMngmt record{};
  InAcnt& account = record.body.acnt;
  SGetDateTime(&account.dt);
  account.callDur = inCalcCallDur(call);
  account.cdPtyNmbLen = call.calledNmb.len;
  std::ranges::copy(call.calledNmb.digits, account.cdPtyNmb);
  account.cgPtyNmbLen = call.callingNmb.len;
  std::ranges::copy(call.callingNmb.digits, account.cgPtyNmb);
  InMiLinAcntInd(&inLayer.lmPst, &record);
}

void accountForRelease(const InNtc& call) {
  if (call.state == CallState::Active && !call.crFlag) inGenAcntInd(call);
}

}  // namespace qvl
