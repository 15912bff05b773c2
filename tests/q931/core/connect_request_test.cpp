// The connect request: why it is refused, and what the layer adds to its SETUP or takes from it.
#include "support/allocation_faults.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

ConEvnt withoutSendingComplete(ConEvnt setup) {
  setup.sndCmplt = {};
  return setup;
}

class ConnectRequestTest : public HostTest {
 protected:
  // By a status confirm that names no call of the layer.
  void expectRefused(const TestCall& call, const ConEvnt& setup, int cause,
                     Where where = Where::current()) {
    SCOPED_TRACE(where.line());
    call.setup(setup);
    const Indication answer = expectIndication(Cc::StaCfm, where);
    EXPECT_EQ(answer.cause(), cause);
    EXPECT_EQ(answer.suInstId, call.suInstId);
    EXPECT_EQ(answer.spInstId, 0U);
    EXPECT_THAT(messages.take(), ::testing::IsEmpty());
    expectNothingHeld(where);
  }

  // By the same status confirm, in the Null state, naming the element at fault, for a request that
  // was sent.
  void expectRefusedNaming(const TestCall& call, const ConEvnt& setup, U8 cause, U8 element,
                           Where where = Where::current()) {
    SCOPED_TRACE(where.line());
    EXPECT_EQ(call.setup(setup), QVL_ISDN_SENT);
    expectRefusal(call, QVL_CALL_STATE_NULL, cause, element, where);
    expectSent({}, {call.dChan});
    expectIndications({}, where);
    expectNothingHeld(where);
  }

  TestCall callVia(U32 sap, S16 dChan, U8 ces = 0) {
    TestCall call = newCall();
    call.sap = sap;
    call.dChan = dChan;
    call.ces = ces;
    return call;
  }
};

class CoupledConnectRequestTest : public ConnectRequestTest,
                                  public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(PostedAndDirect, CoupledConnectRequestTest, ::testing::Bool());

