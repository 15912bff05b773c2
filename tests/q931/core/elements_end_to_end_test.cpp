// Information elements on their whole way, between the line and the host's events.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

class ElementsEndToEndTest : public HostTest {
 protected:
  // User spans of one variant, brought up.
  void bringUpUserSpansOfVariant(S16 variant, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      config.addSpan({.side = Side::User, .variant = variant});
    }
    bringUp();
  }

  // Our call on the span, which the network's CALL PROCEEDING puts in state 3. Variant 6 takes
  // speech in mu-law only.
  void placeProceedingCall(S16 span) {
    ConEvnt setup = speechCall();
    if (config.spans.at(static_cast<std::size_t>(span)).interface.swtch == QVL_Q931_VARIANT_6) {
      setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    }
    placeCall(setup, {span});
    receive("08 02 80 01 02 18 03 A9 83 81", {span});  // CALL PROCEEDING, B channel 1
    expectIndication(Cc::CnStInd);
    clearRecords();
  }
};

TEST_F(ElementsEndToEndTest, AnIndicatedSetupCanBeSentOnAsItIs) {
  config.addSpan();
  config.addSpan({.side = Side::User});
  bringUp();
  receive(
      "08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 81 6C 06 21 83 35 35 35 35 70 05 81 31 32 33 34 "
      "A1");
  const ConEvnt setup = expectIndication(Cc::ConInd).as<ConEvnt>();
  EXPECT_TRUE(setup.sndCmplt.eh.pres);
  EXPECT_EQ(setup.bearCap[0].infoXferRate.val, QVL_RATE_64K);
  EXPECT_EQ(setup.bearCap[0].usrL1Prot.val, QVL_L1_PROTOCOL_G711_ALAW);
  EXPECT_EQ(stringOf(setup.chnlId.chanNmbSlotMap), Octets{1});
  EXPECT_EQ(setup.chnlId.prefExc.val, QVL_CHAN_EXCLUSIVE);
  EXPECT_EQ(stringOf(setup.callingNmb[0].nmbDigits), hex("35 35 35 35"));
  EXPECT_EQ(setup.callingNmb[0].typeNmb.val, QVL_NUMBER_NATIONAL);
  EXPECT_EQ(setup.callingNmb[0].nmbPlanId.val, QVL_PLAN_ISDN);
  EXPECT_EQ(setup.callingNmb[0].screenInd.val, QVL_SCREENING_NETWORK_PROVIDED);
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31 32 33 34"));

  placeCall(setup, {1});
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 6C 06 21 83 35 35 35 35 70 05 81 31 "
              "32 33 34"},
             {1});
}

TEST_F(ElementsEndToEndTest, ANumberThatIsCutShortIsNotOffered) {
  bringUp();
  receive("08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 81 70 0B 81 31 32");
  EXPECT_FALSE(expectIndication(Cc::ConInd).as<ConEvnt>().calledNmb.eh.pres);
}

TEST_F(ElementsEndToEndTest, AFacilityOfAnotherFormDoesNotSpoilAReleaseIndication) {
  bringUp({.side = Side::User});
  placeCall();
  receive("08 02 80 01 5A 08 02 81 90 1C 06 91 A1 03 02 01 01");
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.cause(), QVL_CAUSE_NORMAL_CLEARING);
  const auto& event = released.as<RelEvnt>();
  for (const ElmtHdr& other : {event.cause[1].eh, event.facilityExt.eh, event.facilityStr.eh,
                               event.facility[0].eh, event.display.eh, event.userUser.eh}) {
    EXPECT_FALSE(other.pres);
  }
}

TEST_F(ElementsEndToEndTest, AlertingOfVariant19GivesEachElementOnce) {
  bringUp({.side = Side::User, .variant = 19});
  placeCall();
  receive("08 02 80 01 02 18 03 A9 83 81");
  expectIndication(Cc::CnStInd);
  receive("08 02 80 01 01 27 01 80 9D 32 01 81");
  const CnStEvnt event = expectIndication(Cc::CnStInd).as<CnStEvnt>();
  EXPECT_TRUE(event.notifInd[0].eh.pres);
  EXPECT_FALSE(event.notifInd[1].eh.pres);
  EXPECT_TRUE(event.cs5Id32.eh.pres);
  EXPECT_EQ(event.cs5Id32.value.val, 1);
}

