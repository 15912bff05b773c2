// The management information messages of variant 2.
#include <optional>
#include <string>
#include <vector>

#include "support/allocation_faults.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

// A message with the call-reference flag clear, and an answer to one. `rest` follows the two fixed
// octets of the element.
std::string mim(const char* reference, const std::string& rest) {
  const auto length = static_cast<U8>(2 + (rest.size() + 1) / 3);
  return std::string("08 01 ") + reference + " 00 F7 96 7A " + toHex({length}) + " 03 80 " + rest;
}
std::string asked(const std::string& rest) { return mim("00", rest); }
std::string answered(const std::string& rest) { return mim("80", rest); }

constexpr const char* kOfferSpid = "81 81 81 04 31 32 33 34";
constexpr const char* kAssign = "93 81 82 02 05 01";
constexpr const char* kAssigned = "A3 81 82 02 05 01";

class TerminalManagement : public HostTest {
 protected:
  // A bus terminal keeps no link, and asks for one for each call. Nor does a terminal of variant 5,
  // which offers its SPID only on a link that it does not keep.
  void addSpanAs(Side side, bool initialises = true, bool onBus = false) {
    SpanConfig& span = config.addSpan(
        {.side = side, .variant = variant, .line = LineType::BasicRate, .multipoint = onBus});
    span.interface.mimOpt = initialises;
    if ((onBus || variant == 5) && !keepsLink) span.interface.keepLnk = 0;
    InDlcCfg& link = span.dataLinks[0];
    link.tSpid = tSpid;
    if (t303) span.interface.t303 = *t303;
    if (restartsLinks) span.interface.rstOpt = 1;
    if (!spid.empty()) setString(link.spid, spid);
    if (side == Side::Network) {
      link.mimId1 = 5;
      link.mimId2 = 1;
    }
  }

  void bringUpAs(Side side, bool initialises = true, bool onBus = false) {
    addSpanAs(side, initialises, onBus);
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    bindQ931();
    sentAtLinkUp = takeSent();
    clearRecords();
  }

  // The network side of a bus of two terminals of variant 2, its data links configured with SPID
  // "1234", USID 5 and TID 1 for CES 0 and SPID "5678", USID 5 and TID 2 for CES 1; no terminal
  // has asked for a TEI yet.
  void bringUpNetworkBusOfTwo() {
    SpanConfig& span = config.addSpan({.side = Side::Network,
                                       .variant = 2,
                                       .line = LineType::BasicRate,
                                       .multipoint = true,
                                       .terminals = 2,
                                       .autoTei = true});
    span.interface.mimOpt = 1;
    for (InDlcCfg& link : span.dataLinks) {
      link.tSpid = tSpid;
      setString(link.spid, link.ces == 0 ? std::string_view{"1234"} : std::string_view{"5678"});
      link.mimId1 = 5;
      link.mimId2 = static_cast<U8>(link.ces + 1);
    }
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    bindQ931();
  }

  void initialiseTerminal() {
    bringUpAs(Side::User);
    receive(asked(kAssign));
    clearRecords();
  }

  // An initialised terminal whose call on B1 the network has answered.
  TestCall initialiseTerminalWithACall() {
    initialiseTerminal();
    const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
    expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
    receive("08 01 81 02 18 01 89");  // CALL PROCEEDING, B1 exclusive
    receive("08 01 81 07");           // CONNECT
    expectSent({"08 01 01 0F"});      // CONNECT ACKNOWLEDGE
    clearRecords();
    return call;
  }

  // A bus terminal that was initialised on its link, which the peer has released.
  void bringUpBusTerminalAndLoseItsLink() {
    bringUpAs(Side::User, true, true);
    receive(asked(kAssign));
    peer().release();
    clearRecords();
    takeSent();
  }

  // The terminal asks for a call while its link is down: the link comes back, and the call waits
  // while the terminal offers its SPID again.
  TestCall holdACallForTheInitialisation() {
    bringUpBusTerminalAndLoseItsLink();
    const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    expectSent({asked(kOfferSpid)});
    return call;
  }

  static void requestService(U8 status) {
    IeChnlId dChannel = basicChannel(QVL_CHAN_SEL_NONE);
    dChannel.dChanInd = token(QVL_CHAN_IS_D_CHANNEL);
    SrvEvnt event{{kPresent, token(status), token(QVL_CHANGE_PREF_CHANNEL)}, dChannel};
    qvl_isdn_service_request(0, &event, 0, 0, 0);
  }

  S16 variant = 2;
  std::string_view spid = "1234";
  TmrCfg tSpid = timer(5);
  std::optional<TmrCfg> t303;
  bool restartsLinks = false;  // the network opens each link with RESTART
  bool keepsLink = false;      // a terminal of variant 5 that keeps its link
  std::vector<Octets> sentAtLinkUp;
};

TEST_F(TerminalManagement, ATerminalOffersItsSpidAndTakesItsIdentifiers) {
  bringUpAs(Side::User);
  ASSERT_EQ(sentAtLinkUp.size(), 1U);
  EXPECT_EQ(toHex(sentAtLinkUp[0]), asked(kOfferSpid));

  receive(asked("93 81 82 01 05"));  // a value too short for both
  expectSent({answered("D0 82")});

  receive(asked(kAssign));
  expectSent({answered(kAssigned)});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_ENDPOINT_ASSIGNED, QVL_Q931_CAUSE_NONE}});
  advanceTicks(20);
  expectSent({});
}

// A terminal that has given up starts again when the network asks.
TEST_F(TerminalManagement, AnUnansweredOfferIsRepeatedOnce) {
  bringUpAs(Side::User);
  advanceTicks(20);
  expectSent({asked(kOfferSpid)});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});

  receive(asked("81 81"));  // the network's initialisation request, without SPID
  expectSent({asked(kOfferSpid)});
  advanceTicks(5);
  expectSent({asked(kOfferSpid)});
}

// A terminal without a SPID asks to be initialised without one, as the network asks a terminal;
// given no identifiers, it gives up at the second TSPID and places its calls.
TEST_F(TerminalManagement, ATerminalWithoutSpidAsksWithoutOne) {
  spid = "";
  bringUpAs(Side::User);
  // 08 01 00 00 F7 96 7A 04 03 80 81 81: MIM, initialisation request (class 1, operation 1)
  const std::string request = asked("81 81");
  ASSERT_EQ(sentAtLinkUp.size(), 1U);
  EXPECT_EQ(toHex(sentAtLinkUp[0]), request);

  receive(asked("81 81"));  // the network asks in its turn: the request stands
  expectSent({});
  advanceTicks(5);
  expectSent({request});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
}

// The peer releases the link while the terminal's offer is unanswered: the offer is made again on
// the link that comes back, and is repeated once there.
TEST_F(TerminalManagement, AnOfferLostWithTheLinkIsMadeAgainOnTheNext) {
  bringUpAs(Side::User);
  advanceTicks(2);
  peer().release();
  expectSent({asked(kOfferSpid)});
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE}});
  advanceTicks(5);
  expectSent({asked(kOfferSpid)});
  expectQ931Alarms({});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
}

// A call asked for while a bus terminal's link is down waits for the link, and then for the
// terminal's initialisation, which starts again with each link: the network does not take a SETUP
// from a terminal it has not yet initialised. The SETUP goes out when the network has assigned the
// identifiers, or when the terminal has given the initialisation up.
class TerminalOnBus : public TerminalManagement, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(AssignedAndGivenUp, TerminalOnBus, ::testing::Bool());

TEST_P(TerminalOnBus, ACallThatWaitsForTheLinkWaitsForTheInitialisationToo) {
  const bool assigned = GetParam();
  holdACallForTheInitialisation();
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  const char* setup = "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34";
  if (assigned) {
    receive(asked(kAssign));
    expectSent({answered(kAssigned), setup});
  } else {
    advanceTicks(5);
    expectSent({asked(kOfferSpid)});
    advanceTicks(5);
    expectSent({setup});
  }
  advanceTicks(40);  // T303 runs from the SETUP
  expectSent({setup});
}

// The network refuses the initialisation while a call waits for it: the terminal gives the
// initialisation up and places the call.
struct Refusal {
  const char* name;
  const char* answer;
};

class RefusedInitialisation : public TerminalManagement,
                              public ::testing::WithParamInterface<Refusal> {};
