// The management codecs of call control (LCC) and of the physical layer (LL1).
#include <algorithm>

#include "interfaces/codec_fixture.h"
#include "interfaces/host_log.h"
#include "interfaces/lcc/lcc.h"
#include "interfaces/ll1/ll1.h"

namespace qvl::test {
namespace {

constexpr Pst kSamplePost{0x0201, 0x0403, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// A header that has only its element and a transaction id.
MngmtHdr header(S16 element) { return {.elmId = {element}, .transId = 0x55}; }

Octets withHeader(U8 element, std::string_view body) {
  Octets octets(25);
  octets[8] = element;
  octets[16] = 0x55;
  for (const U8 octet : hex(body)) octets.push_back(octet);
  return octets;
}

class AdaptationManagementCodec : public CodecTest {
 protected:
  template <typename Handler, typename Record>
  void check(int event, std::string_view body, Handler* pack,
             Result (*unpack)(Handler*, Pst*, Buffer*), Record record) {
    SCOPED_TRACE(body);
    const Octets octets = withHeader(record.hdr.elmId.elmnt, body);
    expectPosted({event, octets}, pack, unpack, &record);
    EXPECT_EQ(truncationCodes(octets, pack, unpack), std::vector<int>(octets.size(), 0));
  }

  template <typename Record>
  void expectRefused(U8 element, Result (*pack)(Pst*, Record*),
                     Result (*unpack)(Result (*)(Pst*, Record*), Pst*, Buffer*)) {
    Record record{header(element)};
    EXPECT_EQ(pack(&pst, &record), kFailed);
    const auto accept = [](Pst*, Record*) { return kOk; };
    EXPECT_EQ(unpack(accept, &pst, messageOf(withHeader(element, "01 02 03")).release()), kFailed);
    EXPECT_EQ(takePosts(), Posts{});
    EXPECT_TRUE(takeErrors().empty());
  }
};

TEST_F(AdaptationManagementCodec, CallControlRecords) {
  check(60, "23 06 05 0102 0A 09 0D 0C 0E 2200 2100", cmPkLccCfgReq, cmUnpkLccCfgReq,
        CcMngmt{header(1), {}, {.cfg = {.gen = {0x21, 0x22, kSamplePost, 0x23}}}});
  check(60, "24 23 08 07 0304 06 05 0102 0A 09 0D 0C 0E 2200 2100", cmPkLccCfgReq, cmUnpkLccCfgReq,
        CcMngmt{header(2), {}, {.cfg = {.sap = {0x21, 0x22, kSamplePost, 0x23, 0x24}}}});
  check(87, "07 08 09 0A 0B 0C 02 01 15 05", cmPkLccCntrlReq, cmUnpkLccCntrlReq,
        CcMngmt{header(2), {}, {.cntrl = {{7, 8, 9, 10, 11, 12, 2}, 21, 1, 5}}});
  check(66, "00000000000000 1100 1200 1300 08 07 06 05 04 03 02 01", cmPkLccStaInd, cmUnpkLccStaInd,
        CcMngmt{header(0), {}, {.usta = {{{}, 17, 18, 19}, {1, 2, 3, 4, 5, 6, 7, 8}}}});
  check(78, "0100 0200", cmPkLccCfgCfm, cmUnpkLccCfgCfm, CcMngmt{header(9), {1, 2}});
  check(77, "0100 0A00", cmPkLccCntrlCfm, cmUnpkLccCntrlCfm, CcMngmt{header(9), {1, 10}});
}

TEST_F(AdaptationManagementCodec, PhysicalLayerRecords) {
  check(48, "06 05 0102 0A 09 0D 0C 0E 2300 2200 2100", cmPkLl1CfgReq, cmUnpkLl1CfgReq,
        L1Mngmt{header(1), {}, {.cfg = {.gen = {0x21, 0x22, 0x23, kSamplePost}}}});
  check(48, "02 FFFFFFFF 0300", cmPkLl1CfgReq, cmUnpkLl1CfgReq,
        L1Mngmt{header(7), {}, {.cfg = {.span = {3, -1, 2}}}});
  check(64, "04 09 01", cmPkLl1CntrlReq, cmUnpkLl1CntrlReq,
        L1Mngmt{header(2), {}, {.cntrl = {1, 9, 4}}});
  check(49, "0100 0200", cmPkLl1CfgCfm, cmUnpkLl1CfgCfm, L1Mngmt{header(9), {1, 2}});
  check(65, "0100 0200", cmPkLl1CntrlCfm, cmUnpkLl1CntrlCfm, L1Mngmt{header(9), {1, 2}});
}

TEST_F(AdaptationManagementCodec, AnUnknownElementIsRefusedSilently) {
  expectRefused(3, cmPkLccCfgReq, cmUnpkLccCfgReq);
  expectRefused(2, cmPkLl1CfgReq, cmUnpkLl1CfgReq);
  expectRefused(1, cmPkLl1CntrlReq, cmUnpkLl1CntrlReq);
}

TEST_F(AdaptationManagementCodec, WhatAMessageDoesNotCarryArrivesAsZero) {
  const auto countBodyOctets = [](Pst*, CcMngmt* rec) -> Result {
    const std::span<U8> body(reinterpret_cast<U8*>(&rec->body), sizeof rec->body);
    const auto set = std::ranges::count_if(body, [](U8 octet) { return octet != 0; });
    std::ranges::fill(body, 0xFF);  // litter for the next call
    return set;
  };
  Message messages[] = {messageOf(withHeader(1, "0100 0200")),
                        messageOf(withHeader(1, "0100 0200"))};
  const Result first = cmUnpkLccCfgCfm(countBodyOctets, &pst, messages[0].release());
  const Result second = cmUnpkLccCfgCfm(countBodyOctets, &pst, messages[1].release());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

TEST_F(AdaptationManagementCodec, UnsupportedCallControlPrimitivesCarryNothing) {
  CcMngmt record{header(1)};
  EXPECT_EQ(cmPkLccStsCfm(&pst, 1, &record), kOk);
  EXPECT_EQ(takePosts(), Posts{});

  static std::string calls;
  hostLog.critical_error = [](const char* text) { calls += text; };
  const auto handler = [](Pst*, CcMngmt* rec) {
    calls += "element " + std::to_string(rec->hdr.elmId.elmnt) + "\n";
    return kFailed;
  };
  EXPECT_EQ(cmUnpkLccStaReq(handler, &pst, messageOf(withHeader(1, "")).release()), kOk);
  EXPECT_EQ(cmUnpkLccTrcInd(handler, &pst, messageOf(withHeader(1, "")).release()), kOk);
  EXPECT_EQ(calls, "Unsupported event\nelement 0\nelement 0\n");
  hostLog = {};
}

}  // namespace
}  // namespace qvl::test
