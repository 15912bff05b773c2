// The posted form of Q.931's management primitives.
#include "interfaces/lin/lin.h"

#include "interfaces/management_fixture.h"
#include "services/message/message.h"

namespace qvl::test {
namespace {

using LinCodec = ManagementCodecTest<InMngmt>;

// A string token of `length` octets, or an absent one.
void nextString(Wire& wire, TknStr24& token, int length) {
  // The presence octet alone decides whether anything follows. An absent token takes one octet,
  // one of five characters 1 + 1 + 5 = 7, which is the difference between the sizes 72 and 78
  // expected further down.
  wire.fixed(token.pres, length > 0 ? 1 : 0);
  if (length == 0) return;
  // The span covers just the characters in use, which travel last first. The rest of the token
  // stays zero in the record and must arrive as zero.
  std::span octets(token.val, length);
  wire.fixed(token.len, length).backwards(octets);
}

// Interfaces and upper SAPs both contain this run of fields, under the same names and in the same
// order, so one template serves both. It returns the builder so that the caller can go on with the
// chain.
template <typename Sap>
Wire& nextNumbers(Wire& wire, Sap& sap) {
  return wire.next(sap.dfltCgPresInd, sap.dfltCgNmbPlan, sap.dfltCgTypeNmb, sap.dfltCgNmbDigits)
      .next(sap.dfltCgNmbLen, sap.dfltCgNmb, sap.rsvdDigits2, sap.rsvdLen2, sap.keypadDigits)
      .next(sap.rsvdDigits1, sap.rsvdLen1, sap.rsvdFlag1);
}

// Lists an interface in the order of its octets. Two parts of it are optional, the redirection
// template and the SAP's string, and the flag switches both together; all other fields travel in
// either case.
void nextInterface(Wire& wire, InDlSapCfg& sap, bool withStrings) {
  wire.next(sap.pool, sap.region, sap.selector, sap.route, sap.prior, sap.dstProcId, sap.dstInst)
      .next(sap.dstEnt, sap.tBnd, sap.t397, sap.t396, sap.tAns, sap.tRstBatch, sap.t332, sap.t322)
      .next(sap.tCall13, sap.tCall12, sap.t316, sap.t316c, sap.t313, sap.tBcast, sap.t310, sap.t308)
      .next(sap.t307, sap.t306, sap.t305, sap.t304, sap.t303, sap.t302, sap.t301, sap.t310Net)
      .next(sap.dChanSlot, sap.cgNmbScreen, sap.redirTmplOn2);
  IeRedirNmb& tmpl = sap.redirTmpl;
  // One presence octet stands for the whole template. Without it neither the tokens nor the digits
  // appear on the wire, and they stay zero in the record.
  wire.fixed(tmpl.eh.pres, withStrings ? 1 : 0);
  if (withStrings) {
    for (TknU8* token :
         {&tmpl.nmbPlanId, &tmpl.typeNmb, &tmpl.screenInd, &tmpl.presInd, &tmpl.rsnRedirect}) {
      // Within a present template each token has a presence octet of its own, here set so that its
      // value has to follow.
      wire.fixed(token->pres, 1).next(token->val);
    }
    nextString(wire, tmpl.nmbDigits, 3);
  }
  nextString(wire.next(sap.redirTmplOn), sap.sapStr, withStrings ? 24 : 0);
  wire.next(sap.sigAlertOff, sap.mimOpt, sap.rstOpt, sap.srvOpt, sap.minDigits, sap.keepLnk);
  nextNumbers(wire, sap).next(sap.rawChanNmb, sap.callRefLen, sap.nmbCes);
  // The whole channel table travels, whatever the number of channels in use: that number comes
  // after the table and is just another generated value here.
  for (InChanCfg& channel : sap.chanTbl)
    wire.next(channel.initState, channel.chkProf, channel.profNmb);
  wire.next(sap.nmbChan, sap.firstChan, sap.nmbIntfSrvRetry, sap.nmbSrvRetry, sap.dlSapRsvd2)
      .next(sap.staEnq, sap.qsigFac, sap.relMsg, sap.sndConnAck, sap.rstBatch, sap.nmbCtldIntf)
      .next(sap.bkupSapId, sap.primSapId, sap.intfId, sap.bkupPres, sap.dlSapRsvdTbl, sap.nfas)
      .next(sap.tSapId, sap.fixTSap, sap.nmbRstRetry, sap.dlSapRsvd, sap.bcastOffer, sap.glareRes)
      .next(sap.intfType, sap.swtch, sap.spId, sap.suId);
}

TEST_F(LinCodec, CarriesTheGeneralAndUpperSapConfigurations) {
  InGenCfg& gen = rec.body.cfg.gen;
  Pst& lm = gen.lmPst;
  begin(1)
      .next(lm.dstInst, lm.dstEnt, lm.dstProcId, lm.route, lm.prior, lm.pool, lm.region,
            lm.selector)
      .next(gen.tmrRes, gen.resThr, gen.nmbBearProf, gen.nmbAuxRecs, gen.nmbBChans, gen.nmbCalls)
      .next(gen.nmbCes, gen.nmbSigIntf, gen.nmbLnks, gen.nmbSaps);
  // Code 345 is the header's, shared by all configurations; 346 to 363 belong to the eighteen
  // fields, in their order on the wire.
  expectCarried(60, 33, {{345, 363}}, cmPkLinCfgReq, cmUnpkLinCfgReq);

  InTSapCfg& sap = rec.body.cfg.tSap;
  // Once without the string and once with five characters. The runs of codes are the same for
  // both, since the string has a single code for its presence, length and characters.
  for (const auto& [length, size] : {std::pair{0, 72}, {5, 78}}) {
    begin(2)
        .next(sap.pool, sap.region, sap.route, sap.prior, sap.selector, sap.tSapRsvdOpts)
        .next(sap.tSapRsvd2, sap.chkCompat, sap.minDigits);
    nextString(wire, sap.sapStr, length);
    nextNumbers(wire, sap).next(sap.subAdrDigits, sap.swtch, sap.tSapRsvd, sap.spId);
    expectCarried(60, size, {{345, 345}, {364, 389}}, cmPkLinCfgReq, cmUnpkLinCfgReq);
  }
}

TEST_F(LinCodec, CarriesAnInterfaceUnderBothItsElements) {
  // Code 399 does not occur, hence the gap between the runs. The optional parts bring no codes of
  // their own, so the same runs hold with and without them.
  const CodeRuns codes{{345, 345}, {390, 398}, {400, 478}};
  nextInterface(begin(5), rec.body.cfg.dlSap, false);
  expectCarried(60, 1373, codes, cmPkLinCfgReq, cmUnpkLinCfgReq);
  // Elements 5 and 124 carry the same structure. The template adds five tokens of 2 octets and
  // digits of 1 + 1 + 3, which makes 15; the string of 24 characters, the most its token holds,
  // adds 1 + 24 = 25.
  nextInterface(begin(124), rec.body.cfg.dlSap, true);
  expectCarried(60, 1373 + 15 + 25, codes, cmPkLinCfgReq, cmUnpkLinCfgReq);
}

TEST_F(LinCodec, CarriesTheOtherConfigurations) {
  InElmt10Cfg& ten = rec.body.cfg.elmt10;
  begin(10).next(ten.e10ByteC, ten.e10ByteB, ten.e10ByteA, ten.e10Word, ten.e10Octets, ten.e10Byte);
  expectCarried(60, 26, {{345, 345}, {479, 484}}, cmPkLinCfgReq, cmUnpkLinCfgReq);

  InDlcCfg& dlc = rec.body.cfg.dlc;
  // The builder returned by the first part is the member wire, so the chain can be taken up again
  // after the string.
  nextString(begin(11).next(dlc.mimId2, dlc.mimId1), dlc.spid, 0);
  wire.next(dlc.tSpid, dlc.tRstAck, dlc.t332i, dlc.tCb4, dlc.tDiscRetry, dlc.tCon)
      .next(dlc.rptLnk, dlc.ces, dlc.suId);
  expectCarried(60, 25, {{345, 345}, {485, 496}}, cmPkLinCfgReq, cmUnpkLinCfgReq);

  // The tokens travel last first, each with its value first: their memory, backwards.
  InBearCfg& profile = rec.body.cfg.bearProf;
  constexpr std::size_t kTokens = 23;
  // Treats the tokens as plain octets, from the first of them on. This relies on their lying next
  // to each other without padding, with infoXferCap in front; a member put between them breaks the
  // expectation.
  std::span tokens(reinterpret_cast<U8*>(&profile) + offsetof(InBearCfg, infoXferCap),
                   kTokens * sizeof(InBearTkn));
  begin(13).backwards(tokens).next(profile.profNmb);
  // There are 23 tokens of 2 octets and the profile number of 2, 48 in all. Their 24 codes are 497
  // to 515 and 521 to 525, with five numbers between them that do not occur.
  expectCarried(60, 48, {{345, 345}, {497, 515}, {521, 525}}, cmPkLinCfgReq, cmUnpkLinCfgReq);
}

TEST_F(LinCodec, AStringLongerThanItsTokenGoesNeitherWay) {
  InDlcCfg& dlc = rec.body.cfg.dlc;
  // A length of 25 is one more than the token can hold. It is set in the record and on the wire
  // alike, so one setup serves both directions.
  begin(11).next(dlc.mimId2, dlc.mimId1).fixed(dlc.spid.pres, 1).fixed(dlc.spid.len, 25);
  EXPECT_EQ(cmPkLinCfgReq(&pst, &rec), kFailed);
  EXPECT_EQ(takePackingFailure(kFailed), 268);

  // Zeros are added so that the message is long enough for the 25 characters announced. The
  // refusal must then come from the length and not from a message that ends early.
  wire.octets.resize(100);
  // The packer itself acts as the handler. Had it been called, it would have packed or reported
  // something, so the single code 487, the string's own, and the lack of posts show that it was
  // not.
  EXPECT_EQ(cmUnpkLinCfgReq(cmPkLinCfgReq, &pst, messageOf(wire.octets).release()), kFailed);
  EXPECT_EQ(takeErrorCodes(), std::vector{487});
  EXPECT_EQ(takePosts(), Posts{});
}

TEST_F(LinCodec, AnUnknownElementIsNotPackedButReachesTheLayerToBeRefused) {
  begin(200);
  EXPECT_EQ(cmPkLinCfgReq(&pst, &rec), kFailed);
  EXPECT_EQ(takePosts(), Posts{});
  // The handler returns kNoResources, yet the unpacker answers kOk: here the handler's result is
  // not passed back. The unknown element is reported as 526 and its bare header still delivered.
  EXPECT_EQ(cmUnpkLinCfgReq(keep<>, &pst, messageOf(wire.octets).release()), kOk);
  expectReceived();
  EXPECT_EQ(takeErrorCodes(), std::vector{526});
}

TEST_F(LinCodec, AControlRequestEndsWithAMaskOrAProcessor) {
  InCntrl& cntrl = rec.body.cntrl;
  // Builds the part that all control requests share, 16 octets with codes 323 to 331. The caller
  // adds what the sub-action calls for: a mask of 4 octets with code 332, or a processor of 2 with
  // code 333.
  const auto request = [&](int subAction) -> Wire& {
    return begin(1)
        .next(cntrl.dt, cntrl.action)
        .fixed(cntrl.subAction, subAction)
        .next(cntrl.sapId, cntrl.ces, cntrl.chnlNmb, cntrl.keepCalls, cntrl.trcLen);
  };
  request(5).next(cntrl.val.trcMask);
  expectCarried(87, 20, {{323, 332}}, cmPkLinCntrlReq, cmUnpkLinCntrlReq);
  request(1).next(cntrl.val.procId);
  expectCarried(87, 18, {{323, 331}, {333, 333}}, cmPkLinCntrlReq, cmUnpkLinCntrlReq);
}

TEST_F(LinCodec, StatusCarriesTheFieldsOfItsElement) {
  InSta& sta = rec.body.sta;
  auto& status = sta.status;
  // Starts afresh for each element, so no field of the element before is left in the record that
  // the handler's copy is compared with.
  const auto request = [&](int elmnt) -> Wire& { return begin(elmnt).next(sta.dt, sta.sapId); };
  // An interface needs nothing beyond the SAP. Element 11 must also name its connection endpoint
  // and element 13 its channel; these have the codes 344 and 343.
  request(5);
  expectCarried(64, 9, {{340, 342}}, cmPkLinStaReq, cmUnpkLinStaReq);
  request(11).next(status.dlc.ces);
  expectCarried(64, 10, {{340, 342}, {344, 344}}, cmPkLinStaReq, cmUnpkLinStaReq);
  request(13).next(status.bChan.chnlNmb);
  expectCarried(64, 11, {{340, 343}}, cmPkLinStaReq, cmUnpkLinStaReq);

  const auto confirm = [&](int elmnt) -> Wire& {
    return begin(elmnt).next(rec.cfm, sta.dt, sta.sapId);
  };
  // Element 8 has no status of its own, so its confirm ends after the common 13 octets: 4 of
  // result, 7 of date and 2 of SAP.
  confirm(8);
  expectCarried(65, 13, {{527, 530}}, cmPkLinStaCfm, cmUnpkLinStaCfm);
  confirm(5).next(status.dlSap.spare, status.dlSap.state);
  expectCarried(65, 16, {{527, 530}, {533, 534}}, cmPkLinStaCfm, cmUnpkLinStaCfm);
  confirm(11).next(status.dlc.bkupState, status.dlc.state, status.dlc.ces);
  expectCarried(65, 18, {{527, 530}, {535, 537}}, cmPkLinStaCfm, cmUnpkLinStaCfm);
  confirm(13).next(status.bChan.state, status.bChan.chnlNmb);
  expectCarried(65, 17, {{527, 532}}, cmPkLinStaCfm, cmUnpkLinStaCfm);
}

TEST_F(LinCodec, CarriesStatistics) {
  InSts& sts = rec.body.sts;
  S16 action = 0;
  begin(5).next(sts.dt, sts.dura, sts.sapId, action);
  // The duration has one code here, where LAPD's request has one for each of its five parts: the
  // codes are those of header, date, duration, SAP and action.
  expectCarried(68, 16, {{335, 339}}, cmPkLinStsReq, cmUnpkLinStsReq, action);

  // The record has a named member for each counter, while the wire order is that of an array with
  // its last element first. The values are therefore generated in an array and then copied into
  // the record.
  InCounters counters{};
  begin(5)
      .next(rec.cfm, sts.dt, action, sts.dura, sts.sapId)
      .next(sts.lastDgnRx, sts.lastCauseRx, sts.lastDgnTx, sts.lastCauseTx, sts.nmbActvCalls)
      .backwards(counters);
  setCounters(sts, counters);
  // Checks the copy itself at five places, both ends of the array among them. A round trip cannot
  // show a wrong assignment if packer and unpacker share it.
  EXPECT_EQ((std::array{sts.alertTx, sts.relCmpltTx, sts.alertRx, sts.srvRx, sts.callsDisc}),
            (std::array{counters[0], counters[22], counters[37], counters[68], counters[75]}));
  // The 87 codes are one for the header, ten for the fields in front and 76 for the counters,
  // which alone take 304 of the 330 octets.
  expectCarried(69, 330, {{538, 624}}, cmPkLinStsCfm, cmUnpkLinStsCfm, action);
}

TEST_F(LinCodec, CarriesConfirmsAndReports) {
  begin(5).next(rec.cfm);
  expectCarried(89, 4, {{638, 639}}, cmPkLinCfgCfm, cmUnpkLinCfgCfm);
  expectCarried(96, 4, {{640, 641}}, cmPkLinCntrlCfm, cmUnpkLinCntrlCfm);

  InStaInd& usta = rec.body.usta;
  begin(0).next(usta.alarm, usta.alarmVal).backwards(usta.dgn);
  expectCarried(66, 23, {{625, 627}, {630, 630}}, cmPkLinStaInd, cmUnpkLinStaInd);

  InAcnt& acnt = rec.body.acnt;
  // Both numbers travel as whole arrays, last digit first, each followed by its length. The
  // lengths are generated values too and do not limit what is sent.
  begin(0).next(acnt.dt).backwards(acnt.cgPtyNmb).next(acnt.cgPtyNmbLen);
  wire.backwards(acnt.cdPtyNmb).next(acnt.cdPtyNmbLen, acnt.callDur);
  expectCarried(86, 53, {{631, 637}}, cmPkLinAcntInd, cmUnpkLinAcntInd);

  InTrc& trc = rec.body.trc;
  begin(5).next(trc.dt, trc.sapId, trc.evnt);
  expectTraceCarried(72, {{642, 645}}, cmPkLinTrcInd, cmUnpkLinTrcInd);
}

TEST_F(LinCodec, ATracePackerBlamesTheLastItemThatFindsNoRoom) {
  // The message is 36 octets long, 2 + 2 + 7 of body and 25 of header, and the table gives the
  // code for each of them.
  begin(5);
  // From the end of the message on: evnt, sapId, dt, the header.
  EXPECT_EQ(overflowCodes(36, [&](Buffer* message) { return cmPkLinTrcInd(&pst, &rec, message); }),
            codesOfOctets({{2, 7}, {2, 8}, {7, 9}, {25, 10}}));
  EXPECT_EQ(pst.event, 0);
}

TEST_F(LinCodec, ABearerTokenAndAnAbsentTemplatePackAlone) {
  // Both packers add to the front of one message. The token, packed second, therefore comes first
  // as value and presence, 09 00, before the single 00 of the absent template, and has to be
  // unpacked first.
  const Message message = messageOf({});
  InBearTkn token{.pres = 0, .val = 9};
  IeRedirNmb tmpl{};
  EXPECT_EQ(cmPkLinNmbTmpl(&tmpl, message.get()), kOk);
  EXPECT_EQ(cmPkLinBearTkn(&token, message.get()), kOk);
  EXPECT_EQ(octetsOf(message.get()), hex("09 00  00"));

  token = {};
  // Values the message does not contain: the presence must be overwritten with 0, while the value
  // of a token inside the absent template must be left alone.
  tmpl.eh.pres = 1;
  tmpl.presInd.val = 2;
  EXPECT_EQ(cmUnpkLinBearTkn(&token, message.get()), kOk);
  EXPECT_EQ(cmUnpkLinNmbTmpl(&tmpl, message.get()), kOk);
  EXPECT_TRUE(token.val == 9 && tmpl.eh.pres == 0 && tmpl.presInd.val == 2);
}

TEST_F(LinCodec, ARefusedPostIsAFailure) {
  begin(1);
  // The packing succeeds and the post is refused, for a request to the layer as well as for a
  // report from it.
  pst.route = 255;
  EXPECT_NE(cmPkLinCfgReq(&pst, &rec), kOk);
  EXPECT_NE(cmPkLinStaInd(&pst, &rec), kOk);
}

}  // namespace
}  // namespace qvl::test