INSTANTIATE_TEST_SUITE_P(
    ByTheNetwork, RefusedInitialisation,
    ::testing::Values(
        // MIM, reject (class 0, kind 5), reason 1
        Refusal{"Rejected", "08 01 80 00 F7 96 7A 04 03 80 D0 81"},
        // RELEASE COMPLETE on the global call reference, Cause: public network serving the local
        // user, 97 message type non-existent or not implemented: a network without the procedure
        Refusal{"NotKnown", "08 01 80 5A 08 02 82 E1"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(RefusedInitialisation, ACallWaitingForTheInitialisationIsPlaced) {
  holdACallForTheInitialisation();
  clearRecords();  // the link's return
  receive(GetParam().answer);
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  const char* setup = "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34";
  expectSent({setup});
  advanceTicks(5);  // TSPID was stopped
  expectSent({});
  // CALL PROCEEDING, reference 81: B1 exclusive
  receive("08 01 81 02 18 01 89");
  expectIndications({Cc::CnStInd});
}

// Without TSPID nothing would end the wait: the SETUP goes out with the request, and T303 repeats
// it.
TEST_F(TerminalManagement, ACallDoesNotWaitForAnInitialisationWithoutTSpid) {
  tSpid = {};
  bringUpBusTerminalAndLoseItsLink();

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  const char* setup = "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34";
  expectSent({asked(kOfferSpid), setup});
  advanceTicks(40);
  expectSent({setup});
}

// Without TSPID only the network would end the terminal's wait for its identifiers: the terminal
// places its calls and takes the network's while its offer stands. A later assignment still
// initialises it.
TEST_F(TerminalManagement, AnOfferWithoutTSpidBarsNoCall) {
  tSpid = {};
  bringUpAs(Side::User);
  ASSERT_EQ(sentAtLinkUp.size(), 1U);
  EXPECT_EQ(toHex(sentAtLinkUp[0]), asked(kOfferSpid));
  advanceTicks(100);
  expectSent({});
  expectQ931Alarms({});

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
  expectIndications({});
  // SETUP, reference 05 from the network: speech, B2 exclusive
  receive("08 01 05 05 04 03 80 90 A3 18 01 8A");
  expectIndications({Cc::ConInd});
  expectSent({});
  expectQ931Alarms({});

  receive(asked("81 81"));  // the network asks: the offer stands
  expectSent({});
  receive(asked(kAssign));
  expectSent({answered(kAssigned)});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_ENDPOINT_ASSIGNED, QVL_Q931_CAUSE_NONE}});
}

