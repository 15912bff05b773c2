// The decoder: what it makes of good messages, and which cause it finds in bad ones.
#include <algorithm>
#include <cstring>
#include <span>

#include "q931/codec/codec_cases.h"
#include "qvl_isdn/element_values.h"

namespace qvl::test {
namespace {

TEST(Decoder, ASetupBecomesAConnectEvent) {
  const Decoded in = decode("05" + kBearer + kChannel + "6C 06 21 83 35 35 35 35" + kCalled + "A1");
  ASSERT_EQ(in.result, MfErrCode::EndOfMessage);
  EXPECT_EQ(in.cb.flags, kMfNetworkSide | kMfCircuitMode);
  EXPECT_EQ(textOf(in.hdr.callRef), std::string("\0\1", 2));

  ConEvnt evnt;
  mfCnvEvnt(evnt, in.source(), 14);
  EXPECT_EQ(elementsOf(evnt), "A1 04 18 6C 70");
  EXPECT_EQ(valueOf(evnt.bearCap[0].infoXferRate), 0x10);
  EXPECT_EQ(valueOf(evnt.bearCap[0].rateMult), -1);
  EXPECT_EQ(valueOf(evnt.bearCap[0].usrL1Prot), 3);
  EXPECT_EQ(valueOf(evnt.chnlId.prefExc), 1);
  EXPECT_EQ(valueOf(evnt.chnlId.intIdent), -1);
  EXPECT_EQ(textOf(evnt.chnlId.chanNmbSlotMap), "\1");
  EXPECT_EQ(valueOf(evnt.callingNmb[0].typeNmb), 2);
  EXPECT_EQ(valueOf(evnt.callingNmb[0].nmbPlanId), 1);
  EXPECT_EQ(valueOf(evnt.callingNmb[0].screenInd), 3);
  EXPECT_EQ(textOf(evnt.callingNmb[0].nmbDigits), "5555");
  EXPECT_EQ(textOf(evnt.calledNmb.nmbDigits), "1234");

  MfMsgStr msg;
  mfCnvMsg(msg, MfMsgIdx::Setup, evnt, 14);
  EXPECT_EQ(Encoded(headerOf(MfMsgIdx::Setup, 14), msg, 14, kAsUser).octets, hex(kTypicalSetup));
}

TEST(Decoder, Headers) {
  using enum MfMsgIdx;
  const struct {
    const char* octets;
    U8 swtch;
    U32 flags;
    int result;
    MfMsgIdx msgIdx;
    int callRefLen;
    const char* cause;
  } cases[] = {
      {"08 00 7B", 14, kAsUser, 0, Information, 0, ""},
      {"08 01 85 0F", 3, kAsUser, 0, ConnectAck, 1, ""},
      {"03 02 00 00 0F", 3, kAsUser, 0, Service, 2, ""},
      {"43 02 00 00 07", 18, kAsUser, 0, ServiceAck, 2, ""},
      {"08 02 00 00 0F", 0, kAsUser, 0, ConnectAck, 2, ""},
      {"08 01 00 00 F7", 2, kAsUser, 0, Mim, 1, ""},
      {"08 00 00 00 46", 19, kAsUser, 0, Restart, 2, ""},  // the length is guessed
      {"08 00 62 1C 02", 19, kAsUser, 0, Facility, 0, ""},
      {"08 00 62 1C", 19, kAsUser, 0, Facility, 0, ""},  // too short for the guess
      {"", 14, kAsUser, 95, None, -1, "!95"},
      {"08 02 00", 14, kAsUser, 95, None, 2, "!95"},
      {"08 01 01 00", 14, kAsUser, 95, None, 1, "!95"},
      {"09 01 01 05", 14, kAsUser, 100, None, -1, "!100 00"},
      {"08 03 00 00 01 05", 14, kAsUser, 100, None, -1, "!100 00"},
      {"08 01 01 55", 14, kAsUser, 97, None, 1, "!97 55"},
      {"08 01 01 0D", 18, kAsUser, 97, None, 1, "!97 0D"},
      {"03 01 01 0F", 2, kAsUser, 97, None, 1, "!97 0F"},
      {"08 01 01 24", 5, kMfUserSide | kMfPacketMode, 95, Hold, 1, "!95"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.octets);
    MfCb cb;
    PduHdr hdr;
    std::memset(&hdr, 0xAA, sizeof hdr);
    const Octets octets = hex(expected.octets);
    EXPECT_EQ(raw(mfDecHdr(cb, octets, hdr, expected.swtch, expected.flags)), expected.result);
    EXPECT_EQ(cb.msgIdx, expected.msgIdx);
    EXPECT_EQ(valueOf(hdr.callRefLen), expected.callRefLen);
    EXPECT_EQ(causeOf(cb.err[0]), expected.cause);
    EXPECT_EQ(hdr.msgType.pres, expected.result == 0 ? QVL_PRESENT : QVL_ABSENT);
    if (expected.result == 0) continue;
    MfMsgStr msg;
    EXPECT_EQ(mfDecMsg(cb, octets, msg), MfErrCode::Internal);
  }
}

// In variant 19 a global call reference of length 0 may be followed by two value octets (the
// length is guessed from the message type after them). A message too short to hold them and a type
// has none, so the same elements decode alike whatever follows them.
TEST(Decoder, ACallReferenceOfLengthZeroInVariant19) {
  const struct {
    const char* octets;
    const char* elements;
  } cases[] = {
      {"08 00 7B", ""},
      {"08 00 7B A1", "A1"},
      {"08 00 7B A1 70 02 81 31", "A1 70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.octets);
    MfCb cb;
    PduHdr hdr;
    MfMsgStr msg;
    const Octets octets = hex(c.octets);
    ASSERT_EQ(mfDecHdr(cb, octets, hdr, 19, kAsNetwork), MfErrCode::Ok);
    EXPECT_EQ(cb.msgIdx, MfMsgIdx::Information);
    EXPECT_EQ(valueOf(hdr.callRefLen), 0);
    EXPECT_EQ(hdr.callRef.pres, QVL_ABSENT);
    EXPECT_EQ(mfDecMsg(cb, octets, msg), MfErrCode::EndOfMessage);
    EXPECT_EQ(elementsOf(MfSource(msg, MfMsgIdx::Information)), c.elements);
    EXPECT_EQ(causeOf(cb.err[0]), "");
    EXPECT_EQ(causeOf(cb.err[1]), "");
    EXPECT_EQ(cb.errCnt, 0);
  }
}

struct Walk {
  const char* what;
  U8 swtch;
  U32 flags;
  std::string body;
  int result;
  const char* elements;
  const char* cause;
  const char* vital = "";  // the unknown element that must be understood
};

std::string vitalOf(const MfCb& cb) {
  if (cb.vitalUnknown == MfErr::kNone) return "";
  char id[4];
  std::snprintf(id, sizeof id, "%02X", cb.vitalUnknown);
  return id;
}

// The element in work, its index, the tokens of it done, and the cause.
std::string wholeRecord(const MfErr& err) {
  char text[32];
  std::snprintf(text, sizeof text, "%X #%d %d tokens", err.elmtId, err.elmtIdx, err.tknIdx);
  const std::string cause = causeOf(err);
  return cause.empty() ? text : text + (", " + cause);
}

void expectWalks(std::initializer_list<Walk> cases, const MfProf& prof = mfProf) {
  for (const Walk& expected : cases) {
    SCOPED_TRACE(expected.what);
    const Decoded in(hex(kHeader + expected.body), expected.swtch, expected.flags, false, prof);
    EXPECT_EQ(raw(in.result), expected.result);
    EXPECT_EQ(elementsOf(in.source()), expected.elements);
    EXPECT_EQ(causeOf(in.cb.err[0]), expected.cause);
    EXPECT_EQ(vitalOf(in.cb), expected.vital);
  }
}

// Every row, in every variant and on both sides: a message of no elements lacks the first that the
// row needs in that direction, and all that it needs are counted.
TEST(Decoder, AnEmptyMessageLacksItsFirstMandatoryElement) {
  constexpr U8 kVariants[] = {0, 1, 2, 3, 4, 5, 6, 8, 14, 18, 19};
  int checked = 0;
  for (const U8 swtch : kVariants) {
    for (const U32 side : {kAsUser, kAsNetwork}) {
      const U16 direction = side == kAsUser ? kToUser : kToNetwork;
      for (const MfMsgDesc& row : mfMsgTbl) {
        // A terminal cannot choose the channel of a call offered to it.
        const auto isMandatory = [&](const MfPlace& place) {
          return (place.desc->is(kMandatory, swtch) && place.desc->is(direction, swtch)) ||
                 (row.msgIdx == MfMsgIdx::Setup && direction == kToUser &&
                  place.desc->elmtId == QVL_IE_CHANNEL_ID);
        };
        const Octets octets{mfProtDisc(row.msgIdx, swtch), 2, 0, 1, mfMsgType(row.msgIdx)};
        MfCb cb;
        PduHdr hdr;
        MfMsgStr msg;
        // A row that the header does not choose is another's in that variant.
        if (mfDecHdr(cb, octets, hdr, swtch, side) != MfErrCode::Ok || cb.msgDesc != &row) continue;
        const MfErrCode result = mfDecMsg(cb, octets, msg);
        SCOPED_TRACE(testing::Message() << "variant " << int{swtch} << ", message 0x" << std::hex
                                        << int{row.msgType} << ", side " << side);
        const auto first = std::ranges::find_if(row.elmtLst, isMandatory);
        EXPECT_EQ(cb.mandExp, std::ranges::count_if(row.elmtLst, isMandatory));
        EXPECT_EQ(cb.mandCnt, 0);
        if (first == row.elmtLst.end()) {
          EXPECT_TRUE(isClean(result));
        } else {
          EXPECT_EQ(result, MfErrCode::MandatoryMissing);
          EXPECT_EQ(cb.err[0].mfCauseDgn.dgnVal.val[0], static_cast<U8>(first->desc->elmtId));
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

const std::string kSetup = "05" + kBearer + kChannel;
const std::string kMuLawSetup = "05 04 03 80 90 A2" + kChannel;
const std::string kProgress = " 1E 02 81 81 ";

TEST(Decoder, MandatoryElements) {
  expectWalks({
      {"missing", 14, kAsNetwork, "05", 96, "", "96 04"},
      {"overtaken", 1, kAsNetwork, "05" + kChannel + kBearer, 96, "", "96 04"},
      {"passed by a single octet", 14, kAsNetwork, "05 D1", 96, "", "96 04"},
      {"the same in 18", 18, kAsNetwork, "05 D1", 96, "", "96 04"},
      {"passed by a shift", 3, kAsNetwork, "45 96 01 01 00", 96, "96 rest", "96 08"},
      {"found on the way round", 14, kAsNetwork, "05 D1" + kBearer, 7, "04", "99 D1"},
      {"a terminal needs the channel", 1, kAsUser, "05" + kBearer, 96, "04", "96 18"},
      {"the network does not", 1, kAsNetwork, "05" + kBearer, 2, "04", ""},
      {"both ways", 14, kAsNetwork, "30", 96, "", "96 08"},
      {"no length", 14, kAsUser, "45 08", 96, "", "100 08"},
      {"empty", 14, kAsUser, "45 08 00", 96, "", "95 08"},
      {"too short", 14, kAsUser, "45 08 01 81", 96, "", "100 08"},
      {"cut off", 14, kAsUser, "45 08 02 81", 96, "", "!95"},
      {"unlisted value", 18, kAsUser, "45 08 02 81 AF", 96, "", "!100 08"},
      {"left-over octet", 14, kAsNetwork, "05 04 04 80 90 A3 A3", 96, "", "100 04"},
      {"wrong class", 19, kAsNetwork, "05 04 02 88 C0", 96, "", "100 04"},
      {"NOTIFY survives in 19", 19, kAsUser, "6E 27 02 00 81", 7, "", "100 27"},
      {"an unknown one after the last", 14, kAsUser, "46 79 01 87 7E 01 00", 7, "79", "99 7E"},
  });
}

TEST(Decoder, BadOptionalElements) {
  expectWalks({
      {"cut off", 14, kAsNetwork, kSetup + "70 0B 81 31 32", 2, "04 18", "!95"},
      {"no length", 14, kAsNetwork, kSetup + "70", 0, "04 18", ""},
      {"no length in 6", 6, kAsUser, "01 18", 7, "", "95 18"},
      {"empty", 14, kAsUser, kSetup + "28 00" + kCalled, 2, "04 18 70", ""},
      {"too long", 14, kAsUser, "01 1E 03 81 88 88 28 01 41", 2, "28", ""},
      {"too long in 6", 6, kAsUser, "01 1E 03 81 88 88", 2, "", "!100 1E"},
      {"not IA5", 14, kAsUser, kSetup + "28 01 C1" + kCalled, 2, "04 18 70", "!100 28"},
      {"the last error wins", 14, kAsUser, "01 1E 02 81 FF 28 01 C1", 2, "", "!100 28"},
      {"wrong direction", 14, kAsNetwork, kSetup + "28 01 41" + kCalled, 2, "04 18 70", ""},
      {"wrong class", 14, kAsNetwork, "05 04 02 88 C0 7D 02 91 81", 2, "04", ""},
      {"count beyond the element", 1, kAsUser, "01 1C 04 91 A1 05 00 28 01 41", 2, "28", "!100 1C"},
      {"count with nothing left", 14, kAsUser, kSetup + "20 01 05", 2, "04 18", "!100 20"},
      {"promised extension missing", 14, kAsUser, kSetup + "6C 01 21", 2, "04 18", "!100 6C"},
      {"promised interface identifier missing", 1, kAsNetwork, "05" + kBearer + "18 01 C9", 2, "04",
       "!100 18"},
      {"progress of another message", 18, kAsUser, "01" + kProgress, 2, "", "!100 1E"},
      {"progress of this message", 18, kAsUser, "03" + kProgress, 2, "1E", ""},
      {"noted in a SETUP of 18", 18, kAsUser, kMuLawSetup + "6D 01 80", 2, "04 18", "!100 6D"},
      {"18 drops this Facility", 18, kAsUser, "4D 1C 04 91 A1 01 00", 2, "", "!100 1C"},
      {"19 reports a notification", 19, kAsUser, "01 27 01 85", 7, "", "!100 27"},
  });
}

// An optional element that the message ends in, or a rest too long to read, ends the walk, and
// its result is that of the errors recovered before it.
TEST(Decoder, AnEndInAnOptionalElementKeepsTheErrorsBefore) {
  expectWalks({
      {"a Called party number without length", 14, kAsUser, kSetup + "7F 02 00 00 70", 7, "04 18",
       "99 7F"},
      {"the same, clean", 14, kAsUser, kSetup + "70", 0, "04 18", ""},
      {"a rest of 133 octets", 3, kAsUser, "01 7F 02 00 00 96" + std::string(266, '0'), 7, "96",
       "99 7F"},
  });
}

TEST(Decoder, OrderAndUnknownElements) {
  const std::string fourProgress = kProgress + kProgress + kProgress + kProgress;
  expectWalks({
      {"late", 14, kAsUser, kSetup + kCalled + "28 01 41 7D 02 91 81", 7, "04 18 70 7D", "99 28"},
      {"late without length", 14, kAsUser, kSetup + kCalled + "28", 7, "04 18 70", "99 28"},
      {"a late bearer is vital in 14", 14, kAsNetwork, kSetup + kBearer + kCalled, 7, "04 18",
       "96 04"},
      {"not to a terminal", 14, kAsUser, kSetup + kBearer + kCalled, 7, "04 18 70", "99 04", "04"},
      {"nor in 1", 1, kAsNetwork, kSetup + kBearer + kCalled, 7, "04 18 70", "99 04", "04"},
      // Codeset 5's 04, 08 and 00 are no Bearer capability, Cause or 00 of codeset 0.
      {"nor in codeset 5", 14, kAsNetwork, kSetup + kCalled + "95 04 01 00", 7, "04 18 70",
       "99 04"},
      // A repetition beyond the places that the message has is ignored (Q.931 5.8.5.2), wherever
      // it stands, and the rest of the message read. One the same as the element before it is
      // not out of sequence.
      {"a fifth progress", 14, kAsUser, kSetup + fourProgress + kProgress + kCalled, 2,
       "04 18 1E 1E 1E 1E 70", ""},
      {"a repetition before empty places", 1, kAsUser, "05 D1 D1" + kBearer + kChannel, 2,
       "D0 04 18", ""},
      {"found in the second pass", 14, kAsUser, "46 79 01 80" + kChannel, 2, "18 79", ""},
      // Here the second Cause of a STATUS, after a second Display.
      {"a repetition past the last place", 14, kAsUser,
       "7D" + kCause + "14 01 0A 28 01 41 28 01 42 08 02 81 91", 2, "08 08 14 28", ""},
      // From a terminal, STATUS with Cause 16 normal clearing, Call state 10 active, Display "A"
      // and Display "B": a Display goes only to the user, so the first is refused and its place
      // stays empty; the second is one more of a known element, not an unknown one.
      {"one more of a refused element", 14, kAsNetwork,
       "7D" + kCause + "14 01 0A 28 01 41 28 01 42", 2, "08 14", ""},
      {"unknown", 14, kAsUser, kSetup + "7F 02 00 00" + kCalled, 7, "04 18 70", "99 7F"},
      {"unknown without length", 14, kAsUser, kSetup + "7F", 7, "04 18", "95 7F"},
      // Going round the list past a last place for a rest, it leaves the rest of the message to be
      // read.
      {"unknown single octet", 0, kAsUser, "01 B1" + kProgress, 7, "1E", "99 B1"},
      {"unknown single octet in a SETUP", 3, kAsUser, "05" + kBearer + "B1" + kChannel + kCalled, 7,
       "04 18 70", "99 B1"},
      {"and a rest after it", 3, kAsUser, "01 B1 96 01 01 00", 7, "96 rest", "99 B1"},
      // A FACILITY in codeset 6 (96), its 01 06 89 01 82 02 31 32, a single octet that it lacks,
      // then its 02 03 91 01 39 and 09 01 81: coming round the list to the filled place of the
      // shift before 01, the single octet is skipped as unknown, and 02 and 09 are read.
      {"an unknown single octet back at its origin", 6, kAsUser,
       "62 96 01 06 89 01 82 02 31 32 B1 02 03 91 01 39 09 01 81", 7, "96 601 602 609", "99 B1"},
      {"and a bare one of codeset 6", 6, kAsUser,
       "62 96 01 06 89 01 82 02 31 32 A0 02 03 91 01 39 09 01 81", 7, "96 601 602 609", "99 A0"},
      {"reserved octet", 14, kAsUser, "05 80" + kBearer + kChannel, 7, "04 18", "99 80"},
      {"more of them in 19", 19, kAsUser, "01 83" + kChannel, 7, "18", "99 83"},
      {"ignored octet", 14, kAsUser, "05 C1" + kBearer + kChannel, 2, "04 18", ""},
      {"A1 inside an element", 14, kAsUser, kSetup + "70 02 A1 31", 2, "04 18 70", ""},
      {"the other bare element, which SETUP lacks", 14, kAsUser, kSetup + "A0" + kCalled, 7,
       "04 18 70", "99 A0"},
      {"a bare element without a place", 14, kAsUser, "4D A1" + kCause, 7, "08", "99 A1"},
      {"the same after an element", 14, kAsUser, "4D" + kCause + "A1", 7, "08", "99 A1"},
      {"a repeated Sending complete", 14, kAsUser, kSetup + "A1" + kCalled + "A1", 2, "A1 04 18 70",
       ""},
      // Sending complete is codeset 0's: A1 after a shift is another codeset's element, and there
      // an unknown one that need not be understood.
      {"A1 shifted by a non-locking shift", 19, kAsUser, kSetup + kCalled + "9D A1", 7, "04 18 70",
       "99 A1"},
      {"A1 after a locking shift", 14, kAsUser, kSetup + "95 A1", 7, "04 18", "99 A1"},
      {"A1 after a refused non-locking shift", 14, kAsUser, "01 9D A1" + kProgress, 7, "1E",
       "!99 A1"},
      {"A1 after the shifted element", 19, kAsUser, kSetup + kCalled + "9D 31 01 81 A1", 2,
       "A1 04 18 70 90 531", ""},
      {"A1 shifted back to codeset 0", 19, kAsUser, kSetup + kCalled + "96 98 A1", 7,
       "A1 04 18 70 90", "99 98"},
      {"no elements at all", 14, kAsUser, "64 1C 01 91", 0, "", ""},
  });
}

TEST(Decoder, Shifts) {
  expectWalks({
      {"non-locking", 19, kAsUser, "01 9D 32 01 81", 2, "90 532", ""},
      {"locking, to known elements", 8, kAsUser, "45" + kCause + "96 01 02 82 41", 2, "08 96 601",
       ""},
      {"locking, to the rest", 3, kAsUser, "01 96 01 01 00", 0, "96 rest", ""},
      {"a rest of 133 octets", 3, kAsUser, "01 96" + std::string(266, '0'), 2, "96", ""},
      {"refused, but it shifts", 14, kAsUser, kSetup + "95 31 01 81", 2, "04 18 531", ""},
      // Codeset 5 has no place after 32: 31 would come round the list to its own.
      {"out of sequence in codeset 5", 19, kAsUser, kSetup + kCalled + "95 32 01 81 31 01 82", 7,
       "04 18 70 90 532", "99 31"},
      {"a locking shift must lead upwards", 18, kAsNetwork, kMuLawSetup + "95 95", 100, "04 18 95",
       "!100 15"},
      // Codeset 5's 7B, after a shift to codeset 5 that the message refuses but that shifts all the
      // same (in 3, and in a packet-mode call of 0): the rest after the shift to codeset 6 is not
      // its place.
      {"codeset 5 is no rest of codeset 6", 3, kAsUser, kSetup + kCalled + "95 7B 01 00", 7,
       "04 18 70", "99 7B"},
      {"nor in 0", 0, kAsUser, "05 04 02 88 C0" + kChannel + kCalled + "95 7B 01 00", 7, "04 18 70",
       "99 7B"},
      // A locking shift looking for its place stands in the codeset that it leaves, here 5.
      {"nor an octet read as a shift", 3, kAsUser, kSetup + kCalled + "95 81 7B 01 00", 7,
       "04 18 70", "99 7B"},
  });
  EXPECT_EQ(valueOf(decode("01 9D 32 01 81", 19, kAsUser).msg.alerting.cs5Id32.value), 1);
  // The first place for a rest takes it, with the shift that had no place before it.
  EXPECT_EQ(textOf(decode(kMuLawSetup + "96 01 01 02", 6).msg.setup.anyIeCs5.ieStr), "\x96\1\1\2");
}

// The octets of each rest that the structure holds, in the order of its places: "[01 01 00]".
std::string restsOf(const Decoded& in) {
  std::string text;
  for (const MfPlace& place : mfRow(in.cb.msgIdx).elmtLst) {
    const auto& rest = *reinterpret_cast<const IeAnyIe*>(recordAt(&in.msg, place));
    if (place.desc->kind != MfElmtKind::Rest || rest.eh.pres == QVL_ABSENT) continue;
    text += text.empty() ? "[" : " [";
    for (int i = 0; i < rest.ieStr.len; ++i) {
      char octet[4];
      std::snprintf(octet, sizeof octet, "%s%02X", i == 0 ? "" : " ", rest.ieStr.val[i]);
      text += octet;
    }
    text += ']';
  }
  return text;
}

// A rest is the rest of the message after the locking shift placed before it: the elements of that
// shift's codeset, and a locking shift with nothing locked before it that leads on to a higher
// codeset, with what follows it, which may stand after the rest's shift as well (Q.931 4.5.3). A
// shift to a codeset below the rest's, an octet only read as a shift, and what follows either are
// the message's own elements, and are read as such.
TEST(Decoder, ARestHoldsOnlyWhatMayFollowItsShift) {
  const struct {
    const char* what;
    U8 swtch;
    std::string body;
    int result;
    const char* elements;
    const char* rests;
    const char* cause;
  } cases[] = {
      {"its own shift", 3, "01 96 01 01 00", 0, "96 rest", "[01 01 00]", ""},
      {"its own shift, and nothing after it", 3, "01 96", 0, "96 rest", "[]", ""},
      {"a shift on to codeset 7", 3, "01 97 01 01 00", 0, "rest", "[97 01 01 00]", ""},
      {"a shift on to codeset 6, in 6", 6, kMuLawSetup + "96 01 01 02", 2, "04 18 rest",
       "[96 01 01 02]", ""},
      // The shift to codeset 7 stands in codeset 5, which the refused shift to 5 has locked.
      {"a shift on to codeset 7 after codeset 5", 3, kSetup + kCalled + "95 97 01 01 00", 7,
       "04 18 70", "", "99 01"},
      // Codeset 5's 7B, after a shift to codeset 5 that ALERTING has no place for, is unknown.
      {"a shift to codeset 5", 3, "01 95 7B 01 00", 7, "", "", "99 7B"},
      {"the same in 0", 0, "01 95 7B 01 00", 7, "", "", "99 7B"},
      {"in 2", 2, "01 95 7B 01 00", 7, "", "", "99 7B"},
      {"in 4", 4, "01 95 7B 01 00", 7, "", "", "99 7B"},
      {"in a DISCONNECT", 0, "45" + kCause + "95 7B 01 00", 7, "08", "", "99 7B"},
      {"in a SETUP of 1, whose one shift is to codeset 6", 1, kMuLawSetup + "95 7B 01 02", 7,
       "04 18", "", "99 7B"},
      {"the shift alone", 3, "01 95", 7, "", "", "99 95"},
      {"a shift to codeset 5, then its own", 3, "01 95 96 01 01 00", 7, "96 rest", "[01 01 00]",
       "99 95"},
      // After a shift that shifts nothing, the Channel identification is codeset 0's.
      {"an octet read as a shift", 3, "02 81" + kChannel, 7, "18", "", "99 81"},
      {"a shift to codeset 0", 3, "02 90" + kChannel, 7, "18", "", "99 90"},
      // Codeset 0's 01, in 6 too, is no part of codeset 5's rest.
      {"an octet read as a shift, in 6", 6, kMuLawSetup + "81 01 01 02", 7, "04 18", "", "99 01"},
      // 133 octets from the shift on: too many for a rest, but they are none.
      {"before more than a rest may hold", 3, "02 81" + kChannel + "7F 7D" + std::string(250, '0'),
       7, "18", "", "99 7F"},
      {"after the Channel identification", 3, "02" + kChannel + "95 7B 01 00", 7, "18", "",
       "99 7B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded in = decode(c.body, c.swtch, kAsUser);
    EXPECT_EQ(raw(in.result), c.result);
    EXPECT_EQ(elementsOf(in.source()), c.elements);
    EXPECT_EQ(restsOf(in), c.rests);
    EXPECT_EQ(causeOf(in.cb.err[0]), c.cause);
    EXPECT_EQ(wholeRecord(in.cb.err[1]), "FF #255 255 tokens");
  }
  // No element was in work after the header, whose five tokens name it.
  EXPECT_EQ(wholeRecord(decode("01 95 7B 01 00", 3, kAsUser).cb.err[0]), "0 #0 5 tokens, 99 7B");
}

// A locking shift must lead upwards (Q.931 4.5.3). Each that comes after the first is held to it at
// the place that the message has for it, the one that the first left empty where the message
// refused it; where the first filled it, the next is a repetition, ignored, that shifts nothing.
TEST(Decoder, RepeatedLockingShifts) {
  for (const U8 swtch : {2, 3, 4, 14}) {
    SCOPED_TRACE(testing::Message() << "variant " << int{swtch});
    expectWalks({
        {"a second", swtch, kAsUser, kSetup + kCalled + "95 95 7B 01 00", 100, "04 18 70",
         "!100 15"},
        {"a third", swtch, kAsUser, kSetup + kCalled + "95 95 95 7B 01 00", 100, "04 18 70",
         "!100 15"},
        {"a second after an element of codeset 5", swtch, kAsUser,
         kSetup + kCalled + "95 7B 01 00 95 7B 01 00", 100, "04 18 70", "!100 15"},
    });
  }
  expectWalks({
      {"filled: a second", 19, kAsUser, kSetup + kCalled + "95 95 7B 01 00", 7, "04 18 70 90",
       "99 7B"},
      {"filled: a third", 19, kAsUser, kSetup + kCalled + "95 95 95 7B 01 00", 7, "04 18 70 90",
       "99 7B"},
      // Codeset 4 fails the shift's contents and empties its place, which the shift to 5 fills.
      {"the first that the message takes fills the place", 19, kAsUser, "01 94 95 32 01 81", 2,
       "90 532", "!100 10"},
  });
}

// A locking shift that finds no place, or whose codeset the variant does not take, still shifts:
// what follows it is of its codeset (Q.931 4.5.2), not codeset 0's.
TEST(Decoder, TheElementsAfterALockingShiftThatIsNotTaken) {
  expectWalks({
      {"unknown, and need not be understood", 14, kAsUser, "01 95 01 01 00", 7, "", "99 01"},
      {"known in its codeset", 19, kAsUser, kSetup + kCalled + "9D 31 01 81 95 32 01 81", 2,
       "04 18 70 90 531 532", ""},
      {"not a Display", 14, kAsUser, "01 96 28 01 41", 7, "", "99 28"},
      {"a second one shifts on", 19, kAsUser, "01 95 96 01 01 00", 7, "90", "99 01"},
      {"one that leads down shifts nothing", 19, kAsUser, "01 96 95 01 01 00", 7, "90", "99 01"},
      {"an octet read as one shifts nothing", 14, kAsUser, kSetup + "95 81 31 01 81", 7,
       "04 18 531", "99 81"},
      {"codeset 0's unknown 01 before it must be understood", 14, kAsUser, "01 01 01 00 95", 7, "",
       "99 95", "01"},
      // One to a codeset that the variant does not take fills the shift's place, and is refused
      // there, yet shifts all the same.
      {"to codeset 4, which 19 does not take", 19, kAsUser, "01 94 01 01 00", 7, "", "!99 01"},
      {"to codeset 0 leads down from codeset 5", 14, kAsUser, "01 95 90 01 01 00", 7, "", "99 01"},
      {"to codeset 0 from codeset 0", 19, kAsUser, "01 90 01 01 00", 7, "", "!99 01", "01"},
  });
}

// A non-locking shift governs the one element after it, whatever becomes of that element; then
// codeset 0 and its order go on as if the pair had not been there (Q.931 4.5.4).
TEST(Decoder, TheElementAfterANonLockingShift) {
  expectWalks({
      {"known", 19, kAsUser, "01 9D 32 01 81" + kProgress, 2, "1E 90 532", ""},
      {"unknown", 19, kAsUser, "01 9D 7B 01 00" + kProgress, 7, "1E", "99 7B"},
      {"out of sequence", 19, kAsUser, "01 9D 31 01 00" + kProgress, 7, "1E", "99 31"},
      {"ignored", 19, kAsUser, "01 9D C1" + kProgress, 2, "1E", ""},
      {"a second shift", 19, kAsUser, "01 9D 7B 01 00 9D 32 01 82", 7, "90 532", "99 7B"},
      {"order goes on", 19, kAsUser, "01" + kProgress + "9D 32 01 81" + kChannel, 7, "1E 90 532",
       "99 18"},
      {"as without the shift", 19, kAsUser, "01" + kProgress + kChannel, 7, "1E", "99 18"},
      // Codeset 5 has no 1E: it comes round the list to the filled shift's place, and is unknown.
      {"a locking shift keeps codeset 5", 19, kAsUser, "01 95 32 01 81" + kProgress, 7, "90 532",
       "99 1E"},
      // A shift directly after it is taken as if it came alone, in its place.
      {"a locking shift directly after it", 19, kAsUser, "01 9D 95 32 01 81", 2, "90 532", ""},
      {"a locking shift to codeset 6 after it", 19, kAsUser, "01 9D 96" + kProgress, 7, "90",
       "99 1E"},
      {"a non-locking shift after it", 19, kAsUser, "01 9E 9D 32 01 81" + kProgress, 2, "1E 90 532",
       ""},
      {"codeset 0 after both", 19, kAsUser, "01 9D 9E 7B 01 00" + kProgress, 7, "1E", "99 7B"},
      // Refused by the variant, the shift still takes its element out of codeset 0. The shift's
      // own fault is forgiven, and its record overwritten.
      {"refused: its element is codeset 5's", 14, kAsUser, "01 9D 32 01 81" + kProgress, 7, "1E",
       "!99 32"},
      {"refused in 3", 3, kAsUser, "01 9D 32 01 81" + kProgress, 7, "1E", "!99 32"},
      {"refused: not a progress indicator", 14, kAsUser, "01 9D" + kProgress + "1E 02 81 88", 7,
       "1E", "!99 1E"},
      {"refused: order goes on", 14, kAsUser, "01" + kProgress + "9D 32 01 81" + kChannel, 7, "1E",
       "!99 18"},
      {"refused: a called number after it", 14, kAsUser, kSetup + "9E 7B 01 00 70 02 81 31", 7,
       "04 18 70", "!99 7B"},
      {"refused, then ignored", 14, kAsUser, "01 9D C1" + kProgress, 2, "1E", "!100 10"},
      {"refused, then a locking shift", 3, kAsUser, "01 9D 96 01 01 00", 0, "96 rest", "!100 10"},
      // A second one finds the shift's place taken, and shifts as the first did (Q.931 4.5.3).
      {"a second one to the next element of codeset 5", 19, kAsUser,
       kSetup + "9D 31 01 81 9D 32 01 82" + kCalled, 2, "04 18 70 90 531 532", ""},
      {"a second one to a repetition", 19, kAsUser, kSetup + kCalled + "9D 31 01 81 9D 31 01 82", 2,
       "04 18 70 90 531", ""},
      // Its element says nothing of codeset 0's order: a Called party number after it, which a
      // terminal needs in 19, is still due, whether the element has a place or not.
      {"before the called number", 19, kAsUser, kSetup + "9D 7B 01 00" + kCalled, 7, "04 18 70",
       "99 7B"},
      {"a second one to an earlier element, before the called number", 19, kAsUser,
       kSetup + "9D 32 01 81 9D 31 01 82" + kCalled, 7, "04 18 70 90 532", "99 31"},
      // A locking shift to codeset 0 leaves the shift's place empty, and the next is no second.
      {"after a locking shift to codeset 0", 14, kAsNetwork, kSetup + "90 9E 7B 01 00" + kCalled, 7,
       "04 18 70", "!99 7B"},
      // Without a place, as a second shift or inside a locked codeset, it governs its element too.
      {"no place left: its element is codeset 5's", 19, kAsUser, "01 9D 32 01 81 9D" + kProgress, 7,
       "90 532", "99 1E"},
      {"no place in codeset 5: its element is codeset 6's", 19, kAsUser,
       "01 95 9E 32 01 81 32 01 82", 7, "90 532", "99 32"},
  });
  const IeShift alone = decode("01 9D 96", 19, kAsUser).msg.alerting.shiftNonLck;
  EXPECT_EQ(valueOf(alone.codeSet), QVL_CODESET_NETWORK);
  EXPECT_EQ(valueOf(alone.nonLocking), QVL_SHIFT_LOCKING);
  const SetupMsg twice =
      decode(kSetup + "9D 31 01 81 9D 32 01 82" + kCalled, 19, kAsUser).msg.setup;
  EXPECT_EQ(valueOf(twice.cs5Id31.value), 1);
  EXPECT_EQ(valueOf(twice.cs5Id32.value), 2);
  // The codeset 5 element that is taken is the one after the shifted one.
  EXPECT_EQ(valueOf(decode("01 95 9E 32 01 81 32 01 82", 19, kAsUser).msg.alerting.cs5Id32.value),
            2);
}

// Q.931 4.5.4: a non-locking shift to the codeset in force is no error. It shifts nothing, and the
// element after it is read in that codeset, as if the shift were not there: in codeset 0, whether
// the message has a place for a shift or not, as inside a locked codeset.
TEST(Decoder, ANonLockingShiftToTheCodesetInForceIsNoError) {
  expectWalks({
      {"SETUP ACKNOWLEDGE of 0, which has no shift", 0, kAsUser, "0D 98", 2, "", ""},
      {"ALERTING of 1, which has none", 1, kAsUser, "01 98", 2, "", ""},
      {"nor in 18", 18, kAsNetwork, "01 98 1E 02 81 88", 2, "1E", ""},
      {"ALERTING of 0, which has one", 0, kAsUser, "01 98" + kProgress, 2, "1E", ""},
      {"or of 19", 19, kAsUser, "01 98" + kProgress, 2, "1E", ""},
      {"between elements", 0, kAsUser, "01 18 03 A9 83 81 98 98" + kProgress, 2, "18 1E", ""},
      // The shift leaves no octets counted in an element's allowance: a 55 without its length
      // octet after it is unknown, as without the shift.
      {"before an element cut short", 0, kAsUser, "01 98 55", 7, "", "99 55"},
      {"which is as without it", 0, kAsUser, "01 55", 7, "", "99 55"},
      {"after the shift to codeset 5", 19, kAsUser, "01 95 9D 32 01 81", 2, "90 532", ""},
      {"twice", 19, kAsUser, "01 95 9D 9D 32 01 81", 2, "90 532", ""},
      {"after a refused shift, which shifts all the same", 14, kAsUser,
       kSetup + kCalled + "95 9D 31 01 81", 2, "04 18 70 531", ""},
      // Codeset 5's order still holds for the element after it.
      {"codeset 5's order goes on", 19, kAsUser, "01 95 9D 32 01 81 9D 31 01 82", 7, "90 532",
       "99 31"},
  });
  // The record names the last element read, with its count of tokens, and no cause: codeset 5's
  // 32, the Progress indicator, or the header when there is no element.
  const struct {
    const char* octets;
    U8 swtch;
    const char* record;
  } records[] = {
      {"01 95 9D 32 01 81", 19, "532 #109 1 tokens"},
      {"0D 98", 0, "0 #0 5 tokens"},
      {"01 98", 1, "0 #0 5 tokens"},
      {"01 98 1E 02 81 81", 0, "1E #18 3 tokens"},
      {"01 98 1E 02 81 81", 6, "1E #18 3 tokens"},
      {"01 98 1E 02 81 88", 18, "1E #18 3 tokens"},
  };
  for (const auto& c : records) {
    SCOPED_TRACE(c.octets);
    const Decoded in = decode(c.octets, c.swtch, kAsUser);
    EXPECT_EQ(wholeRecord(in.cb.err[0]), c.record);
    EXPECT_EQ(wholeRecord(in.cb.err[1]), "FF #255 255 tokens");
    EXPECT_EQ(in.cb.errCnt, 0);
    EXPECT_FALSE(in.cb.mfReported);
  }
}

// An octet that the decoder ignores begins no element: it leaves no octets counted in an element's
// allowance, so a terminal reads what follows it as it would without it. Here an element that lacks
// its length octet: out of sequence, or unknown, it is 99, not 95.
TEST(Decoder, AnIgnoredOctetLeavesNoOctetsCounted) {
  const struct {
    const char* what;
    std::string body;
    const char* elements;
    const char* record;
  } cases[] = {
      {"late", kSetup + kCalled + "28", "04 18 70", "70 #36 3 tokens, 99 28"},
      {"late, after C1", kSetup + kCalled + "C1 28", "04 18 70", "70 #36 3 tokens, 99 28"},
      {"late, after E7", kSetup + kCalled + "E7 28", "04 18 70", "70 #36 3 tokens, 99 28"},
      {"late, after F0", kSetup + kCalled + "F0 28", "04 18 70", "70 #36 3 tokens, 99 28"},
      {"unknown, after C7", "01 C7 55", "", "0 #0 5 tokens, 99 55"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded in = decode(c.body, 0, kAsUser);
    EXPECT_EQ(in.result, MfErrCode::Recovered);
    EXPECT_EQ(elementsOf(in.source()), c.elements);
    EXPECT_EQ(wholeRecord(in.cb.err[0]), c.record);
    EXPECT_EQ(wholeRecord(in.cb.err[1]), "FF #255 255 tokens");
    EXPECT_EQ(in.cb.errCnt, 0);
  }
}

TEST(Decoder, OtherProfiles) {
  expectWalks(
      {{"strict: bad", 14, kAsUser, "01 28 01 C1", 96, "", "!100 28"},
       {"strict: refused", 14, kAsNetwork, "01 28 01 41", 96, "", "100 28"},
       // The cause names the unknown element, not the element in work before it.
       {"strict: unknown", 14, kAsUser, "75 7F 00", 99, "", "!99 7F"},
       {"strict: a shift without a place", 14, kAsUser, "01 95 01 01 00", 99, "", "!99 95"},
       {"strict: unknown after an element", 14, kAsUser, "75 28 01 41 7F 00", 99, "28", "!99 7F"},
       {"strict: a shift to the locked codeset", 19, kAsUser, "01 95 9D 32 01 81", 2, "90 532", ""},
       {"strict: a shift to codeset 0 without a place", 0, kAsUser, "0D 98", 2, "", ""},
       {"strict: a shift to codeset 0 with one", 0, kAsUser, "01 98" + kProgress, 2, "1E", ""}},
      {kMfCheckOrder, nullptr});
  expectWalks({{"any order", 14, kAsUser, "05" + kChannel + kBearer, 2, "04 18", ""}},
              {kMfLenient, nullptr});
  // The unknown element is the element in work, with no descriptor and no tokens.
  const MfProf strict{kMfCheckOrder, nullptr};
  const Decoded in(hex(kHeader + "75 28 01 41 7F 00"), 14, kAsUser, false, strict);
  EXPECT_EQ(wholeRecord(in.cb.err[0]), "7F #255 255 tokens, !99 7F");
}

// An optional element that fails and is forgiven does not overwrite the cause of an error that the
// result reports: err[0] keeps the 99 of the unknown element that went round the list, and the
// answer to the peer is about that element.
TEST(Decoder, AForgivenErrorLeavesTheCauseThatTheResultReports) {
  expectWalks({
      {"a Display not in IA5", 14, kAsUser, kSetup + "7F 02 00 00 28 01 C1" + kCalled, 7,
       "04 18 70", "99 7F"},
      {"a count with nothing left", 14, kAsUser, kSetup + "7F 02 00 00 20 01 05", 7, "04 18",
       "99 7F"},
      {"cut off", 14, kAsUser, kSetup + "7F 02 00 00 70 0B 81 31 32", 7, "04 18", "99 7F"},
      // Forgiven before the unknown element, it only lends its mark.
      {"the other way round", 14, kAsUser, kSetup + "28 01 C1 7F 02 00 00" + kCalled, 7, "04 18 70",
       "!99 7F"},
      // Where the variant reports the element, its cause is the last recovered one.
      {"reported", 19, kAsUser, "01 7F 02 00 00 27 01 85", 7, "", "!100 27"},
  });
  // The record names the element in work last, the Called party number with its three tokens.
  const Decoded in = decode(kSetup + "7F 02 00 00 28 01 C1" + kCalled, 14, kAsUser);
  EXPECT_EQ(wholeRecord(in.cb.err[0]), "70 #36 3 tokens, 99 7F");
  EXPECT_EQ(wholeRecord(in.cb.err[1]), "FF #255 255 tokens");
  EXPECT_EQ(in.cb.errCnt, 0);
}

// The record names the element in work last, with the count of its tokens done. A rest that the
// walk passes over is not in work.
TEST(Decoder, TheRecordNamesTheElementInWork) {
  const struct {
    const char* what;
    std::string body;
    const char* record;
  } cases[] = {
      {"past codeset 6's rest before any shift", kSetup + kCalled + "7F 02 00 00",
       "70 #36 3 tokens, 99 7F"},
      // The shift to codeset 5, which variant 3 refuses, with its two tokens.
      {"past codeset 6's rest after a shift to codeset 5", kSetup + kCalled + "95 7B 01 00",
       "15 #53 2 tokens, 99 7B"},
      {"a rest read", "01 96 01 01 00", "0 #0 1 tokens"},
      {"a rest too long to read", "01 96" + std::string(266, '0'), "0 #0 0 tokens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded in = decode(c.body, 3, kAsUser);
    EXPECT_EQ(wholeRecord(in.cb.err[0]), c.record);
    EXPECT_EQ(wholeRecord(in.cb.err[1]), "FF #255 255 tokens");
  }
}

TEST(Decoder, TheSecondErrorRecord) {
  EXPECT_EQ(causeOf(decode("4D 08 00").cb.err[1]), "!95 08");
  EXPECT_EQ(causeOf(decode("4D 08 01 81").cb.err[1]), "!100 08");

  const Octets badChannel = hex(kHeader + "02 18 01 89");
  EXPECT_EQ(Decoded(badChannel, 19, kAsUser).result, MfErrCode::EndOfMessage);
  const Decoded awaited(badChannel, 19, kAsUser, true);
  EXPECT_EQ(awaited.result, MfErrCode::Recovered);
  EXPECT_EQ(causeOf(awaited.cb.err[0]), "!100 18");
}

// Every octet, padding included: the decoder must write all of the structure.
template <typename Structure>
bool sameOctets(const Structure& one, const Structure& other) {
  return std::ranges::equal(std::as_bytes(std::span(&one, 1)), std::as_bytes(std::span(&other, 1)));
}

TEST(Decoder, EveryPrefixLeavesNothingUnwritten) {
  const Octets whole = hex(kTypicalSetup);
  for (auto end = whole.begin(); end != whole.end(); ++end) {
    const Octets prefix(whole.begin(), end);
    MfCb cb;
    PduHdr hdr[2];
    MfMsgStr msg[2];
    for (const int fill : {0, 1}) {
      std::memset(&hdr[fill], fill, sizeof(PduHdr));
      std::memset(&msg[fill], fill, sizeof(MfMsgStr));
      mfDecHdr(cb, prefix, hdr[fill], 14, kAsNetwork);
      const bool hasBearer = prefix.size() >= 11;
      EXPECT_EQ(isClean(mfDecMsg(cb, prefix, msg[fill])), hasBearer) << prefix.size();
    }
    EXPECT_TRUE(sameOctets(hdr[0], hdr[1]));
    EXPECT_TRUE(sameOctets(msg[0], msg[1]));
  }
}

// A structure smaller than the union is written whole, whatever the union held before; what lies
// beyond it belongs to no record of the message.
TEST(Decoder, EachMessageWritesAllOfItsOwnStructure) {
  struct Case {
    std::string body;
    std::size_t size;
  };
  const Case cases[] = {
      {"7D" + kCause + "14 01 0A", sizeof(StatusMsg)},
      {"45" + kCause + "1E 02 81 88", sizeof(DisconnectMsg)},
      {"0F 18 03 A9 83 82", sizeof(ConnectAckMsg)},
      {"7B" + kCalled, sizeof(InformationMsg)},
      {"03 1E 02 81 82 1E 02 81 88", sizeof(ProgressMsg)},
      {"75", sizeof(StatusEnquiryMsg)},
  };
  for (const Case& c : cases) {
    const Octets octets = hex(kHeader + c.body);
    MfCb cb;
    PduHdr hdr;
    MfMsgStr msg[2];
    for (const int fill : {0, 0xFF}) {
      MfMsgStr& into = msg[fill == 0 ? 0 : 1];
      std::memset(&into, fill, sizeof into);
      mfDecHdr(cb, octets, hdr, 14, kAsNetwork);
      EXPECT_TRUE(isClean(mfDecMsg(cb, octets, into))) << c.body;
    }
    EXPECT_EQ(std::memcmp(&msg[0], &msg[1], c.size), 0) << c.body;
  }
}

}  // namespace
}  // namespace qvl::test
