// One of each standard message, built from tokens and encoded by us, as tshark reads it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "q931/codec/slot.h"
#include "qvl_isdn/element_values.h"
#include "support/codec_runs.h"
#include "tshark/tshark.h"

namespace qvl::test {
namespace {

// An element with values of ours, and what tshark must make of them.
struct Sample {
  U16 elmtId;
  // Writes the element to its place in the message. The place must hold the record type that the
  // sample was made from, because the pointer no longer tells.
  std::function<void(U8* record)> fill;
  Dissection fields;
};

// Keeps its own copy of the record, which outlives the temporary it was built from. fill() copies
// it whole and then sets the first octet, the presence flag, so the records below leave their
// header out or give it as {}.
template <typename Record>
Sample sample(U8 id, const Record& record, const Dissection& fields) {
  // Dropping the top bit lets an id written with it match the table too: 0xA1 and 0x21 both become
  // 0x21.
  return {static_cast<U16>(id & kLow7Bits),
          [record](U8* place) {
            *reinterpret_cast<Record*>(place) = record;
            *place = QVL_PRESENT;
          },
          fields};
}

// The token type cannot be deduced from the characters, so each use names the one its field has,
// such as TknStr24 for a call identity.
template <typename String>
String text(std::string_view characters) {
  String string{};
  setText(string, characters);
  return string;
}

constexpr TknU16 word(U16 value) { return {.pres = QVL_PRESENT, .val = value}; }

// Without octet 5c, which tshark takes for the V.120 form of octet 5b.
const Sample kBearer = sample(QVL_IE_BEARER_CAPABILITY,
                              IeBearCap{.infoXferCap = token(8),
                                        .codingStd = token(0),
                                        .infoXferRate = token(0x10),
                                        .xferMode = token(0),
                                        .l1Ident = token(1),
                                        .usrL1Prot = token(1),
                                        .usrRate = token(8),
                                        .negot = token(0),
                                        .syncAsync = token(1),
                                        .interRate = token(2)},
                              {{"q931.information_transfer_capability", "0x08"},
                               {"q931.information_transfer_rate", "0x10"},
                               {"q931.uil1", "0x01"},
                               {"q931.bearer_capability.user_rate", "0x08"},
                               {"q931.bearer_capability.intermediate_rate", "0x02"}});
// The packet-mode counterpart of kBearer: nothing for layer 1, but a protocol each for layers 2
// and 3. The two need a SETUP each, as both would fill the same place in one message.
const Sample kPacketBearer =
    sample(QVL_IE_BEARER_CAPABILITY,
           IeBearCap{.infoXferCap = token(8),
                     .codingStd = token(0),
                     .infoXferRate = token(0),
                     .xferMode = token(2),
                     .l2Ident = token(2),
                     .usrL2Prot = token(6),
                     .l3Ident = token(3),
                     .usrL3Prot = token(6)},
           {{"q931.transfer_mode", "0x02"}, {"q931.uil2", "0x06"}, {"q931.uil3", "0x06"}});
// tshark prints these two fields in decimal. Values are compared as text, so "0x11" would not
// match "17".
const Sample kCause = sample(
    QVL_IE_CAUSE, IeCause{.location = token(2), .codingStd = token(0), .causeVal = token(17)},
    {{"q931.cause_location", "2"}, {"q931.cause_value", "17"}});
const Sample kCallId =
    sample(QVL_IE_CALL_IDENTITY, IeCallId{.callId = text<TknStr24>("AB")}, {{"q931.data", "4142"}});
const Sample kCallState =
    sample(QVL_IE_CALL_STATE, IeCallState{.callState = token(10), .codingStd = token(0)},
           {{"q931.call_state", "0x0a"}});
// With nmbMap 0 the last string lists channel numbers, one to an octet: 0x11 is 17 and 0x1F is 31.
// tshark joins the two with a comma.
const Sample kChannel = sample(QVL_IE_CHANNEL_ID,
                               IeChnlId{.infoChanSel = token(1),
                                        .prefExc = token(1),
                                        .intType = token(1),
                                        .intIdentPres = token(1),
                                        .intIdent = word(5),
                                        .chanType = token(3),
                                        .nmbMap = token(0),
                                        .codingStd = token(0),
                                        .chanNmbSlotMap = text<TknStr32>("\x11\x1F")},
                               {{"q931.channel.exclusive", "1"},
                                {"q931.channel.interface_type", "1"},
                                {"q931.channel.interface_id", "5"},
                                {"q931.channel.element_type", "0x03"},
                                {"q931.channel.number", "17,31"}});
const Sample kProgress =
    sample(QVL_IE_PROGRESS_INDICATOR,
           IeProgInd{.location = token(1), .codingStd = token(0), .progDesc = token(8)},
           {{"q931.progress_indicator.location", "0x01"},
            {"q931.progress_indicator.description", "0x08"}});
const Sample kNotification =
    sample(QVL_IE_NOTIFICATION, IeNotifInd{.notifDesc = token(1)}, {{"q932.nd", "0x01"}});
const Sample kDisplay = sample(QVL_IE_DISPLAY, IeDisplay{.dispInfo = text<TknStr136>("Ada")},
                               {{"q931.display_information", "Ada"}});
// Year, month, day, hour and minute come back as five raw octets in hex: 26 is 1a, 12 is 0c, 24 is
// 18, 18 is 12 and 30 is 1e.
const Sample kDateTime =
    sample(QVL_IE_DATE_TIME, IeDateTime{{}, token(26), token(12), token(24), token(18), token(30)},
           {{"q931.date_time", "1a0c18121e"}});
const Sample kKeypad = sample(QVL_IE_KEYPAD, IeKeypad{.keypadInfo = text<TknStr136>("*21#")},
                              {{"q931.keypad_facility", "*21#"}});
const Sample kSignal =
    sample(QVL_IE_SIGNAL, IeSignal{.sigVal = token(0x40)}, {{"q931.signal", "0x40"}});
// 40000 is 0x9C40 and uses the top bit of the 16, so losing that bit on the way would show.
const Sample kDelay =
    sample(QVL_IE_TRANSIT_DELAY_SELECTION, IeTransitDlySel{.transitDly = word(40000)},
           {{"q931.transit_delay", "40000"}});
const Sample kPacketOptions = sample(QVL_IE_PACKET_BINARY_PARAMETERS,
                                     IePktBinParm{{}, token(3), token(1), token(0), token(1)},
                                     {{"q931.fast_select", "0x03"},
                                      {"q931.pl_request", "1"},
                                      {"q931.pl_binary_confirmation", "0"},
                                      {"q931.pl_modulus", "1"}});
const Sample kCalling =
    sample(QVL_IE_CALLING_NUMBER,
           IeCallingNmb{{}, token(1), token(2), token(3), token(1), text<TknStr32>("5555")},
           {{"q931.calling_party_number.digits", "5555"},
            {"q931.screening_ind", "0x03"},
            {"q931.presentation_ind", "0x01"}});
const Sample kCalled =
    sample(QVL_IE_CALLED_NUMBER, IeCalledNmb{{}, token(1), token(4), text<TknStr32>("1234")},
           {{"q931.called_party_number.digits", "1234"}});
// Plan and type are checked here because their field names do not tell one kind of number from
// another. CONNECT carries this number alone; SETUP carries two, whose values tshark would join
// with a comma.
const Sample kConnected =
    sample(QVL_IE_CONNECTED_NUMBER, IeConnNmb{{}, token(9), token(1), {}, {}, text<TknStr24>("77")},
           {{"q931.connected_number.digits", "77"},
            {"q931.numbering_plan", "0x09"},
            {"q931.number_type", "0x01"}});
const Sample kRestart = sample(QVL_IE_RESTART_INDICATOR, IeRestartInd{.rstClass = token(6)},
                               {{"q931.restart_indicator", "0x06"}});
const Sample kTeleservice =
    sample(QVL_IE_HIGH_LAYER_COMPATIBILITY, IeHlc{{}, token(1), token(4), token(0), token(4)},
           {{"q931.high_layer_characteristics", "0x04"}});
const Sample kUserUser =
    sample(QVL_IE_USER_USER, IeUserUserLong{{}, token(4), text<TknStr256>("hello")},
           {{"q931.user.protocol_discriminator", "0x04"}, {"q931.user.string", "hello"}});
// This element and the next are given no values, so the flag that fill() sets is all there is to
// encode.
const Sample kMoreData = sample(QVL_IE_MORE_DATA, IeMoreData{}, {{"q931.more_data", "1"}});
const Sample kComplete =
    sample(QVL_IE_SENDING_COMPLETE, IeSndCmplt{}, {{"q931.sending_complete", "1"}});
const Sample kCongestion = sample(QVL_IE_CONGESTION_LEVEL, IeCongLevel{.congLevel = token(15)},
                                  {{"q931.congestion_level", "0x0f"}});

struct Case {
  MfMsgIdx msgIdx;
  const char* msgType;
  std::vector<Sample> elements;
  U32 side = kAsNetwork;
  // The variant. It decides which places are open to an element, and goes to the header and the
  // encoder as well, so the three agree.
  U8 swtch = 14;
};

Octets encode(const Case& message) {
  // Zeroed, so that an element without a sample counts as absent.
  MfMsgStr msg{};
  for (const Sample& element : message.elements) {
    const MfElmtLst list = mfRow(message.msgIdx).elmtLst;
    const auto place = std::ranges::find_if(list, [&](const MfPlace& entry) {
      return entry.desc->elmtId == element.elmtId && !entry.desc->is(kNotInVariant, message.swtch);
    });
    // A sample without a place is skipped here without a word, but expectationOf() still lists its
    // fields, so the comparison with tshark fails for that case.
    if (place != list.end()) element.fill(recordAt(&msg, *place));
  }
  const Encoded out(headerOf(message.msgIdx, message.swtch), msg, message.swtch, message.side);
  // A function that returns a value cannot use ASSERT_EQ. The failure is recorded and the
  // remaining cases still run.
  EXPECT_EQ(out.result, MfErrCode::Ok) << message.msgType;
  return out.octets;
}

Dissection expectationOf(const Case& message) {
  Dissection fields{{"q931.message_type", message.msgType}, {"q931.call_ref", "0001"}};
  for (const Sample& element : message.elements) {
    // insert() keeps the value already there, so samples used together must not name the same
    // field with different values.
    fields.insert(element.fields.begin(), element.fields.end());
  }
  return fields;
}

// Encodes all cases first, so that tshark is started once, and compares afterwards. Results are
// matched to cases by index alone, so frames must be appended in the order of the table.
TEST(Tshark, ReadsEveryStandardMessageAsWeMeantIt) {
  using enum MfMsgIdx;
  const Case cases[] = {
      {Alerting, "0x01", {kChannel, kProgress, kDisplay, kSignal}, kAsNetwork, 1},
      {CallProceeding, "0x02", {kChannel, kProgress}},
      {Progress, "0x03", {kCause, kProgress}},
      {Setup, "0x05", {kComplete, kBearer, kChannel, kCalling, kCalled, kTeleservice}, kAsUser},
      {Setup, "0x05", {kPacketBearer, kDelay, kPacketOptions}, kAsNetwork, 1},
      {Connect, "0x07", {kDateTime, kConnected}},
      {SetupAck, "0x0d", {kChannel}},
      {ConnectAck, "0x0f", {kDisplay}},
      {UserInformation, "0x20", {kMoreData, kUserUser}},
      {SuspendReject, "0x21", {kCause}},
      {ResumeReject, "0x22", {kCause}},
      {Hold, "0x24", {}},
      {Suspend, "0x25", {kCallId}, kAsUser},
      {Resume, "0x26", {kCallId}, kAsUser},
      {HoldAck, "0x28", {kDisplay}},
      {SuspendAck, "0x2d", {kDisplay}},
      {ResumeAck, "0x2e", {kChannel}},
      {HoldReject, "0x30", {kCause}},
      {Retrieve, "0x31", {kChannel}},
      {RetrieveAck, "0x33", {kChannel}},
      {RetrieveReject, "0x37", {kCause}},
      {Disconnect, "0x45", {kCause, kProgress}},
      {Restart, "0x46", {kChannel, kRestart}},
      {Release, "0x4d", {kCause}},
      {RestartAck, "0x4e", {kRestart}},
      {ReleaseComplete, "0x5a", {kCause, kDisplay}},
      {Segment, "0x60", {}},
      {Facility, "0x62", {kCalling, kCalled}},
      {Register, "0x64", {}},
      {Notify, "0x6e", {kNotification}},
      {StatusEnquiry, "0x75", {}},
      {CongestionControl, "0x79", {kCongestion, kCause}},
      {Information, "0x7b", {kComplete, kKeypad, kCalled}, kAsUser},
      {Status, "0x7d", {kCause, kCallState}},
  };
  std::vector<Octets> frames;
  std::set<std::string> names;
  for (const Case& message : cases) {
    frames.push_back(inIFrame(encode(message)));
    // The union of all cases' fields, since one run has one set of columns. A frame therefore also
    // gets columns that belong to other messages, and the comparison below passes over them.
    for (const auto& field : expectationOf(message)) names.insert(field.first);
  }

  std::vector<Dissection> seen = dissect(frames, names);
  for (std::size_t at = 0; at < frames.size(); ++at) {
    for (const auto& [name, value] : expectationOf(cases[at])) {
      EXPECT_EQ(seen[at][name], value) << name << " of message type " << cases[at].msgType;
    }
  }
}

// Shows that dissect() does report what tshark objects to, so that its silence in the other tests
// means something.
TEST(Tshark, ObjectsToAMalformedMessage) {
  // A DISCONNECT (0x45) with call reference 1, whose cause element (0x08) claims 9 octets while
  // only one, 0x81, follows.
  const Octets frames[] = {inIFrame(hex("08 02 00 01 45 08 09 81"))};
  ::testing::TestPartResultArray failures;
  {
    // Collects the failures that dissect() records instead of letting them fail this test. The
    // inner scope ends the interception before the EXPECT_GT below, which must report for real.
    const ::testing::ScopedFakeTestPartResultReporter intercept(&failures);
    dissect(frames, {});
  }
  EXPECT_GT(failures.size(), 0);
}

}  // namespace
}  // namespace qvl::test