// Without TSPID nothing but the terminal would end the network's wait for its SPID: the call that
// asks for it is refused, and the calls after it are offered, as the terminal's SETUPs are taken. A
// later offer of the SPID still initialises the terminal.
TEST_F(TerminalManagement, ARequestWithoutTSpidBarsOnlyTheCallThatAsks) {
  tSpid = {};
  bringUpAs(Side::Network);
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMING_CALLS_BARRED);
  expectSent({asked("81 81")});  // initialisation request, no SPID
  advanceTicks(100);
  expectSent({});
  expectQ931Alarms({});

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP, reference 02 (the refused call had 01): sending complete, speech, B1 exclusive, called
  // number 1234
  expectSent({"08 01 02 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
  expectIndications({});
  // SETUP, reference 05 from the terminal: speech, B2 exclusive
  receive("08 01 05 05 04 03 80 90 A3 18 01 8A");
  expectIndications({Cc::ConInd});
  expectSent({});
  expectQ931Alarms({});

  receive(asked(kOfferSpid));
  expectSent({answered(kAssign)});
  receive(answered(kAssigned));
  expectSent({});
  expectQ931Alarms({});
}

// Call control's INFORMATION for a call whose SETUP waits for the link or for the initialisation is
// refused with cause 111: the network has no such call reference yet. The call goes on, and its
// SETUP goes out alone.
class InformationBeforeTheSetup : public TerminalManagement,
                                  public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(WaitingForTheLinkOrTheInitialisation, InformationBeforeTheSetup,
                         ::testing::Bool(), [](const auto& row) {
                           return row.param ? "ForTheLink" : "ForTheInitialisation";
                         });

TEST_P(InformationBeforeTheSetup, IsRefused) {
  const bool waitsForLink = GetParam();
  bringUpBusTerminalAndLoseItsLink();
  if (waitsForLink) peer().mode = Q921Peer::Mode::Silent;
  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  if (!waitsForLink) expectSent({asked(kOfferSpid)});
  clearRecords();

  call.progress(QVL_MSG_INFORMATION, {.calledNmb = calledNumber("5")});
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_PROTOCOL_ERROR);
  expectSent({});

  if (waitsForLink) {
    peer().mode = Q921Peer::Mode::Automatic;
    advanceTicks(10);  // T200: the SABME again, which the peer now answers
    expectSent({asked(kOfferSpid)});
    expectIndications({Cc::RstCfm});  // the link is up
  }
  receive(asked(kAssign));
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  expectSent({answered(kAssigned), "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
  expectIndications({});
}

// The link goes while the call waits for the initialisation: the call ends with it, and its SETUP
// does not go out on the next link, however that initialisation ends.
TEST_F(TerminalManagement, ACallWaitingForTheInitialisationEndsWithTheLink) {
  const TestCall call = holdACallForTheInitialisation();
  peer().release();
  // The link was up, the call is released, the link is down.
  const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(told[1].suInstId, call.suInstId);
  EXPECT_EQ(told[1].cause(), QVL_CAUSE_TEMPORARY_FAILURE);

  peer().establish();
  expectSent({asked(kOfferSpid)});
  receive(asked(kAssign));
  expectSent({answered(kAssigned)});
  advanceTicks(40);
  expectSent({});
}

// Call control gives up a call whose SETUP has not gone out, as it waits for the link or for the
// terminal's initialisation: the network has not heard of the call, which ends at once with cause
// 111 as for a link that is down, and nothing of it goes out afterwards.
struct UnsentCall {
  const char* name;
  bool waitsForLink;
  bool byRelease;
};

class UnsentCallGivenUp : public TerminalManagement,
                          public ::testing::WithParamInterface<UnsentCall> {};
INSTANTIATE_TEST_SUITE_P(
    ByCallControl, UnsentCallGivenUp,
    ::testing::Values(UnsentCall{"DisconnectedWaitingForTheLink", true, false},
                      UnsentCall{"ReleasedWaitingForTheLink", true, true},
                      UnsentCall{"DisconnectedWaitingForTheInitialisation", false, false},
                      UnsentCall{"ReleasedWaitingForTheInitialisation", false, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(UnsentCallGivenUp, EndsAtOnceWithNothingSent) {
  const UnsentCall& row = GetParam();
  bringUpBusTerminalAndLoseItsLink();
  if (row.waitsForLink) peer().mode = Q921Peer::Mode::Silent;
  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  if (!row.waitsForLink) expectSent({asked(kOfferSpid)});
  clearRecords();

  if (row.byRelease) {
    call.release(QVL_CAUSE_USER_BUSY);
  } else {
    call.disconnect(QVL_CAUSE_USER_BUSY);
  }
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.suInstId, call.suInstId);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  expectSent({});

  if (row.waitsForLink) {
    peer().mode = Q921Peer::Mode::Automatic;
    advanceTicks(10);  // T200: the SABME again, which the peer now answers
    expectSent({asked(kOfferSpid)});
  }
  receive(asked(kAssign));
  expectSent({answered(kAssigned)});
  advanceTicks(60);
  expectSent({});
}

// With T303 off, no timer shows that the SETUP has gone out: a new initialisation does not send it
// again, and call control's disconnect or release request clears the call with the network.
class SetupSentWithoutT303 : public TerminalManagement,
                             public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(ByCallControl, SetupSentWithoutT303, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Released" : "Disconnected"; });

TEST_P(SetupSentWithoutT303, IsClearedWithTheNetwork) {
  t303 = TmrCfg{};
  initialiseTerminal();
  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});

  receive(asked("81 81"));  // the network asks for the SPID again
  expectSent({asked(kOfferSpid)});
  receive(asked(kAssign));
  expectSent({answered(kAssigned)});
  clearRecords();

  if (GetParam()) {
    call.release(QVL_CAUSE_USER_BUSY);
    // RELEASE, reference 01: cause 17 user busy, from the user
    expectSent({"08 01 01 4D 08 02 80 91"});
  } else {
    call.disconnect(QVL_CAUSE_USER_BUSY);
    // DISCONNECT, reference 01: cause 17 user busy, from the user
    expectSent({"08 01 01 45 08 02 80 91"});
  }
  expectIndications({});
}

// Each allocation of a connect request fails once in turn, and call control disconnects the call at
// once or after T303. A SETUP that cannot be built at all ends its call at the request, with cause
// 100, and nothing of it goes out. Otherwise a call ends at once, with cause 111 and nothing sent,
// only where the network never had its SETUP: the copy for the link could not be made, and T303 has
// not yet repeated the SETUP kept. A call whose SETUP went out is cleared with the network.
class SetupWithoutMemory : public TerminalManagement, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(DisconnectedByCallControl, SetupWithoutMemory, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "AfterT303" : "AtOnce"; });

TEST_P(SetupWithoutMemory, EndsLocallyOnlyIfNeverSent) {
  const bool afterT303 = GetParam();
  initialiseTerminal();
  memory.rebase();
  const auto isOf = [](const Octets& message, U8 type) {
    return message.size() > 3 && message[3] == type;
  };
  constexpr U8 kSetup = 0x05;
  constexpr U8 kDisconnect = 0x45;
  bool endedLocally = false;
  bool unbuilt = false;
  for (U32 nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    std::optional<TestCall> call;
    bool struck = false;
    {
      const AllocationFaults faults(nth);
      call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
      struck = faults.struck();
    }
    const std::vector<std::string> errors = takeErrorTexts();
    if (std::ranges::find(errors, "inEncMsg() failed, unable to allocate resource.") !=
        errors.end()) {
      unbuilt = true;
      const std::vector<Indication> told = expectIndications({Cc::RelInd});
      EXPECT_EQ(told[0].suInstId, call->suInstId);
      EXPECT_EQ(told[0].cause(), QVL_CAUSE_INVALID_IE_CONTENTS);
      advanceTicks(100);  // T303 twice over
      expectSent({});
      expectIndications({});
      expectNothingHeld();
      continue;
    }
    if (afterT303) advanceTicks(41);
    std::vector<Octets> sent = takeSent();
    clearRecords();

    call->disconnect(QVL_CAUSE_USER_BUSY);
    const std::vector<Indication> told = indications.take();
    advanceTicks(20);  // a frame that LAPD could not take at once goes with its next
    const std::vector<Octets> later = takeSent();
    sent.insert(sent.end(), later.begin(), later.end());
    const auto setup = std::ranges::find_if(sent, [&](const Octets& m) { return isOf(m, kSetup); });
    const auto disconnect =
        std::ranges::find_if(sent, [&](const Octets& m) { return isOf(m, kDisconnect); });

    if (told.size() == 1 && told[0].kind == Cc::RelInd &&
        told[0].cause() == QVL_CAUSE_PROTOCOL_ERROR) {
      endedLocally = true;
      EXPECT_EQ(told[0].suInstId, call->suInstId);
      std::vector<std::string> octets;
      octets.reserve(sent.size());
      for (const Octets& message : sent) octets.push_back(toHex(message));
      EXPECT_THAT(octets, testing::IsEmpty());
    } else if (setup != sent.end()) {
      EXPECT_NE(disconnect, sent.end());
    }
    if (disconnect != sent.end()) {
      // RELEASE from the network, for the call's reference
      receive(Octets{0x08, 0x01, static_cast<U8>((*disconnect)[2] | 0x80), 0x4D});
    }
    advanceTicks(100);
    takeSent();
    clearRecords();
    criticalErrors.take();
    expectNothingHeld();
    if (!struck) break;
  }
  // Unless T303 has repeated the SETUP kept, a copy that could not be made leaves it unsent.
  EXPECT_EQ(endedLocally, !afterT303);
  EXPECT_TRUE(unbuilt);
}

TEST_F(TerminalManagement, TheNetworkAssignsIdentifiersToItsOwnSpidAlone) {
  bringUpAs(Side::Network);
  receive("08 01 00 00 F7 96 7A 04 02 81 81 81");  // malformed, as the very first message
  expectSent({answered("D0 81")});

  for (const char* offer : {"81 81 81 04 31 32 33 35", "81 81"}) {
    receive(asked(offer));
    expectSent({asked("81 81")});
  }
  receive(asked(kOfferSpid));
  expectSent({answered(kAssign)});
}

// A bus of two terminals, the network's data links configured with SPID "1234", USID 5 and TID 1
// for CES 0 and SPID "5678", USID 5 and TID 2 for CES 1. The TEIs go out in the order the terminals
// ask, TEI 64 (CES 0) to the first: the SPID that a terminal offers is checked against the CES of
// its TEI. The first offers CES 1's SPID, unknown on its link, and is asked for its SPID (no SPID
// in the request); the second is given TID 2 for it, and then the first TID 1 for its own.
TEST_F(TerminalManagement, TheNetworkChecksEachSpidOfABusAgainstTheTerminalsOwnLink) {
  bringUpNetworkBusOfTwo();
  clearRecords();
  for (const U8 ces : {0, 1}) {
    peer().requestTei();
    peer().establish(teiOf({0, ces}));
  }
  // Identity assigned with Ri 1 and 2 and Ai 64 and 65; each SABME answered with UA.
  expectFrames({"FE FF 03 0F 00 01 02 81", "00 81 73", "FE FF 03 0F 00 02 02 83", "00 83 73"});
  clearRecords();

  receive(asked("81 81 81 04 35 36 37 38"), {0, 0});  // SPID "5678" on CES 0
  expectSent({asked("81 81")}, {0, 0});
  receive(asked("81 81 81 04 35 36 37 38"), {0, 1});
  expectSent({answered("93 81 82 02 05 02")}, {0, 1});
  expectSent({}, {0, 0});
  receive(asked(kOfferSpid), {0, 0});  // SPID "1234"
  expectSent({answered(kAssign)}, {0, 0});
  expectSent({}, {0, 1});
  expectIndications({});
  expectQ931Alarms({});
}

// The management information messages among a span's frames: the layer-3 part of each I frame
// whose message type is F7.
std::vector<std::string> mimsIn(const std::vector<Octets>& frames) {
  constexpr std::size_t kHeader = 4;  // address and control of an I frame
  std::vector<std::string> mims;
  for (const Octets& frame : frames) {
    const bool informationFrame = frame.size() > kHeader + 4 && (frame[2] & 1) == 0;
    if (!informationFrame || frame[kHeader + 4] != 0xF7) continue;
    mims.push_back(toHex(Octets(frame.begin() + kHeader, frame.end())));
  }
  return mims;
}

// Our own network and terminal, the terminal's SPID unknown to the network: each side's requests
// are repeated once and given up, and neither side's request starts the other's afresh.
TEST_F(TerminalManagement, OurTwoSidesGiveUpAnUnknownSpid) {
  addSpanAs(Side::Network);
  spid = "9999";
  addSpanAs(Side::User);
  loopSpans();
  configureAll();
  bindLapd();
  bindQ931();
  // 08 01 00 00 F7 96 7A 08 03 80 81 81 81 04 39 39 39 39: initialisation request, SPID 9999
  const std::string offer = asked("81 81 81 04 39 39 39 39");
  // 08 01 00 00 F7 96 7A 04 03 80 81 81: the network's initialisation request, without SPID
  const std::string request = asked("81 81");
  EXPECT_THAT(mimsIn(takeFrames(1)), testing::ElementsAre(offer));
  EXPECT_THAT(mimsIn(takeFrames(0)), testing::ElementsAre(request));
  clearRecords();

  advanceTicks(5);  // TSPID on both sides: each repeats, and the network answers the repetition
  EXPECT_THAT(mimsIn(takeFrames(1)), testing::ElementsAre(offer));
  EXPECT_THAT(mimsIn(takeFrames(0)), testing::ElementsAre(request, request));
  expectQ931Alarms({});
  advanceTicks(5);
  const Alarm givenUp{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                      QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED};
  expectQ931Alarms({givenUp, givenUp});
  advanceTicks(1000);
  EXPECT_THAT(mimsIn(takeFrames(1)), testing::IsEmpty());
  EXPECT_THAT(mimsIn(takeFrames(0)), testing::IsEmpty());
  expectQ931Alarms({});
}

// The terminal repeats its offer of a SPID unknown to the network while the network's own request
// is outstanding: the network answers with its request again, but goes on supervising the first,
// which it repeats once on TSPID and then gives up. Were each offer to start the network's request
// afresh, a terminal that starts again whenever the network asks would trade requests with it for
// ever.
TEST_F(TerminalManagement, ARepeatedOfferDoesNotStartTheNetworksRequestAfresh) {
  bringUpAs(Side::Network);
  // 08 01 00 00 F7 96 7A 08 03 80 81 81 81 04 31 32 33 35: initialisation request, SPID 1235
  const std::string unknown = asked("81 81 81 04 31 32 33 35");
  // 08 01 00 00 F7 96 7A 04 03 80 81 81: the network's initialisation request, without SPID
  const std::string request = asked("81 81");
  receive(unknown);
  expectSent({request});
  advanceTicks(3);
  receive(unknown);
  expectSent({request});
  advanceTicks(2);  // TSPID of the first request
  expectSent({request});
  expectQ931Alarms({});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
}

// The terminal's link goes while the network's request is outstanding: the request ends with the
// link, as the terminal's own does, and is neither repeated on the next link nor given up on
// TSPID. The network asks again at its next call to the terminal.
TEST_F(TerminalManagement, ALinkLostWhileTheNetworkAsksEndsItsRequest) {
  bringUpAs(Side::Network);
  // 08 01 00 00 F7 96 7A 04 03 80 81 81: the network's initialisation request, without SPID
  const std::string request = asked("81 81");
  receive(asked("81 81 81 04 31 32 33 35"));  // initialisation request, SPID 1235: not known
  expectSent({request});
  advanceTicks(2);
  peer().release();
  expectIndications({Cc::RstCfm});  // the link is up again: the network has asked for it at once
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE}});

  advanceTicks(10);  // twice TSPID
  expectSent({});
  expectQ931Alarms({});

  peer().establish();
  expectIndications({Cc::RstCfm});
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMING_CALLS_BARRED);
  expectSent({request});
}

