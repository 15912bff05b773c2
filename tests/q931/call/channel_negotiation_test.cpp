// The Channel identification in the first answer to a SETUP.
#include "channel_fixture.h"

namespace qvl::test {
namespace {

constexpr const char* kAlerting = "01";
constexpr const char* kProceeding = "02";
constexpr const char* kConnect = "07";
constexpr U8 kConnectResponse = 0xFF;  // the host's answer, not a progress request

IeChnlId h0Channel(U8 group, U8 prefExc) {
  IeChnlId id = primaryChannel(group, prefExc);
  id.chanType = token(QVL_CHAN_TYPE_H0);
  return id;
}

IeChnlId slotMap(U8 chanType, std::string_view map, U8 prefExc) {
  IeChnlId id = primaryChannel(0, prefExc);
  id.chanType = token(chanType);
  id.nmbMap = token(QVL_CHAN_BY_MAP);
  setString(id.chanNmbSlotMap, hex(map));
  return id;
}

// An offer, the channel of the first answer to it, what comes of that, and what is held then.
struct AnswerCase {
  IeChnlId offer;
  const char* answer;
  const char* reaction;
  Channels channels;
};

class ChannelNegotiationTest : public ChannelTest {
 protected:
  // "accepted", "STATUS N", or "cleared N" or "confirmed N" by what call control is told.
  std::string reaction() {
    const std::vector<Octets> sent = takeSent();
    const std::vector<Indication> told = indications.take();
    if (told.empty()) {
      if (sent.size() != 1 || sent[0].at(2 + sent[0][1]) != 0x7D) return "nothing";
      return "STATUS " + std::to_string(sent[0].at(6 + sent[0][1]) & 0x7F);
    }
    if (told[0].kind == Cc::RelInd) return "cleared " + std::to_string(told[0].cause());
    if (told[0].kind == Cc::StaCfm) return "confirmed " + std::to_string(told[0].cause());
    return "accepted";
  }
};

TEST_F(ChannelNegotiationTest, OnlyAPreferredChannelCanBeChanged) {
  const IeChnlId preferred = primaryChannel(5, QVL_CHAN_PREFERRED);
  const IeChnlId preferredH0 = h0Channel(1, QVL_CHAN_PREFERRED);
  const IeChnlId mapped = slotMap(QVL_CHAN_TYPE_B, "00 00 00 18", QVL_CHAN_EXCLUSIVE);
  const AnswerCase cases[] = {
      {preferred, "A9 83 87", "accepted", {7}},
      {preferred, "A9 83 90", "cleared 6", {}},
      {preferred, "A9 83 A0", "cleared 82", {}},
      {preferred, "89", "cleared 82", {}},
      {preferred, "AD 83 85", "cleared 6", {}},  // the D channel
      {preferred, "A9 93 00 00 03 00", "accepted", {8, 9}},
      {preferred, "A9 93 00 01 80 00", "cleared 6", {}},  // 15 is taken, and given back
      {preferred, "A9 86 82", "cleared 6", {}},
      {primaryChannel(5), "A9 83 85", "accepted", {5}},
      {primaryChannel(5), "A9 83 87", "cleared 6", {}},
      {mapped, "A9 93 18", "accepted", {3, 4}},
      {mapped, "A9 93 28", "cleared 6", {}},
      {preferredH0, "A9 86 83", "accepted", {13, 14, 15, 17, 18, 19}},
      {preferredH0, "A9 96 10", "accepted", channelRange(26, 31)},
      {preferredH0, "A9 86 80", "cleared 82", {}},
      {preferredH0, "A9 86 FF", "cleared 82", {}},
      {preferredH0, "A9 96 80", "cleared 82", {}},
      {h0Channel(3, QVL_CHAN_EXCLUSIVE), "A9 96 04", "accepted", {13, 14, 15, 17, 18, 19}},
      {h0Channel(3, QVL_CHAN_EXCLUSIVE), "A9 86 82", "cleared 6", {}},
      {slotMap(QVL_CHAN_TYPE_H12, "01", QVL_CHAN_EXCLUSIVE), "A9 88 82", "cleared 6", {}},
      {slotMap(QVL_CHAN_TYPE_H12, "01", QVL_CHAN_EXCLUSIVE), "A9 89 81", "accepted",
       channelRange(17, 31, channelRange(1, 15))},
  };
  bringUp({.side = Side::User, .variant = 1});
  for (const auto& each : cases) {
    SCOPED_TRACE(contentsOf(each.offer) + " answered with " + each.answer);
    ASSERT_NE(place(each.offer), "");
    answer(kProceeding, each.answer);
    EXPECT_EQ(reaction(), each.reaction);
    EXPECT_EQ(held(), each.channels);
    answer("5A", "");
    indications.take();
    takeSent();
    expectNothingHeld();
  }
}

TEST_F(ChannelNegotiationTest, AnHChannelThatWasLostByGlareMustBeTakenAnew) {
  const IeChnlId h0 = h0Channel(1, QVL_CHAN_PREFERRED);
  const AnswerCase cases[] = {
      {h0, "A9 86 82", "accepted", channelRange(7, 12, {5})},
      {h0, "A9 86 81", "cleared 6", {5}},
      {slotMap(QVL_CHAN_TYPE_H11, "01", QVL_CHAN_PREFERRED), "A9 88 81", "cleared 6", {5}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.answer);
    startAfresh();
    config.addSpan({.side = Side::User, .variant = 1}).interface.glareRes = 1;
    bringUp();
    ASSERT_NE(place(each.offer), "");
    ASSERT_EQ(offer("A9 83 85"), "A9 83 85");
    answer(kProceeding, each.answer);
    EXPECT_EQ(reaction(), each.reaction);
    EXPECT_EQ(held(), each.channels);
  }
}

// An H channel in the answer to an offer of no channel: its channels become the call's, or the
// call is cleared as for a busy one. None is left idle here for another call to take.
TEST_F(ChannelNegotiationTest, AnHChannelIsTakenForACallWithoutChannel) {
  IeChnlId none = primaryChannel(1, QVL_CHAN_PREFERRED);
  none.infoChanSel = token(QVL_CHAN_SEL_NONE);
  const struct {
    const char* busy;  // the peer's call on that channel first, if any
    const char* answer;
    const char* reaction;
    Channels channels;
  } cases[] = {
      {"", "A9 86 81", "accepted", channelRange(1, 6)},                         // H0 group 1
      {"", "A9 88 81", "accepted", channelRange(17, 25, channelRange(1, 15))},  // H11
      {"A9 83 83", "A9 86 81", "cleared 6", {3}},
      {"A9 83 83", "A9 88 81", "cleared 6", {3}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::string(each.busy) + " then " + each.answer);
    bringUpAnew({.side = Side::User, .variant = 1});
    if (*each.busy != 0) {
      ASSERT_EQ(offer(each.busy), each.busy);
    }
    ASSERT_NE(place(none), "");
    answer(kProceeding, each.answer);
    EXPECT_EQ(reaction(), each.reaction);
    EXPECT_EQ(held(), each.channels);
  }
}

// On variants 3 and 4 an H0 map has a bit for each channel, and T1 maps list channels 17-24, 9-16
// and 1-8: H0 group 2 comes back as 9-12, 7 and 8.
TEST_F(ChannelNegotiationTest, AnH0GroupIsASetOfChannels) {
  for (const S16 variant : {3, 4}) {
    SCOPED_TRACE(variant);
    bringUpAnew({.side = Side::User, .variant = variant, .line = LineType::T1});
    ASSERT_NE(place(h0Channel(2, QVL_CHAN_EXCLUSIVE)), "");
    answer(kProceeding, "A9 96 00 0F C0");  // its map: 9-12 in the second octet, 7-8 in the third
    EXPECT_EQ(reaction(), "accepted");
    EXPECT_EQ(held(), channelRange(7, 12));
  }
}

// A T1 map lists channels 17-24, 9-16, then 1-8, and an H0 group holds them from its first up: a
// map of the group's channels names the call's channels, in whichever order.
TEST_F(ChannelNegotiationTest, AMapNamesTheCallsChannelsInAnyOrder) {
  const struct {
    U8 group;
    const char* answer;  // the Channel identification of the network's CALL PROCEEDING
    Patterns sent;
    std::vector<Cc> told;
    Channels channels;
  } cases[] = {
      // 9-12 in the second octet, 7-8 in the third; then the same in two octets
      {2, "A9 93 00 0F C0", {}, {Cc::CnStInd}, channelRange(7, 12)},
      {2, "A9 93 0F C0", {}, {Cc::CnStInd}, channelRange(7, 12)},
      {3, "A9 93 03 F0 00", {}, {Cc::CnStInd}, channelRange(13, 18)},  // 17-18, then 13-16
      // Without channel 8: RELEASE COMPLETE, cause 6 from the user.
      {2, "A9 93 00 0F 40", {"08 02 00 01 5A 08 02 80 86"}, {Cc::RelInd, Cc::StaCfm}, {}},
  };
  for (const auto& [group, map, sent, told, channels] : cases) {
    SCOPED_TRACE(map);
    bringUpAnew({.side = Side::User, .variant = 1, .line = LineType::T1});
    // SETUP: unrestricted digital, Channel identification exclusive H0 group 2 or 3, 1234
    EXPECT_EQ(place(h0Channel(group, QVL_CHAN_EXCLUSIVE)),
              "08 02 00 01 05 04 02 88 90 18 03 A9 86 8" + std::to_string(group) +
                  " 70 05 A1 31 32 33 34");
    answer(kProceeding, map);
    expectSent(sent);
    const std::vector<Indication> heard = expectIndications(told);
    if (heard[0].kind == Cc::CnStInd) {
      EXPECT_EQ(contentsOf(heard[0].as<CnStEvnt>().chnlId), map);
    } else {
      EXPECT_EQ(heard[0].cause(), QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    }
    EXPECT_EQ(held(), channels);
  }

  // The host answers the peer's SETUP for H0 group 2 with the map of its channels: CONNECT with it.
  bringUpAnew({.variant = 1, .line = LineType::T1});
  ASSERT_EQ(offer("A9 86 82"), "A9 86 82");
  callOf(offered).answer(
      withChannel<CnStEvnt>(slotMap(QVL_CHAN_TYPE_B, "00 0F C0", QVL_CHAN_EXCLUSIVE)));
  expectSent({"08 02 80 01 07 18 05 A9 93 00 0F C0"});
  expectIndications({});
  EXPECT_EQ(held(), channelRange(7, 12));
}

// A number names the channel that a call took first. Our call takes channels 7-12 by a T1 map,
// which lists 9-12 before 7 and 8: the network's answer that names channel 9 by number is taken,
// and one that names channel 7, the lowest, is refused.
TEST_F(ChannelNegotiationTest, ANumberNamesTheChannelThatTheCallTookFirst) {
  const struct {
    const char* answer;  // the Channel identification of the network's CALL PROCEEDING
    Patterns sent;
    std::vector<Cc> told;
    Channels channels;
  } cases[] = {
      {"A9 83 89", {}, {Cc::CnStInd}, channelRange(7, 12)},
      // RELEASE COMPLETE, cause 6 from the user.
      {"A9 83 87", {"08 02 00 01 5A 08 02 80 86"}, {Cc::RelInd, Cc::StaCfm}, {}},
  };
  for (const auto& [number, sent, told, channels] : cases) {
    SCOPED_TRACE(number);
    bringUpAnew({.side = Side::User, .variant = 1, .line = LineType::T1});
    // SETUP: unrestricted digital, Channel identification exclusive, B channels by map 7-12; 1234
    EXPECT_EQ(place(slotMap(QVL_CHAN_TYPE_B, "00 0F C0", QVL_CHAN_EXCLUSIVE)),
              "08 02 00 01 05 04 02 88 90 18 05 A9 93 00 0F C0 70 05 A1 31 32 33 34");
    answer(kProceeding, number);
    expectSent(sent);
    const std::vector<Indication> heard = expectIndications(told);
    if (heard[0].kind == Cc::RelInd) {
      EXPECT_EQ(heard[0].cause(), QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    }
    EXPECT_EQ(held(), channels);
  }
}

// Our SETUP prefers channel 5; the network's own SETUP takes it; the network then answers ours
// with CONNECT and no Channel identification, which leaves our call nothing to connect.
TEST_F(ChannelNegotiationTest, ACallThatLostItsChannelByGlareIsNotConnectedWithoutAnother) {
  for (const S16 variant : {3, 8, 18}) {
    SCOPED_TRACE(variant);
    startAfresh();
    config.addSpan({.side = Side::User, .variant = variant}).interface.glareRes = 1;
    bringUp();
    ASSERT_NE(place(primaryChannel(5, QVL_CHAN_PREFERRED)), "");
    ASSERT_EQ(offer("A9 83 85"), "A9 83 85");
    answer(kConnect, "");  // 08 02 80 01 07: CONNECT for our call reference 1
    // RELEASE COMPLETE for call reference 1; Cause: CCITT coding, location user, 6 channel
    // unacceptable.
    expectSent({"08 02 00 01 5A 08 02 80 86"});
    const auto told = expectIndications({Cc::RelInd, Cc::StaCfm});  // and the release is pending
    EXPECT_EQ(told[0].cause(), QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    EXPECT_EQ(held(), Channels{5});  // the network's call keeps its channel
  }
}

// On variant 8 a CALL PROCEEDING without Channel identification comes first, and is answered with
// STATUS naming the missing element; the clearing at CONNECT carries cause 6 alone.
TEST_F(ChannelNegotiationTest, AGlareLoserClearedAfterAStatusKeepsNoDiagnosticOfIt) {
  config.addSpan({.side = Side::User, .variant = 8}).interface.glareRes = 1;
  bringUp();
  ASSERT_NE(place(primaryChannel(5, QVL_CHAN_PREFERRED)), "");
  ASSERT_EQ(offer("A9 83 85"), "A9 83 85");
  answer("02", "");  // 08 02 80 01 02: CALL PROCEEDING for our call reference 1
  // STATUS; Cause: CCITT, user, 96 mandatory element missing, diagnostic 18 Channel
  // identification; Call state 1.
  expectSent({"08 02 00 01 7D 08 03 80 E0 18 14 01 01"});
  answer(kConnect, "");
  expectSent({"08 02 00 01 5A 08 02 80 86"});  // RELEASE COMPLETE; Cause: CCITT, user, 6
  const auto told = expectIndications({Cc::RelInd, Cc::StaCfm});
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  EXPECT_EQ(held(), Channels{5});  // the network's call keeps its channel
}

TEST_F(ChannelNegotiationTest, BasicRate) {
  bringUp({.side = Side::User, .variant = 1, .line = LineType::BasicRate});
  place(basicChannel(QVL_CHAN_SEL_B1));
  answer(kAlerting, "8A");
  EXPECT_EQ(reaction(), "cleared 6");

  place(basicChannel(QVL_CHAN_SEL_B2, QVL_CHAN_PREFERRED));
  answer(kAlerting, "81");
  EXPECT_EQ(contentsOf(expectIndication(Cc::CnStInd).as<CnStEvnt>().chnlId), "89");
  EXPECT_EQ(held(), Channels{1});

  place(basicChannel(QVL_CHAN_SEL_NONE, QVL_CHAN_PREFERRED));
  answer(kAlerting, "83");
  EXPECT_EQ(contentsOf(expectIndication(Cc::CnStInd).as<CnStEvnt>().chnlId), "8A");
  EXPECT_EQ(held(), (Channels{1, 2}));
}

// Variant 2 only reports a channel that it cannot move to, while the call is still proceeding.
TEST_F(ChannelNegotiationTest, Variant2ReportsAnUnusableChannelOfAProceedingCall) {
  bringUp({.side = Side::User, .variant = 2, .line = LineType::BasicRate});
  ASSERT_NE(place(basicChannel(QVL_CHAN_SEL_B2)), "");
  ASSERT_NE(place(basicChannel(QVL_CHAN_SEL_B1, QVL_CHAN_PREFERRED)), "");
  answer(kProceeding, "8A");
  EXPECT_EQ(reaction(), "confirmed 6");
  answer(kAlerting, "8A");
  EXPECT_EQ(reaction(), "cleared 6");
  EXPECT_EQ(held(), Channels{2});
}

TEST_F(ChannelNegotiationTest, EachVariantHasItsReaction) {
  const struct {
    Side side;
    S16 variant;
    const char* type;
    const char* element;
    const char* reaction;
  } cases[] = {
      {Side::User, 14, kConnect, "", "STATUS 96"},
      {Side::User, 8, kProceeding, "", "STATUS 96"},
      {Side::User, 8, kConnect, "", "accepted"},
      {Side::User, 3, kConnect, "", "accepted"},
      {Side::User, 4, kConnect, "", "STATUS 96"},
      {Side::User, 6, kProceeding, "A9 83 87", "cleared 44"},
      {Side::User, 4, kProceeding, "A9 83 87", "cleared 6"},
      {Side::Network, 14, kProceeding, "", "accepted"},
      {Side::Network, 4, kAlerting, "", "STATUS 96"},
      {Side::Network, 5, kConnect, "", "cleared 96"},
      {Side::Network, 18, kAlerting, "", "confirmed 96"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    bringUpAnew({.side = each.side, .variant = each.variant, .line = LineType::T1});
    ASSERT_NE(place(primaryChannel(5)), "");
    answer(each.type, each.element);
    EXPECT_EQ(reaction(), each.reaction);
  }
}

// Variant 6 takes channels of primary-rate interfaces only, so it cannot read the Channel
// identification of a basic-rate one (18 01 89, B1) in the first answer to the network's SETUP: the
// answer lacks the element that it must carry, and is answered with one STATUS, invalid
// information element contents, naming it, Call Present (7D 08 03 82 E4 18 14 01 06), and is not
// acted on (Q.931 5.8.6.2): call control hears nothing, and the next answer, naming channel 5, is
// taken.
TEST_F(ChannelNegotiationTest, Variant6AnswersAFirstAnswerWithABadChannelOnce) {
  for (const auto& [type, heard] :
       {std::pair<const char*, Cc>{kAlerting, Cc::CnStInd}, {kConnect, Cc::ConCfm}}) {
    SCOPED_TRACE(type);
    bringUpAnew({.side = Side::Network, .variant = 6, .line = LineType::E1});
    ASSERT_NE(place(primaryChannel(5)), "");
    answer(type, "89");
    expectSent({"08 02 00 01 7D 08 03 82 E4 18 14 01 06"});
    expectIndications({});
    answer(type, "A9 83 85");
    expectIndications({heard});
    EXPECT_EQ(held(), Channels{5});
  }
}

// The network's first answer names the channel that it chose (Q.931 5.1.2), whatever the message:
// after a preferred channel or any, the terminal learns it from nothing else.
TEST_F(ChannelNegotiationTest, AnAnswerWithoutElementGetsTheChannelsOfTheCall) {
  const struct {
    LineType line;
    const char* offered;
    const char* answered;
    S16 variant = 1;
    U8 message = QVL_MSG_CALL_PROCEEDING;
    const char* sent = "02";  // the message type
    const char* after = "";   // the elements after the channel
  } cases[] = {
      {LineType::E1, "", "A9 83 81"},
      {LineType::E1, "A1 93 18", "A9 93 00 00 00 18"},
      {LineType::E1, "A9 93 00 0E E0 00", "A9 86 83"},
      {LineType::E1, "A9 93 FF FE FF FE", "A9 89 81"},
      {LineType::T1, "A9 93 40 01 00", "A9 93 40 01 00"},
      {LineType::BasicRate, "82", "8A"},
      {LineType::BasicRate, "84", "8C"},
      {LineType::T1, "A9 96 00 0F C0", "A9 86 82", 3},  // H0 group 2, as a map of its channels
      // CONNECT, variant 5 with Signal: tones off; B1 preferred, then any channel
      {LineType::BasicRate, "81", "89", 5, kConnectResponse, "07", " 34 01 3F"},
      {LineType::BasicRate, "83", "89", 5, kConnectResponse, "07", " 34 01 3F"},
      {LineType::T1, "A1 83 85", "A9 83 85", 2, kConnectResponse, "07"},  // preferred channel 5
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::string(each.offered) + " variant " + std::to_string(each.variant));
    bringUpAnew({.variant = each.variant, .line = each.line});
    offer(each.offered);
    const TestCall call = callOf(offered);
    each.message == kConnectResponse ? call.answer() : call.progress(each.message);
    expectSent({header(lastOffered, true) + " " + each.sent + element(each.answered) + each.after});
  }
}

// Variant 5 answers with ALERTING or CONNECT first, with no CALL PROCEEDING to name the channel. A
// terminal that preferred B1, which another call holds, is given B2, and the first answer says so:
// B2 exclusive, 18 01 8A. The terminal moves to it; it would keep B1 otherwise.
TEST_F(ChannelNegotiationTest, Variant5sFirstAnswerTellsTheTerminalOfAMovedChannel) {
  CnStEvnt ringing{};
  ringing.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
  for (const bool connect : {false, true}) {
    SCOPED_TRACE(connect ? "CONNECT" : "ALERTING");
    bringUpAnew({.variant = 5, .line = LineType::BasicRate});
    ASSERT_EQ(offer("89"), "89");  // takes B1
    ASSERT_EQ(offer("81"), "82");  // B1 preferred
    const TestCall call = callOf(offered);
    connect ? call.answer() : call.progress(QVL_MSG_ALERTING, ringing);
    // CONNECT with Signal: tones off; ALERTING with Progress indicator: public network serving the
    // local user, in-band information, and the host's Signal: alerting on, pattern 0
    expectSent({header(lastOffered, true) +
                (connect ? " 07 18 01 8A 34 01 3F" : " 01 18 01 8A 1E 02 82 88 34 01 40")});
    EXPECT_EQ(held(), (Channels{1, 2}));

    bringUpAnew({.side = Side::User, .variant = 5, .line = LineType::BasicRate});
    ASSERT_EQ(place(basicChannel(QVL_CHAN_SEL_B1, QVL_CHAN_PREFERRED)),
              "08 01 01 05 04 02 88 90 18 01 81 70 05 A1 31 32 33 34");
    receive(connect ? "08 01 81 07 18 01 8A 34 01 3F" : "08 01 81 01 18 01 8A 34 01 01");
    expectSent(connect ? std::vector<std::string>{"08 01 01 0F"} : std::vector<std::string>{});
    const Indication told = expectIndication(connect ? Cc::ConCfm : Cc::CnStInd);
    EXPECT_EQ(contentsOf(told.as<CnStEvnt>().chnlId), "8A");
    EXPECT_EQ(held(), Channels{2});
  }
}

// A call that holds no channel names none: at call control's first answer it is given the first
// free channel, whether it asked for none or lost its own to glare.
TEST_F(ChannelNegotiationTest, CallControlsAnswerGivesAChannelToACallWithout) {
  for (const LineType line : {LineType::T1, LineType::E1}) {
    SCOPED_TRACE(static_cast<int>(line));
    bringUpAnew({.variant = 1, .line = line});
    ASSERT_EQ(offer("A0 83 85"), "A0 83 85");  // primary rate, preferred, no channel
    callOf(offered).progress(QVL_MSG_CALL_PROCEEDING);
    expectSent({header(lastOffered, true) + " 02 18 03 A9 83 81"});  // exclusive channel 1
    EXPECT_EQ(held(), Channels{1});
  }

  startAfresh();
  config.addSpan({.variant = 1}).interface.glareRes = 1;
  bringUp();
  ASSERT_EQ(offer("A1 83 85"), "A1 83 85");
  const TestCall lost = callOf(offered);
  ASSERT_NE(place(primaryChannel(5)), "");  // takes channel 5 from the peer's preferred call
  lost.progress(QVL_MSG_CALL_PROCEEDING);
  expectSent({header(lastOffered, true) + " 02 18 03 A9 83 81"});
  EXPECT_EQ(held(), (Channels{1, 5}));
}

TEST_F(ChannelNegotiationTest, CallControlAnswersWithAChannelThatCannotBeHad) {
  config.addSpan().interface.relMsg = 1;
  bringUp();
  offer("A1 83 85");
  callOf(offered).progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(16)));
  expectSent({"08 02 80 01 5A 08 02 82 86"});  // not RELEASE: the SETUP has had no answer
  expectNothingHeld();

  bringUpAnew({.variant = 6, .line = LineType::T1});
  offer("A9 83 85");
  callOf(offered).progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(6)));
  EXPECT_EQ(reaction(), "confirmed 44");
  EXPECT_EQ(held(), Channels{5});
}

TEST_F(ChannelNegotiationTest, AnH0MapWithABitForEachChannelCanBeEchoed) {
  bringUp({.side = Side::User, .variant = 3, .line = LineType::T1});
  place(slotMap(QVL_CHAN_TYPE_H0, "00 00 7E", QVL_CHAN_EXCLUSIVE));
  answer(kProceeding, "A9 96 00 00 7E");
  EXPECT_EQ(reaction(), "accepted");
  EXPECT_EQ(held(), channelRange(2, 7));
}

TEST_F(ChannelNegotiationTest, ACallThatMovesToABChannelLeavesTheDChannel) {
  bringUp({.side = Side::User, .variant = 4, .line = LineType::T1});
  IeChnlId dChannel = basicChannel(QVL_CHAN_SEL_NONE, QVL_CHAN_PREFERRED);
  dChannel.intType = token(QVL_INT_TYPE_PRIMARY);
  dChannel.dChanInd = token(QVL_CHAN_IS_D_CHANNEL);
  place(dChannel);
  ASSERT_EQ(findInterface(0)->nmbLnkCalls, 1);

  answer(kProceeding, "A9 83 85");
  EXPECT_EQ(held(), Channels{5});
  EXPECT_EQ(findInterface(0)->nmbLnkCalls, 0);
}

}  // namespace
}  // namespace qvl::test
