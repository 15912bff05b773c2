// The posted form of LAPD's management primitives.
#include "interfaces/lbd/lbd.h"

#include <gmock/gmock.h>

#include "interfaces/management_fixture.h"

namespace qvl::test {
namespace {

using LbdCodec = ManagementCodecTest<BdMngmt>;

// The size given to expectCarried counts the octets after the 25-octet header, and the runs list
// the codes reported as the message is cut ever shorter. The packed order differs from one
// configuration to the next, so a new field must be put into the chain at its place on the wire.
TEST_F(LbdCodec, CarriesTheThreeConfigurations) {
  BdGenCfg& gen = rec.body.cfg.gen;
  Pst& lm = gen.lmPst;
  begin(1)
      .next(lm.selector, lm.route, lm.prior, lm.pool, lm.region, lm.dstInst, lm.dstEnt,
            lm.dstProcId)
      .next(gen.tmrRes, gen.memUpThr, gen.memLoThr, gen.nmbTeiLsts, gen.nmbDlcs, gen.nmbMptLnks,
            gen.nmbLnks);
  // Code 209 stands for a cut within the header, and 252 to 266 are one code for each of the
  // fifteen fields, eight of the post and seven of the layer.
  expectCarried(144, 25, {{209, 209}, {252, 266}}, cmPkLbdCfgReq, cmUnpkLbdCfgReq);

  BdDlSapCfg& sap = rec.body.cfg.dlSap;
  begin(5)
      .next(sap.route, sap.prior, sap.pool, sap.region, sap.selector, sap.tei, sap.nmbCes)
      .next(sap.autoTei, sap.modulus, sap.t203, sap.t200, sap.congTmr, sap.n200, sap.k, sap.n201)
      .next(sap.sapi, sap.lnkNmb);
  // Seventeen fields follow the header's 209, so the codes run on without a gap to 226. The array
  // of TEIs travels as one field with one code, whatever the number of its entries.
  expectCarried(144, 87, {{209, 226}}, cmPkLbdCfgReq, cmUnpkLbdCfgReq);

  BdPhyLnkCfg& link = rec.body.cfg.phyLnk;
  begin(6)
      .next(link.route, link.prior, link.dstInst, link.dstEnt, link.dstProcId, link.pool)
      .next(link.region, link.selector, link.conAtBnd, link.lowDynTei, link.n202, link.teiAudTmr)
      .next(link.t202, link.t201, link.conTmr, link.bndTmr, link.nmbBndRetry, link.txLoWat)
      .next(link.txHiWat, link.maxOutFrms, link.variant, link.sabmAllowed, link.intfType)
      .next(link.spare, link.lnkNmb);
  expectCarried(144, 45, {{209, 209}, {227, 251}}, cmPkLbdCfgReq, cmUnpkLbdCfgReq);
}

// Packing and unpacking treat an element they do not know differently: the packer refuses it and
// posts nothing, while the unpacker hands the bare header on, so that the layer can answer the
// sender.
TEST_F(LbdCodec, AnUnknownElementIsNotPackedButReachesTheLayerToBeRefused) {
  begin(7);
  EXPECT_EQ(cmPkLbdCfgReq(&pst, &rec), kFailed);
  EXPECT_EQ(takePosts(), Posts{});
  EXPECT_EQ(takeErrorCodes(), std::vector{136});

  // The result is the one keep returns, which shows that the handler was called and that its
  // answer is passed back.
  EXPECT_EQ(cmUnpkLbdCfgReq(keep<>, &pst, messageOf(wire.octets).release()), kNoResources);
  expectReceived();
  const std::vector<ErrorBlock> errors = takeErrors();
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_TRUE(errors[0].code == 267 && errors[0].value == 7 && errors[0].ent == pst.srcEnt)
      << errors[0];
}

TEST_F(LbdCodec, AControlRequestEndsWithWhatItsSubActionNeeds) {
  BdCntrl& cntrl = rec.body.cntrl;
  // The sub-action is a fixed value because it selects the tail of the message; a generated one
  // would select a tail at random. Element 343 is 0x0157, so begin writes 57 01 and both octets of
  // the element number are put to use.
  const auto request = [&](int subAction) -> Wire& {
    return begin(343)
        .next(cntrl.dt, cntrl.action)
        .fixed(cntrl.subAction, subAction)
        .next(cntrl.lnkNmb, cntrl.sapi, cntrl.tei, cntrl.intfType, cntrl.trcLen);
  };
  // Sub-action 3 has no tail, 5 adds a mask of four octets (16 + 4 = 20) and 6 a processor of two
  // (16 + 2 = 18). A cut in the mask has a code of its own, 291; a cut in the processor is
  // reported with code 0.
  request(3);
  expectCarried(151, 16, {{282, 290}}, cmPkLbdCntrlReq, cmUnpkLbdCntrlReq);
  request(5).next(cntrl.trcMask);
  expectCarried(151, 20, {{282, 291}}, cmPkLbdCntrlReq, cmUnpkLbdCntrlReq);
  request(6).next(cntrl.procId);
  expectCarried(151, 18, {{282, 290}, {0, 0}}, cmPkLbdCntrlReq, cmUnpkLbdCntrlReq);
}

TEST_F(LbdCodec, CarriesConfirmsAlarmsAndTraces) {
  // Both confirms have the same layout, so one built record serves for the two; they differ in
  // their event and codes. The status and its reason share one code after the header's.
  begin(6).next(rec.cfm);
  expectCarried(158, 4, {{304, 305}}, cmPkLbdCfgCfm, cmUnpkLbdCfgCfm);
  expectCarried(157, 4, {{306, 307}}, cmPkLbdCntrlCfm, cmUnpkLbdCntrlCfm);

  BdStaInd& usta = rec.body.usta;
  // The diagnostic octets travel last first, unlike the TEIs of a DLSAP, which is why they are
  // added with backwards and not with next.
  begin(11).next(usta.alarm, usta.lnkNmb).backwards(usta.dgn);
  expectCarried(147, 23, {{357, 360}}, cmPkLbdStaInd, cmUnpkLbdStaInd);

  BdTrc& trc = rec.body.trc;
  begin(6).next(trc.dt, trc.lnkNmb, trc.sapi, trc.tei, trc.evnt);
  expectTraceCarried(150, {{363, 368}}, cmPkLbdTrcInd, cmUnpkLbdTrcInd);
}

TEST_F(LbdCodec, CarriesStatusAndStatistics) {
  BdSta& sta = rec.body.sta;
  begin(11).next(sta.dt, sta.lnkNmb, sta.sapi, sta.tei);
  expectCarried(145, 11, {{268, 272}}, cmPkLbdStaReq, cmUnpkLbdStaReq);

  BdStaInfo& info = sta.status.info;
  begin(11)
      .next(sta.dt, info.nmbConn, info.nmbSaps, info.txQLen, info.retryCnt, info.txBusy)
      .next(info.dlcState, info.vr, info.vs, info.peerBusy, info.busy, info.txErrCnt)
      .next(info.outFrms, info.state);
  expectCarried(146, 27, {{308, 322}}, cmPkLbdStaCfm, cmUnpkLbdStaCfm);

  BdSts& sts = rec.body.sts;
  // The action is no part of the record: it is an argument of its own to packer and handler, yet
  // it travels among the fields. The builder gives it its value, so it has to be passed on after
  // the chain has run.
  S16 action = 0;
  begin(6).next(sts.dt, sts.dura, sts.lnkNmb, action);
  expectCarried(148, 16, {{273, 281}}, cmPkLbdStsReq, cmUnpkLbdStsReq, action);

  // In the confirm the duration goes tenths first, the reverse of the request, so its parts are
  // named one by one. The body is 7 for the date, 2 + 2 for link and action, 25 counters of 4 and
  // 5 for the duration: 116.
  begin(6)
      .next(sts.dt, sts.lnkNmb, action)
      .backwards(sts.cnt)
      .next(sts.dura.tenths, sts.dura.secs, sts.dura.mins, sts.dura.hours, sts.dura.days);
  expectCarried(149, 116, {{323, 356}}, cmPkLbdStsCfm, cmUnpkLbdStsCfm, action);
}

TEST_F(LbdCodec, ASystemIdTravelsWithoutItsPointer) {
  // The capture runs begin once, which also clears the record; the system id must therefore be
  // filled in after this. The parameter is the eight octets where the pointer would be.
  const auto confirm = [header = begin(8).octets](const char* pointer) {
    Octets octets = header;
    for (const char* part : {"00000000000000 0000 0000", pointer, "00 0D 00 00 0400 00 03"}) {
      std::ranges::copy(hex(part), std::back_inserter(octets));
    }
    return octets;
  };
  SystemId& id = rec.body.sta.status.sysId;
  id = {3, 4, 0, 13, "part"};
  EXPECT_EQ(cmPkLbdStaCfm(&pst, &rec), kOk);
  // The pointer's place is sent as zeros although the record holds one, and the record keeps its
  // own pointer after packing.
  EXPECT_EQ(takePosts(), (Posts{{146, confirm("00000000 0000 00 00")}}));
  EXPECT_STREQ(id.ptNmb, "part");

  // The incoming message has other octets in the pointer's place. The handler must see a null
  // pointer all the same, since an address means nothing to the receiver.
  id.ptNmb = nullptr;
  cmUnpkLbdStaCfm(keep<>, &pst, messageOf(confirm("11223344 5566 77 88")).release());
  expectReceived();
}

TEST_F(LbdCodec, AnXidGoesInFrontOfItsInformationField) {
  struct Case {
    int event;
    int code;
    LbdXidPrimitive* pack;
    Result (*unpack)(LbdXidPrimitive*, Pst*, Buffer*);
  };
  // The code in each row is the first of three consecutive ones, for the two-octet id, the SAPI
  // and the TEI. For the request, cuts to 0, 1, 2 and 3 octets give 292, 292, 293 and 294.
  for (const auto& [event, code, pack, unpack] : {Case{152, 292, cmPkLbdXidReq, cmUnpkLbdXidReq},
                                                  Case{155, 295, cmPkLbdXidRsp, cmUnpkLbdXidRsp},
                                                  Case{154, 298, cmPkLbdXidInd, cmUnpkLbdXidInd},
                                                  Case{153, 301, cmPkLbdXidCfm, cmUnpkLbdXidCfm}}) {
    // There is no management header here. The id 0x0102 goes low octet first as 02 01, then 63 as
    // 3F and 127 as 7F, all in front of the information field that the caller hands over.
    expectPosted({event, hex("0201 3F 7F  82 80")}, pack, unpack, S16{0x0102}, U8{63}, U8{127},
                 messageOf(hex("82 80")).release());
    EXPECT_EQ(truncationCodes(hex("0201 3F 7F"), pack, unpack),
              (std::vector{code, code, code + 1, code + 2}));
  }
}

TEST_F(LbdCodec, APackerBlamesTheLastItemThatFindsNoRoom) {
  // The 38 octets are the complete message: 2 + 1 + 1 + 2 + 7 of body and 25 of header. The table
  // accounts for each of them, so a field of another width changes both the total and its row.
  begin(6);
  // From the end of the message on: evnt, tei, sapi, lnkNmb, dt, the header.
  EXPECT_EQ(overflowCodes(38, [&](Buffer* message) { return cmPkLbdTrcInd(&pst, &rec, message); }),
            codesOfOctets({{2, 60}, {1, 61}, {1, 62}, {2, 63}, {7, 64}, {25, 65}}));

  struct Case {
    LbdXidPrimitive* pack;
    int teiCode;
  };
  for (const auto& [pack, teiCode] : {Case{cmPkLbdXidReq, 203}, Case{cmPkLbdXidRsp, 206},
                                      Case{cmPkLbdXidInd, 66}, Case{cmPkLbdXidCfm, 69}}) {
    // Packing works from the back, so here the TEI has the lowest code and the id the highest, the
    // opposite of the unpackers.
    EXPECT_EQ(overflowCodes(4, [&](Buffer* info) { return pack(&pst, 0x0102, 63, 127, info); }),
              codesOfOctets({{1, teiCode}, {1, teiCode + 1}, {2, teiCode + 2}}));
  }
  // None of the packers that ran out of room has put its event into the post.
  EXPECT_EQ(pst.event, 0);
}

TEST_F(LbdCodec, AMissingPostOrRecordIsReportedAndLeaksNothing) {
  begin(1);
  EXPECT_EQ(cmPkLbdCfgReq(nullptr, &rec), kFailed);
  EXPECT_EQ(cmPkLbdStaInd(&pst, nullptr), kFailed);
  // The buffer is released to the packer, so on this failure nobody else is left to free it.
  EXPECT_EQ(cmPkLbdTrcInd(&pst, nullptr, messageOf(hex("02 01 7F")).release()), kFailed);
  EXPECT_EQ(takePosts(), Posts{});
  using testing::ContainsRegex;
  EXPECT_THAT(takeErrorTexts(),
              testing::ElementsAre(ContainsRegex(R"(^\[LAPD\] cmPkLbdCfgReq\(\): pst=.*, cfg=0x)"),
                                   ContainsRegex(R"(cmPkLbdStaInd\(\): pst=0x.*, ta=)"),
                                   ContainsRegex(R"(cmPkLbdTrcInd\(\): pst=0x.*, trc=)")));
}

TEST_F(LbdCodec, ARefusedPostIsAFailure) {
  begin(1);
  // The record can be packed; it is the route that makes the post fail. The packers have to pass
  // that failure on to their caller.
  pst.route = 255;
  EXPECT_NE(cmPkLbdCfgReq(&pst, &rec), kOk);
  EXPECT_NE(cmPkLbdCfgCfm(&pst, &rec), kOk);
}

}  // namespace
}  // namespace qvl::test