// So too while the RESTART that opened the link is unanswered: the link comes back with a RESTART
// of its own, and the request is not repeated there.
TEST_F(TerminalManagement, ALinkLostBeforeItsRestartIsAnsweredEndsTheNetworksRequest) {
  restartsLinks = true;
  bringUpAs(Side::Network);
  // RESTART, global reference: Channel identification naming the interface of the D channel
  // (exclusive, no channel, implicitly), restart class 6, the interface
  const std::string restart = "08 01 00 46 18 01 88 79 01 86";
  ASSERT_EQ(sentAtLinkUp.size(), 1U);
  EXPECT_EQ(toHex(sentAtLinkUp[0]), restart);
  // 08 01 00 00 F7 96 7A 04 03 80 81 81: the network's initialisation request, without SPID
  const std::string request = asked("81 81");
  receive(asked("81 81 81 04 31 32 33 35"));  // initialisation request, SPID 1235: not known
  expectSent({request});
  advanceTicks(2);
  peer().release();
  expectSent({restart});
  expectIndications({Cc::RstInd});  // the RESTART of the link that the network asked for again

  advanceTicks(10);  // twice TSPID
  expectSent({});
  expectQ931Alarms({});

  receive("08 01 80 4E 18 01 88 79 01 86");  // RESTART ACKNOWLEDGE of the interface
  expectIndications({Cc::RstCfm});           // the link is up
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE}});
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMING_CALLS_BARRED);
  expectSent({request});
}

// The host takes the terminal's link down and brings it back while its RESTART is unanswered and
// the terminal's offer outstanding: the offer ends with that link, and is made again on the next.
// An enable asks for the link as a bind does, in either variant.
struct LinkBreak {
  const char* name;
  S16 variant;
  U8 down;
  U8 up;
  bool released;  // LAPD is asked to release the link; an unbind does not tell it
};

// What a terminal of the variant sends and is sent: the offer of its SPID, the network's
// assignment and the terminal's answer to it, what the host is told of that, and the SETUP of a
// speech call on B1 to 1234.
struct Terminal {
  std::string offer;
  std::string assignment;
  Patterns answer;
  std::vector<Cc> told;
  std::vector<Alarm> alarms;
  std::string setup;
};

Terminal terminalOf(S16 variant) {
  if (variant == 2) {
    return {asked(kOfferSpid),
            asked(kAssign),
            {answered(kAssigned)},
            {},
            {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_ENDPOINT_ASSIGNED, QVL_Q931_CAUSE_NONE}},
            // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
            "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"};
  }
  // INFORMATION, dummy call reference: SPID "1234"; the network's Endpoint identifier, USID 5 and
  // TID 1, which call control hears of. Variant 5's SETUP has no Sending complete.
  return {"08 00 7B 3A 04 31 32 33 34",
          "08 00 7B 3B 02 85 81",
          {},
          {Cc::CnStInd},
          {},
          "08 01 01 05 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"};
}

// A terminal of variant 5 alone on its interface, given USID 5 and TID 1, takes an offer to all
// terminals only where the Endpoint identifier names it: by its USID, by its USID and TID, or by
// its USID and every TID but another's (interpreter 1); USID 127 and TID 63 name every terminal.
struct Addressing {
  const char* name;
  const char* endpoint;
  bool taken;
};

class OfferByEndpoint : public TerminalManagement,
                        public ::testing::WithParamInterface<Addressing> {
 protected:
  // SETUP in a UI frame, reference 01: speech, B1 exclusive, tones off. A terminal that takes it
  // answers busy; one that does not stays silent.
  void offer() {
    receive(std::string("08 01 01 05 04 03 80 90 A2 18 01 89 34 01 3F") + GetParam().endpoint,
            broadcast());
    if (!GetParam().taken) {
      expectIndications({});
      expectSent({});
      return;
    }
    callOf(expectIndication(Cc::ConInd)).release(QVL_CAUSE_USER_BUSY);
    expectSent({"08 01 81 5A 08 02 80 91"});  // RELEASE COMPLETE, user busy
  }
};