TEST_F(ElementsEndToEndTest, AnUnknownElementAfterANonLockingShiftTakesOnlyItself) {
  bringUp({.side = Side::User, .variant = 19});
  placeCall();
  receive("08 02 80 01 02 18 03 A9 83 81");
  expectIndication(Cc::CnStInd);
  clearRecords();
  receive(
      "08 02 80 01 01 "  // ALERTING
      "9D "              // non-locking shift to codeset 5
      "7B 01 00 "        // an element that codeset 5 does not have
      "1E 02 81 81");    // Progress indicator: public network serving the local user, not ISDN
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::CnStInd});
  EXPECT_EQ(told[0].type, QVL_MSG_ALERTING);
  const CnStEvnt event = told[0].as<CnStEvnt>();
  EXPECT_TRUE(event.progInd[0].eh.pres);
  EXPECT_EQ(event.progInd[0].codingStd.val, QVL_CODING_ITU);
  constexpr U8 kPublicNetworkOfTheLocalUser = 1;
  EXPECT_EQ(event.progInd[0].location.val, kPublicNetworkOfTheLocalUser);
  EXPECT_EQ(event.progInd[0].progDesc.val, QVL_PROGRESS_NOT_END_TO_END_ISDN);
  EXPECT_FALSE(event.progInd[1].eh.pres);
  EXPECT_FALSE(event.cs5Id32.eh.pres);
}

// A non-locking shift to codeset 0 while codeset 0 is in force shifts nothing and is no error
// (Q.931 4.5.4): no STATUS answers it, whether the message has a place for a shift (6, which
// reports the errors that it tolerates) or not (1).
TEST_F(ElementsEndToEndTest, ANonLockingShiftToCodeset0InCodeset0GetsNoStatus) {
  const S16 variants[] = {1, 6};
  for (const S16 variant : variants) config.addSpan({.side = Side::User, .variant = variant});
  bringUp();

  for (S16 span = 0; const S16 variant : variants) {
    SCOPED_TRACE(testing::Message() << "variant " << variant);
    placeProceedingCall(span);
    receive(
        "08 02 80 01 01 "  // ALERTING
        "98 "              // non-locking shift to codeset 0
        "1E 02 81 88",     // Progress indicator: public network serving the local user, in-band
        {span});
    expectSent({}, {span});
    const std::vector<Indication> told = expectIndications({Cc::CnStInd});
    EXPECT_EQ(told[0].type, QVL_MSG_ALERTING);
    const CnStEvnt event = told[0].as<CnStEvnt>();
    EXPECT_TRUE(event.progInd[0].eh.pres);
    EXPECT_EQ(event.progInd[0].progDesc.val, QVL_PROGRESS_INBAND_AVAILABLE);
    EXPECT_FALSE(event.progInd[1].eh.pres);
    ++span;
  }
}

TEST_F(ElementsEndToEndTest, TheElementAfterARefusedNonLockingShiftTakesNothingAfterIt) {
  bringUp({.side = Side::User, .variant = 14});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "9E "              // non-locking shift to codeset 6, which this variant does not take
      "7B 01 00 "        // so this element is codeset 6's, and unknown
      "70 02 81 31");    // Called party number: unknown type, ISDN plan, "1"
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  const ConEvnt setup = told[0].as<ConEvnt>();
  EXPECT_EQ(setup.bearCap[0].usrL1Prot.val, QVL_L1_PROTOCOL_G711_ALAW);
  EXPECT_EQ(stringOf(setup.chnlId.chanNmbSlotMap), Octets{1});
  ASSERT_TRUE(setup.calledNmb.eh.pres);
  EXPECT_EQ(setup.calledNmb.typeNmb.val, QVL_NUMBER_UNKNOWN);
  EXPECT_EQ(setup.calledNmb.nmbPlanId.val, QVL_PLAN_ISDN);
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
}