TEST_P(CoupledConnectRequestTest, RefusalsLeaveNothingBehind) {
  if (GetParam()) config.couple(Couplings::allDirect());
  config.addSpan({.side = Side::User});
  config.addSpan({.side = Side::User, .variant = 8}).upperSap.minDigits = 5;
  config.addSpan({.variant = 2, .line = LineType::BasicRate});
  config.q931.nmbLnks = 4;
  config.q931.nmbCes = 2;
  bringUp();

  expectRefused(callVia(0, 1), speechCall(), QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  expectRefused(callVia(0, 0, 127), speechCall(), QVL_CAUSE_PROTOCOL_ERROR);
  expectRefused(callVia(0, 255), speechCall(), QVL_CAUSE_PROTOCOL_ERROR);
  expectRefused(callVia(0, 0, 2), speechCall(), QVL_CAUSE_PROTOCOL_ERROR);
  expectErrors({14034, 14031, 14031});
  expectRefused(callVia(0, 3), speechCall(), QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  expectRefused(callVia(0, 0, 1), speechCall(), QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  expectErrors({14032, 14394, 14033});

  const ConEvnt fourDigits = withoutSendingComplete(speechCall());
  expectRefused(callVia(1, 1), fourDigits, QVL_CAUSE_INVALID_NUMBER_FORMAT);
  expectRefused(callVia(2, 2), {}, QVL_CAUSE_INVALID_NUMBER_FORMAT);
  callVia(1, 1, 1).setup(fourDigits);
  expectErrors({14394, 14030});
  expectIndications({});
  expectNothingHeld();

  callVia(1, 1).setup(withoutSendingComplete(speechCall(primaryChannel(1), "12345")));
  expectSent({"08 02 00 .. 05 *"}, {1});
}

// A SETUP whose elements fail to encode, here for a mandatory one that is missing, is refused as a
// request that fails its check: nothing goes out, and neither the call nor its channel stays.
TEST_P(CoupledConnectRequestTest, ASetupThatCannotBeBuiltIsRefusedWhole) {
  if (GetParam()) config.couple(Couplings::allDirect());
  config.addSpan({.variant = 5, .line = LineType::BasicRate});
  config.addSpan({.side = Side::User});
  bringUp();

  // Variant 5's network offers a call with a Signal.
  const ConEvnt onB1 = speechCall(basicChannel(QVL_CHAN_SEL_B1));
  expectRefusedNaming(newCall(), onB1, QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_SIGNAL);
  ConEvnt withoutBearer = speechCall();
  withoutBearer.bearCap[0] = {};
  expectRefusedNaming(callVia(1, 1), withoutBearer, QVL_CAUSE_MANDATORY_IE_MISSING,
                      QVL_IE_BEARER_CAPABILITY);

  // B1 is free again.
  ConEvnt signalled = onB1;
  signalled.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
  placeCall(signalled);
  // SETUP, call reference 2 (the variant has no Sending complete); speech, 64 kbit/s, A-law; B1
  // exclusive; Signal: alerting on, pattern 0; called number 1234, unknown type, ISDN plan
  expectSent({"08 01 02 05 04 03 80 90 A3 18 01 89 34 01 40 70 05 81 31 32 33 34"});
}

// An optional element that cannot go out as the host filled it refuses the call, where the SETUP
// went without it: a calling number whose digits are present but none, or one without its octet 3,
// whose reader would take the first digit for it.
TEST_P(CoupledConnectRequestTest, AnElementThatCannotGoAsGivenRefusesTheCall) {
  if (GetParam()) config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  IeCallingNmb number{kPresent, token(QVL_PLAN_ISDN), token(QVL_NUMBER_UNKNOWN)};
  setString(number.nmbDigits, std::string_view("5555"));
  ConEvnt setup = speechCall();

  setup.callingNmb[0] = number;
  setup.callingNmb[0].nmbDigits.len = 0;
  expectRefused(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS);
  setup.callingNmb[0] = number;
  setup.callingNmb[0].nmbPlanId = setup.callingNmb[0].typeNmb = {};
  expectRefused(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS);
  expectErrors({14027, 14027});

  setup.callingNmb[0] = number;
  newCall().setup(setup);
  // SETUP: sending complete; speech at 64 kbit/s, A-law; B channel 1 exclusive; calling number
  // 5555 and called number 1234, both unknown type in the ISDN plan
  expectSent(
      {"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 6C 05 81 35 35 35 35 "
       "70 05 81 31 32 33 34"});
}

TEST_F(ConnectRequestTest, ARefusedEventTakesNoCallId) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  ConEvnt setup = speechCall();
  setup.bearCap[0].eh.pres = 0x55;
  expectRefused(newCall(), setup, QVL_CAUSE_PROTOCOL_ERROR);
  expectErrors({14027});

  placeCall();
  receive("08 02 80 01 02 18 03 A9 83 81");
  EXPECT_EQ(expectIndication(Cc::CnStInd).spInstId, 1U);
}

// 0 is the id of a call that the host has not named: such a call goes out, is known by its
// spInstId alone, and takes the first id that a request for it gives.
TEST_F(ConnectRequestTest, ACallPlacedWithoutAnIdTakesTheFirstOneGiven) {
  bringUp({.side = Side::User});
  TestCall call = newCall();
  call.suInstId = 0;
  EXPECT_EQ(call.setup(), 0);
  expectSent({"08 02 00 01 05 *"});          // SETUP, call reference 1
  receive("08 02 80 01 02 18 03 A9 83 81");  // CALL PROCEEDING, B1 exclusive
  const Indication proceeding = expectIndication(Cc::CnStInd);
  EXPECT_EQ(proceeding.suInstId, 0U);
  EXPECT_EQ(proceeding.spInstId, 1U);

  call.suInstId = 7;
  call.spInstId = proceeding.spInstId;
  call.disconnect();
  expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
  receive("08 02 80 01 4D 08 02 82 90");       // RELEASE, normal clearing
  expectSent({"08 02 00 01 5A 08 02 80 90"});  // RELEASE COMPLETE
  const Indication release = expectIndication(Cc::RelInd);
  EXPECT_EQ(release.suInstId, 7U);
  EXPECT_EQ(release.spInstId, 1U);
  expectNothingHeld();
}

// A direct request is checked as a posted one is packed, so lengths beyond their strings never
// reach Q.931: the request is refused and nothing goes out.
TEST_F(ConnectRequestTest, LengthsBeyondTheirStringsAreRefusedBeforeAnythingIsSent) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  ConEvnt setup = withoutSendingComplete(speechCall());
  setup.calledNmb.nmbDigits.len = 255;
  setup.chnlId.chanNmbSlotMap.len = 255;
  EXPECT_EQ(newCall().setup(setup), QVL_ISDN_NOT_SENT);
  expectErrors(
      {9});  // "Packing failure" at the event's step, as a posted request's packer reports it
  expectSent({});
  expectIndications({});
  expectNothingHeld();
}

TEST_F(ConnectRequestTest, WithoutABlockTheCallIdIsGivenBack) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  {
    const AllocationFaults faults(1);
    newCall().setup();
  }
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_RESOURCE_UNAVAILABLE);

  placeCall();
  receive("08 02 80 01 02 18 03 A9 83 81");
  EXPECT_EQ(expectIndication(Cc::CnStInd).spInstId, 1U);
}