class OfferToAllTerminals : public OfferByEndpoint {};
INSTANTIATE_TEST_SUITE_P(
    ByEndpoint, OfferToAllTerminals,
    ::testing::Values(Addressing{"NoneNamed", "", true}, Addressing{"ItsUsid", " 3B 01 85", true},
                      Addressing{"AnotherUsid", " 3B 01 86", false},
                      Addressing{"ItsTid", " 3B 02 85 81", true},
                      Addressing{"AnotherTid", " 3B 02 85 82", false},
                      Addressing{"ItsTidOfAnotherUsid", " 3B 02 86 81", false},
                      Addressing{"EveryTidButAnother", " 3B 02 85 C2", true},
                      Addressing{"EveryTidButItsOwn", " 3B 02 85 C1", false},
                      Addressing{"EveryUsid", " 3B 01 FF", true},
                      Addressing{"EveryTidOfItsUsid", " 3B 02 85 BF", true},
                      Addressing{"EveryTidOfAnotherUsid", " 3B 02 86 BF", false},
                      Addressing{"ItsTidOfEveryUsid", " 3B 02 FF 81", true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(OfferToAllTerminals, IsTakenByTheTerminalThatItNames) {
  variant = 5;
  bringUpAs(Side::User);
  receive("08 00 7B 3B 02 85 81");  // INFORMATION, dummy reference: USID 5, TID 1
  expectIndications({Cc::CnStInd});

  offer();
}

// A bus terminal given USID 5 and TID 1, whose link the network then releases, holds its
// identifiers while it offers its SPID again: an offer to them brings its link back, and it takes
// the call.
TEST_F(TerminalManagement, ABusTerminalKeepsItsIdentifiersWithoutItsLink) {
  variant = 5;
  bringUpAs(Side::User, true, true);
  peer().establish(teiOf({0, 0}));
  expectSent({"08 00 7B 3A 04 31 32 33 34"});  // INFORMATION with the SPID "1234"
  receive("08 00 7B 3B 02 85 81");             // INFORMATION, dummy reference: USID 5, TID 1
  expectIndications({Cc::RstCfm, Cc::CnStInd});
  peer().release();
  expectIndications({Cc::RstCfm});

  // SETUP in a UI frame, reference 01: speech, B1 exclusive, tones off, to TID 1 of USID 5.
  receive("08 01 01 05 04 03 80 90 A2 18 01 89 34 01 3F 3B 02 85 81", broadcast());
  expectSent({"08 00 7B 3A 04 31 32 33 34"});  // the SPID again, on the new link
  const std::vector<Indication> told = expectIndications({Cc::ConInd, Cc::RstCfm});
  callOf(told[0]).release(QVL_CAUSE_USER_BUSY);
  expectSent({"08 01 81 5A 08 02 80 91"});  // RELEASE COMPLETE, user busy
}

// Once the network refuses the SPID that the terminal offers on its new link (INFORMATION, Cause
// 100), the terminal holds no identifiers, and an offer to USID 5 and TID 1 is another's.
TEST_F(TerminalManagement, ABusTerminalWhoseSpidIsRefusedHoldsNoIdentifiers) {
  variant = 5;
  bringUpAs(Side::User, true, true);
  peer().establish(teiOf({0, 0}));
  receive("08 00 7B 3B 02 85 81");  // INFORMATION, dummy reference: USID 5, TID 1
  peer().release();
  peer().establish(teiOf({0, 0}));
  expectSent({"08 00 7B 3A 04 31 32 33 34", "08 00 7B 3A 04 31 32 33 34"});
  clearRecords();
  receive("08 00 7B 08 02 80 E4");  // INFORMATION, dummy reference: invalid contents
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_TERMINAL_INIT, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});

  receive("08 01 01 05 04 03 80 90 A2 18 01 89 34 01 3F 3B 02 85 81", broadcast());
  expectIndications({});
  expectSent({});
}

// The same terminal before the network has answered its SPID holds no USID or TID: an offer that
// names USID 0 and TID 0 is another terminal's, and one to every USID, or to every TID but one, is
// also its own.
class OfferBeforeTheIdentifiers : public OfferByEndpoint {};
INSTANTIATE_TEST_SUITE_P(
    ByEndpoint, OfferBeforeTheIdentifiers,
    ::testing::Values(Addressing{"NoneNamed", "", true}, Addressing{"Usid0", " 3B 01 80", false},
                      Addressing{"Usid0Tid0", " 3B 02 80 80", false},
                      Addressing{"Tid0OfEveryUsid", " 3B 02 FF 80", false},
                      Addressing{"EveryUsid", " 3B 01 FF", true},
                      Addressing{"EveryTidButTid0OfEveryUsid", " 3B 02 FF C0", true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(OfferBeforeTheIdentifiers, IsTakenOnlyWhereItNamesEveryTerminal) {
  variant = 5;
  bringUpAs(Side::User);
  ASSERT_EQ(sentAtLinkUp.size(), 1U);
  EXPECT_EQ(toHex(sentAtLinkUp[0]), "08 00 7B 3A 04 31 32 33 34");  // INFORMATION, SPID "1234"

  offer();
}

// Nor does one that keeps its link, which offers no SPID and is given no identifiers.
TEST_P(OfferBeforeTheIdentifiers, IsTakenOnAKeptLinkOnlyWhereItNamesEveryTerminal) {
  variant = 5;
  keepsLink = true;
  bringUpAs(Side::User);
  EXPECT_EQ(sentAtLinkUp, std::vector<Octets>{});

  offer();
}

// Two terminals of variant 5 on one interface, each offering its SPID "1234".
class TwoTerminalsOfOneInterface : public TerminalManagement {
 protected:
  // `assignments` holds the network's answers to the SPIDs, by CES; null for none.
  void bringUpBoth(const std::vector<const char*>& assignments) {
    SpanConfig& span = config.addSpan({.side = Side::User,
                                       .variant = 5,
                                       .line = LineType::BasicRate,
                                       .multipoint = true,
                                       .terminals = 2});
    span.interface.keepLnk = 0;
    for (InDlcCfg& link : span.dataLinks) {
      link.tSpid = tSpid;
      setString(link.spid, spid);
    }
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    bindQ931();
    for (const U8 ces : {0, 1}) {
      peer().establish(teiOf({0, ces}));
      expectSent({"08 00 7B 3A 04 31 32 33 34"}, {0, ces});  // INFORMATION with the SPID "1234"
    }
    std::vector<Cc> told{Cc::RstCfm, Cc::RstCfm};
    for (const U8 ces : {0, 1}) {
      if (const char* assignment = assignments[ces]) {
        receive(assignment, {0, ces});
        told.push_back(Cc::CnStInd);
      }
    }
    expectIndications(told);
  }
};

// Given TIDs 1 and 2 of USID 5, an offer to every USID and TID 2 is for the second. Where the
// network has answered only the second's SPID, with USID 0 and TID 0, an offer to those is the
// second's too: the first holds no identifiers yet. The terminal meant takes the offer on its own
// data link.
struct TwoTerminals {
  const char* name;
  std::vector<const char*> assignments;  // the network's answers to the SPIDs, by CES
  const char* endpoint;
};

class OfferToOneOfTwoTerminals : public TwoTerminalsOfOneInterface,
                                 public ::testing::WithParamInterface<TwoTerminals> {};
INSTANTIATE_TEST_SUITE_P(
    ByEndpoint, OfferToOneOfTwoTerminals,
    // INFORMATION, dummy reference: USID 5 with TID 1 and with TID 2; USID 0, TID 0 to the second
    ::testing::Values(TwoTerminals{"EveryUsidAndItsTid",
                                   {"08 00 7B 3B 02 85 81", "08 00 7B 3B 02 85 82"},
                                   " 3B 02 FF 82"},
                      TwoTerminals{"Usid0Tid0BeforeTheFirstIsAnswered",
                                   {nullptr, "08 00 7B 3B 02 80 80"},
                                   " 3B 02 80 80"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(OfferToOneOfTwoTerminals, GoesToTheSecond) {
  bringUpBoth(GetParam().assignments);

  // SETUP in a UI frame, reference 01: speech, B1 exclusive, tones off, and the endpoint.
  receive(std::string("08 01 01 05 04 03 80 90 A2 18 01 89 34 01 3F") + GetParam().endpoint,
          broadcast());
  const Indication offer = expectIndication(Cc::ConInd);
  EXPECT_EQ(offer.ces, 1);
  expectSent({}, {0, 0});
  callOf(offer).release(QVL_CAUSE_USER_BUSY);
  expectSent({"08 01 81 5A 08 02 80 91"}, {0, 1});  // RELEASE COMPLETE, user busy
}

// Given TIDs 1 and 2 of USID 5, while the first has a call: an offer that names both terminals,
// by every TID or by every TID but a third, is the second's, which is free. The first does not
// answer it busy.
class OfferToBothTerminals : public TwoTerminalsOfOneInterface,
                             public ::testing::WithParamInterface<Addressing> {};
INSTANTIATE_TEST_SUITE_P(ByEndpoint, OfferToBothTerminals,
                         ::testing::Values(Addressing{"EveryTidOfTheirUsid", " 3B 02 85 BF", true},
                                           Addressing{"EveryTidButAThird", " 3B 02 85 C3", true},
                                           Addressing{"EveryUsidAndEveryTid", " 3B 02 FF BF", true},
                                           Addressing{"EveryUsid", " 3B 01 FF", true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(OfferToBothTerminals, GoesToTheOneThatIsFree) {
  bringUpBoth({"08 00 7B 3B 02 85 81", "08 00 7B 3B 02 85 82"});
  // SETUP in a UI frame, reference 01: speech, B1 exclusive, tones off, to TID 1 of USID 5.
  receive("08 01 01 05 04 03 80 90 A2 18 01 89 34 01 3F 3B 02 85 81", broadcast());
  const Indication first = expectIndication(Cc::ConInd);
  EXPECT_EQ(first.ces, 0);

  // SETUP in a UI frame, reference 02: speech, B2 exclusive, tones off, to both.
  receive(std::string("08 01 02 05 04 03 80 90 A2 18 01 8A 34 01 3F") + GetParam().endpoint,
          broadcast());
  const Indication second = expectIndication(Cc::ConInd);
  EXPECT_EQ(second.ces, 1);
  expectSent({}, {0, 0});

  callOf(second).release(QVL_CAUSE_USER_BUSY);
  expectSent({"08 01 82 5A 08 02 80 91"}, {0, 1});  // RELEASE COMPLETE, user busy
  callOf(first).release(QVL_CAUSE_USER_BUSY);
  expectSent({"08 01 81 5A 08 02 80 91"}, {0, 0});
}

// The network refuses the first terminal's SPID (INFORMATION, Cause 100 from the network: 08 02 82
// E4) and gives the second USID 5 and TID 2. A call of the first, which holds no identifiers,
// waits while it offers its SPID again (INFORMATION, SPID "1234"), repeated at TSPID, and ends
// toward call control with requested facility not subscribed (50) when TSPID has run out twice;
// none of its SETUP goes out. The second's call is placed at once, on its own link (SETUP: speech,
// B1 exclusive, to 1234), and is not touched.
TEST_F(TwoTerminalsOfOneInterface, ARefusedSpidBarsTheCallsOfItsTerminalAlone) {
  constexpr const char* kSpid = "08 00 7B 3A 04 31 32 33 34";
  bringUpBoth({nullptr, "08 00 7B 3B 02 85 82"});
  clearRecords();
  receive("08 00 7B 08 02 82 E4", {0, 0});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_TERMINAL_INIT, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
  const TestCall barred = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), {0, 0});
  expectSent({kSpid}, {0, 0});
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B2)), {0, 1});
  expectSent({"08 01 01 05 04 03 80 90 A3 18 01 8A 70 05 81 31 32 33 34"}, {0, 1});
  advanceTicks(5);
  expectSent({kSpid}, {0, 0});
  expectIndications({});
  advanceTicks(5);
  const Indication end = expectIndication(Cc::RelInd);
  EXPECT_EQ(end.suInstId, barred.suInstId);
  EXPECT_EQ(end.cause(), QVL_CAUSE_FACILITY_NOT_SUBSCRIBED);
  expectQ931Alarms({{3, 4, 269}});  // the initialisation given up
  for (const U8 ces : {0, 1}) expectSent({}, {0, ces});
}

// Each terminal places a call (SETUP: speech, B1 or B2 exclusive, to 1234) that the network
// proceeds with (CALL PROCEEDING, the same channel). The network releases the first terminal's
// link: the first terminal's call, which is not active, ends towards call control with temporary
// failure (Q.931 5.8.9), and call control hears that the link is down; with no call that wants it
// the link is left down, and no SPID goes out. The second's call goes on untouched: asked its state
// (STATUS ENQUIRY), it answers Outgoing Call Proceeding (STATUS, response to STATUS ENQUIRY, from
// the user: 7D 08 02 80 9E 14 01 03).
TEST_F(TwoTerminalsOfOneInterface, ATerminalThatLosesItsLinkLeavesTheOthersCallAlone) {
  bringUpBoth({"08 00 7B 3B 02 85 81", "08 00 7B 3B 02 85 82"});
  std::vector<TestCall> calls;
  for (const auto& [ces, channel] : {std::pair<U8, const char*>{0, "89"}, {1, "8A"}}) {
    calls.push_back(placeCall(
        speechCall(basicChannel(ces == 0 ? QVL_CHAN_SEL_B1 : QVL_CHAN_SEL_B2)), {0, ces}));
    expectSent(
        {std::string("08 01 01 05 04 03 80 90 A3 18 01 ") + channel + " 70 05 81 31 32 33 34"},
        {0, ces});
    receive(std::string("08 01 81 02 18 01 ") + channel, {0, ces});
    EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_CALL_PROCEEDING);
  }
  peer().release(teiOf({0, 0}));
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(heard[0].suInstId, calls[0].suInstId);
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(heard[1].ces, 0);
  expectSent({}, {0, 0});
  expectSent({}, {0, 1});

  receive("08 01 81 75", {0, 1});
  expectSent({"08 01 01 7D 08 02 80 9E 14 01 03"}, {0, 1});
  expectSent({}, {0, 0});
  expectIndications({});
}

class TerminalLinkBrokenWhileRestarting : public TerminalManagement,
                                          public ::testing::WithParamInterface<LinkBreak> {};
INSTANTIATE_TEST_SUITE_P(
    ByTheHost, TerminalLinkBrokenWhileRestarting,
    ::testing::Values(
        LinkBreak{"DisabledAndEnabled", 2, QVL_ACTION_DISABLE, QVL_ACTION_ENABLE, true},
        LinkBreak{"UnboundAndBound", 2, QVL_ACTION_UNBIND, QVL_ACTION_BIND, false},
        LinkBreak{"DisabledAndEnabledInVariant5", 5, QVL_ACTION_DISABLE, QVL_ACTION_ENABLE, true},
        LinkBreak{"UnboundAndBoundInVariant5", 5, QVL_ACTION_UNBIND, QVL_ACTION_BIND, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(TerminalLinkBrokenWhileRestarting, OffersItsSpidOnTheNextLink) {
  const auto act = [this](U8 action) {
    return control(QVL_ELMNT_DLSAP, InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT});
  };
  const LinkBreak& row = GetParam();
  variant = row.variant;
  const Terminal terminal = terminalOf(variant);
  bringUpAs(Side::User);
  ASSERT_EQ(sentAtLinkUp.size(), 1U);
  EXPECT_EQ(toHex(sentAtLinkUp[0]), terminal.offer);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE);
  expectSent({"08 01 00 46 79 01 87"});  // RESTART, global reference, all interfaces

  ASSERT_EQ(act(row.down), kConfirmed);
  expectIndications({});
  // The RESTART, with no link to be repeated on, is given up, as at its last T316.
  const Alarm givenUp{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_RETRIES_EXHAUSTED,
                      QVL_Q931_CAUSE_RESTART_GIVEN_UP};
  const Alarm released{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, QVL_Q931_CAUSE_NONE};
  expectQ931Alarms(row.released ? std::vector{givenUp, released} : std::vector{givenUp});
  ASSERT_EQ(act(row.up), kConfirmed);
  expectIndications({Cc::RstCfm});  // the link is up
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE}});
  expectSent({terminal.offer});

  receive(terminal.assignment);
  expectSent(terminal.answer);
  expectIndications(terminal.told);
  expectQ931Alarms(terminal.alarms);
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({terminal.setup});
  expectIndications({});
}

TEST_F(TerminalManagement, ANetworkThatDoesNotInitialiseSaysSo) {
  bringUpAs(Side::Network, false);
  receive(asked(kOfferSpid));
  expectSent({"08 01 80 5A 08 02 82 E1"});
}

// Each call that the host offers a terminal not yet initialised is refused, and the network asks
// the terminal for its SPID again: TSPID starts afresh each time, so its first start's time passes
// without a repetition, and the terminal has its two attempts from the last request.
TEST_F(TerminalManagement, EachRefusedCallAsksAgainAndTSpidCountsFromTheLastRequest) {
  bringUpAs(Side::Network);
  for (int call = 0; call < 2; ++call) {
    placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMING_CALLS_BARRED);
    expectSent({asked("81 81")});  // initialisation request, no SPID
    advanceTicks(3);
  }
  advanceTicks(1);  // the first request's TSPID would have ended two ticks ago
  expectSent({});
  advanceTicks(1);
  expectSent({asked("81 81")});
  expectQ931Alarms({});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
}

// A call refused after the terminal's request has been repeated asks afresh, and the terminal has
// its two attempts from that request: the count of the earlier one does not give it up a TSPID
// early.
TEST_F(TerminalManagement, ACallRefusedAfterARepetitionAsksWithBothAttempts) {
  bringUpAs(Side::Network);
  // 08 01 00 00 F7 96 7A 04 03 80 81 81: MIM, initialisation request (class 1, operation 1)
  const std::string request = asked("81 81");
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMING_CALLS_BARRED);
  expectSent({request});
  advanceTicks(5);
  expectSent({request});  // TSPID: the one repetition

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMING_CALLS_BARRED);
  expectSent({request});
  advanceTicks(5);
  expectSent({request});
  expectQ931Alarms({});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
}