// Repetitions beyond the places that a message has for an element are ignored (Q.931 5.8.5.2): a
// fifth Progress indicator, after the fourth, is no element out of sequence and gets no STATUS.
TEST_F(ElementsEndToEndTest, AFifthProgressIndicatorIsIgnored) {
  bringUpUserSpansOfVariant(0, 1);
  placeProceedingCall(0);
  // Each from the public network serving the local user, coded by the ITU.
  receive(
      "08 02 80 01 01 "  // ALERTING
      "1E 02 81 81 "     // Progress indicator: not end-to-end ISDN
      "1E 02 81 82 "     // destination not ISDN
      "1E 02 81 83 "     // origination not ISDN
      "1E 02 81 88 "     // in-band information now available
      "1E 02 81 84");    // a fifth: returned to ISDN
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::CnStInd});
  const CnStEvnt event = told[0].as<CnStEvnt>();
  const U8 described[] = {QVL_PROGRESS_NOT_END_TO_END_ISDN, QVL_PROGRESS_DESTINATION_NOT_ISDN,
                          QVL_PROGRESS_ORIGIN_NOT_ISDN, QVL_PROGRESS_INBAND_AVAILABLE};
  for (std::size_t i = 0; i < std::size(described); ++i) {
    ASSERT_TRUE(event.progInd[i].eh.pres) << i;
    EXPECT_EQ(event.progInd[i].progDesc.val, described[i]) << i;
  }
}

// Each non-locking shift governs the one element after it, and a message may hold several (Q.931
// 4.5.3): the second finds the shift's place taken, and its element is read in codeset 5 all the
// same.
TEST_F(ElementsEndToEndTest, EachNonLockingShiftOfASetupGovernsItsElement) {
  bringUp({.side = Side::User, .variant = 19});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A2 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 mu-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "70 02 81 31 "     // Called party number: unknown type, ISDN plan, "1"
      "9D 31 01 81 "     // non-locking shift to codeset 5, and its element 31 with value 1
      "9D 32 01 82");    // another, and codeset 5's element 32 with value 2
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  const ConEvnt setup = told[0].as<ConEvnt>();
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
  ASSERT_TRUE(setup.cs5Id31.eh.pres);
  EXPECT_EQ(setup.cs5Id31.value.val, 1);
  ASSERT_TRUE(setup.cs5Id32.eh.pres);
  EXPECT_EQ(setup.cs5Id32.value.val, 2);
}

// Within codeset 5, too, an element lower than the one before it is out of sequence (Q.931 5.8.5):
// the second non-locking shift's 31, after 32, is ignored, and the call offered without it.
TEST_F(ElementsEndToEndTest, ACodeset5ElementOutOfSequenceIsIgnored) {
  bringUp({.side = Side::User, .variant = 19});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A2 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 mu-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "70 02 81 31 "     // Called party number: unknown type, ISDN plan, "1"
      "9D 32 01 82 "     // non-locking shift to codeset 5, and its element 32 with value 2
      "9D 31 01 81");    // another, and codeset 5's element 31 with value 1
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  const ConEvnt setup = told[0].as<ConEvnt>();
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
  EXPECT_FALSE(setup.cs5Id31.eh.pres);
  ASSERT_TRUE(setup.cs5Id32.eh.pres);
  EXPECT_EQ(setup.cs5Id32.value.val, 2);
}

// A shifted element says nothing of codeset 0's order (Q.931 4.5.4): the Called party number after
// it, which a terminal needs in variant 19, is read.
TEST_F(ElementsEndToEndTest, ACalledNumberAfterAShiftedElementIsRead) {
  bringUp({.side = Side::User, .variant = 19});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A2 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 mu-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "9D 7B 01 00 "     // non-locking shift to codeset 5, and its element 7B, unknown there
      "70 02 81 31");    // Called party number: unknown type, ISDN plan, "1"
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  EXPECT_EQ(stringOf(told[0].as<ConEvnt>().calledNmb.nmbDigits), hex("31"));
}

// Variant 14's network refuses a SETUP whose Bearer capability comes out of sequence; an element 04
// of codeset 5, after a locking shift, is no Bearer capability and is passed over (Q.931 4.5.1).
TEST_F(ElementsEndToEndTest, ACodeset5ElementWithTheBearersIdentifierIsNoBearer) {
  bringUp({.side = Side::Network, .variant = 14});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the terminal
      "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "70 02 81 31 "     // Called party number: unknown type, ISDN plan, "1"
      "95 04 01 00");    // locking shift to codeset 5, and its element 04
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  EXPECT_EQ(stringOf(told[0].as<ConEvnt>().calledNmb.nmbDigits), hex("31"));
}