TEST_F(ConnectRequestTest, ShortMemoryRefusesNewCalls) {
  config.q931.resThr = 11;
  bringUp({.side = Side::User});
  expectRefused(newCall(), speechCall(), QVL_CAUSE_SWITCH_CONGESTION);
  expectQ931Alarms({{4, 258, 287}});
}

TEST_F(ConnectRequestTest, TheCallingNumberIsTheRequestsOrTheSapsOrTheInterfaces) {
  const auto giveDefault = [](auto& cfg, char digit) {
    cfg.dfltCgNmb = 1;
    cfg.dfltCgNmbLen = 1;
    cfg.dfltCgNmbDigits[0] = digit;
    cfg.dfltCgTypeNmb = QVL_NUMBER_NATIONAL;
    cfg.dfltCgNmbPlan = QVL_PLAN_ISDN;
    cfg.dfltCgPresInd = QVL_PRESENTATION_RESTRICTED;
  };
  giveDefault(config.addSpan({.side = Side::User}).interface, '7');
  giveDefault(config.addSpan({.side = Side::User}).upperSap, '8');
  bringUp();

  ConEvnt own = speechCall(primaryChannel(3), "1");
  own.callingNmb[0] = {kPresent, token(QVL_PLAN_ISDN), token(QVL_NUMBER_UNKNOWN)};
  setString(own.callingNmb[0].nmbDigits, hex("39"));
  callVia(0, 0).setup(speechCall(primaryChannel(1), "1"));
  callVia(1, 0).setup(speechCall(primaryChannel(2), "1"));
  callVia(1, 0).setup(own);
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 6C 03 21 A3 37 70 02 81 31",
              "08 02 00 02 05 A1 04 03 80 90 A3 18 03 A9 83 82 6C 03 21 A3 38 70 02 81 31",
              "08 02 00 03 05 A1 04 03 80 90 A3 18 03 A9 83 83 6C 02 81 39 70 02 81 31"});
}

