// Converting between messages and events, and filling with defaults.
#include <algorithm>
#include <cstring>
#include <optional>

#include "q931/codec/codec_cases.h"
#include "qvl_isdn/causes.h"

namespace qvl::test {
namespace {

template <typename Structure>
Structure garbage() {
  Structure structure;
  std::memset(&structure, 0xAA, sizeof structure);
  return structure;
}

template <typename Structure>
bool isAllAbsent(const Structure& structure) {
  const auto* octets = reinterpret_cast<const U8*>(&structure);
  return std::all_of(octets, octets + sizeof structure, [](U8 octet) { return octet == 0; });
}

template <typename Evnt>
Evnt eventOf(const std::string& body, U8 swtch) {
  auto evnt = garbage<Evnt>();
  mfCnvEvnt(evnt, decode(body, swtch, kAsUser).source(), swtch);
  return evnt;
}

TEST(Conversion, OnlyRecordsOfOneTypeArePaired) {
  auto release = eventOf<RelEvnt>("5A" + kCause + "1C 06 91 A1 03 02 01 01", 14);
  EXPECT_EQ(valueOf(release.cause[0].causeVal), 16);
  release.cause[0] = {};
  EXPECT_TRUE(isAllAbsent(release));

  EXPECT_EQ(elementsOf(eventOf<CnStEvnt>("7B 28 01 41", 5)), "28");

  CnStEvnt connect{};
  connect.facilityStr.eh.pres = QVL_PRESENT;
  setText(connect.facilityStr.facStr, "\x91\xA1");
  MfMsgStr msg;
  mfCnvMsg(msg, MfMsgIdx::Connect, connect, 18);
  EXPECT_EQ(Encoded(headerOf(MfMsgIdx::Connect, 18), msg, 18, kAsUser).octets,
            hex(kHeader + "07 1C 02 91 A1"));
}

TEST(Conversion, EachElementArrivesOnceAndInOrder) {
  const auto alerting = eventOf<CnStEvnt>("01 27 01 80", 19);
  EXPECT_EQ(elementsOf(alerting), "27");
  EXPECT_EQ(alerting.notifInd[0].eh.pres, QVL_PRESENT);
  EXPECT_EQ(elementsOf(eventOf<SsHlEvnt>("30" + kCause, 14)), "08");
  EXPECT_EQ(elementsOf(eventOf<CnStEvnt>("03" + kCause + "1E 02 81 88", 18)), "08 1E");

  // CONNECT has its Notification indicator before an element that the event has after it.
  const auto connect = eventOf<CnStEvnt>("07 1E 02 81 82 1E 02 81 88 27 01 80 28 01 41", 0);
  EXPECT_EQ(elementsOf(connect), "1E 1E 27 28");
  EXPECT_EQ(valueOf(connect.progInd[0].progDesc), 2);
  EXPECT_EQ(valueOf(connect.progInd[1].progDesc), 8);
}

TEST(Conversion, ElementsOutsideTheVariantStayBehind) {
  auto evnt = eventOf<CnStEvnt>("01 28 01 41 34 01 01", 1);
  MfMsgStr msg;
  mfCnvMsg(msg, MfMsgIdx::Alerting, evnt, 14);
  EXPECT_EQ(elementsOf({msg, MfMsgIdx::Alerting}), "28");

  // Variant 18's CONNECT has a place for the decoded Facility, its event has none.
  CnStEvnt connect{};
  connect.facilityExt.eh.pres = QVL_PRESENT;
  connect.facilityStr.eh.pres = QVL_PRESENT;
  mfCnvMsg(msg, MfMsgIdx::Connect, connect, 18);
  EXPECT_EQ(msg.connect.facilityExt.eh.pres, QVL_ABSENT);
  EXPECT_EQ(msg.connect.facilityStr.eh.pres, QVL_PRESENT);
}

TEST(Conversion, ClearingAndDefaultsLeaveNoGarbage) {
  auto status = garbage<StaEvnt>();
  mfCnvEvnt(status, MfMode::Clear, 14);
  EXPECT_TRUE(isAllAbsent(status));

  auto msg = garbage<MfMsgStr>();
  mfCnvMsg(msg, MfMsgIdx::Status, MfMode::Defaults, 14);
  EXPECT_EQ(elementsOf({msg, MfMsgIdx::Status}), "08 14");
  IeCause& cause = *mfFindElmt<IeCause>(msg, MfMsgIdx::Status);
  EXPECT_EQ(&cause, &msg.status.cause[0]);
  EXPECT_EQ(cause.eh.pres, QVL_PRESENT_DEFAULT);
  EXPECT_EQ(cause.recommend.pres, QVL_PRESENT_DEFAULT);
  EXPECT_EQ(valueOf(cause.causeVal), -1);
  EXPECT_TRUE(isAllAbsent(cause.dgnVal));
  EXPECT_TRUE(isAllAbsent(msg.status.cause[1]));
  EXPECT_EQ(mfFindElmt<IeChnlId>(msg, MfMsgIdx::Status), nullptr);

  auto channel = garbage<IeChnlId>();
  mfFillElmt(channel, MfMode::Defaults, 14);
  EXPECT_EQ(valueOf(channel.chanType), 3);
  EXPECT_TRUE(isAllAbsent(channel.chanNmbSlotMap));
}

// A message smaller than the union: every octet of its structure is written, from any union.
TEST(Conversion, AMessageIsWrittenWholeWhateverTheUnionHeld) {
  RelEvnt release{};
  release.cause[0] = eventOf<RelEvnt>("4D" + kCause, 14).cause[0];
  struct Case {
    MfMsgIdx msgIdx;
    bool withDefaults;  // else converted from `release`
    std::size_t size;
    std::string elements;
  };
  const Case cases[] = {
      {MfMsgIdx::Release, false, sizeof(ReleaseMsg), "08"},
      {MfMsgIdx::ReleaseComplete, false, sizeof(ReleaseCompleteMsg), "08"},
      {MfMsgIdx::Status, true, sizeof(StatusMsg), "08 14"},
      {MfMsgIdx::RetrieveReject, true, sizeof(RetrieveRejectMsg), "08"},
  };
  for (const Case& c : cases) {
    MfMsgStr msg[2] = {garbage<MfMsgStr>(), {}};
    for (MfMsgStr& into : msg) {
      if (c.withDefaults) {
        mfCnvMsg(into, c.msgIdx, MfMode::Defaults, 14);
      } else {
        mfCnvMsg(into, c.msgIdx, release, 14);
      }
    }
    EXPECT_EQ(std::memcmp(&msg[0], &msg[1], c.size), 0) << raw(c.msgIdx);
    EXPECT_EQ(elementsOf({msg[0], c.msgIdx}), c.elements) << raw(c.msgIdx);
  }
}

// Each message row clears all of its own structure, and nothing of the union beyond it.
TEST(Conversion, EachMessageClearsExactlyItsOwnStructure) {
  for (U8 at = 0; at < kNmbMsg; ++at) {
    const auto msgIdx = static_cast<MfMsgIdx>(at);
    const MfElmtLst list = mfRow(msgIdx).elmtLst;
    const std::size_t size = list.empty() ? 0 : list.back().offset + list.back().desc->size;
    auto msg = garbage<MfMsgStr>();
    mfCnvMsg(msg, msgIdx, MfMode::Clear, 14);
    const auto* octets = reinterpret_cast<const U8*>(&msg);
    EXPECT_TRUE(std::all_of(octets, octets + size, [](U8 octet) { return octet == 0; })) << +at;
    EXPECT_TRUE(std::all_of(octets + size, octets + sizeof msg, [](U8 octet) {
      return octet == 0xAA;
    })) << +at;
  }
}

// A message that goes only to the encoder has the present flag of each element left absent written,
// and nothing else of it. Each element that it does hold is whole, as in a message cleared first,
// whichever road filled it: defaults, a copy between one layout, a move, a search among repeats.
TEST(Conversion, AMessageOnlyToBeEncodedHoldsWholeElementsAmidGarbage) {
  const auto release = eventOf<RelEvnt>("4D" + kCause + "1C 02 91 A1", 14);
  CnStEvnt connect{};
  connect.facilityStr.eh.pres = QVL_PRESENT;
  setText(connect.facilityStr.facStr, "\x91\xA1");
  struct Case {
    MfMsgIdx msgIdx;
    U8 swtch;
    std::optional<MfSource> source;  // else the variant's defaults
    std::string elements;
    std::string octets;  // after the header
  };
  const Case cases[] = {
      // RELEASE has the event's layout: Cause 16, Facility 91 A1.
      {MfMsgIdx::Release, 14, release, "08 1C", "4D" + kCause + "1C 02 91 A1"},
      // RELEASE COMPLETE has Cause in four places, found by a search, and its Facility records are
      // of another type than the event's.
      {MfMsgIdx::ReleaseComplete, 14, release, "08", "5A" + kCause},
      // The Facility string of variant 18 moves alone to CONNECT's only place for it.
      {MfMsgIdx::Connect, 18, connect, "1C", "07 1C 02 91 A1"},
      // STATUS's Cause and Call state, with the variant's defaults.
      {MfMsgIdx::Status, 14, std::nullopt, "08 14", ""},
  };
  for (const Case& c : cases) {
    MfMsgStr cleared;
    auto flagged = garbage<MfMsgStr>();
    if (c.source) {
      mfCnvMsg(cleared, c.msgIdx, *c.source, c.swtch);
      mfCnvMsg(flagged, c.msgIdx, *c.source, c.swtch, MfBlank::FlagOnly);
    } else {
      mfCnvMsg(cleared, c.msgIdx, MfMode::Defaults, c.swtch);
      mfCnvMsg(flagged, c.msgIdx, MfMode::Defaults, c.swtch, MfBlank::FlagOnly);
    }
    EXPECT_EQ(elementsOf({flagged, c.msgIdx}), c.elements) << raw(c.msgIdx);
    for (const MfPlace& place : mfRow(c.msgIdx).elmtLst) {
      const U8* record = recordAt(&flagged, place);
      if (*record == QVL_ABSENT) continue;
      EXPECT_EQ(std::memcmp(record, recordAt(&cleared, place), place.desc->size), 0)
          << raw(c.msgIdx) << " at " << place.offset;
    }
    if (!c.octets.empty()) {
      EXPECT_EQ(Encoded(headerOf(c.msgIdx, c.swtch), flagged, c.swtch, kAsUser).octets,
                hex(kHeader + c.octets))
          << raw(c.msgIdx);
    }
  }
}

// Variants 18 and 19 have no recommendation in a Cause (octet 3a), so their defaults leave it out:
// the messages built on defaults whose Cause is mandatory go with cause 16 in octets 3 and 4 alone
// (08 02 80 90), where a value for octet 3a was refused and nothing went. Variant 14 keeps its
// recommendation 0, Q.931 (08 03 00 80 90); so do the causes that reach call control.
TEST(Conversion, DefaultsLeaveOutAFieldThatTheVariantLacks) {
  const struct {
    MfMsgIdx msgIdx;
    U8 swtch;
    std::string octets;  // after the header
  } cases[] = {
      {MfMsgIdx::Disconnect, 14, "45 08 03 00 80 90"},
      {MfMsgIdx::Disconnect, 18, "45 08 02 80 90"},
      {MfMsgIdx::Disconnect, 19, "45 08 02 80 90"},
      {MfMsgIdx::Status, 18, "7D 08 02 80 90 14 01 00"},  // Call state Null
      {MfMsgIdx::Status, 19, "7D 08 02 80 90 14 01 00"},
      {MfMsgIdx::HoldReject, 14, "30 08 03 00 80 90"},
      {MfMsgIdx::HoldReject, 18, "30 08 02 80 90"},
      {MfMsgIdx::HoldReject, 19, "30 08 02 80 90"},
      {MfMsgIdx::RetrieveReject, 18, "37 08 02 80 90"},
      {MfMsgIdx::RetrieveReject, 19, "37 08 02 80 90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << raw(c.msgIdx) << " in variant " << +c.swtch);
    MfMsgStr msg;
    mfCnvMsg(msg, c.msgIdx, MfMode::Defaults, c.swtch);
    IeCause& cause = *mfFindElmt<IeCause>(msg, c.msgIdx);
    cause.causeVal = token(QVL_CAUSE_NORMAL_CLEARING);
    const Encoded encoded(headerOf(c.msgIdx, c.swtch), msg, c.swtch, kAsUser);
    EXPECT_EQ(encoded.result, MfErrCode::Ok);
    EXPECT_EQ(encoded.octets, hex(kHeader + c.octets));

    DiscEvnt event;
    mfCnvEvnt(event, MfMode::Defaults, c.swtch);
    EXPECT_EQ(valueOf(event.cause[0].recommend), c.swtch == 14 ? 0 : -1);
  }
}

// In place, and into another record whose octets are all garbage too.
TEST(Conversion, ACopyIsSoundWhateverItsSource) {
  for (const bool inPlace : {true, false}) {
    auto number = garbage<IeCalledNmb>();
    number.eh.pres = number.nmbDigits.pres = QVL_PRESENT;
    number.typeNmb = token(2);
    auto other = garbage<IeCalledNmb>();
    IeCalledNmb& copy = inPlace ? number : other;
    mfFillElmt(copy, number);
    EXPECT_EQ(valueOf(copy.nmbPlanId), -1) << inPlace;
    EXPECT_EQ(valueOf(copy.typeNmb), 2) << inPlace;
    EXPECT_EQ(textOf(copy.nmbDigits), std::string(32, '\xAA')) << inPlace;
  }
}

}  // namespace
}  // namespace qvl::test
