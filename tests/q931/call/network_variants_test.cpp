// How the variants differ on the network side, and what it does off the beaten path.
#include "call_script.h"
#include "support/call_inspection.h"

namespace qvl::test::script {
namespace {

class NetworkScript : public CallScript {};
TEST_P(NetworkScript, Runs) { run(Side::Network); }

const Step proceeding = peerSends("02 CH");
const Step ringing = peerSends("01 CH");
const Step progress = peerSends("03 1E 02 80 81");
const Step progressInband = peerSends("03 1E 02 80 88");
const Step connect = peerSends("07 CH");
const Step wantsDigits = peerSends("0D CH");
const Step digit = peerSends("7B 2C 01 35");
const Step cleared = peerSends("45 08 02 80 91");

void weAlertWithSignal(CallScript& script) {
  CnStEvnt event{};
  event.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
  script.call.progress(QVL_MSG_ALERTING, event);
}

void weSuspend(CallScript& script) { script.call.suspend(QVL_CALL_ACTION_SUSPEND); }

void withAlertingOff(InDlSapCfg& cfg) { cfg.sigAlertOff = 1; }
void withoutAcknowledgement(InDlSapCfg& cfg) { cfg.sndConnAck = 0; }
void withOwnT310(InDlSapCfg& cfg) { cfg.t310Net = timer(9); }

// clang-format off
const Case kCallsToUser[]{
  {"SetupWithAlertingOff", 5, {placed()}, {"05 BC CH 34 01 4F *"}, "", 6, withAlertingOff},
  {"AlertingStopsT303", 14, {placed(), ringing, waited(kT303)}, {}, "", 7},
  {"AlertingStartsT301", 14, {placed(), proceeding, ringing, waited(kT301)},
   {"5A 08 02 82 E6"}, "RelInd 102, StaCfm", kGone},
  {"ConnectAsFirstAnswer", 14, {placed(), connect}, {"0F"}, "ConCfm", 10},
  {"ConnectUnacknowledged", 14, {placed(), ringing, connect}, {}, "ConCfm", 10,
   withoutAcknowledgement},
  {"ConnectTurnsAlertingOff", 5, {placed(), connect}, {"0F 34 01 4F"}, "ConCfm", 10},
  {"LaterAnswerOnAnotherChannel", 14, {placed(), proceeding, peerSends("07 18 03 A9 83 86")},
   {"5A 08 02 82 86"}, "RelInd 6, StaCfm", kGone},
  {"SecondAlertingIsPassedOn", 3, {placed(), ringing, ringing}, {}, "CnStInd 0", 7},
  {"ThirdAlertingIsAnError", 3, {placed(), ringing, ringing, ringing}, {}, "StaCfm 63", 7},
  {"SecondAlertingIsIgnored", 5, {placed(), ringing, ringing}, {}, "", 7},
  {"EveryAlertingIsPassedOn", 8, {placed(), ringing, ringing, ringing}, {}, "CnStInd 0", 7},
  {"SecondProceeding", 3, {placed(), proceeding, proceeding},
   {"7D 08 03 82 E2 02 14 01 09"}, "", 9},

  {"OverlapToProceeding", 14, {placed(), wantsDigits, proceeding}, {}, "CnStInd 1", 9},
  {"OverlapToAlerting", 1, {placed(), wantsDigits, ringing}, {}, "CnStInd 0", 7},
  {"OverlapToConnect", 14, {placed(), wantsDigits, connect}, {"0F"}, "ConCfm", 10},
  {"DigitRestartsT304", 14, {placed(), wantsDigits, waited(9), weDial, waited(kT304 - 1)},
   {}, "", 25},
  {"DigitTimerEndsWithTheAnswer", 14, {placed(), proceeding, weDial, connect, waited(kT304)},
   {}, "", 10},
  {"OverlapRefused", 5, {placed(), wantsDigits}, {"5A 08 02 82 DF"}, "RelInd 95, StaCfm", kGone},

  {"EarlyProgressStopsT303", 14, {placed(), progress, waited(kT303)}, {}, "", 6},
  {"EarlyProgressAlerts", 3, {placed(), progress}, {}, "CnStInd 4", 7},
  {"EarlyProgressIsPassedOn", 6, {placed(), progress}, {}, "CnStInd 4", 6},
  {"ProgressAlerts", 4, {placed(), proceeding, progress}, {}, "CnStInd 4", 7},
  {"ProgressRestartsT310", 14, {placed(), proceeding, waited(9), progress, waited(kT310 - 1)},
   {}, "", 9},
  {"ProgressStartsOwnT310", 18, {placed(), proceeding, progress, waited(9)},
   {}, "StaCfm 102", 9, withOwnT310},
  {"ProgressTimerEndsWithTheAnswer", 4, {placed(), proceeding, progress, connect, waited(kT310)},
   {}, "", 10},
  {"ProgressRestartsT304", 14, {placed(), wantsDigits, waited(9), progress, waited(kT304 - 1)},
   {}, "", 25},
  {"ProgressWhileRingingIsIgnored", 14, {placed(), ringing, progress}, {}, "", 7},
  {"SecondProgressIsAnError", 3, {placed(), ringing, progress, progress}, {}, "StaCfm 63", 7},
  // Variant 0 takes no call from the user, but places its own.
  {"OutgoingOnlyRinging", 0, {placed(), ringing}, {}, "CnStInd 0", 7},
  {"OutgoingOnlyAnswered", 0, {placed(), proceeding, connect}, {"0F"}, "ConCfm", 10},
  {"OutgoingOnlyDisconnected", 0, {placed(), connect, cleared}, {}, "DiscInd 17", 11},
  // STATUS, message not compatible with call state (80 E5), Null: the terminal has no call, and
  // ours ends with that cause, nothing sent (Q.931 5.8.11)
  {"OutgoingOnlyEndedByStatus", 0, {placed(), ringing, peerSends("7D 08 02 80 E5 14 01 00")},
   {}, "RelInd 101", kGone},
  // RELEASE COMPLETE: cause 16 from the public network serving the local user
  {"OutgoingOnlyReleased", 0, {placed(), ringing, peerSends("4D 08 02 80 90")},
   {"5A 08 02 82 90"}, "RelInd 16", kGone},
  {"InterworkingIsPassedOn", 18, {placed(), ringing, progress}, {}, "CnStInd 4", 7},
  {"OtherProgressIsNot", 18, {placed(), ringing, progressInband}, {}, "", 7},
};

const Case kCallsFromUser[]{
  {"Presented", 14, {offered()}, {}, "ConInd", 1},
  // STATUS: cause 101 (message not compatible with call state), call state 0; the call is gone, and
  // the terminal's with it when it takes the STATUS
  {"VariantWithoutCalls", 0, {offered()}, {"7D 08 02 82 E5 14 01 00"}, "", kGone},
  {"WithoutSap", 14, {offered()}, {"5A 08 02 82 83"}, "", kGone, withoutSap},
  {"WithoutSapPlaysTone", 5, {offered()}, {"03 08 02 82 83 1E 02 82 88 34 01 03"}, "", kGone,
   withoutSap},
  {"ConnectAsFirstAnswer", 14, {offered(), answered()}, {"07 CH"}, "", 10},
  {"ConnectTurnsTonesOff", 5, {offered(), weProceed, answered()}, {"07 34 01 3F"}, "", 10},
  // The first answer names the channel (Q.931 5.1.2), in variant 5's ALERTING and CONNECT too.
  {"AlertingWithRingBack", 5, {offered(), weAlertWithSignal}, {"01 CH 1E 02 82 88 34 01 40"}, "", 4},
  {"ConnectAsFirstAnswerTurnsTonesOff", 5, {offered(), answered()}, {"07 CH 34 01 3F"}, "", 10},
  {"LaterAlertingAlsoSignals", 5, {offered(), weProceed, weAlertWithSignal},
   {"01 1E 02 82 88 34 01 01"}, "", 4},
  {"SecondProceedingIsNotSent", 14, {offered(), weProceed, weProceed}, {}, "", 3},
  {"ProgressKeepsState", 14, {offered(), weProceed, weProgress}, {"03 1E 02 80 81"}, "", 3},
  {"ProgressDelivers", 3, {offered(), weProceed, weProgress}, {"03 1E 02 80 81"}, "", 4},
  {"ProgressUnknown", 8, {offered(), weProgress}, {}, "StaCfm 101", 1},
  {"ConnectBeforeProceeding", 18, {offered(), answered()}, {}, "StaCfm 111", 1},
  {"AlertingBeforeProceeding", 18, {offered(), weAlert}, {}, "StaCfm 111", 1},
  {"NotifyOutOfOrder", 18, {offered(), weProceed, weNotify}, {}, "StaCfm 111", 3},
  // Variant 2 has ALERTING for circuit-mode calls alone: asked for a packet-mode call, it goes
  // nowhere, call control hears why (95), and the call stays in Call Initiated, where CALL
  // PROCEEDING may follow. No STATUS of the variant tells a packet-mode call's state.
  {"UnwrittenAlertingIsRefused", 2, {packetOffered(), weAlert}, {}, "StaCfm 95", kUntold},
  {"UnwrittenAlertingLeavesTheCall", 2, {packetOffered(), weAlert, weProceed}, {"02 CH"}, "",
   kUntold},

  {"OverlapGivesDialTone", 5, {offered(), weWantDigits}, {"0D CH 34 01 00"}, "", 2},
  {"OverlapUnknown", 3, {offered(), weWantDigits}, {}, "StaCfm 98", 1},
  {"FirstDigitTurnsTonesOff", 5, {offered(), weWantDigits, digit}, {"7B *"}, "CnStInd 18", 2},
  {"SecondDigitDoesNot", 5, {offered(), weWantDigits, digit, digit}, {}, "CnStInd 18", 2},
  {"DigitRestartsT302", 14, {offered(), weWantDigits, waited(9), digit, waited(kT302 - 1)},
   {}, "", 2},
  {"ProceedingStopsT302", 14, {offered(), weWantDigits, weProceed, waited(kT302)}, {}, "", 3},
  {"OverlapToConnect", 14, {offered(), weWantDigits, answered()}, {"07"}, "", 10},

  {"DeliveredNotifies", 14, {offered(), weAlert, weNotify}, {"6E 27 01 80"}, "", 4},
  {"DeliveredOnlyProgresses", 3, {offered(), weAlert, weNotify}, {}, "StaCfm 98", 4},
  {"DeliveredProgressSaysInterworking", 5, {offered(), weAlertWithSignal, weProgress},
   {"03 1E 02 82 81"}, "", 4},
  {"DeliveredSendsNothing", 8, {offered(), weAlert, weProgress}, {}, "StaCfm 101", 4},
  {"ActiveInforms", 14, {offered(), answered(), weDial}, {"7B 70 02 81 35"}, "", 10},
  {"ActiveDoesNotInform", 5, {offered(), answered(), weDial}, {}, "StaCfm 101", 10},
  {"ActiveIsInformed", 14, {offered(), answered(), digit}, {}, "CnStInd 18", 10},
  {"ActiveIsNotInformed", 5, {offered(), answered(), digit}, {}, "", 10},
  // SUSPEND REJECT, requested facility not implemented: the call stays active
  {"SuspensionRefused1", 1, {offered(), answered(), peerSends("25")}, {"21 08 02 82 C5"}, "", 10},
  {"SuspensionRefused8", 8, {offered(), answered(), peerSends("25")}, {"21 08 02 82 C5"}, "", 10},
  {"SuspensionRefused14", 14, {offered(), answered(), peerSends("25")}, {"21 08 02 82 C5"}, "",
   10},
  // Suspending is not served. Variant 0 refuses it with the call's own cause, and for a call that
  // has none, as here, with message not compatible with call state, where it confirmed a cause
  // value of 0, which is none.
  {"SuspensionUnserved0", 0, {placed(), connect, weSuspend}, {}, "StaCfm 101", 10},
  {"SuspensionUnserved0WhileCleared", 0, {placed(), connect, cleared, weSuspend}, {},
   "StaCfm 101", 11},
  {"InformationWithoutCall", 5, {digit}, {"5A 08 02 82 E5"}, "CnStInd 18, RelInd 101", kGone},
  {"InformationWithoutCallOrSap", 5, {digit}, {"5A 08 02 82 AF"}, "", kGone, withoutSap},
};

const Case kClearing[]{
  {"Refused", 14, {offered(), disconnected(21)}, {"5A 08 02 80 95"}, "", kGone},
  {"Abandoned", 14, {offered(), cleared}, {}, "DiscInd 17", 11},
  {"DisconnectAfterTheirs", 14, {offered(), answered(), cleared, disconnected(16)},
   {"5A 08 02 80 90"}, "RelInd 16", kGone},
  {"DisconnectAnswered", 14, {placed(), connect, disconnected(16), peerSends("4D 08 02 80 90")},
   {"5A 08 02 82 90"}, "RelInd 16", kGone},
  {"DisconnectsCross", 14, {placed(), connect, disconnected(16), cleared},
   {"4D 08 02 80 91"}, "RelInd 17", 19},
  // Call control heard of the release when the DISCONNECTs crossed, and hears nothing at its end.
  {"CrossedDisconnectsEndUntold", 14,
   {placed(), connect, disconnected(16), cleared, peerSends("5A")}, {}, "", kGone},
  {"DisconnectStopsT310", 14, {placed(), proceeding, cleared, waited(kT310)}, {}, "", 11},
  {"DisconnectAfterProgressReport", 2, {placed(), proceeding, cleared},
   {}, "CnStInd 4, DiscInd 17", 11},
  {"ReleaseBecomesDisconnect", 14, {placed(), released(21)}, {"45 08 02 80 95"}, "", 12},
  {"OnlyBusyIsAnnounced", 4, {offered(), weProceed, disconnected(16)}, {"45 08 02 80 90"}, "", 12},
  {"AnnouncementIsCutShort", 3, {offered(), weProceed, disconnected(34), cleared, waited(kT306)},
   {}, "", 11},
  // A packet-mode call on the D channel is of the third class where the variant has that class,
  // as variant 1 does. The class has no DISCONNECT: the call is cleared with RELEASE, with the
  // host's cause 16. On a B channel, or in variant 14, which has no third class, the same call is
  // disconnected as any other.
  {"DChannelPacketCallIsReleased", 1, {dChannelPacketOffered(), weProceed, disconnected(16)},
   {"4D 08 02 80 90"}, "", 19},
  {"BChannelPacketCallIsDisconnected", 1, {packetOffered(), weProceed, disconnected(16)},
   {"45 08 02 80 90"}, "", 12},
  {"DChannelPacketCallWithoutThirdClass", 14,
   {dChannelPacketOffered(), weProceed, disconnected(16)}, {"45 08 02 80 90"}, "", 12},
  // Nor has it PROGRESS: where the variant would announce busy in-band, the call is released.
  {"DChannelPacketCallIsNotClearedInband", 3,
   {dChannelPacketOffered(), weProceed, disconnected(17)}, {"4D 08 02 80 91"}, "", 19},
  // A DISCONNECT's Cause may be longer than a RELEASE's or a RELEASE COMPLETE's. The clearing that
  // follows still reaches the user, with the cause value and without the diagnostic, where nothing
  // went and the user kept the call: T305's RELEASE, with this side's own 102 naming the timer
  // (08 05 82 E6 33 30 35) beside it, or in variant 14 alone; RELEASE COMPLETE for a call refused
  // or already disconnected by the user; our RELEASE for the user's DISCONNECT that crosses ours.
  {"LongCauseDisconnects", 1, {placed(), connect, disconnectedAtLength(16)},
   {"45 08 0A 80 90 01 02 03 04 05 06 07 08"}, "", 12},
  {"LongCauseReleasesAtT305", 1, {placed(), connect, disconnectedAtLength(16), waited(kT305)},
   {"4D 08 02 80 90 08 05 82 E6 33 30 35"}, "", 19},
  {"LongCauseReleasesAtT305Alone", 14,
   {placed(), connect, disconnectedAtLength(16), waited(kT305)}, {"4D 08 02 80 90"}, "", 19},
  {"LongCauseRefuses", 14, {offered(), disconnectedAtLength(21)}, {"5A 08 02 80 95"}, "", kGone},
  {"LongCauseAfterTheirs", 14, {offered(), answered(), cleared, disconnectedAtLength(16)},
   {"5A 08 02 80 90"}, "RelInd 16", kGone},
  {"LongCauseCrosses", 14,
   {placed(), connect, disconnected(16), peerSends("45 08 0A 80 91 01 02 03 04 05 06 07 08")},
   {"4D 08 02 80 91"}, "RelInd 17", 19},
};
// clang-format on

// Busy is announced in-band in variants 3 and 4: PROGRESS, in-band information, with the variant's
// default location, the user (1E 02 80 88), and the call in-band disconnect (18), which STATUS
// tells the user who asks, cause 30 from the public network serving the local user (08 02 82 9E),
// call state 18 (14 01 12), while T306 runs. Call control hears of T306's end, and its RELEASE
// clears the call.
class NetworkClearingTest : public HostTest, public ::testing::WithParamInterface<S16> {};
INSTANTIATE_TEST_SUITE_P(, NetworkClearingTest, ::testing::Values(3, 4),
                         [](const auto& row) { return "Variant" + std::to_string(row.param); });

TEST_P(NetworkClearingTest, BusyIsAnnouncedInband) {
  config.addSpan({.variant = GetParam(), .line = LineType::T1}).interface.t306 = timer(kT306);
  bringUp();
  // SETUP: speech in mu-law, B channel 5 exclusive, called number 1
  receive("08 02 00 01 05 04 03 80 90 A2 18 03 A9 83 85 70 02 A1 31");
  const TestCall call = callOf(expectIndication(Cc::ConInd));
  call.progress(QVL_MSG_CALL_PROCEEDING);
  call.disconnect(QVL_CAUSE_USER_BUSY);
  expectSent({"08 02 80 01 02 18 03 A9 83 85", "08 02 80 01 03 1E 02 80 88"});
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_PROGRESS);

