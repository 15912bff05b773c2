// The encoder and the event check: what is left out, and what ends a message.
#include <algorithm>
#include <functional>
#include <vector>

#include "q931/codec/catalogue/address_elements.h"
#include "q931/codec/catalogue/bearer_elements.h"
#include "q931/codec/catalogue/call_elements.h"
#include "q931/codec/catalogue/facility_elements.h"
#include "q931/codec/catalogue/user_elements.h"
#include "q931/codec/codec_cases.h"
#include "q931/codec/run.h"
#include "qvl_isdn/element_values.h"

namespace qvl::test {
namespace {

TEST(Encoder, NothingFollowsABadHeader) {
  PduHdr service = headerOf(MfMsgIdx::Service, 2);
  const PduHdr absent{};
  // Without its length a reader would take the call reference's first octet for it.
  PduHdr noLength = headerOf(MfMsgIdx::Setup, 2);
  noLength.callRefLen = {};
  for (const auto& [hdr, cause] :
       {std::pair{service, "!97 0F"}, {absent, "!96 00"}, {noLength, "!100 00"}}) {
    MfCb cb;
    MfOctets out;
    MfMsgStr msg{};
    EXPECT_NE(mfEncHdr(cb, hdr, out, 2, kAsUser), MfErrCode::Ok);
    EXPECT_EQ(mfEncMsg(cb, msg, out), MfErrCode::Internal);
    EXPECT_EQ(causeOf(cb.err[0]), cause);
    EXPECT_EQ(out.size(), 0U);
  }
}

// The length of the call reference counts its octets: under any other a reader takes the message
// type for an octet of the call reference, or an octet of it for the type.
TEST(Encoder, ACallReferenceGoesOutOnlyAsLongAsItsLength) {
  PduHdr oneOctet = headerOf(MfMsgIdx::Setup, 0);
  oneOctet.callRefLen = token(1);
  oneOctet.callRef = {.pres = QVL_PRESENT, .len = 1, .val = {5}};
  PduHdr longer = oneOctet;
  longer.callRefLen = token(2);
  PduHdr none = oneOctet;
  none.callRef = {};
  const struct {
    const char* what;
    PduHdr hdr;
    std::string octets;  // none when it is refused
  } cases[] = {
      {"one octet", oneOctet, "08 01 05 05"},
      {"a length beyond it", longer, ""},
      {"a length without it", none, ""},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    MfCb cb;
    MfOctets out;
    const MfErrCode result = mfEncHdr(cb, expected.hdr, out, 0, kAsUser);
    const bool refused = expected.octets.empty();
    EXPECT_EQ(result, refused ? MfErrCode::InvalidContents : MfErrCode::Ok);
    EXPECT_EQ(causeOf(cb.err[0]), refused ? "!100 00" : "");
    EXPECT_EQ(Octets(out.view().begin(), out.view().end()), hex(expected.octets));
  }
}

TEST(Encoder, BadElements) {
  const std::string status = "7D" + kCause + "14 01 0A";
  const std::string alerting = "01" + kChannel + "1E 02 81 88 28 01 41";
  const struct {
    const char* what;
    std::string start;  // as a terminal of variant 14 receives it
    std::function<void(MfMsgStr&)> change;
    U8 swtch;
    U32 flags;
    int result;
    std::string sent;
  } cases[] = {
      {"a failed mandatory one is taken off", status,
       [](MfMsgStr& msg) { msg.status.callState.callState.val = 61; }, 18, kAsUser, 100,
       "7D" + kCause},
      {"an absent mandatory one ends the message", alerting, nullptr, 5, kAsNetwork, 96,
       "01" + kChannel + "1E 02 81 88"},
      {"a bad optional one leaves no trace", alerting,
       [](MfMsgStr& msg) { msg.alerting.progInd[0].progDesc.val = 5; }, 14, kAsNetwork, 0,
       "01" + kChannel + "28 01 41"},
      {"nor one with a bad token flag", alerting,
       [](MfMsgStr& msg) { msg.alerting.chnlId.nmbMap.pres = 3; }, 14, kAsNetwork, 0,
       "01 1E 02 81 88 28 01 41"},
      {"nor a string beyond its slot", alerting,
       [](MfMsgStr& msg) { msg.alerting.chnlId.chanNmbSlotMap.len = 33; }, 14, kAsNetwork, 0,
       "01 1E 02 81 88 28 01 41"},
      {"nor one of the other direction", alerting, nullptr, 14, kAsUser, 0,
       "01" + kChannel + "1E 02 81 88"},
      {"nor one of another class", alerting, nullptr, 14, kMfNetworkSide | kMfPacketMode, 0,
       "01" + kChannel + "1E 02 81 88"},
      {"a terminal's hold reject keeps its cause", "30" + kCause, nullptr, 14, kAsUser, 0,
       "30" + kCause},
      {"a bad length ends the message", alerting,
       [](MfMsgStr& msg) { msg.alerting.progInd[0].progDesc = {}; }, 14, kAsNetwork, 100,
       "01" + kChannel},
      {"so does a bad element flag", alerting,
       [](MfMsgStr& msg) { msg.alerting.progInd[0].eh.pres = 3; }, 14, kAsNetwork, 4,
       "01" + kChannel},
      {"an element may be empty", "75 28 01 41",
       [](MfMsgStr& msg) { msg.statusEnquiry.display.dispInfo = {}; }, 14, kAsNetwork, 0,
       "75 28 00"},
      // Without a side no absent element is missed, but the variant's mandatory ones still make
      // the message: variant 6's Restart indicator has no class 6 (single interface)...
      {"without a side a failed mandatory one ends the message", "46 18 02 E8 81 79 01 86", nullptr,
       6, kMfNoSide, 100, "46 18 02 E8 81"},
      // ...while a Channel identification of coding standard 2, which it does not allow, is left
      // out.
      {"and a failed optional one is left out", "46 18 03 A9 83 85 79 01 80",
       [](MfMsgStr& msg) { msg.restart.chnlId.codingStd.val = 2; }, 6, kMfNoSide, 0, "46 79 01 80"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    Decoded in = decode(expected.start, 14, kAsUser);
    if (expected.change) expected.change(in.msg);
    const Encoded out(headerOf(in.cb.msgIdx, 14), in.msg, expected.swtch, expected.flags);
    EXPECT_EQ(raw(out.result), expected.result);
    EXPECT_EQ(out.octets, hex(kHeader + expected.sent));
  }
}

// An octet goes out with all its fields, taking the variant's default for one left open, and an
// element goes without an octet only where its reader can tell that the octet is not there.
TEST(Encoder, AnElementReadsAsItsTokensSay) {
  const std::string alerting = "01" + kChannel + "1E 02 81 88 28 01 41";
  const std::string setup = "05" + kBearer + kChannel + kCalled;
  const struct {
    const char* what;
    std::string start;  // as a terminal of variant 14 receives it, sent back by the network
    std::function<void(MfMsgStr&)> change;
    int result;
    std::string sent;
  } cases[] = {
      // Octet 3.2 (coding standard, number or map, channel type) lost its coding standard, which
      // ends it: ITU-T coding, B channel numbers, then channel 1.
      {"the field that ends an octet", alerting,
       [](MfMsgStr& msg) { msg.alerting.chnlId.codingStd = {}; }, 0,
       "01 18 03 A9 83 81 1E 02 81 88 28 01 41"},
      // The channel type's default is a B channel (3), not 0.
      {"a field before it", alerting, [](MfMsgStr& msg) { msg.alerting.chnlId.chanType = {}; }, 0,
       "01 18 03 A9 83 81 1E 02 81 88 28 01 41"},
      // Without octet 3.2 a reader takes channel number 81 for it: the channel is left out.
      {"a whole octet before a later one", alerting,
       [](MfMsgStr& msg) {
         IeChnlId& channel = msg.alerting.chnlId;
         channel.chanType = channel.nmbMap = channel.codingStd = {};
       },
       0, "01 1E 02 81 88 28 01 41"},
      // Progress octet 3: ITU-T coding, public network serving the local user. Without it the
      // element was one octet long, and the message ended there.
      {"the coding standard of a progress indicator", alerting,
       [](MfMsgStr& msg) { msg.alerting.progInd[0].codingStd = {}; }, 0,
       "01 18 03 A9 83 81 1E 02 81 88 28 01 41"},
      // Bearer octet 4: circuit mode, 64 kbit/s (90). Without it octet 4 was lost, and its rate
      // went into octet 5 (B3).
      {"the transfer mode of a bearer capability", setup,
       [](MfMsgStr& msg) { msg.setup.bearCap[0].xferMode = {}; }, 0,
       "05 04 03 80 90 A3 18 03 A9 83 81 70 05 81 31 32 33 34"},
      // Without octet 3 a reader takes the first digit for it: the number is left out.
      {"the octet before a called number's digits", setup,
       [](MfMsgStr& msg) { msg.setup.calledNmb.typeNmb = msg.setup.calledNmb.nmbPlanId = {}; }, 0,
       "05 04 03 80 90 A3 18 03 A9 83 81"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    Decoded in = decode(expected.start, 14, kAsUser);
    expected.change(in.msg);
    const Encoded out(headerOf(in.cb.msgIdx, 14), in.msg, 14, kAsNetwork);
    EXPECT_EQ(raw(out.result), expected.result);
    EXPECT_EQ(out.octets, hex(kHeader + expected.sent));
  }
}

// Changes to a bearer capability of unrestricted digital information (88) at 64 kbit/s in circuit
// mode (90), one for each of its other octets (Q.931 4.5.5).
using BearerOctet = void (*)(IeBearCap&);
void audio(IeBearCap& bearer) {  // octet 3: 3.1 kHz audio (90)
  bearer.infoXferCap = token(QVL_CAPABILITY_AUDIO_3_1_KHZ);
}
void multirate(IeBearCap& bearer) { bearer.infoXferRate = token(QVL_RATE_MULTIRATE); }  // 98
void twoChannels(IeBearCap& bearer) { bearer.rateMult = token(2); }  // octet 4.1 (82)
void v110(IeBearCap& bearer) {                                       // octet 5 (21 or A1)
  bearer.l1Ident = token(QVL_LAYER_1_IDENT);
  bearer.usrL1Prot = token(QVL_L1_PROTOCOL_V110);
}
void v110WithoutIdentifier(IeBearCap& bearer) { bearer.usrL1Prot = token(QVL_L1_PROTOCOL_V110); }
void flaggedV110Rate(IeBearCap& bearer) { bearer.interRate.pres = 3; }  // a flag of no record
void v120(IeBearCap& bearer) {                                          // 28
  bearer.l1Ident = token(QVL_LAYER_1_IDENT);
  bearer.usrL1Prot = token(QVL_L1_PROTOCOL_V120);
}
void aLaw(IeBearCap& bearer) {  // 23
  bearer.l1Ident = token(QVL_LAYER_1_IDENT);
  bearer.usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW);
}
void octet5a(IeBearCap& bearer) {  // asynchronous, without in-band negotiation, 9.6 kbit/s (48)
  bearer.usrRate = token(QVL_USER_RATE_9600);
  bearer.negot = token(0);
  bearer.syncAsync = token(QVL_ASYNCHRONOUS);
}
void v110Octet5b(IeBearCap& bearer) {  // 16 kbit/s, no independent clock, no flow control (40)
  bearer.flcRx = bearer.flcTx = bearer.nicRx = bearer.nicTx = token(0);
  bearer.interRate = token(QVL_INTERMEDIATE_RATE_16K);
}
void v120Octet5b(IeBearCap& bearer) {  // header, multiple frames, protocol sensitive (70)
  bearer.inbandNeg = bearer.asgnrAsgne = bearer.lliNeg = token(0);
  bearer.opMode = bearer.mfeSupport = bearer.rateAdaptHdr = token(1);
}
void octet5c(IeBearCap& bearer) {  // one stop bit, eight data bits, no parity (3B)
  bearer.parity = token(QVL_PARITY_NONE);
  bearer.nmbDataBits = token(QVL_DATA_BITS_8);
  bearer.nmbStopBits = token(QVL_STOP_BITS_1);
}
void octet5d(IeBearCap& bearer) {  // full duplex, V.21 (D1)
  bearer.modemType = token(QVL_MODEM_V21);
  bearer.duplexMode = token(QVL_DUPLEX_FULL);
}

// An octet group goes out in its order, octet Na only straight after N unless N is a form of octet
// 5b that the layer 1 protocol does not have, and may end early, its last octet with bit 8 set. A
// bearer capability that a reader would take otherwise (a later octet read as the one missing) is
// refused for its contents, and the SETUP, whose bearer capability is mandatory, with it.
TEST(Encoder, ABearerCapabilityGoesOutOnlyAsItIsRead) {
  const struct {
    const char* what;
    std::vector<BearerOctet> octets;
    std::string element;  // none when it is refused
  } cases[] = {
      {"every octet of V.110",
       {v110, octet5a, v110Octet5b, octet5c, octet5d},
       "04 07 88 90 21 48 40 3B D1"},
      {"V.120, with its own octet 5b and not V.110's",
       {v120, octet5a, v110Octet5b, v120Octet5b, octet5c},
       "04 06 88 90 28 48 70 BB"},
      // A modem: no octet 5b, so 5c follows 5a.
      {"G.711 on 3.1 kHz audio",
       {audio, aLaw, octet5a, octet5c, octet5d},
       "04 06 90 90 23 48 3B D1"},
      {"a group that ends early", {v110, octet5a}, "04 04 88 90 21 C8"},
      {"the multiplier of the multirate rate", {multirate, twoChannels}, "04 03 88 98 82"},
      // The one value that says which octet this is, where 0 went in its bits (01).
      {"a layer identifier left open", {v110WithoutIdentifier, octet5a}, "04 04 88 90 21 C8"},
      {"octet 5a without 5", {octet5a}, ""},
      {"V.110's 5b without 5", {v110Octet5b}, ""},
      {"G.711 with V.110's rate under a flag of no record", {audio, aLaw, flaggedV110Rate}, ""},
      {"5c without 5a", {audio, aLaw, octet5c}, ""},
      {"5c without V.110's 5b", {v110, octet5a, octet5c}, ""},
      {"5d without 5c", {audio, aLaw, octet5a, octet5d}, ""},
      {"a multiplier without the multirate rate", {twoChannels, v110}, ""},
      {"the multirate rate without its multiplier before octet 5", {multirate, v110}, ""},
  };
  const MfMsgStr received = decode("05" + kBearer + kChannel, 0, kAsNetwork).msg;
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    MfMsgStr msg = received;
    IeBearCap& bearer = msg.setup.bearCap[0];
    bearer = {kPresent, token(QVL_CAPABILITY_UNRESTRICTED_DIGITAL), token(QVL_CODING_ITU),
              token(QVL_RATE_64K), token(QVL_MODE_CIRCUIT)};
    for (const BearerOctet octet : expected.octets) octet(bearer);
    const Encoded out(headerOf(MfMsgIdx::Setup, 0), msg, 0, kAsUser);
    if (expected.element.empty()) {
      EXPECT_EQ(out.result, MfErrCode::InvalidContents);
      EXPECT_EQ(causeOf(out.cb.err[0]), "!100 04");
      EXPECT_EQ(out.octets, hex(kHeader + "05"));
    } else {
      EXPECT_EQ(out.result, MfErrCode::Ok);
      std::string sent = kHeader + "05 ";
      sent.append(expected.element).append(kChannel);
      EXPECT_EQ(out.octets, hex(sent));
    }
  }
}

// Octet 5b takes its form from the protocol of its own element: after a bearer capability of
// G.711, whose protocol has no octet 5b, a second one that gives V.110's 5b without octet 5 is
// refused as well, where its 5b was left out and the request taken.
TEST(Encoder, OctetFiveBTakesItsFormFromItsOwnElement) {
  ConEvnt setup = decode("05" + kBearer + kChannel, 0, kAsNetwork).msg.setup;
  for (IeBearCap& bearer : setup.bearCap) {
    bearer = {kPresent, token(QVL_CAPABILITY_UNRESTRICTED_DIGITAL), token(QVL_CODING_ITU),
              token(QVL_RATE_64K), token(QVL_MODE_CIRCUIT)};
  }
  aLaw(setup.bearCap[0]);
  v110Octet5b(setup.bearCap[1]);
  MfCb cb;
  EXPECT_EQ(mfChkEvnt(cb, setup, 0, kAsUser), MfErrCode::InvalidContents);
  EXPECT_EQ(causeOf(cb.err[0]), "!100 04");
}

// A single-octet element is its octet: one whose value is open takes the variant's default, where
// nothing went out for it and the run took it for sent.
TEST(Encoder, ASingleOctetElementGoesOutWhole) {
  // CONGESTION CONTROL: not ready (BF), normal clearing; open, the level is ready (B0).
  MfMsgStr msg = decode("79 BF" + kCause, 0, kAsUser).msg;
  msg.congestionControl.congLevel.congLevel = {};
  const Encoded out(headerOf(MfMsgIdx::CongestionControl, 0), msg, 0, kAsNetwork);
  EXPECT_EQ(out.result, MfErrCode::Ok);
  EXPECT_EQ(out.octets, hex(kHeader + "79 B0" + kCause));

  // A repeat indicator has no default among its values 1 to 4.
  ConEvnt setup = decode("05" + kBearer + kChannel, 0, kAsNetwork).msg.setup;
  setup.repInd = {kPresent, {}};
  MfCb cb;
  EXPECT_EQ(mfChkEvnt(cb, setup, 0, kAsUser), MfErrCode::InvalidContents);
  EXPECT_EQ(causeOf(cb.err[0]), "!100 50");
}

// The contents that the encoder writes for one element, and the cause of a refusal.
struct Contents {
  MfErrCode result;
  Octets octets;
  std::string cause;
};

template <typename Record>
Contents contentsOf(const MfElmtDesc& desc, const Record& record, U8 swtch = 0) {
  MfCb cb;
  beginRun(cb, swtch, kAsUser);
  MfOctets out;
  MfRun run{.cb = cb, .out = &out, .wrtMsg = true};
  run.elmtDesc = &desc;
  noteElement(cb, desc, desc.elmtId);
  const MfErrCode result = mfEncTkns(run, desc.tknLst, reinterpret_cast<const U8*>(&record), 0);
  return {result, Octets(out.view().begin(), out.view().end()), causeOf(cb.err[0])};
}

// A field in an octet of its own that nothing before it can say is missing is read from the next
// octet whenever the element has one left (Q.931 4.5.1). Left out before a later field, it would
// take that field's octet: the element is refused for its contents, and goes out once it is given.
TEST(Encoder, AFieldThatAReaderCannotPassOverGoesOutBeforeTheFieldsAfterIt) {
  using namespace catalogue;
  const IeDateTime date{kPresent, token(26), token(12), token(31)};  // 2026-12-31: 1A 0C 1F
  IeDateTime noYear = date;
  noYear.year = {};
  const IePktWinSize window{kPresent, token(7), token(2)};  // 7 and 2 packets: 87 82
  IePktWinSize noForwardWindow = window;
  noForwardWindow.fwdValue = {};
  const IePktSize size{kPresent, token(7), token(8)};  // 128 and 256 octets: 87 88
  IePktSize noForwardSize = size;
  noForwardSize.fwdValue = {};
  const IeEndPointId endpoint{kPresent, token(5), token(1), token(0)};  // USID 5 (85), TID 1 (81)
  IeEndPointId noUsid = endpoint;
  noUsid.usid = {};
  IeFeatInd feature{kPresent, token(3)};  // feature 3, its octet last (83), then its status (81)
  feature.statusInd = token(1);
  IeFeatInd noFeature = feature;
  noFeature.featIdNmb = {};
  IeNetFac facilities{kPresent, token(0)};  // no network identification (00), then the facility
  setString(facilities.netFacSpec, hex("01 02 03"));
  IeNetFac noLength = facilities;
  noLength.netIdLen = {};
  // Exclusively B channel 1 of interface 0, named in octet 3 (E9) and given in octet 3.1 (80);
  // octet 3.2 (83) and the channel (81) follow.
  IeChnlId channel{kPresent,
                   token(QVL_CHAN_SEL_INDICATED),
                   token(QVL_CHAN_NOT_D_CHANNEL),
                   token(QVL_CHAN_EXCLUSIVE),
                   token(QVL_INT_TYPE_PRIMARY),
                   token(QVL_INT_ID_EXPLICIT)};
  channel.intIdent = {QVL_PRESENT, 0, 0, {}};
  channel.chanType = token(QVL_CHAN_TYPE_B);
  channel.nmbMap = token(QVL_CHAN_BY_NUMBER);
  channel.codingStd = token(QVL_CODING_ITU);
  setString(channel.chanNmbSlotMap, hex("81"));
  IeChnlId noInterface = channel;
  noInterface.intIdent = {};
  // Octet 3 alone, which names the interface (E9) that the element does not give.
  const IeChnlId interfaceNamedOnly{channel.eh,      channel.infoChanSel, channel.dChanInd,
                                    channel.prefExc, channel.intType,     channel.intIdentPres};
  // Exclusively B1 of a basic-rate interface (89), which has no octet 3.2: a reader passes over its
  // coding standard, and takes what goes out for octet 3.2 (83) for the channel's.
  const IeChnlId basicRate{kPresent,
                           token(QVL_CHAN_SEL_B1),
                           token(QVL_CHAN_NOT_D_CHANNEL),
                           token(QVL_CHAN_EXCLUSIVE),
                           token(QVL_INT_TYPE_BASIC),
                           token(QVL_INT_ID_IMPLICIT)};
  IeChnlId basicRateTyped = basicRate;
  basicRateTyped.chanType = token(QVL_CHAN_TYPE_B);
  basicRateTyped.nmbMap = token(QVL_CHAN_BY_NUMBER);
  // A party of variant 6 whose octet 3 (89) says that a value follows: 5 (85), then its two
  // digits (02 31 32).
  IeFacCs6Id01 party{kPresent, token(1), token(1), {QVL_PRESENT, {}, 5}, token(2)};
  setString(party.digits, hex("31 32"));
  IeFacCs6Id01 noValue = party;
  noValue.value21 = {};
  // Carrier code 12, national: its length (03), its type and plan (A1), its characters (31 32).
  IeNetFac carrier = facilities;
  carrier.netIdLen = token(3);
  carrier.netIdPlan = token(QVL_NET_PLAN_CARRIER_CODE);
  carrier.netIdType = token(QVL_NET_TYPE_NATIONAL);
  setString(carrier.netId, hex("31 32"));
  IeNetFac noPlan = carrier;  // 02 31 32: a reader takes the 31 for the type and plan
  noPlan.netIdLen = token(2);
  noPlan.netIdPlan = noPlan.netIdType = {};
  IeNetFac noCharacters = carrier;
  noCharacters.netId = {};
  IeNetFac shortLength = carrier;
  shortLength.netIdLen = token(2);
  IeNetFac noIdentification = facilities;  // 00 A1: a reader passes over the type and plan
  noIdentification.netIdPlan = carrier.netIdPlan;
  noIdentification.netIdType = carrier.netIdType;
  // One whose octet 3 says that it is without a value (91) gives none.
  IeFacCs6Id01 withoutValue = party;
  withoutValue.fldB = token(2);
  withoutValue.value21 = {};
  IeFacCs6Id01 valueItSaysIsNot = party;
  valueItSaysIsNot.fldB = token(2);
  IeFacCs6Id01 longCount = party;
  longCount.oct8Val = token(3);
  IeFacCs6Id01 noDigits = party;
  noDigits.digits = {};
  // Channel 1 of a primary rate interface, which is implicit (A1), by a map (F3) of channel 1 (01).
  IeCs6Id03 cs6Channel{kPresent, token(QVL_CHAN_SEL_INDICATED), token(QVL_INT_TYPE_PRIMARY),
                       token(QVL_INT_ID_IMPLICIT)};
  cs6Channel.chanType = token(3);
  cs6Channel.nmbMap = token(1);
  cs6Channel.codingStd = token(3);
  setString(cs6Channel.chanNmbSlotMap, hex("01"));
  IeCs6Id03 implicitWithIdentifier = cs6Channel;
  implicitWithIdentifier.intIdent = {.pres = QVL_PRESENT, .val = 1};

  const struct {
    const char* what;
    Contents sent;
    std::string octets;  // none when it is refused
    std::string cause;
  } cases[] = {
      {"a date", contentsOf(kDateTime, date), "1A 0C 1F", ""},
      {"a date without its year", contentsOf(kDateTime, noYear), "", "!100 29"},
      {"a packet window", contentsOf(kPktWinSize, window), "87 82", ""},
      {"one without its forward value", contentsOf(kPktWinSize, noForwardWindow), "", "!100 45"},
      {"a packet size", contentsOf(kPktSize, size), "87 88", ""},
      {"one without its forward value", contentsOf(kPktSize, noForwardSize), "", "!100 46"},
      {"an endpoint", contentsOf(kEndPointId, endpoint), "85 81", ""},
      {"one without its USID", contentsOf(kEndPointId, noUsid), "", "!100 3B"},
      {"a feature indication", contentsOf(kFeatInd, feature), "83 81", ""},
      {"one without its feature", contentsOf(kFeatInd, noFeature), "", "!100 39"},
      {"network-specific facilities", contentsOf(kNetFac, facilities), "00 01 02 03", ""},
      {"facilities without the length of their network", contentsOf(kNetFac, noLength), "",
       "!100 20"},
      {"a channel on a named interface", contentsOf(mfChnlIdDesc, channel), "E9 80 83 81", ""},
      {"one without the interface", contentsOf(mfChnlIdDesc, noInterface), "", "!100 18"},
      {"one that ends before the interface", contentsOf(mfChnlIdDesc, interfaceNamedOnly), "",
       "!100 18"},
      {"a basic-rate channel", contentsOf(mfChnlIdDesc, basicRate), "89", ""},
      {"one with a channel type", contentsOf(mfChnlIdDesc, basicRateTyped), "", "!100 18"},
      {"a party with its value", contentsOf(kFacCs6Id01, party, 6), "89 85 02 31 32", ""},
      {"one without the value", contentsOf(kFacCs6Id01, noValue, 6), "", "!100 01"},
      {"a network identification", contentsOf(kNetFac, carrier), "03 A1 31 32 01 02 03", ""},
      {"one without its type and plan", contentsOf(kNetFac, noPlan), "", "!100 20"},
      {"one without its characters", contentsOf(kNetFac, noCharacters), "", "!100 20"},
      {"one shorter than its length", contentsOf(kNetFac, shortLength), "", "!100 20"},
      {"a type and plan under no length", contentsOf(kNetFac, noIdentification), "", "!100 20"},
      {"one without", contentsOf(kFacCs6Id01, withoutValue, 6), "91 02 31 32", ""},
      {"a value where the party says none", contentsOf(kFacCs6Id01, valueItSaysIsNot, 6), "",
       "!100 01"},
      {"a party's count beyond its digits", contentsOf(kFacCs6Id01, longCount, 6), "", "!100 01"},
      {"a party's count without digits", contentsOf(kFacCs6Id01, noDigits, 6), "", "!100 01"},
      {"an implicit interface", contentsOf(kCs6Id03, cs6Channel), "A1 F3 01", ""},
      {"one with an identifier", contentsOf(kCs6Id03, implicitWithIdentifier), "", "!100 03"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    const bool refused = !expected.cause.empty();
    EXPECT_EQ(expected.sent.result, refused ? MfErrCode::InvalidContents : MfErrCode::Ok);
    EXPECT_EQ(expected.sent.cause, expected.cause);
    if (!refused) {
      EXPECT_EQ(expected.sent.octets, hex(expected.octets));
    }
  }
}

TEST(Encoder, AFullOutputEndsTheMessageAtAWholeElement) {
  const Octets whole = hex(kTypicalSetup);
  const std::size_t ends[] = {0, 5, 6, 11, 16, 24};
  for (std::size_t room = 0; room < whole.size(); ++room) {
    MfMsgStr msg = Decoded(whole, 14, kAsNetwork).msg;
    MfOctets out;
    while (out.size() < MfOctets::kCapacity - room) out.put(0);
    MfCb cb;
    MfErrCode result = mfEncHdr(cb, headerOf(MfMsgIdx::Setup, 14), out, 14, kAsUser);
    if (result == MfErrCode::Ok) result = mfEncMsg(cb, msg, out);
    EXPECT_EQ(result, MfErrCode::NoRoom);
    EXPECT_EQ(out.size() + room - MfOctets::kCapacity, *(std::ranges::upper_bound(ends, room) - 1));
  }
}

// Absent places are passed by in blocks; none that is mandatory may be passed by with them,
// wherever it lies in its list.
TEST(Encoder, AnEmptyMessageLacksItsFirstMandatoryElement) {
  constexpr U8 kVariants[] = {0, 1, 2, 3, 4, 5, 6, 8, 14, 18, 19};
  int checked = 0;
  for (const U8 swtch : kVariants) {
    for (const U32 side : {kAsUser, kAsNetwork}) {
      const U16 direction = side == kAsUser ? kToNetwork : kToUser;
      for (const MfMsgDesc& row : mfMsgTbl) {
        MfCb cb;
        MfOctets out;
        // A row that the header does not choose is another's in that variant.
        if (mfEncHdr(cb, headerOf(row.msgIdx, swtch), out, swtch, side) != MfErrCode::Ok ||
            cb.msgDesc != &row) {
          continue;
        }
        const auto mandatory = std::ranges::find_if(row.elmtLst, [&](const MfPlace& place) {
          return place.desc->is(kMandatory, swtch) && place.desc->is(direction, swtch);
        });
        MfMsgStr msg{};
        const MfErrCode result = mfEncMsg(cb, msg, out);
        SCOPED_TRACE(testing::Message() << "variant " << int{swtch} << ", message 0x" << std::hex
                                        << int{row.msgType} << ", side " << side);
        if (mandatory == row.elmtLst.end()) {
          EXPECT_EQ(result, MfErrCode::Ok);
        } else {
          EXPECT_EQ(result, MfErrCode::MandatoryMissing);
          EXPECT_EQ(cb.err[0].elmtIdx, raw(mandatory->desc->elmtIdx));
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(EventCheck, DropsWhatIsOptionalAndFailsOnWhatIsMandatory) {
  const ConEvnt received = decode("05" + kBearer + kChannel + "28 01 41", 14, kAsUser).msg.setup;
  MfCb cb;

  ConEvnt evnt = received;
  evnt.signal.eh.pres = QVL_PRESENT;  // not in the variant
  EXPECT_EQ(mfChkEvnt(cb, evnt, 14, kAsUser), MfErrCode::Ok);
  EXPECT_EQ(elementsOf(evnt), "04 18");
  EXPECT_EQ(cb.flags, kMfUserSide | kMfCircuitMode);

  evnt.bearCap[0].usrL1Prot.val = 2;
  EXPECT_EQ(mfChkEvnt(cb, evnt, 14, kAsUser), MfErrCode::InvalidContents);
  EXPECT_EQ(causeOf(cb.err[0]), "!100 04");
  EXPECT_EQ(cb.err[0].tknIdx, 6);

  evnt = received;
  evnt.bearCap[0].usrL1Prot = {};
  evnt.bearCap[0].l1Ident = {};
  evnt.chnlId = {};
  EXPECT_EQ(mfChkEvnt(cb, evnt, 18, kAsUser), MfErrCode::MandatoryMissing);
  EXPECT_EQ(causeOf(cb.err[0]), "!96 18");
  // Without a side nothing is mandatory, and either direction will do.
  EXPECT_EQ(mfChkEvnt(cb, evnt, 14, kMfNoClass), MfErrCode::Ok);
  EXPECT_EQ(elementsOf(evnt), "04 28");

  const MfProf strict{kMfCheckOrder, nullptr};
  mfInitCb(cb, strict);
  EXPECT_EQ(mfChkEvnt(cb, evnt, 14, kAsUser), MfErrCode::InvalidContents);
  cb.chk = false;
  MfOctets out;
  MfMsgStr msg{.setup = evnt};
  mfEncHdr(cb, headerOf(MfMsgIdx::Setup, 14), out, 14, kAsUser);
  EXPECT_EQ(mfEncMsg(cb, msg, out), MfErrCode::Ok);
}

}  // namespace
}  // namespace qvl::test