// The rest of a SETUP after the shift to codeset 6 is codeset 6's: codeset 5's 7B, after a shift to
// codeset 5 that variant 3 refuses but that shifts all the same, is an unknown element, and the
// host is not given it as codeset 6's (Q.931 4.5.2, 5.8.7.1).
TEST_F(ElementsEndToEndTest, ACodeset5ElementIsNoPartOfCodeset6sRest) {
  bringUp({.side = Side::User, .variant = 3});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "70 02 81 31 "     // Called party number: unknown type, ISDN plan, "1"
      "95 7B 01 00");    // locking shift to codeset 5, and its element 7B, unknown there
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  const ConEvnt setup = told[0].as<ConEvnt>();
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
  EXPECT_FALSE(setup.anyIeCs6c.eh.pres);
}

// What follows a locking shift to codeset 5 is codeset 5's (Q.931 4.5.2), and no part of the rest
// after the shift to codeset 6: ALERTING has no place for that shift, and its 7B is an unknown
// element that need not be understood (Q.931 5.8.7.1).
TEST_F(ElementsEndToEndTest, ACodeset5ElementIsNoPartOfCodeset6sRestInAnAlerting) {
  bringUpUserSpansOfVariant(3, 1);
  placeProceedingCall(0);
  receive(
      "08 02 80 01 01 "  // ALERTING
      "95 7B 01 00");    // locking shift to codeset 5, and its element 7B, unknown there
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::CnStInd});
  EXPECT_EQ(told[0].type, QVL_MSG_ALERTING);
  const CnStEvnt event = told[0].as<CnStEvnt>();
  for (const ElmtHdr& shifted : {event.shiftCs6.eh, event.anyIeCs6.eh, event.shiftCs6b.eh,
                                 event.anyIeCs6b.eh, event.cs5Id32.eh}) {
    EXPECT_FALSE(shifted.pres);
  }
}

// An octet that is only read as a shift shifts nothing, and the Channel identification after it is
// codeset 0's: CALL PROCEEDING names the B channel, and no rest of codeset 6 takes it.
TEST_F(ElementsEndToEndTest, AChannelAfterAnOctetReadAsAShiftIsNoPartOfCodeset6sRest) {
  bringUpUserSpansOfVariant(3, 1);
  placeCall(speechCall(), {0});
  clearRecords();
  receive(
      "08 02 80 01 02 "   // CALL PROCEEDING
      "81 "               // a reserved single octet, which variant 3 reads as a shift
      "18 03 A9 83 81");  // Channel identification: primary rate, exclusive, B channel 1
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::CnStInd});
  EXPECT_EQ(told[0].type, QVL_MSG_CALL_PROCEEDING);
  const CnStEvnt event = told[0].as<CnStEvnt>();
  EXPECT_EQ(stringOf(event.chnlId.chanNmbSlotMap), Octets{1});
  EXPECT_FALSE(event.anyIeCs6.eh.pres);
  EXPECT_FALSE(event.anyIeCs6b.eh.pres);
}

// A second locking shift to codeset 5 does not lead upwards (Q.931 4.5.3): the SETUP is refused,
// and the host hears nothing of it.
TEST_F(ElementsEndToEndTest, ASecondLockingShiftToCodeset5RefusesTheSetup) {
  bringUp({.side = Side::User, .variant = 3});
  receive(
      "08 02 00 01 05 "   // SETUP, call reference 1 from the network
      "04 03 80 90 A3 "   // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "18 03 A9 83 81 "   // Channel identification: primary rate, exclusive, B channel 1
      "70 02 81 31 "      // Called party number: unknown type, ISDN plan, "1"
      "95 95 7B 01 00");  // two locking shifts to codeset 5, and its element 7B
  // RELEASE COMPLETE on our side of reference 1: Cause, the user's, 100 invalid element contents,
  // naming the locking shift to codeset 5.
  expectSent({"08 02 80 01 5A 08 03 80 E4 15"});
  expectIndications({});
}

// A Display that fails after an unknown element is dropped, and leaves the unknown element the
// error of the SETUP, which is offered (Q.931 5.8.7.1, 5.8.7.2): the Display's failure was taken
// for the error, and the SETUP refused with RELEASE COMPLETE, cause 100.
TEST_F(ElementsEndToEndTest, ABadDisplayAfterAnUnknownElementLeavesTheSetupOffered) {
  bringUp({.side = Side::User});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "7F 02 00 00 "     // an element that codeset 0 does not have
      "28 01 C1 "        // Display, whose one character is no IA5 character
      "70 02 81 31");    // Called party number: unknown type, ISDN plan, "1"
  expectSent({});
  const ConEvnt setup = expectIndication(Cc::ConInd).as<ConEvnt>();
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
  EXPECT_FALSE(setup.display.eh.pres);
}

