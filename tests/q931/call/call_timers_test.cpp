// What the expiry of each call timer does, by side and variant.
#include "call_script.h"
#include "support/call_inspection.h"

namespace qvl::test::script {
namespace {

class UserTimer : public CallScript {};
TEST_P(UserTimer, Expires) { run(Side::User); }

class NetworkTimer : public CallScript {};
TEST_P(NetworkTimer, Expires) { run(Side::Network); }

const Step proceeding = peerSends("02 CH");
const Step ringing = peerSends("01");
const Step wantsDigits = peerSends("0D CH");
const Step weEnquire = [](CallScript& script) { script.call.status(); };
// PROGRESS: in-band information or an appropriate pattern is now available, from the user
const Step progressing = peerSends("03 1E 02 80 88");

// However often a running call timer is started again, it takes its one slot.
Step runningAre(const std::vector<CallTimer>& timers) {
  return [=](CallScript&) { EXPECT_EQ(runningCallTimers(), timers); };
}

constexpr U16 kOwnT310 = 56;

void enquiring(InDlSapCfg& cfg) { cfg.staEnq = 1; }
void symmetric(InDlSapCfg& cfg) { cfg.intfType = QVL_Q931_SIDE_SYMMETRIC; }
void withOwnT310(InDlSapCfg& cfg) { cfg.t310Net = timer(kOwnT310); }

// clang-format off
const Case kUserSide[]{
  {"T301Clears", 14, {placed(), proceeding, ringing, waited(kT301)},
   {"5A 08 02 80 E6"}, "RelInd 102, StaCfm", kGone},
  {"T301Reports", 1, {placed(), proceeding, ringing, waited(kT301)}, {}, "StaCfm 102", 4},
  {"T302Reports", 14, {offered(), weWantDigits, waited(kT302)}, {}, "StaCfm 102", 25},
  {"T303BlamesTheTimer", 19, {placed(), waited(kT303), waited(kT303)},
   {"5A 08 02 80 E6"}, "RelInd 102", kGone},
  {"T303RingsBack", 2, {placed(), waited(kT303)}, {"05 BC CH *"}, "CnStInd 4", 1},
  {"T304Reports", 14, {placed(), wantsDigits, waited(kT304)}, {}, "StaCfm 102", 2},
  {"T304Clears", 5, {placed(), wantsDigits, waited(kT304)},
   {"4D 08 02 80 E6"}, "RelInd 102, StaCfm", 19, withRelease},
  {"T305NamesItself", 1, {placed(), proceeding, disconnected(16), waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"T308Completes", 2, {placed(), proceeding, released(16), waited(kT308), waited(kT308)},
   {"5A 08 02 80 E6"}, "RelInd", kGone,
   [](InDlSapCfg& cfg) { cfg.bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT; }},
  {"T310Reports", 14, {placed(), proceeding, waited(kT310)}, {}, "StaCfm 102", 3},
  {"T310Clears", 6, {placed(), proceeding, waited(kT310)},
   {"5A 08 02 80 E6"}, "RelInd 102, StaCfm", kGone},
  // CONNECT as the first answer names the channel (18 03 A9 83 85: channel 5; 18 01 89: B1), and
  // so does the CONNECT that T313 repeats in its place.
  {"ConnectAnswersTheSetup", 3, {offered(), answered()}, {"07 CH"}, "", 8},
  {"T313RepeatsConnect", 3, {offered(), answered(), waited(kT313)}, {"07 CH"}, "", 8},
  {"T313RepeatsConnectOnBasicRate", 2, {offered(), answered(), waited(kT313)}, {"07 CH"}, "", 8},
  {"T313ReportsTheSecondTime", 3, {offered(), answered(), waited(kT313), waited(kT313)},
   {}, "StaCfm 102", 8},
  {"T313Reports", 14, {offered(), answered(), waited(kT313)}, {}, "StaCfm 102", 8},
  {"T313Clears", 6, {offered(), answered(), waited(kT313)},
   {"5A 08 02 80 E6"}, "RelInd 102, StaCfm", kGone},
  {"T322Repeats", 14, {offered(), weEnquire, waited(kT322)}, {"75"}, "", 6, enquiring},
  {"T322Clears", 14, {offered(), weEnquire, waited(kT322), waited(kT322)},
   {"5A 08 02 80 A9"}, "RelInd 41, StaCfm", kGone, enquiring},
  {"T322ClearsWithoutTheOption", 14, {offered(), weEnquire, waited(kT322), waited(kT322)},
   {"5A 08 02 80 A9"}, "RelInd 41, StaCfm", kGone},

  // The overlap timers act only in overlap: once the call has moved on they are stopped.
  {"T304EndsWhenTheCallProceeds", 2, {placed(), weDial, proceeding, waited(kT304)}, {}, "", 3},
  {"T304EndsWhenTheCallRings", 2, {offered(), weProceed, weDial, weAlert, waited(kT304)},
   {}, "", 7},
  {"T302DoesNotWatchACallThatRings", 1, {offered(), weAlert, weProgress, waited(kT302)},
   {}, "", 7},
  {"T302DoesNotWatchAnUnansweredCall", 14, {offered(), weProgress, waited(kT302)}, {}, "", 6},
  {"T302RunsOnceHoweverOftenWeProgress", 1,
   {offered(), weAlert, weProgress, weProgress, weProgress, runningAre({CallTimer::T302}),
    waited(kT302)}, {}, "", 7, symmetric},
};

const Case kNetworkSide[]{
  {"T301Clears", 14, {placed(), proceeding, ringing, waited(kT301)},
   {"4D 08 02 82 E6"}, "RelInd 102, StaCfm", 19, withRelease},
  {"T301Reports", 18, {placed(), proceeding, ringing, waited(kT301)}, {}, "StaCfm 102", 7},
  {"T302Reports", 14, {offered(), weWantDigits, waited(kT302)}, {}, "StaCfm 28", 2},
  {"T302PlaysTones", 5, {offered(), weWantDigits, waited(kT302)},
   {"03 08 02 82 9C 1E 02 82 88 34 01 03"}, "", 2},
  {"T303GivesUp", 14, {placed(), waited(kT303), waited(kT303)},
   {"5A 08 02 82 92"}, "RelInd 18", kGone},
  {"T304Clears", 14, {placed(), wantsDigits, waited(kT304)},
   {"5A 08 02 82 9C"}, "RelInd 28, StaCfm", kGone},
  {"T305Releases", 14, {placed(), proceeding, disconnected(16), waited(kT305)},
   {"4D 08 02 80 90"}, "", 19},
  {"T306Reports", 4, {offered(), weProceed, disconnected(17), waited(kT306)},
   {}, "StaCfm 102", 18},
  {"T310Clears", 14, {placed(), proceeding, waited(kT310)},
   {"5A 08 02 82 E6"}, "RelInd 102, StaCfm", kGone},
  {"T310Reports", 4, {placed(), proceeding, waited(kT310)}, {}, "StaCfm 102", 9},
  {"T310RingsBack", 2, {placed(), proceeding, waited(kT310)}, {}, "CnStInd 4", 9},

  {"T304EndsWhenTheCallIsDelivered", 14, {offered(), weProceed, weDial, weAlert, waited(kT304)},
   {}, "", 4},

  // A PROGRESS that starts T310 again while it runs starts it afresh: the first start's time passes
  // without a word, and the last start's ends it once. (Variant 18 refuses PROGRESS before CALL
  // PROCEEDING with STATUS 101.)
  {"OwnT310StartsAfreshOnARepeatedProgress", 18,
   {placed(), proceeding, progressing, waited(20), progressing, runningAre({CallTimer::T310Net}),
    waited(kOwnT310 - 10)}, {}, "", 9, withOwnT310},
  {"OwnT310OfARepeatedProgressReportsOnce", 18,
   {placed(), proceeding, progressing, waited(20), progressing, waited(kOwnT310)},
   {}, "StaCfm 102", 9, withOwnT310},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Each, UserTimer, ::testing::ValuesIn(kUserSide), nameOf);
INSTANTIATE_TEST_SUITE_P(Each, NetworkTimer, ::testing::ValuesIn(kNetworkSide), nameOf);

}  // namespace
}  // namespace qvl::test::script
