// How the variants differ on the user side, and what it does off the beaten path.
#include "call_script.h"

namespace qvl::test::script {
namespace {

class UserScript : public CallScript {};
TEST_P(UserScript, Runs) { run(Side::User); }

const Step proceeding = peerSends("02 CH");
const Step ringing = peerSends("01");
const Step progress = peerSends("03 1E 02 82 81");
const Step connect = peerSends("07");
const Step tonesOff = peerSends("07 34 01 3F");
const Step wantsDigits = peerSends("0D CH");
const Step digit = peerSends("7B 70 02 81 35");
const Step cleared = peerSends("45 08 02 82 91");

void symmetric(InDlSapCfg& cfg) { cfg.intfType = QVL_Q931_SIDE_SYMMETRIC; }

// clang-format off
const Case kAnswers[]{
  {"AlertingAsFirstAnswer", 14, {placed(), peerSends("01 CH")}, {}, "CnStInd 0", 4},
  {"ConnectAsFirstAnswer", 14, {placed(), peerSends("07 CH")}, {"0F"}, "ConCfm", 10},
  {"ConnectUnacknowledged", 14, {placed(), proceeding, connect}, {}, "ConCfm", 10,
   [](InDlSapCfg& cfg) { cfg.sndConnAck = 0; }},
  {"ConnectWithSignal", 5, {placed(), proceeding, peerSends("01 34 01 01"), tonesOff},
   {"0F"}, "ConCfm", 10},
  {"LaterAnswerOnAnotherChannel", 14, {placed(), proceeding, peerSends("01 18 03 A9 83 86")},
   {"4D 08 02 80 86"}, "RelInd 6, StaCfm", 19, withRelease},
  {"OverlapToProceeding", 14, {placed(), wantsDigits, weDial, peerSends("02")}, {}, "CnStInd 1", 3},
  {"OverlapToAlerting", 19, {placed(), wantsDigits, ringing}, {}, "CnStInd 0", 4},
  {"OverlapToConnect", 1, {placed(), wantsDigits, connect}, {"0F"}, "ConCfm", 10},
  {"FirstDigitTurnsTonesOff", 5, {placed(), wantsDigits, weDial}, {"7B *"}, "CnStInd 18", 2},
  {"SecondDigitDoesNot", 5, {placed(), wantsDigits, weDial, weDial}, {"7B *"}, "", 2},
  {"DigitTimerEndsWithTheAnswer", 2, {placed(), weDial, proceeding, connect, waited(kT304)},
   {}, "", 10},
  {"SecondAlertingIsPassedOn", 3, {placed(), proceeding, ringing, ringing}, {}, "CnStInd 0", 4},
  {"ThirdAlertingIsAnError", 3, {placed(), proceeding, ringing, ringing, ringing},
   {}, "StaCfm 63", 4},
  {"ThirdAlertingWhenSymmetric", 3, {placed(), proceeding, ringing, ringing, ringing},
   {}, "CnStInd 0", 4, symmetric},
  {"ProgressDelivers", 4, {placed(), proceeding, progress}, {}, "CnStInd 4", 4},
  {"ProgressStopsT310", 14, {placed(), proceeding, progress, waited(kT310)}, {}, "", 3},
  {"ProgressRestartsT304", 14, {placed(), wantsDigits, waited(9), progress, waited(kT304 - 1)},
   {}, "", 2},
  {"ProgressWhileActive", 19, {placed(), proceeding, connect, progress}, {}, "CnStInd 4", 10},
  {"ProgressWhileActiveNamed", 3, {placed(), proceeding, connect, progress},
   {"7D 08 03 80 E2 03 14 01 0A"}, "", 10},
  {"ProgressWhileActiveClears", 5, {placed(), proceeding, tonesOff, progress},
   {"5A 08 02 80 E5"}, "RelInd 101", kGone},
  // STATUS, response to STATUS ENQUIRY (82 9E), Null: the network forgot an active call, and the
  // host hears the cause it gave, nothing sent (Q.931 5.8.11)
  {"ForgottenByTheNetwork", 14,
   {placed(), proceeding, connect, peerSends("7D 08 02 82 9E 14 01 00")}, {}, "RelInd 30", kGone},
  // Variant 0 takes no call from the network, but places its own.
  {"OutgoingOnlyRinging", 0, {placed(), proceeding, ringing}, {}, "CnStInd 0", 4},
  {"OutgoingOnlyAnswered", 0, {placed(), proceeding, connect}, {"0F"}, "ConCfm", 10},
  // STATUS, message not compatible with call state (82 E5), Null: variant 0's network side has
  // no call from us, and ours ends with that cause, nothing sent
  {"OutgoingOnlyRefusedByStatus", 0, {placed(), peerSends("7D 08 02 82 E5 14 01 00")}, {},
   "RelInd 101", kGone},
  {"OutgoingOnlyDisconnected", 0, {placed(), proceeding, connect, cleared}, {}, "DiscInd 17", 12},
  // RELEASE COMPLETE: cause 16 from the user
  {"OutgoingOnlyReleased", 0, {placed(), proceeding, peerSends("4D 08 02 82 90")},
   {"5A 08 02 80 90"}, "RelInd 16", kGone},
  // STATUS: cause 101 (message not compatible with call state), call state 2 (Overlap Sending)
  {"OutgoingOnlyProgressWhileSending", 0, {placed(), wantsDigits, progress},
   {"7D 08 02 80 E5 14 01 02"}, "", 2},
  {"AnswerAfterDisconnect", 4, {placed(), proceeding, cleared, connect},
   {"7D 08 03 80 E2 07 14 01 0C"}, "", 12},
};

const Case kOffers[]{
  {"NoChannel", 14, {peerSends("05 BC")}, {"5A 08 03 80 E0 18"}, "", kGone},
  {"NoCalledNumber", 4, {peerSends("05 BC CH")}, {"5A 08 02 80 E0"}, "", kGone},
  {"NoSuchSap", 14, {offered()}, {"5A 08 02 80 AF"}, "", kGone,
   [](InDlSapCfg& cfg) { cfg.tSapId = 1; }},
  {"VariantWithoutCalls", 0, {offered()}, {"5A 08 02 80 EF"}, "", kGone},
  {"NoSapMakesItExclusive", 14, {peerSends("05 BC 18 03 A1 83 85")}, {"0D CH"}, "", 25, withoutSap},
  {"NoSapStaysSupervised", 14, {offered(), waited(9), digit, waited(kT302)},
   {"45 08 02 80 E6"}, "", 11, withoutSap},
  {"NoSapIsClearedInAnyVariant", 2, {offered(), waited(kT302)},
   {"45 08 02 80 E6"}, "", 11, withoutSap},
  // Where the SETUP cannot be acknowledged, the call has nowhere to go: RELEASE COMPLETE, cause 3
  // (no route to destination), and the host hears nothing.
  {"NoSapNorAcknowledgement3", 3, {offered()}, {"5A 08 02 80 83"}, "", kGone, withoutSap},
  {"NoSapNorAcknowledgement4", 4, {offered()}, {"5A 08 02 80 83"}, "", kGone, withoutSap},
  {"NoSapNorAcknowledgement6", 6, {offered()}, {"5A 08 02 80 83"}, "", kGone, withoutSap},
  {"NoSapNorAcknowledgement8", 8, {offered()}, {"5A 08 02 80 83"}, "", kGone, withoutSap},
  {"NoSapNorAcknowledgement18", 18, {offered()}, {"5A 08 02 80 83"}, "", kGone, withoutSap},
  // Variant 14 acknowledges circuit-mode calls alone.
  {"NoSapNorAcknowledgementForPackets", 14, {packetOffered()}, {"5A 08 02 80 83"}, "", kGone,
   withoutSap},
  {"NoSapReleasesByItself", 14, {offered(), cleared}, {"4D 08 02 82 91"}, "", 19, withoutSap},
  {"AnsweredAtOnce", 14, {offered(), answered()}, {"07"}, "", 8},
  {"AcknowledgementUnconfirmed", 19, {offered(), answered(), peerSends("0F")}, {}, "", 10},
  {"OverlapPassesDigitsOn", 14, {offered(), weWantDigits, digit}, {}, "CnStInd 18", 25},
  {"OverlapAnswered", 14, {offered(), weWantDigits, answered()}, {"07"}, "", 8},
  {"OverlapEndsWithProceeding", 14, {offered(), weWantDigits, weProceed, waited(kT302)}, {}, "", 9},
  {"OverlapNotAllowed", 6, {offered(), weWantDigits}, {}, "StaCfm 111", 6},
  {"ProceedsOnlyOnce", 14, {offered(), weProceed, weProceed}, {}, "", 9},
  {"AlertsTwice", 14, {offered(), weAlert, weAlert}, {"01"}, "", 7},
  {"ButNotThrice", 14, {offered(), weAlert, weAlert, weAlert}, {}, "StaCfm 101", 7},
  {"ProgressAsFirstAnswer", 14, {offered(), weProgress}, {"03 1E 02 80 81"}, "", 6},
  {"ProgressStandsForAlerting", 4, {offered(), weProceed, weProgress}, {"03 *"}, "", 7},
  {"ProgressAgainWhileAlerting", 14, {offered(), weAlert, weProgress, weProgress}, {"03 *"}, "", 7},
  {"ProgressOnceWhileAlerting", 1, {offered(), weAlert, weProgress, weProgress},
   {}, "StaCfm 101", 7},
  {"NotifiesWhileAlerting", 19, {offered(), weAlert, weNotify}, {"6E 27 01 80"}, "", 7},
  {"NotifiesOnlyWhenActive", 14, {offered(), weAlert, weNotify}, {}, "StaCfm 101", 7},
  // Variant 2 has ALERTING for circuit-mode calls alone: asked for a packet-mode call, it goes
  // nowhere, call control hears why (95), and the call stays in Call Present, where CALL
  // PROCEEDING may follow. No STATUS of the variant tells a packet-mode call's state.
  {"UnwrittenAlertingIsRefused", 2, {packetOffered(), weAlert}, {}, "StaCfm 95", kUntold},
  {"UnwrittenAlertingLeavesTheCall", 2, {packetOffered(), weAlert, weProceed}, {"02 CH"}, "",
   kUntold},
};

const Case kClearing[]{
  {"RefusedByDisconnect", 14, {offered(), disconnected(21)}, {"5A 08 02 80 95"}, "", kGone},
  {"LeftToOtherTerminals", 14, {offered(), disconnected(3)}, {}, "", kGone},
  {"RefusalNeedsRelease", 19, {offered(), disconnected(21)}, {}, "StaCfm 101", 6},
  {"BusyWhileProceeding", 4, {offered(), weProceed, disconnected(17)}, {"45 08 02 80 91"}, "", 11},
  {"InbandWhileProceeding", 4, {offered(), weProceed, disconnected(31)},
   {"03 1E 02 .. 88"}, "CnStInd 4", 18},
  {"CallerGivesUp", 14, {offered(), weAlert, cleared}, {}, "DiscInd 17", 12},
  {"SecondDisconnect", 14, {placed(), proceeding, cleared, cleared}, {}, "", 12},
  {"SecondDisconnectRequest", 14, {placed(), proceeding, disconnected(16), disconnected(16)},
   {}, "", 11},
  {"ReleaseAfterDisconnect", 14, {placed(), proceeding, cleared, peerSends("4D 08 02 82 90")},
   {"5A 08 02 80 90"}, "RelInd 16", kGone},
  {"UserInformationWhileDisconnecting", 14,
   {placed(), proceeding, cleared, peerSends("20 7E 02 04 41")}, {"7D 08 02 80 AB 14 01 0C"}, "", 12},
  {"CongestionNotInVariant18", 18, {placed(), proceeding, ringing, peerSends("79 BF")},
   {"7D *"}, "", 4},
  {"DisconnectsCross", 14, {placed(), proceeding, disconnected(16), cleared},
   {"4D 08 02 82 91"}, "", 19},
  {"CrossedDisconnectsEndAtReleaseComplete", 14,
   {placed(), proceeding, disconnected(16), cleared, peerSends("5A")}, {}, "RelInd", kGone},
  {"ReleasedInOverlap", 14, {placed(), wantsDigits, released(16)}, {"4D 08 02 80 90"}, "", 19},
  // A packet-mode call on the D channel is of the third class where the variant has that class,
  // as variant 1 does. The class has no DISCONNECT: the call is cleared with RELEASE, with the
  // host's cause 16. On a B channel, or in variant 14, which has no third class, the same call is
  // disconnected as any other.
  {"DChannelPacketCallIsReleased", 1, {dChannelPacketOffered(), weProceed, disconnected(16)},
   {"4D 08 02 80 90"}, "", 19},
  {"BChannelPacketCallIsDisconnected", 1, {packetOffered(), weProceed, disconnected(16)},
   {"45 08 02 80 90"}, "", 11},
  {"DChannelPacketCallWithoutThirdClass", 14,
   {dChannelPacketOffered(), weProceed, disconnected(16)}, {"45 08 02 80 90"}, "", 11},
  // Nor has it PROGRESS: where the variant would clear in-band, the call is released.
  {"DChannelPacketCallIsNotClearedInband", 3,
   {dChannelPacketOffered(), weProceed, disconnected(16)}, {"4D 08 02 80 90"}, "", 19},
  // A DISCONNECT's Cause may be longer than a RELEASE's or a RELEASE COMPLETE's. The clearing that
  // follows still reaches the network, with the cause value and without the diagnostic, where
  // nothing went and the network kept the call: T305's RELEASE, with this side's own 102 naming the
  // timer (08 05 80 E6 33 30 35) beside it; RELEASE COMPLETE for a call refused; our RELEASE for
  // the network's DISCONNECT that crosses ours, and for a call that has no DISCONNECT.
  {"LongCauseReleasesAtT305", 1, {placed(), proceeding, disconnectedAtLength(16), waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"LongCauseRefuses", 14, {offered(), disconnectedAtLength(21)}, {"5A 08 02 80 95"}, "", kGone},
  {"LongCauseCrosses", 14,
   {placed(), proceeding, disconnected(16), peerSends("45 08 0A 82 91 01 02 03 04 05 06 07 08")},
   {"4D 08 02 82 91"}, "", 19},
  {"LongCauseReleasesDChannelPacketCall", 1,
   {dChannelPacketOffered(), weProceed, disconnectedAtLength(16)}, {"4D 08 02 80 90"}, "", 19},
};

const Case kInformation[]{
  {"WithoutCall", 2, {peerSends("7B 28 01 41")}, {"5A 08 02 80 D1"}, "CnStInd 18", kGone},
  {"WithoutCallOrSap", 2, {peerSends("7B 28 01 41")}, {"5A 08 02 80 AF"}, "", kGone, withoutSap},
  {"WithoutCallAndSapMissing", 2, {peerSends("7B 28 01 41")}, {}, "", kGone,
   [](InDlSapCfg& cfg) { cfg.tSapId = 1; }},
  {"WhileActive", 8, {placed(), proceeding, connect, digit}, {}, "CnStInd 18", 10},
  {"OtherTypeWhileActive", 1, {placed(), proceeding, connect, peerSends("6D 70 02 81 35")}, {},
   "CnStInd 18", 10},
  {"WhileActiveIgnored", 19, {placed(), proceeding, connect, digit}, {}, "", 10},
  {"InOverlapClears", 5, {placed(), wantsDigits, peerSends("7B 28 01 41")},
   {"4D 08 02 80 E5"}, "RelInd 101, StaCfm", 19, withRelease},
  {"WhileActiveEndsTheCall", 5, {placed(), proceeding, tonesOff, peerSends("7B 28 01 41")},
   {"5A 08 02 80 E5"}, "RelInd 101", kGone},
  {"WhileActiveStartsRelease", 5, {placed(), proceeding, tonesOff, peerSends("7B 28 01 41")},
   {"4D 08 02 80 E5"}, "", 19, withRelease},
  {"SentWhileActive", 14, {placed(), proceeding, connect, weDial}, {"7B 70 02 81 35"}, "", 10},
  {"NotSentWhileActive", 19, {placed(), proceeding, connect, weDial}, {}, "StaCfm 101", 10},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Answers, UserScript, ::testing::ValuesIn(kAnswers), nameOf);
INSTANTIATE_TEST_SUITE_P(Offers, UserScript, ::testing::ValuesIn(kOffers), nameOf);
INSTANTIATE_TEST_SUITE_P(Clearing, UserScript, ::testing::ValuesIn(kClearing), nameOf);
INSTANTIATE_TEST_SUITE_P(Information, UserScript, ::testing::ValuesIn(kInformation), nameOf);

}  // namespace
}  // namespace qvl::test::script