// A SETUP with an unknown element that must be understood is refused (Q.931 5.8.7.1), also when
// it ends in an element without its length: that element ended the walk, and the SETUP was offered.
TEST_F(ElementsEndToEndTest, ASetupWithAVitalUnknownElementIsRefusedWhereverItEnds) {
  bringUp({.side = Side::User});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "0F 01 00 "        // an element of codeset 0 below 10, which no message has
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "70");             // Called party number, cut off before its length
  // RELEASE COMPLETE on our side of reference 1: Cause, the user's, 96 mandatory element missing,
  // naming 0F.
  expectSent({"08 02 80 01 5A 08 03 80 E0 0F"});
  expectIndications({});
}

// An unknown element that finds no place leaves the elements after it to be read (Q.931 5.8.7.1).
TEST_F(ElementsEndToEndTest, AnUnknownSingleOctetElementLeavesTheRestOfTheSetupToBeRead) {
  const S16 variants[] = {3, 4};
  for (const S16 variant : variants) config.addSpan({.side = Side::User, .variant = variant});
  bringUp();

  for (S16 span = 0; const S16 variant : variants) {
    SCOPED_TRACE(variant);
    receive(
        "08 02 00 01 05 "  // SETUP, call reference 1 from the network
        "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
        "B1 "              // Congestion level, which SETUP does not have
        "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
        "70 02 81 31",     // Called party number: unknown type, ISDN plan, "1"
        {span});
    expectSent({}, {span});
    const std::vector<Indication> told = expectIndications({Cc::ConInd});
    const ConEvnt setup = told[0].as<ConEvnt>();
    EXPECT_EQ(stringOf(setup.chnlId.chanNmbSlotMap), Octets{1});
    EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
    ++span;
  }
}

// A shift directly after a non-locking shift is taken as if it came alone (Q.931 4.5.4): it governs
// the element after it, and then codeset 0 goes on.
TEST_F(ElementsEndToEndTest, AShiftDirectlyAfterANonLockingShiftIsTakenAlone) {
  const struct {
    const char* shifted;
    bool cs5Id32;
  } cases[] = {
      // non-locking shifts to codeset 5 and to codeset 6, and an element that codeset 6 lacks
      {"9D 9E 7B 01 00 ", false},
      // non-locking shifts to codeset 6 and to codeset 5, and codeset 5's element 32
      {"9E 9D 32 01 81 ", true},
  };
  bringUpUserSpansOfVariant(19, std::size(cases));

  for (S16 span = 0; const auto& each : cases) {
    SCOPED_TRACE(each.shifted);
    placeProceedingCall(span);
    receive(
        std::string("08 02 80 01 01 ") + each.shifted +  // ALERTING
            "1E 02 81 81",  // Progress indicator: public network serving the local user, not ISDN
        {span});
    expectSent({}, {span});
    const std::vector<Indication> told = expectIndications({Cc::CnStInd});
    const CnStEvnt event = told[0].as<CnStEvnt>();
    EXPECT_TRUE(event.progInd[0].eh.pres);
    EXPECT_EQ(event.progInd[0].progDesc.val, QVL_PROGRESS_NOT_END_TO_END_ISDN);
    EXPECT_FALSE(event.progInd[1].eh.pres);
    EXPECT_EQ(event.cs5Id32.eh.pres, each.cs5Id32);
    ++span;
  }
}

// A bare element that the message has no place for is an unknown one wherever it stands, and so is
// one of another codeset, since Sending complete is codeset 0's (Q.931 4.5.1).
TEST_F(ElementsEndToEndTest, ABareElementThatTheMessageLacksIsUnknownWhereverItStands) {
  const char* const cases[] = {
      "A1 1E 02 81 81 ",  // Sending complete, which ALERTING lacks; Progress indicator
      "1E 02 81 81 A1 ",  // the same the other way round
      // a non-locking shift to codeset 5, which this variant does not take, and codeset 5's A1
      "9D A1 1E 02 81 81 ",
  };
  bringUpUserSpansOfVariant(0, std::size(cases));

  for (S16 span = 0; const char* elements : cases) {
    SCOPED_TRACE(elements);
    placeProceedingCall(span);
    receive(std::string("08 02 80 01 01 ") + elements, {span});  // ALERTING
    // STATUS: cause 99 from the user, element nonexistent, naming A1; state 3 Outgoing call
    // proceeding. The ALERTING is taken all the same.
    expectSent({"08 02 00 01 7D 08 04 00 80 E3 A1 14 01 03"}, {span});
    const std::vector<Indication> told = expectIndications({Cc::CnStInd});
    EXPECT_EQ(told[0].type, QVL_MSG_ALERTING);
    EXPECT_TRUE(told[0].as<CnStEvnt>().progInd[0].eh.pres);
    ++span;
  }
}

