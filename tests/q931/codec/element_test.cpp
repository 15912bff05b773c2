// Single elements: their tokens, and that they are written as they were read.
#include "q931/codec/catalogue/notation.h"
#include "q931/codec/codec_cases.h"
#include "q931/codec/run.h"
#include "qvl_isdn/element_values.h"

namespace qvl::test {
namespace {

// Decodes on the user side, and expects the network side to write the same octets.
MfMsgStr roundTrip(const std::string& body, U8 swtch = 14) {
  SCOPED_TRACE(body);
  Decoded in = decode(body, swtch, kAsUser);
  EXPECT_TRUE(isClean(in.result));
  const Encoded out(headerOf(in.cb.msgIdx, swtch), in.msg, swtch, kAsNetwork);
  EXPECT_EQ(out.result, MfErrCode::Ok);
  EXPECT_EQ(out.octets, hex(kHeader + body));
  return in.msg;
}

IeBearCap bearer(const std::string& element, U8 swtch = 14) {
  return roundTrip("05" + element + kChannel, swtch).setup.bearCap[0];
}

IeChnlId channel(const std::string& element, U8 swtch = 14) {
  return roundTrip("02" + element, swtch).callProceeding.chnlId;
}

ConEvnt setupWith(const std::string& elements, U8 swtch, const std::string& first = kBearer) {
  return roundTrip("05" + first + kChannel + elements, swtch).setup;
}

TEST(Elements, BearerCapability) {
  const IeBearCap v110 = bearer("04 06 88 90 21 48 40 BB");
  EXPECT_EQ(valueOf(v110.usrRate), 8);
  EXPECT_EQ(valueOf(v110.interRate), 2);
  EXPECT_EQ(valueOf(v110.parity), 3);
  EXPECT_EQ(valueOf(v110.rateAdaptHdr), -1);

  const IeBearCap v120 = bearer("04 05 88 90 28 48 C2", 1);
  EXPECT_EQ(valueOf(v120.rateAdaptHdr), 1);
  EXPECT_EQ(valueOf(v120.interRate), -1);
  EXPECT_EQ(decode("05 04 05 88 90 28 48 C0", 1).cb.flags,
            kMfNetworkSide | kMfCircuitMode | kMfThirdClass);

  EXPECT_EQ(valueOf(bearer("04 04 88 98 86 A3").rateMult), 6);

  const IeBearCap packet = bearer("04 04 88 C0 C6 E6");
  EXPECT_EQ(valueOf(packet.l1Ident), -1);
  EXPECT_EQ(valueOf(packet.usrL2Prot), 6);
  EXPECT_EQ(valueOf(packet.usrL3Prot), 6);

  EXPECT_EQ(valueOf(setupWith("7C 06 08 C0 90 50 85 E7", 14).llc.usrL2Info), 5);
}

// Octet 5b is there only for a rate adaption that has it, in the form of that one; after octet
// 5a of any other layer 1 protocol comes 5c (Q.931 4.5.5).
TEST(Elements, BearerCapabilityOctet5bByItsLayer1Protocol) {
  const struct {
    const char* element;
    int interRate;     // V.110's octet 5b
    int rateAdaptHdr;  // V.120's
    int parity;        // octet 5c
    int modemType;     // octet 5d
  } cases[] = {
      // 3.1 kHz audio, G.711 A-law (23), 5a: asynchronous at the rate of the E bits (40); 5c last:
      // one stop bit, eight data bits, odd parity (B8).
      {"04 05 90 90 23 40 B8", -1, -1, QVL_PARITY_ODD, -1},
      // The same at 9.6 kbit/s (48) with no parity (3B), then 5d: full duplex, V.21 (D1).
      {"04 06 90 90 23 48 3B D1", -1, -1, QVL_PARITY_NONE, QVL_MODEM_V21},
      // Unrestricted digital: V.110 (21) with 5b, 16 kbit/s (40).
      {"04 06 88 90 21 48 40 BB", QVL_INTERMEDIATE_RATE_16K, -1, QVL_PARITY_NONE, -1},
      // V.120 (28) with 5b: header, multiple frames, protocol sensitive (70).
      {"04 06 88 90 28 48 70 BB", -1, 1, QVL_PARITY_NONE, -1},
      // A rate adaption that is not ITU-T's (27) has an octet 5b of its own, in V.110's place.
      {"04 06 90 90 27 48 40 BB", QVL_INTERMEDIATE_RATE_16K, -1, QVL_PARITY_NONE, -1},
  };
  for (const auto& expected : cases) {
    const IeBearCap read = bearer(expected.element, 0);
    EXPECT_EQ(valueOf(read.interRate), expected.interRate);
    EXPECT_EQ(valueOf(read.rateAdaptHdr), expected.rateAdaptHdr);
    EXPECT_EQ(valueOf(read.parity), expected.parity);
    EXPECT_EQ(valueOf(read.modemType), expected.modemType);
  }
}

TEST(Elements, ChannelIdentification) {
  EXPECT_EQ(valueOf(channel("18 04 E9 85 83 81").intIdent), 5);
  EXPECT_EQ(textOf(channel("18 05 A9 83 01 02 83").chanNmbSlotMap), "\1\2\3");
  EXPECT_EQ(textOf(channel("18 05 A9 93 80 01 02", 1).chanNmbSlotMap), "\x80\1\2");
  EXPECT_EQ(valueOf(channel("18 01 89").infoChanSel), 1);
  EXPECT_EQ(valueOf(decode("02 18 05 E9 41 C8 83 81").msg.callProceeding.chnlId.intIdent), 8392);
  EXPECT_EQ(textOf(decode("02 18 04 A9 8B 01 C8").msg.callProceeding.chnlId.chanNmbSlotMap),
            "\xC8");
}

TEST(Elements, ChannelIdentificationAsWritten) {
  const struct {
    U8 swtch;
    U16 intIdent;
    std::string_view numbers;
    MfChnlOptions options;
    const char* element;
  } cases[] = {
      {14, 126, "\1", {}, "18 04 E9 FE 83 81"},
      {14, 127, "\1", {}, "18 05 E9 40 FF 83 81"},
      {14, 200, "\1", {}, "18 05 E9 41 C8 83 81"},
      {14, 5, "\xC8", {.inChnType11 = true}, "18 06 E9 40 85 83 01 C8"},
      {6, 5, "\1", {.rawChanNmb = true}, "18 04 E9 85 83 01"},
      {6, 5, "\1\2", {.rawChanNmb = true}, ""},
      {14, 5, "\1", {.rawChanNmb = true}, "18 04 E9 85 83 81"},
  };
  for (const auto& expected : cases) {
    MfMsgStr msg = decode("01 18 04 E9 85 83 81").msg;
    msg.alerting.chnlId.intIdent.val = expected.intIdent;
    setText(msg.alerting.chnlId.chanNmbSlotMap, expected.numbers);
    const Encoded out(headerOf(MfMsgIdx::Alerting, 14), msg, expected.swtch, kAsUser,
                      expected.options);
    EXPECT_EQ(out.octets, hex(kHeader + "01" + expected.element));
  }
}

TEST(Elements, ExtensionOctetsWithoutTokensArePassedOver) {
  const IeCause cause = decode("45 08 05 01 03 80 91 2A").msg.disconnect.cause[0];
  EXPECT_EQ(valueOf(cause.recommend), 3);
  EXPECT_EQ(valueOf(cause.causeVal), 17);
  EXPECT_EQ(textOf(cause.dgnVal), "*");
  EXPECT_EQ(causeOf(decode("45 08 05 01 03 00").cb.err[0]), "!95");
}

TEST(Elements, PacketMode) {
  const ConEvnt setup =
      setupWith("42 09 00 00 85 03 7F FF 00 01 80  43 03 00 02 81  44 01 95", 1, "04 02 88 C0");
  EXPECT_EQ(valueOf(setup.transitDly.cumDly), 5);
  EXPECT_EQ(valueOf(setup.transitDly.reqDly), 0xFFFF);
  EXPECT_EQ(valueOf(setup.transitDly.maxDly), 128);
  EXPECT_EQ(valueOf(setup.transitDlySel.transitDly), 257);
  EXPECT_EQ(valueOf(setup.pktBinParm.fastSel), 2);
  EXPECT_EQ(valueOf(setup.pktBinParm.expData), 1);
  EXPECT_EQ(valueOf(setup.pktBinParm.delConf), 0);
  EXPECT_EQ(valueOf(setup.pktBinParm.modulus), 1);
}

TEST(Elements, NetworkSpecificFacilities) {
  const IeNetFacExt bare = setupWith("20 02 00 E1", 4).netFacExt[0];
  EXPECT_EQ(valueOf(bare.netIdPlan), -1);
  EXPECT_EQ(valueOf(bare.facCode), 1);

  const IeNetFacExt named = setupWith("20 07 04 A1 32 38 38 62 07", 4).netFacExt[0];
  EXPECT_EQ(textOf(named.netId), "288");
  EXPECT_EQ(valueOf(named.facCode), 2);
  EXPECT_EQ(textOf(named.facParams), "\7");
}

TEST(Elements, FacilityInCodeset6) {
  const FacilityMsg facility =
      roundTrip("62 96  01 06 89 01 82 02 31 32  02 03 91 01 39", 6).facility;
  EXPECT_EQ(valueOf(facility.facCs6Id01.value21), 257);
  EXPECT_EQ(textOf(facility.facCs6Id01.digits), "12");
  EXPECT_EQ(valueOf(facility.facCs6Id02.value21), -1);
  EXPECT_EQ(textOf(facility.facCs6Id02.digits), "9");
  EXPECT_EQ(causeOf(decode("62 96 01 04 89 01 02 03", 6).cb.err[0]), "!95");

  // Each party's octet 3 speaks for that party alone: after one with a value (89: 85, one digit),
  // one that says neither that it has a value nor that it has none (99) has none, and its count
  // (02) and digits follow its octet 3, where the first party's word was taken for it.
  const FacilityMsg second = roundTrip("62 96  01 04 89 85 01 31  02 04 99 02 31 32", 6).facility;
  EXPECT_EQ(valueOf(second.facCs6Id01.value21), 5);
  EXPECT_EQ(valueOf(second.facCs6Id02.fldB), 3);
  EXPECT_EQ(valueOf(second.facCs6Id02.value21), -1);
  EXPECT_EQ(textOf(second.facCs6Id02.digits), "12");
}

TEST(Elements, ManagementInformation) {
  PduHdr hdr = headerOf(MfMsgIdx::Mim, 2);
  hdr.callRefLen.val = hdr.callRef.len = 1;
  hdr.msgTypeEsc = token(0);
  MfMsgStr msg;
  mfCnvMsg(msg, MfMsgIdx::Mim, MfMode::Defaults, 2);
  msg.mim.shiftCs6 = {{QVL_PRESENT}, token(6), token(0)};
  IeCs6Id7A& element = msg.mim.cs6Id7A;
  element.opClass = element.operation = element.paramId = token(1);
  element.paramLen = token(3);
  setText(element.paramVal, "123");

  const Octets wire = hex("08 01 00 00 F7 96 7A 09 03 80 81 81 81 03 31 32 33");
  EXPECT_EQ(Encoded(hdr, msg, 2, kAsUser).octets, wire);
  const Decoded in(wire, 2, kAsNetwork);
  EXPECT_EQ(in.result, MfErrCode::EndOfMessage);
  EXPECT_EQ(valueOf(in.msg.mim.cs6Id7A.opClass), 1);
  EXPECT_EQ(textOf(in.msg.mim.cs6Id7A.paramVal), "123");
}

struct Integers {
  ElmtHdr eh;
  TknU16 low;
  TknU32 listed;
  TknU16 word;
  TknU32 triple;
  TknU32 high;
};

TEST(Elements, IntegerFormsThatNoElementHasYet) {
  using namespace catalogue;
  static constexpr Values kSeven = usually({7});
  static constexpr auto kTokens =
      tokens(integer(&Integers::low, LowFirst, octets(2, 2), range(0, 0x1234)),
             integer(&Integers::listed, ListedLowFirst, octets(3, 3), range(0, 9))
                 .changed([](Token& listed) { listed.valLst = &kSeven; }),
             integer(&Integers::word, Word, octets(2, 2), range(0, 0xFFFF)),
             integer(&Integers::triple, Triple, octets(3, 3), range(0, 0xFFFFFF)),
             integer(&Integers::high, Long, octets(4, 4), range(0, 0xFFFFFFFF)));
  MfCb cb;
  Integers record{};
  const auto read = [&](const Octets& wire) {
    MfRun run{.cb = cb, .in = MfReader(wire, 0)};
    cb.elmtLen = static_cast<U16>(wire.size());
    return mfDecTkns(run, kTokens, reinterpret_cast<U8*>(&record));
  };
  EXPECT_EQ(read(hex("35 12")), MfErrCode::InvalidContents);
  EXPECT_EQ(read(hex("34 12  08 00 00")), MfErrCode::InvalidContents);

  const Octets wire = hex("34 12  07 00 00  81 82  01 02 03  71 02 03 04");
  ASSERT_EQ(read(wire), MfErrCode::Ok);
  EXPECT_EQ(valueOf(record.low), 0x1234);
  EXPECT_EQ(valueOf(record.word), 0x8182);
  EXPECT_EQ(valueOf(record.triple), 0x010203);
  EXPECT_EQ(valueOf(record.high), 0x71020304);

  MfOctets out;
  MfRun run{.cb = cb, .out = &out};
  EXPECT_EQ(mfEncTkns(run, kTokens, reinterpret_cast<U8*>(&record), 0), MfErrCode::Ok);
  EXPECT_EQ(Octets(out.view().begin(), out.view().end()), wire);
}

}  // namespace
}  // namespace qvl::test