// A modem call whose bearer capability has octet 5c without 5a went out as 04 04 90 90 23 BB, whose
// reader took 5c for 5a. It is refused before anything is sent, as invalid contents of the bearer
// capability, and goes out once 5a is there.
TEST_F(ConnectRequestTest, ABearerCapabilityThatWouldBeMisreadIsRefused) {
  bringUp({.side = Side::User});
  ConEvnt setup = speechCall(primaryChannel(1), "1");
  IeBearCap& bearer = setup.bearCap[0];
  bearer.infoXferCap = token(QVL_CAPABILITY_AUDIO_3_1_KHZ);
  bearer.parity = token(QVL_PARITY_NONE);
  bearer.nmbDataBits = token(QVL_DATA_BITS_8);
  bearer.nmbStopBits = token(QVL_STOP_BITS_1);

  expectRefusedNaming(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_BEARER_CAPABILITY);
  expectErrors({14027});

  bearer.usrRate = token(QVL_USER_RATE_9600);
  bearer.negot = token(0);
  bearer.syncAsync = token(QVL_ASYNCHRONOUS);
  placeCall(setup);
  // SETUP: sending complete; 3.1 kHz audio at 64 kbit/s, A-law, then 5a (asynchronous, 9.6 kbit/s)
  // and 5c (one stop bit, eight data bits, no parity); B channel 1 exclusive; called number 1
  expectSent({"08 02 00 01 05 A1 04 05 90 90 23 48 BB 18 03 A9 83 81 70 02 81 31"});
}

// Network-specific facilities without the length of their network identification went out as
// 20 03 01 02 03, whose reader took the facility's first octet for that length. The request is
// refused before anything is sent, as invalid contents of the element, and goes out once the
// length is there.
TEST_F(ConnectRequestTest, NetworkFacilitiesThatWouldBeMisreadAreRefused) {
  bringUp({.side = Side::User});
  ConEvnt setup = speechCall(primaryChannel(1), "1");
  setup.netFac.eh = kPresent;
  setString(setup.netFac.netFacSpec, hex("01 02 03"));

  expectRefusedNaming(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_NETWORK_FACILITIES);
  expectErrors({14027});

  setup.netFac.netIdLen = token(0);
  placeCall(setup);
  // SETUP: sending complete; speech at 64 kbit/s, A-law; B channel 1 exclusive; network-specific
  // facilities without a network identification (00), the facility 01 02 03; called number 1
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 20 04 00 01 02 03 70 02 81 31"});
}

// A basic-rate interface has no octet 3.2 (Q.931 4.5.13). A channel identification that gave its
// channel type went out as 18 02 89 83, whose reader passed over the coding standard and took
// octet 3.2 for the channel list. The request is refused before anything is sent, as invalid
// contents of the element, and goes out without the type.
TEST_F(ConnectRequestTest, ABasicRateChannelWithAChannelTypeIsRefused) {
  bringUp({.side = Side::User, .line = LineType::BasicRate});
  ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1), "1");
  setup.chnlId.chanType = token(QVL_CHAN_TYPE_B);

  expectRefusedNaming(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
  expectErrors({14027});

  setup.chnlId.chanType = {};
  placeCall(setup);
  // SETUP: sending complete; speech at 64 kbit/s, A-law; B1 exclusive; called number 1
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 02 81 31"});
}