// Sending complete is an element of codeset 0 (Q.931 4.5.1): the same octet after a shift is
// another codeset's.
TEST_F(ElementsEndToEndTest, AnA1AfterALockingShiftIsNoSendingComplete) {
  bringUp({.side = Side::User, .variant = 14});
  receive(
      "08 02 00 01 05 "  // SETUP, call reference 1 from the network
      "04 03 80 90 A3 "  // Bearer capability: speech, circuit mode 64 kbit/s, G.711 A-law
      "18 03 A9 83 81 "  // Channel identification: primary rate, exclusive, B channel 1
      "70 02 81 31 "     // Called party number: unknown type, ISDN plan, "1"
      "95 "              // locking shift to codeset 5
      "A1");             // codeset 5's single octet A1
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::ConInd});
  const ConEvnt setup = told[0].as<ConEvnt>();
  EXPECT_FALSE(setup.sndCmplt.eh.pres);
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
}

// Q.931 4.5.1 keeps the identifiers 0000xxxx for elements whose comprehension is required in
// codeset 0 alone: an unknown element of another codeset is ignored, whatever its identifier.
TEST_F(ElementsEndToEndTest, OnlyCodeset0HasUnknownElementsThatMustBeUnderstood) {
  struct Case {
    const char* element;
    Patterns answer;
    std::vector<Cc> told;
  };
  const Case cases[] = {
      // codeset 0's unknown 02: STATUS, cause 96 from the user naming 02, state 3 Outgoing call
      // proceeding
      {"02 01 00 ", {"08 02 00 01 7D 08 03 80 E0 02 14 01 03"}, {}},
      {"9D 05 01 00 ", {}, {Cc::CnStInd}},  // non-locking shift to codeset 5, its unknown 05
      // codeset 0's unknown 02, then codeset 5's unknown 05: the first must still be understood
      {"02 01 00 9D 05 01 00 ", {"08 02 00 01 7D 08 03 80 E0 02 14 01 03"}, {}},
  };
  bringUpUserSpansOfVariant(19, std::size(cases));

  for (S16 span = 0; const Case& each : cases) {
    SCOPED_TRACE(each.element);
    placeProceedingCall(span);
    receive(std::string("08 02 80 01 01 ") + each.element + "1E 02 81 81", {span});  // ALERTING
    expectSent(each.answer, {span});
    expectIndications(each.told);
    ++span;
  }
}

// After a locking shift, even one that the message has no place for or one to a codeset that the
// variant does not take, the elements are those of the codeset that it shifts to (Q.931 4.5.2):
// there they need not be understood, and none is codeset 0's Display. One that would lead down
// leaves the codeset in force.
TEST_F(ElementsEndToEndTest, TheElementsAfterALockingShiftThatIsNotTakenAreOfItsCodeset) {
  const struct {
    S16 variant;
    const char* elements;
  } cases[] = {
      {14, "95 01 01 00 "},     // locking shift to codeset 5, and its unknown 01
      {14, "96 28 01 41 "},     // locking shift to codeset 6, and its unknown 28
      {19, "94 01 01 00 "},     // locking shift to codeset 4, and its unknown 01
      {14, "95 90 01 01 00 "},  // locking shift to codeset 5, one to codeset 0, codeset 5's 01
  };
  for (const auto& each : cases) config.addSpan({.side = Side::User, .variant = each.variant});
  bringUp();

  for (S16 span = 0; const auto& each : cases) {
    SCOPED_TRACE(each.elements);
    placeProceedingCall(span);
    receive(std::string("08 02 80 01 01 ") + each.elements, {span});  // ALERTING
    expectSent({}, {span});
    const std::vector<Indication> told = expectIndications({Cc::CnStInd});
    EXPECT_EQ(told[0].type, QVL_MSG_ALERTING);
    EXPECT_FALSE(told[0].as<CnStEvnt>().display.eh.pres);
    ++span;
  }
}