TEST_F(TerminalManagement, TheNetworkTakesATerminalOutOfServiceAndLetsItReturn) {
  initialiseTerminal();
  receive(asked("91 82 91 01 07"));  // no such status
  expectSent({answered("C1 82 F0 01 12")});

  // The calls go as by a restart of the interface; the network, which sent no RESTART, gets no
  // RESTART ACKNOWLEDGE.
  receive(asked("91 82 91 01 02"));
  expectSent({answered("A1 82 91 01 02")});
  const std::vector<Indication> told = expectIndications({Cc::RstInd, Cc::SrvInd});
  EXPECT_EQ(told[0].type, QVL_RESTART_IND_INTERFACE);
  EXPECT_EQ(told[1].as<SrvEvnt>().chgStatus.newStatus.val, QVL_CHANGE_STATUS_OUT_OF_SERVICE);

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);

  requestService(QVL_CHANGE_STATUS_IN_SERVICE);
  expectSent({asked("A1 82 91 01 02")});
  receive(answered("A1 82 91 01 00"));
  expectSent({});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).as<SrvEvnt>().chgStatus.newStatus.val,
            QVL_CHANGE_STATUS_IN_SERVICE);
}

// A call that the network's out-of-service report ends, as by a restart of the interface: once call
// control releases it, nothing goes to the network, which sent no RESTART to be acknowledged.
TEST_F(TerminalManagement, ACallEndedByTheTerminalsServiceIsReleasedWithoutAnAcknowledgement) {
  const TestCall call = initialiseTerminalWithACall();

  receive(asked("91 82 91 01 02"));
  expectSent({answered("A1 82 91 01 02")});
  const std::vector<Indication> told = expectIndications({Cc::DiscInd, Cc::RstInd, Cc::SrvInd});
  EXPECT_EQ(told[0].suInstId, call.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  call.release();
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  expectSent({});
}

// The network side of a bus of two terminals of variant 2, each initialised (SPID "1234" on CES 0,
// "5678" on CES 1; USID 5 with TID 1 and 2) and with an answered call (SETUP: speech, B1 or B2
// exclusive). The second terminal asks to go out of service (MIM, service, value 2): the network
// answers it, and ends its call as by a restart of the interface; the first's call stands, and
// answers STATUS ENQUIRY with Active (STATUS, cause 30 from the network, call state 10).
TEST_F(TerminalManagement, TheNetworkEndsOnlyTheCallsOfATerminalThatGoesOutOfService) {
  bringUpNetworkBusOfTwo();
  std::vector<TestCall> calls;
  for (const auto& [ces, channel] : {std::pair<U8, const char*>{0, "89"}, {1, "8A"}}) {
    const Endpoint terminal{0, ces};
    peer().requestTei();
    peer().establish(teiOf(terminal));
    receive(asked(ces == 0 ? "81 81 81 04 31 32 33 34" : "81 81 81 04 35 36 37 38"), terminal);
    expectSent({answered(ces == 0 ? "93 81 82 02 05 01" : "93 81 82 02 05 02")}, terminal);
    receive(answered(ces == 0 ? "A3 81 82 02 05 01" : "A3 81 82 02 05 02"), terminal);
    clearRecords();
    receive(std::string("08 01 01 05 04 03 80 90 A3 18 01 ") + channel, terminal);
    calls.push_back(callOf(expectIndication(Cc::ConInd)));
    calls.back().answer();
    expectSent({std::string("08 01 81 07 18 01 ") + channel}, terminal);  // CONNECT
  }

  receive(asked("91 82 91 01 02"), {0, 1});
  expectSent({answered("A1 82 91 01 02")}, {0, 1});
  const std::vector<Indication> told = expectIndications({Cc::DiscInd, Cc::RstInd, Cc::SrvInd});
  EXPECT_EQ(told[0].suInstId, calls[1].suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(told[1].ces, 1);
  EXPECT_EQ(told[2].ces, 1);

  receive("08 01 01 75", {0, 0});  // STATUS ENQUIRY
  expectSent({"08 01 81 7D 08 02 82 9E 14 01 0A"}, {0, 0});
  calls[1].release();
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, calls[1].suInstId);
  for (const U8 ces : {0, 1}) expectSent({}, {0, ces});
}

// The terminal's own RESTART of all interfaces is outstanding when the network takes it out of
// service: that is no RESTART crossing ours, and goes unacknowledged. Ours goes on, and ends with
// the network's RESTART ACKNOWLEDGE.
TEST_F(TerminalManagement, ARestartOfOursGoesOnThroughTheTerminalsService) {
  initialiseTerminal();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE);
  expectSent({"08 01 00 46 79 01 87"});  // RESTART, global reference, all interfaces

  receive(asked("91 82 91 01 02"));
  expectSent({answered("A1 82 91 01 02")});
  const std::vector<Indication> told = expectIndications({Cc::RstInd, Cc::SrvInd});
  EXPECT_EQ(told[0].type, QVL_RESTART_IND_INTERFACE);
  EXPECT_EQ(told[1].as<SrvEvnt>().chgStatus.newStatus.val, QVL_CHANGE_STATUS_OUT_OF_SERVICE);

  receive("08 01 80 4E 79 01 87");  // RESTART ACKNOWLEDGE, all interfaces
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectSent({});
}

