// The causes and diagnostics of what Q.931 sends back: the answer to STATUS ENQUIRY after an
// earlier STATUS, the call's cause after either, the answer to a RELEASE that crosses ours, first
// answers refused, and the tones that a call is told of.
#include "call_script.h"

namespace qvl::test::script {
namespace {

class NetworkAnswers : public CallScript {};
TEST_P(NetworkAnswers, Runs) { run(Side::Network); }

class UserAnswers : public CallScript {};
TEST_P(UserAnswers, Runs) { run(Side::User); }

// ALERTING with the Signal "alerting on, pattern 0" (34 01 40)
void weAlertWithSignal(CallScript& script) {
  CnStEvnt event{};
  event.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
  script.call.progress(QVL_MSG_ALERTING, event);
}

const Step enquiry = peerSends("75");
const Step connect = peerSends("07 CH");
// ALERTING with a Channel identification of the basic rate on a primary-rate interface
const Step ringingOnBasicChannel = peerSends("01 18 01 89");
// RELEASE: recovery on timer expiry, for T303 ("303")
const Step releasedAfterT303 = peerSends("4D 08 05 80 E6 33 30 33");
// RELEASE: invalid information element contents, naming the Channel identification
const Step releasedForBadChannel = peerSends("4D 08 03 80 E4 18");

void pointToMultipoint(InDlSapCfg& cfg) { cfg.bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT; }

// clang-format off
// A STATUS with a diagnostic, and then the one that answers STATUS ENQUIRY: cause 30 (response to
// STATUS ENQUIRY) and the state, with no diagnostic (Q.850), where it used to repeat the first
// STATUS's.
const Case kEnquiriesAfterStatus[]{
  // STATUS: mandatory information element missing (E0), naming the Channel identification; Call
  // Present (06)
  {"BadChannel", 4, {placed(), ringingOnBasicChannel}, {"7D 08 03 82 E0 18 14 01 06"}, "",
   kUntold},
  {"EnquiryAfterBadChannel", 4, {placed(), ringingOnBasicChannel, enquiry},
   {"7D 08 02 82 9E 14 01 06"}, "", kUntold},
  // STATUS: message not compatible with call state (E2), naming ALERTING (01); Active (0A)
  {"AlertingWhileActive", 3, {placed(), connect, peerSends("01 CH")},
   {"7D 08 03 82 E2 01 14 01 0A"}, "", kUntold},
  {"EnquiryAfterAlertingWhileActive", 3, {placed(), connect, peerSends("01 CH"), enquiry},
   {"7D 08 02 82 9E 14 01 0A"}, "", kUntold},
};

// On the user's side, from the user's location (80): the first answer to our SETUP names no
// channel, and STATUS says that the Channel identification is missing (E0 18) in Call Initiated
// (01).
const Case kUserEnquiriesAfterStatus[]{
  {"ProceedingWithoutChannel", 14, {placed(), peerSends("02")}, {"7D 08 03 80 E0 18 14 01 01"},
   "", kUntold},
  {"BasicProceedingWithoutChannel", 2, {placed(), peerSends("02")},
   {"7D 08 03 80 E0 18 14 01 01"}, "", kUntold},
  {"Enquiry1", 1, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "", kUntold},
  {"Enquiry2", 2, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "", kUntold},
  {"Enquiry3", 3, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "", kUntold},
  {"Enquiry4", 4, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "", kUntold},
  {"Enquiry6", 6, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "", kUntold},
  {"Enquiry8", 8, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "", kUntold},
  {"Enquiry14", 14, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "",
   kUntold},
  {"Enquiry19", 19, {placed(), peerSends("02"), enquiry}, {"7D 08 02 80 9E 14 01 01"}, "",
   kUntold},
};

// The answer to STATUS ENQUIRY leaves the call's cause as it was. Call control disconnects with
// normal clearing (08 02 80 90, from the user's location as it gave it), and T305's RELEASE
// carries that cause first and recovery on timer expiry second, from this side's own location
// (82 E6 from the network, where it carried call control's 80; 80 E6 from the user; variant 1 names
// the timer, 33 30 35: "305"); where T308 finds a RELEASE unanswered twice, variant 2 completes it
// with cause 102. Each carried cause 30 (response to STATUS ENQUIRY, 9E) where the enquiry came
// between.
const Case kCausesAfterEnquiry[]{
  {"T305Releases", 4, {placed(), connect, disconnected(16), enquiry, waited(kT305)},
   {"4D 08 02 80 90 08 02 82 E6"}, "", 19},
  {"T305ReleasesNamingItself", 1, {placed(), connect, disconnected(16), enquiry, waited(kT305)},
   {"4D 08 02 80 90 08 05 82 E6 33 30 35"}, "", 19},
};
const Case kUserCausesAfterEnquiry[]{
  {"T305Releases", 4, {placed(), connect, disconnected(16), enquiry, waited(kT305)},
   {"4D 08 02 80 90 08 02 80 E6"}, "", 19},
  {"T308Completes", 2,
   {placed(), peerSends("02 CH"), released(16), waited(kT308), enquiry, waited(kT308)},
   {"5A 08 02 80 E6"}, "RelInd", kGone, pointToMultipoint},
};

// T305's second cause is this side's own, whatever call control's DISCONNECT gave: call rejected
// with a diagnostic (08 03 80 95 80) is followed by recovery on timer expiry without it (08 02 82
// E6), where cause 102 carried call rejected's diagnostic (08 03 82 E6 80); normal clearing in the
// national coding (08 02 C0 90) by cause 102 in the ITU's (82 E6), where it was national too (C2).
void disconnectedWithDiagnostic(CallScript& script) {
  DiscEvnt event = withCause<DiscEvnt>(QVL_CAUSE_CALL_REJECTED);
  setString(event.cause[0].dgnVal, hex("80"));
  script.call.disconnect(event);
}
void disconnectedNationally(CallScript& script) {
  DiscEvnt event = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  event.cause[0].codingStd = token(QVL_CODING_NATIONAL);
  script.call.disconnect(event);
}
const Case kCausesOfT305[]{
  {"WithoutTheDisconnectsDiagnostic", 4,
   {placed(), connect, disconnectedWithDiagnostic, waited(kT305)},
   {"4D 08 03 80 95 80 08 02 82 E6"}, "", 19},
  {"InTheItuCoding", 4, {placed(), connect, disconnectedNationally, waited(kT305)},
   {"4D 08 02 C0 90 08 02 82 E6"}, "", 19},
};

// A STATUS that answers a message out of place, or a status confirm that refuses a request, leaves
// the call's cause as it was, and T305's RELEASE carries the cause of the DISCONNECT it follows
// (Q.931 5.3.3, 5.3.4): normal clearing from the user's location as call control gave it (80 90),
// then recovery on timer expiry naming the timer (E6, "305") from this side's own location, the
// network's (82) or the user's (80). USER INFORMATION (20 7E 03 04 41 42) in Disconnect Indication
// (0C) or Disconnect Request (0B) is answered with access information discarded (AB), and call
// control's own USER INFORMATION in Disconnect Request is refused with message not compatible with
// call state (101), without its User-user with mandatory information element missing (96), and in
// variant 8, which has none, with invalid message (95); its HOLD request, which a call that clears
// cannot have, is refused with protocol error (111), with a Call identity whose octets are present
// but none too, since HOLD carries no Call identity and leaves it behind (it was refused with
// invalid information element contents, 100); and variant 5's ALERTING
// request without the Signal that its network sends is refused with mandatory information element
// missing naming it (96, 34): the RELEASE carried that cause first. Nor does a call that does not
// clear take the cause of a refusal for its own: variant 0, which sends no PROGRESS in Overlap
// Sending (02), refuses call control's with protocol error (111), and then answers a CONNECT
// ACKNOWLEDGE out of place with STATUS blaming the state, message not compatible with call state
// (80 E5), where it repeated the refusal's cause (80 EF) as the call's own.
const Step userInformation = peerSends("20 7E 03 04 41 42");
void weSendInformation(CallScript& script) {
  InfoEvnt information{.userUserLong = {kPresent, token(QVL_USER_PROTOCOL_IA5)}};
  setString(information.userUserLong.usrInfo, hex("41 42"));
  script.call.information(information);
}
void weSendNothing(CallScript& script) { script.call.information({}); }
void weHold(CallScript& script) { script.call.suspend(QVL_CALL_ACTION_HOLD); }
void weHoldWithEmptyIdentity(CallScript& script) {
  SsHlEvnt event{.callId = {kPresent, {QVL_PRESENT}}};
  script.call.suspend(QVL_CALL_ACTION_HOLD, event);
}
const Case kCausesAfterStatus[]{
  {"UserInformationAnswered", 1, {placed(), connect, disconnected(16), userInformation},
   {"7D 08 02 82 AB 14 01 0C"}, "", 12},
  {"T305AfterUserInformation", 1,
   {placed(), connect, disconnected(16), userInformation, waited(kT305)},
   {"4D 08 02 80 90 08 05 82 E6 33 30 35"}, "", 19},
  {"AlertingRefused", 5, {placed(), connect, disconnected(16), weAlert}, {}, "StaCfm 96", 12},
  {"T305AfterAlertingRefused", 5, {placed(), connect, disconnected(16), weAlert, waited(kT305)},
   {"4D 08 02 80 90 08 02 82 E6"}, "", 19},
};
const Case kUserCausesAfterStatus[]{
  {"UserInformationAnswered", 1, {placed(), connect, disconnected(16), userInformation},
   {"7D 08 02 80 AB 14 01 0B"}, "", 11},
  {"T305AfterUserInformation", 1,
   {placed(), connect, disconnected(16), userInformation, waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"SendingRefused", 1, {placed(), connect, disconnected(16), weSendInformation}, {},
   "StaCfm 101", 11},
  {"T305AfterSendingRefused", 1,
   {placed(), connect, disconnected(16), weSendInformation, waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"EmptySendingRefused", 1, {placed(), connect, disconnected(16), weSendNothing}, {},
   "StaCfm 96", 11},
  {"T305AfterEmptySendingRefused", 1,
   {placed(), connect, disconnected(16), weSendNothing, waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"UnknownSendingRefused", 8, {placed(), connect, disconnected(16), weSendInformation}, {},
   "StaCfm 95", 11},
  {"T305AfterUnknownSendingRefused", 8,
   {placed(), connect, disconnected(16), weSendInformation, waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"HoldRefused", 1, {placed(), connect, disconnected(16), weHold}, {},
   "StaCfm 111", 11},
  {"T305AfterHoldRefused", 1,
   {placed(), connect, disconnected(16), weHold, waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"HoldWithIdentityRefused", 1, {placed(), connect, disconnected(16), weHoldWithEmptyIdentity},
   {}, "StaCfm 111", 11},
  {"T305AfterHoldWithIdentityRefused", 1,
   {placed(), connect, disconnected(16), weHoldWithEmptyIdentity, waited(kT305)},
   {"4D 08 02 80 90 08 05 80 E6 33 30 35"}, "", 19},
  {"ProgressRefused", 0, {placed(), peerSends("0D CH"), weProgress}, {}, "StaCfm 111", 2},
  {"StatusAfterProgressRefused", 0, {placed(), peerSends("0D CH"), weProgress, peerSends("0F")},
   {"7D 08 02 80 E5 14 01 02"}, "", 2},
};

// Call control releases the active call (RELEASE, 4D 08 02 80 90) and the peer's RELEASE crosses
// it (Q.931 5.3.5). Where it is answered, RELEASE COMPLETE carries its cause from our location as
// an answer to any RELEASE does: cause 102's diagnostic names the peer's timer, and goes, while one
// naming an element stays. Variant 14 answers nothing.
const Case kCrossingReleases[]{
  {"Basic", 2, {placed(), connect, released(16), releasedAfterT303}, {"5A 08 02 82 E6"},
   "RelInd", kGone},
  {"Primary", 4, {placed(), connect, released(16), releasedAfterT303}, {"5A 08 02 82 E6"},
   "RelInd", kGone},
  {"Tones", 6, {placed(), connect, released(16), releasedAfterT303}, {"5A 08 02 82 E6"},
   "RelInd", kGone},
  {"NamingAnElement", 4, {placed(), connect, released(16), releasedForBadChannel},
   {"5A 08 03 82 E4 18"}, "RelInd", kGone},
  {"WithoutCause", 4, {placed(), connect, released(16), peerSends("4D")}, {"5A"}, "RelInd",
   kGone},
  {"Unanswered", 14, {placed(), connect, released(16), releasedAfterT303}, {}, "RelInd", kGone},
};

// Variant 6's first answer must name the call's channel, and one STATUS says what is wrong with
// it, whatever else is. In CALL PROCEEDING the Channel identification is mandatory, so an empty one
// is invalid message (DF), and an absent one mandatory information element missing (E0) naming it
// (18), Call Present (06); an empty optional one, as in ALERTING, counts as absent (receive_test's
// NoChannelAndBadProgress). A Progress indicator of a reserved description (1E 02 80 FF) is the
// other fault.
const Case kFirstAnswersWithoutChannel[]{
  {"Empty", 6, {placed(), peerSends("02 18 00")}, {"7D 08 02 82 DF 14 01 06"}, "", 6},
  {"EmptyAndBadProgress", 6, {placed(), peerSends("02 18 00 1E 02 80 FF")},
   {"7D 08 02 82 DF 14 01 06"}, "", 6},
  {"AbsentAndBadProgress", 6, {placed(), peerSends("02 1E 02 80 FF")},
   {"7D 08 03 82 E0 18 14 01 06"}, "", 6},
};

// Variants 3 and 8 have no SETUP ACKNOWLEDGE: it is a message type that they do not know (E1),
// named in the STATUS (0D), Call Present (06) or Call Initiated (01). Variant 8 sends the Cause's
// recommendation octet (02 80, 00 80).
const Case kSetupAcknowledgeUnknown[]{
  {"ToNetwork3", 3, {placed(), peerSends("0D CH")}, {"7D 08 03 82 E1 0D 14 01 06"}, "", 6},
  {"ToNetwork8", 8, {placed(), peerSends("0D CH")}, {"7D 08 04 02 80 E1 0D 14 01 06"}, "", 6},
};
const Case kUserSetupAcknowledgeUnknown[]{
  {"ToUser8", 8, {placed(), peerSends("0D CH")}, {"7D 08 04 00 80 E1 0D 14 01 01"}, "", 1},
};

// Variant 5 tells a call that can carry tones of in-band ring-back, and signals it to the others
// (Q.931 5.2.5.1). The transfer capability is taken from the Bearer capability where a channel
// checks it against its profile; these channels check none, so an offer of unrestricted digital
// information (04 02 88 90) is told as one of 3.1 kHz audio (04 03 90 90 A3) is: Progress
// indicator 8, in-band information or an appropriate pattern (1E 02 82 88), with call control's
// Signal, alerting on (34 01 40); and when T302 finds its number incomplete it hears PROGRESS with
// invalid number format (08 02 82 9C) and the congestion tone (34 01 03), and stays in Overlap
// Sending (02). So is a SETUP refused before its channel is chosen, here for want of a SAP: PROGRESS
// with no route to destination (08 02 82 83) and the tone, and the call is gone. A call recorded as
// one that cannot hear tones is given ring-back by Signal alone, and cleared where the tone would
// be played.
const Step digitalOffer = peerSends("05 04 02 88 90 CH 70 05 A1 31 32 33 34");
const Step audioOffer = peerSends("05 04 03 90 90 A3 CH 70 05 A1 31 32 33 34");
const Case kTonesByTransferCapability[]{
  {"DigitalAlerting", 5, {digitalOffer, weAlertWithSignal}, {"01 CH 1E 02 82 88 34 01 40"}, "",
   4},
  {"AudioAlerting", 5, {audioOffer, weAlertWithSignal}, {"01 CH 1E 02 82 88 34 01 40"}, "", 4},
  {"DigitalNumberIncomplete", 5, {digitalOffer, weWantDigits, waited(kT302)},
   {"03 08 02 82 9C 1E 02 82 88 34 01 03"}, "", 2},
  {"DigitalRefusedBeforeSelection", 5, {digitalOffer}, {"03 08 02 82 83 1E 02 82 88 34 01 03"}, "",
   kGone, withoutSap},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EnquiryAfterStatus, NetworkAnswers,
                         ::testing::ValuesIn(kEnquiriesAfterStatus), nameOf);
INSTANTIATE_TEST_SUITE_P(EnquiryAfterStatus, UserAnswers,
                         ::testing::ValuesIn(kUserEnquiriesAfterStatus), nameOf);
INSTANTIATE_TEST_SUITE_P(CauseAfterEnquiry, NetworkAnswers,
                         ::testing::ValuesIn(kCausesAfterEnquiry), nameOf);
INSTANTIATE_TEST_SUITE_P(CauseAfterEnquiry, UserAnswers,
                         ::testing::ValuesIn(kUserCausesAfterEnquiry), nameOf);
INSTANTIATE_TEST_SUITE_P(CauseOfT305, NetworkAnswers, ::testing::ValuesIn(kCausesOfT305), nameOf);
INSTANTIATE_TEST_SUITE_P(CauseAfterStatus, NetworkAnswers, ::testing::ValuesIn(kCausesAfterStatus),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(CauseAfterStatus, UserAnswers, ::testing::ValuesIn(kUserCausesAfterStatus),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(CrossingRelease, NetworkAnswers, ::testing::ValuesIn(kCrossingReleases),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(SetupAcknowledge, NetworkAnswers,
                         ::testing::ValuesIn(kSetupAcknowledgeUnknown), nameOf);
INSTANTIATE_TEST_SUITE_P(SetupAcknowledge, UserAnswers,
                         ::testing::ValuesIn(kUserSetupAcknowledgeUnknown), nameOf);
INSTANTIATE_TEST_SUITE_P(Tones, NetworkAnswers, ::testing::ValuesIn(kTonesByTransferCapability),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(FirstAnswer, NetworkAnswers,
                         ::testing::ValuesIn(kFirstAnswersWithoutChannel), nameOf);

}  // namespace
}  // namespace qvl::test::script