  receive("08 02 00 01 75");  // STATUS ENQUIRY
  expectSent({"08 02 80 01 7D 08 02 82 9E 14 01 12"});
  expectIndications({});
  EXPECT_EQ(interfaceStatistics().statusTx, 1);

  advanceTicks(kT306);
  EXPECT_EQ(expectIndications({Cc::StaCfm})[0].cause(), QVL_CAUSE_TIMER_EXPIRY);
  expectSent({});
  call.release();
  expectSent({"08 02 80 01 4D 08 02 80 90"});  // RELEASE, call control's normal call clearing
  receive("08 02 00 01 5A");                   // RELEASE COMPLETE
  expectIndications({Cc::RelInd});
  expectNothingHeld();
}

// The calling user may acknowledge the CONNECT that made the call active (Q.931 5.1.8). The
// network takes no action on it: no STATUS to the user, nothing to call control, only the alarm of
// an event that the state ignores.
using NetworkActiveTest = HostTest;
TEST_F(NetworkActiveTest, TakesTheCallingUsersConnectAcknowledgeWithoutAnswer) {
  config.addSpan({});
  bringUp();
  // SETUP: speech in A-law, B channel 5 exclusive, called number 1
  receive("08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 85 70 02 A1 31");
  callOf(expectIndication(Cc::ConInd)).answer();
  expectSent({"08 02 80 01 07 18 03 A9 83 85"});  // CONNECT on channel 5
  q931Alarms.take();

  receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
  expectSent({});
  expectIndications({});
  expectQ931Alarms(
      {{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_EVENT_IGNORED}});

  receive("08 02 00 01 75");  // STATUS ENQUIRY
  // STATUS: cause 30 from the public network serving the local user, call state 10 (Active)
  expectSent({"08 02 80 01 7D 08 02 82 9E 14 01 0A"});
}

INSTANTIATE_TEST_SUITE_P(ToUser, NetworkScript, ::testing::ValuesIn(kCallsToUser), nameOf);
INSTANTIATE_TEST_SUITE_P(FromUser, NetworkScript, ::testing::ValuesIn(kCallsFromUser), nameOf);
INSTANTIATE_TEST_SUITE_P(Clearing, NetworkScript, ::testing::ValuesIn(kClearing), nameOf);

}  // namespace
}  // namespace qvl::test::script