// The side that asks keeps the calls of the terminal that goes out of service: the terminal's
// request (MIM, service, value 2) tells its host nothing, nor does the network's result (value 2),
// which is answered with nothing; its call answers STATUS ENQUIRY with Active (STATUS, cause 30,
// call state 10), and its host clears it as usual (DISCONNECT, cause 16).
TEST_F(TerminalManagement, ATerminalThatAsksToGoOutOfServiceKeepsItsCalls) {
  const TestCall call = initialiseTerminalWithACall();

  requestService(QVL_CHANGE_STATUS_OUT_OF_SERVICE);
  expectSent({asked("91 82 91 01 02")});
  receive(answered("A1 82 91 01 02"));
  expectSent({});
  expectIndications({});
  receive("08 01 81 75");  // STATUS ENQUIRY
  expectSent({"08 01 01 7D 08 02 80 9E 14 01 0A"});
  call.disconnect();
  expectSent({"08 01 01 45 08 02 80 90"});
  expectIndications({});
}

// A terminal of variant 2 on a T1 span (call references of two octets) restarts its interface in
// batches of two calls, but the network's taking it out of service is no restart: call control
// hears at once of each of its three answered calls (SETUP: speech, channel 1, 2 or 3 exclusive),
// and releasing them sends nothing to the network.
TEST_F(TerminalManagement, ATerminalTakenOutOfServiceHearsOfAllItsCallsAtOnce) {
  SpanConfig& span = config.addSpan({.side = Side::User, .variant = 2, .line = LineType::T1});
  span.interface.mimOpt = 1;
  span.interface.rstBatch = 2;
  setString(span.dataLinks[0].spid, spid);
  span.dataLinks[0].tSpid = tSpid;
  configureAll();
  peer().mode = Q921Peer::Mode::Automatic;
  bindLapd();
  bindQ931();
  // The SPID offered, the identifiers assigned (USID 5, TID 1) and acknowledged.
  expectSent({"08 02 00 00 00 F7 96 7A 0A 03 80 81 81 81 04 31 32 33 34"});
  receive("08 02 00 00 00 F7 96 7A 08 03 80 93 81 82 02 05 01");
  expectSent({"08 02 80 00 00 F7 96 7A 08 03 80 A3 81 82 02 05 01"});
  clearRecords();  // the link's reports
  std::vector<TestCall> calls;
  for (const char* channel : {"81", "82", "83"}) {
    const std::string reference = std::string("0") + channel[1];
    receive("08 02 00 " + reference + " 05 04 03 80 90 A2 18 03 A9 83 " + channel);
    calls.push_back(callOf(expectIndication(Cc::ConInd)));
    calls.back().answer();
    expectSent({"08 02 80 " + reference + " 07 18 03 A9 83 " + channel});  // CONNECT
  }
  clearRecords();

  receive("08 02 00 00 00 F7 96 7A 07 03 80 91 82 91 01 02");
  expectSent({"08 02 80 00 00 F7 96 7A 07 03 80 A1 82 91 01 02"});
  const std::vector<Indication> told =
      expectIndications({Cc::DiscInd, Cc::DiscInd, Cc::DiscInd, Cc::RstInd, Cc::SrvInd});
  for (std::size_t n = 0; n < calls.size(); ++n) {
    EXPECT_EQ(told[n].suInstId, calls[n].suInstId);
    EXPECT_EQ(told[n].cause(), QVL_CAUSE_NORMAL_CLEARING);
  }
  EXPECT_EQ(told[3].type, QVL_RESTART_IND_INTERFACE);
  EXPECT_EQ(told[4].as<SrvEvnt>().chgStatus.newStatus.val, QVL_CHANGE_STATUS_OUT_OF_SERVICE);
  for (const TestCall& call : calls) {
    call.release();
    EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  }
  expectSent({});
}

TEST_F(TerminalManagement, ATerminalReportsEachOfItsCalls) {
  initialiseTerminal();
  receive(asked("82 84"));
  expectSent({answered("A2 84")});

  for (const U8 channel : {QVL_CHAN_SEL_B1, QVL_CHAN_SEL_B2}) {
    ConEvnt setup = speechCall(basicChannel(channel));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    placeCall(setup);
  }
  takeSent();
  receive(asked("82 84"));
  expectSent({answered("B2 84 88 0C 01 81 89 01 01 8A 01 91 8B 02 00 00"),
              answered("A2 84 88 0C 01 82 89 01 01 8A 01 92 8B 02 00 00")});
}

// A call on hold has given its channel back, and is reported without one.
TEST_F(TerminalManagement, AHeldCallIsReportedWithoutAChannel) {
  initialiseTerminal();
  ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
  setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
  const TestCall call = placeCall(setup);
  receive("08 01 81 07");  // CONNECT
  call.suspend(QVL_CALL_ACTION_HOLD);
  receive("08 01 81 28");  // HOLD ACKNOWLEDGE
  takeSent();
  clearRecords();

  receive(asked("82 84"));
  // The one call's report: reference 81, state 10, channel 90 (exclusive, none), CES 0
  expectSent({answered("A2 84 88 0C 01 81 89 01 0A 8A 01 90 8B 02 00 00")});
}