// A channel type that the variant does not have refuses the call, where the SETUP went without its
// Channel identification and so offered the first channel as preferred: type 5, which Q.931 4.5.13
// reserves, or H0 in variant 18.
TEST_F(ConnectRequestTest, AChannelTypeThatTheVariantLacksRefusesTheCall) {
  const struct {
    S16 variant;
    U8 chanType;
  } cases[] = {{1, 5}, {18, QVL_CHAN_TYPE_H0}};
  for (const auto& [variant, chanType] : cases) {
    SCOPED_TRACE(variant);
    startAfresh();
    bringUp({.side = Side::User, .variant = variant, .line = LineType::T1});
    ConEvnt setup = speechCall(primaryChannel(1), "1");
    setup.bearCap[0].usrL1Prot = token(QVL_L1_PROTOCOL_G711_ULAW);
    setup.chnlId.chanType = token(chanType);

    expectRefusedNaming(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
    expectErrors({14027});

    setup.chnlId.chanType = token(QVL_CHAN_TYPE_B);
    placeCall(setup);
    // SETUP, call reference 1: sending complete; speech at 64 kbit/s, mu-law; primary rate,
    // channel 1 exclusive (A9), B channel units by number (83), channel 1 (81); called number 1
    expectSent({"08 02 00 01 05 A1 04 03 80 90 A2 18 03 A9 83 81 70 02 81 31"});
  }
}

// Variant 14 has no slot maps: a Channel identification that gives its channel as one, on either
// rate, refuses the call as a channel type that the variant lacks does, where the check left the
// element out and the SETUP asked for any channel, and on basic rate went on B1 as preferred.
TEST_F(ConnectRequestTest, AChannelListFormThatTheVariantLacksRefusesTheCall) {
  const struct {
    LineType line;
    IeChnlId byNumber;
    const char* setup;
  } cases[] = {
      // SETUP: sending complete; speech at 64 kbit/s, A-law; B1 exclusive; called number 1
      {LineType::BasicRate, basicChannel(QVL_CHAN_SEL_B1),
       "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 02 81 31"},
      // the same with call reference 1 of two octets, and channel 1 by number, exclusive
      {LineType::E1, primaryChannel(1),
       "08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 02 81 31"},
  };
  for (const auto& [line, byNumber, sent] : cases) {
    SCOPED_TRACE(sent);
    startAfresh();
    bringUp({.side = Side::User, .line = line});
    ConEvnt setup = speechCall(byNumber, "1");
    setup.chnlId.chanType = token(QVL_CHAN_TYPE_B);
    setup.chnlId.codingStd = token(QVL_CODING_ITU);
    setup.chnlId.nmbMap = token(QVL_CHAN_BY_MAP);
    setString(setup.chnlId.chanNmbSlotMap, hex("01"));

    expectRefusedNaming(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
    expectErrors({14027});

    placeCall(speechCall(byNumber, "1"));
    expectSent({sent});
  }
}

// Variant 4 has no basic-rate Channel identification. On a bus, one that names B1 refuses the call,
// which would go on any channel; one that asks for any channel goes as a SETUP without the element,
// which asks for no less, where it was refused too.
TEST_F(ConnectRequestTest, ABasicRateElementThatTheVariantLacksRefusesOnlyAChosenChannel) {
  bringUp({.side = Side::User, .variant = QVL_Q931_VARIANT_4, .line = LineType::BasicRate});
  ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1), "1");
  setup.sndCmplt = {};
  expectRefusedNaming(newCall(), setup, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
  expectErrors({14027});

  setup.chnlId = basicChannel(QVL_CHAN_SEL_ANY, QVL_CHAN_PREFERRED);
  placeCall(setup);
  // SETUP, call reference 1: speech at 64 kbit/s, A-law; no Channel identification; called
  // number 1
  expectSent({"08 01 01 05 04 03 80 90 A3 70 02 81 31"});
}

TEST_F(ConnectRequestTest, OnlyTheChosenRateAdaptionIsSent) {
  bringUp({.side = Side::User});
  ConEvnt setup = speechCall(primaryChannel(1), "1");
  IeBearCap& bearer = setup.bearCap[0];
  bearer.infoXferCap = token(QVL_CAPABILITY_UNRESTRICTED_DIGITAL);
  bearer.usrL1Prot = token(QVL_L1_PROTOCOL_V110);
  bearer.usrRate = token(QVL_USER_RATE_9600);
  bearer.negot = bearer.flcRx = bearer.flcTx = bearer.nicRx = bearer.nicTx = token(0);
  bearer.syncAsync = token(QVL_ASYNCHRONOUS);
  bearer.interRate = token(QVL_INTERMEDIATE_RATE_16K);
  bearer.inbandNeg = bearer.asgnrAsgne = bearer.lliNeg = token(1);
  bearer.opMode = bearer.mfeSupport = bearer.rateAdaptHdr = token(1);
  placeCall(setup);
  expectSent({"08 02 00 01 05 A1 04 05 88 90 21 48 C0 18 03 A9 83 81 70 02 81 31"});
}

}  // namespace
}  // namespace qvl::test