TEST_F(ElementsEndToEndTest, ADisconnectTellsCause96OnlyForAnUnknownElementOfCodeset0) {
  struct Case {
    const char* elements;
    int cause;
    U8 diagnostic;  // the element that it names
  };
  const Case cases[] = {
      {"02 01 00 08 02 82 90", QVL_CAUSE_MANDATORY_IE_MISSING, 0x02},  // codeset 0's unknown 02
      {"08 02 82 90 9D 05 01 00", QVL_CAUSE_IE_UNKNOWN, 0x05},         // codeset 5's unknown 05
      {"02 01 00 08 02 82 90 9D 05 01 00", QVL_CAUSE_MANDATORY_IE_MISSING, 0x02},  // both of them
  };
  bringUpUserSpansOfVariant(19, std::size(cases));

  for (S16 span = 0; const Case& each : cases) {
    SCOPED_TRACE(each.elements);
    placeProceedingCall(span);
    // DISCONNECT, with Cause: public network serving the local user, normal clearing
    receive(std::string("08 02 80 01 45 ") + each.elements, {span});
    expectSent({}, {span});
    const Indication told = expectIndication(Cc::DiscInd);
    EXPECT_EQ(told.cause(), each.cause);
    EXPECT_EQ(stringOf(told.as<DiscEvnt>().cause[0].dgnVal), Octets{each.diagnostic});
    ++span;
  }
}

TEST_F(ElementsEndToEndTest, ASetupIsRefusedOnlyForAnUnknownElementOfCodeset0ThatMustBeUnderstood) {
  struct Case {
    const char* before;
    const char* after;
    Patterns answer;
    std::vector<Cc> told;
  };
  const Case cases[] = {
      // codeset 0's unknown 02: RELEASE COMPLETE, cause 96 from the user naming 02
      {"02 01 00 ", "", {"08 02 80 01 5A 08 03 80 E0 02"}, {}},
      // a non-locking shift to codeset 6, which this variant does not take, and its unknown 01
      {"", "9E 01 01 00 ", {}, {Cc::ConInd}},
      // both: the unknown element that comes last does not excuse the first
      {"02 01 00 ", "9E 01 01 00 ", {"08 02 80 01 5A 08 03 80 E0 02"}, {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    config.addSpan({.side = Side::User, .variant = 14});
  bringUp();

  for (S16 span = 0; const Case& each : cases) {
    SCOPED_TRACE(each.before + std::string(each.after));
    receive(std::string("08 02 00 01 05 ") + each.before +  // SETUP, call reference 1
                "04 03 80 90 A3 "    // Bearer capability: speech, circuit mode 64 kbit/s, A-law
                "18 03 A9 83 81 " +  // Channel identification: primary rate, exclusive, B 1
                each.after +
                "70 02 81 31",  // Called party number "1"
            {span});
    expectSent(each.answer, {span});
    expectIndications(each.told);
    ++span;
  }
}

TEST_F(ElementsEndToEndTest, TheCallersNameTravelsInSetup) {
  bringUpLooped();
  const auto callAs = [&](const std::string& name, U8 channel) {
    ConEvnt setup = speechCall(primaryChannel(channel), "1");
    TknStr256& sent = setup.facilityStr.facStr;
    setup.facilityStr.eh = kPresent;
    sent.pres = QVL_PRESENT;
    ASSERT_EQ(qvl_isdn_encode_facility_caller_name(name.c_str(), sent.val, &sent.len),
              QVL_CALLER_NAME_OK);
    placeCall(setup, {1});

    const TknStr256 received = expectIndication(Cc::ConInd).as<ConEvnt>().facilityStr.facStr;
    std::array<char, QVL_CALLER_NAME_MAX + 1> shown{};
    EXPECT_EQ(qvl_isdn_retrieve_facility_caller_name(received.val, received.len, shown.data()),
              QVL_CALLER_NAME_OK);
    EXPECT_EQ(shown.data(), name);
  };

  callAs("abc", 1);
  expectFrames({"00 01 .. .. 08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 "
                "1C 1A 9F AA 06 80 01 00 82 01 00 8B 01 00 "  // Facility
                "A1 0C 02 02 06 C4 02 01 00 80 03 61 62 63 "  // invoke callingName "abc"
                "70 02 81 31"},
               1);
  callAs(std::string(QVL_CALLER_NAME_MAX, 'n'), 2);
}

}  // namespace
}  // namespace qvl::test