// A terminal of either side, initialised, with one call connected on B1.
class StandingCallOnEitherSide : public TerminalManagement,
                                 public ::testing::WithParamInterface<Side> {
 protected:
  bool user() const { return GetParam() == Side::User; }

  TestCall connectCall() {
    if (user()) {
      initialiseTerminal();
    } else {
      bringUpAs(Side::Network);
      receive(asked(kOfferSpid));
      expectSent({answered(kAssign)});
      receive(answered(kAssigned));
      clearRecords();
    }
    const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    // SETUP, reference 01: sending complete, speech, B1 exclusive, called number 1234
    expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
    receive("08 01 81 02 18 01 89");  // CALL PROCEEDING, B1 exclusive
    receive("08 01 81 07");           // CONNECT
    takeSent();
    clearRecords();
    return call;
  }

  // The peer's RELEASE ends the call whole.
  void expectClearedByThePeer(const TestCall& call) {
    // RELEASE, reference 81: normal clearing, from the public network serving the local user
    receive("08 01 81 4D 08 02 82 90");
    // RELEASE COMPLETE, reference 01: normal clearing, from the user or the network
    expectSent({user() ? "08 01 01 5A 08 02 80 90" : "08 01 01 5A 08 02 82 90"});
    const std::vector<Indication> told = expectIndications({Cc::RelInd});
    EXPECT_EQ(told[0].suInstId, call.suInstId);
    EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  }
};

std::string sideName(const ::testing::TestParamInfo<Side>& row) {
  return row.param == Side::User ? "User" : "Network";
}

// The peer starts the terminal's initialisation again while a call stands: the call's messages are
// still the call's, and the peer's RELEASE ends it whole. A new call from the peer still waits for
// the initialisation.
class StandingCallDuringInitialisation : public StandingCallOnEitherSide {};
INSTANTIATE_TEST_SUITE_P(OnBothSides, StandingCallDuringInitialisation,
                         ::testing::Values(Side::User, Side::Network), sideName);

TEST_P(StandingCallDuringInitialisation, IsClearedByThePeer) {
  const TestCall call = connectCall();

  // The network asks for the SPID again, or the terminal offers none: each side asks the other
  receive(asked("81 81"));
  expectSent({asked(user() ? kOfferSpid : "81 81")});

  expectClearedByThePeer(call);
  expectQ931Alarms({});

  // SETUP, reference 05 from the peer: speech, B2 exclusive
  receive("08 01 05 05 04 03 80 90 A3 18 01 8A");
  expectSent({});
  expectIndications({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_INVALID_STATE, QVL_Q931_CAUSE_ENDPOINT_NOT_READY}});
}

// The host deletes the link, which stays for its call: the peer's request to start the
// initialisation again goes unanswered, since the link is not to be initialised again, and no
// TSPID runs on it. Nor does the terminal's SPID draw identifiers from the network, or the
// network's identifiers initialise the terminal: the deleted terminal was assigned them again, and
// acknowledged them with an ENDPOINT_ASSIGNED alarm. The call is cleared as before.
class StandingCallOfDeletedLink : public StandingCallOnEitherSide {};
INSTANTIATE_TEST_SUITE_P(OnBothSides, StandingCallOfDeletedLink,
                         ::testing::Values(Side::User, Side::Network), sideName);

TEST_P(StandingCallOfDeletedLink, StartsNoInitialisation) {
  const TestCall call = connectCall();
  EXPECT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);

  receive(asked("81 81"));
  receive(asked(user() ? kAssign : kOfferSpid));
  advanceTicks(20);
  expectSent({});
  expectQ931Alarms({});

  expectClearedByThePeer(call);
  advanceTicks(20);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});
}

// Two terminals of variant 2 on one interface, CES 0 with SPID "1234" and CES 1 with SPID "5678",
// each offering its own SPID on its own data link once the network has established it. The network
// gives the first USID 5 and TID 1, the second USID 5 and TID 2, and each acknowledges its own.
class TwoTerminalsOfVariant2 : public TerminalManagement {
 protected:
  void bringUpBoth() {
    SpanConfig& span = config.addSpan({.side = Side::User,
                                       .variant = 2,
                                       .line = LineType::BasicRate,
                                       .multipoint = true,
                                       .terminals = 2});
    span.interface.mimOpt = 1;
    span.interface.keepLnk = 0;
    for (InDlcCfg& link : span.dataLinks) {
      link.tSpid = tSpid;
      setString(link.spid, link.ces == 0 ? std::string_view{"1234"} : std::string_view{"5678"});
    }
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    bindQ931();
    peer().establish(teiOf({0, 0}));
    expectSent({asked("81 81 81 04 31 32 33 34")}, {0, 0});
    expectSent({}, {0, 1});
    peer().establish(teiOf({0, 1}));
    expectSent({asked("81 81 81 04 35 36 37 38")}, {0, 1});
    expectSent({}, {0, 0});
    clearRecords();  // the links' reports
    receive(asked("93 81 82 02 05 01"), {0, 0});
    expectSent({answered("A3 81 82 02 05 01")}, {0, 0});
    receive(asked("93 81 82 02 05 02"), {0, 1});
    expectSent({answered("A3 81 82 02 05 02")}, {0, 1});
    expectSent({}, {0, 0});
    const Alarm assigned{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_ENDPOINT_ASSIGNED,
                         QVL_Q931_CAUSE_NONE};
    expectQ931Alarms({assigned, assigned});
    clearRecords();
  }

  // Each terminal's call, connected: speech on B1 for the first and B2 for the second, to 1234.
  std::vector<TestCall> connectBoth() {
    std::vector<TestCall> calls;
    for (const auto& [ces, channel] : {std::pair<U8, const char*>{0, "89"}, {1, "8A"}}) {
      calls.push_back(placeCall(
          speechCall(basicChannel(ces == 0 ? QVL_CHAN_SEL_B1 : QVL_CHAN_SEL_B2)), {0, ces}));
      // SETUP, reference 01: sending complete, speech, the channel exclusive, to 1234
      expectSent(
          {std::string("08 01 01 05 A1 04 03 80 90 A3 18 01 ") + channel + " 70 05 81 31 32 33 34"},
          {0, ces});
      receive(std::string("08 01 81 02 18 01 ") + channel, {0, ces});  // CALL PROCEEDING
      receive("08 01 81 07", {0, ces});                                // CONNECT
      expectSent({"08 01 01 0F"}, {0, ces});                           // CONNECT ACKNOWLEDGE
      expectIndications({Cc::CnStInd, Cc::ConCfm});
    }
    return calls;
  }
};

// The network takes the second terminal out of service (MIM, service, value 2) while both
// terminals' calls are active. The second answers on its own link, and its call ends, as by a
// restart of the interface, told for its CES; the first's call stands, and answers STATUS ENQUIRY
// with Active (STATUS, cause 30, call state 10). Releasing the second's call sends nothing to the
// network.
TEST_F(TwoTerminalsOfVariant2, ATerminalTakenOutOfServiceTakesOnlyItsOwnCall) {
  bringUpBoth();
  const std::vector<TestCall> calls = connectBoth();

  receive(asked("91 82 91 01 02"), {0, 1});
  expectSent({answered("A1 82 91 01 02")}, {0, 1});
  expectSent({}, {0, 0});
  const std::vector<Indication> told = expectIndications({Cc::DiscInd, Cc::RstInd, Cc::SrvInd});
  EXPECT_EQ(told[0].suInstId, calls[1].suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(told[1].type, QVL_RESTART_IND_INTERFACE);
  EXPECT_EQ(told[1].ces, 1);
  EXPECT_EQ(told[2].as<SrvEvnt>().chgStatus.newStatus.val, QVL_CHANGE_STATUS_OUT_OF_SERVICE);
  EXPECT_EQ(told[2].ces, 1);

  receive("08 01 81 75", {0, 0});  // STATUS ENQUIRY
  expectSent({"08 01 01 7D 08 02 80 9E 14 01 0A"}, {0, 0});
  calls[1].release();
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, calls[1].suInstId);
  for (const U8 ces : {0, 1}) expectSent({}, {0, ces});
}

}  // namespace
}  // namespace qvl::test
