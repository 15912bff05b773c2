// What configuration refuses, and that a refusal leaves nothing behind.
#include "interfaces/lbd/lbd.h"
#include "lapd/lapd_fixture.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

// Tries records that differ from a sound one in a single respect, or in two that only matter
// together, and checks the answer, the report and the memory after each.
class Configuration : public LapdTest {
 protected:
  template <typename Record>
  struct Flaw {
    // A lambda without captures fits here. It changes a copy of the sound record, so flaws do not
    // add up.
    void (*spoil)(Record&);
    int error;
  };

  template <typename Record>
  void expectRefused(const Record& sound, const std::vector<Flaw<Record>>& flaws) {
    // Takes the present memory as the baseline, since a layer or link configured earlier rightly
    // holds some. It is set once for the whole list, so anything a refusal leaves behind shows.
    memory.rebase();
    for (const Flaw<Record>& flaw : flaws) {
      SCOPED_TRACE("flaw " + std::to_string(&flaw - flaws.data()));
      Record record = sound;
      flaw.spoil(record);
      EXPECT_EQ(configure(record), refused(QVL_REASON_INVALID_VALUE));
      expectErrors({flaw.error});
      expectNothingHeld();
    }
  }
};

TEST_F(Configuration, OfTheLayerIsCheckedAndDoneOnce) {
  expectRefused<BdGenCfg>(config.lapd, {{[](BdGenCfg& c) { c.nmbLnks = 32769; }, 4383},
                                        {[](BdGenCfg& c) { c.nmbLnks = -1; }, 4383},
                                        {[](BdGenCfg& c) { c.nmbDlcs = -1; }, 4383},
                                        {[](BdGenCfg& c) { c.nmbMptLnks = 3; }, 4383},
                                        {[](BdGenCfg& c) { c.nmbTeiLsts = 2; }, 4383},
                                        {[](BdGenCfg& c) { c.memLoThr = 3; }, 4383},
                                        {[](BdGenCfg& c) { c.lmPst.selector = 2; }, 4383},
                                        {[](BdGenCfg& c) { c.lmPst.region = 1; }, 4383},
                                        {[](BdGenCfg& c) { c.lmPst.pool = 8; }, 4383}});
  // Without a configured layer a link is refused, however sound its own record.
  EXPECT_EQ(configure(span().link), refused(QVL_REASON_INVALID_VALUE));

  BdGenCfg general = config.lapd;
  // A timer resolution of zero fails in another way: no confirm arrives at all, but again nothing
  // may stay allocated.
  general.tmrRes = 0;
  EXPECT_EQ(configure(general), kUnconfirmed);
  expectNothingHeld();

  general = config.lapd;
  general.nmbLnks = QVL_Q921_MAX_LINKS;
  EXPECT_EQ(configure(general), kConfirmed);
  // Repeating the general element is no error. It is answered with status OK, and the reason tells
  // that the layer was configured already.
  EXPECT_EQ(configure(general), (Outcome{QVL_STATUS_OK, QVL_Q921_REASON_ALREADY_CONFIGURED}));
}

TEST_F(Configuration, OfALinkIsChecked) {
  using C = BdPhyLnkCfg;
  C link = span().link;
  ASSERT_EQ(configure(config.lapd), kConfirmed);
  // Several values lie just past a limit: a TEI audit timer of 2 * t201 - 1, an n202 of 1024 and a
  // low water mark equal to the high one, which has to be above it.
  expectRefused<C>(link, {{[](C& c) { c.lnkNmb = 2; }, 4387},
                          {[](C& c) { c.lnkNmb = -1; }, 4387},
                          {[](C& c) { c.selector = 3; }, 4390},
                          {[](C& c) { c.region = 1; }, 4391},
                          {[](C& c) { c.pool = 4; }, 4391},
                          {[](C& c) { c.pool = 7; }, 4391},
                          {[](C& c) { c.txHiWat = 32768; }, 4391},
                          {[](C& c) { c.txLoWat = c.txHiWat; }, 4391},
                          {[](C& c) { c.sabmAllowed = 2; }, 4391},
                          {[](C& c) { c.t202 = -1; }, 4392},
                          {[](C& c) { c.teiAudTmr = 2 * c.t201 - 1; }, 4392},
                          {[](C& c) { c.n202 = 1024; }, 4392},
                          {[](C& c) { c.intfType = 1, c.lowDynTei = 128; }, 4393},
                          {[](C& c) { c.intfType = 2; }, 4394}});
  // The other side of the same limits is accepted: 127 where 128 was refused, 1023 where 1024 was,
  // and an audit timer of exactly twice t201.
  link.intfType = QVL_Q921_SIDE_NETWORK;
  link.lowDynTei = 127;
  link.teiAudTmr = 2 * link.t201;
  link.n202 = 1023;
  EXPECT_EQ(configure(link), kConfirmed);
  link.region = 1, link.pool = 4;  // the post of a link that exists stays as it was
  EXPECT_EQ(configure(link), kConfirmed);
  // Once the link exists, its side and its lowest dynamic TEI are fixed. A change to either is
  // refused with 4391, the code of a bad value, and not with the codes their own checks gave
  // before.
  expectRefused<C>(link,
                   {{[](C& c) { c.intfType = 0; }, 4391}, {[](C& c) { c.lowDynTei = 64; }, 4391}});
}

TEST_F(Configuration, OfADlsapIsChecked) {
  using C = BdDlSapCfg;
  config.addSpan({.terminals = 2, .autoTei = true});
  // Just enough connections for this test: 2 for the span's DLSAP and 64 for the second one below.
  config.lapd.nmbDlcs = 66;
  ASSERT_EQ(configure(config.lapd), kConfirmed);
  ASSERT_EQ(configure(span().link), kConfirmed);
  // The limits on TEIs depend on how they are assigned: with automatic assignment a preset 63 is
  // refused, without it 127 is. Some flaws therefore switch autoTei off first.
  expectRefused<C>(span().lapdSap, {{[](C& c) { c.lnkNmb = 1; }, 4395},
                                    {[](C& c) { c.sapi = 2; }, 4395},
                                    {[](C& c) { c.selector = 8; }, 4398},
                                    {[](C& c) { c.region = 1; }, 4395},
                                    {[](C& c) { c.pool = 4; }, 4395},
                                    {[](C& c) { c.nmbCes = 0; }, 4401},
                                    {[](C& c) { c.nmbCes = -1; }, 4401},
                                    {[](C& c) { c.autoTei = 0, c.nmbCes = 65; }, 4401},
                                    {[](C& c) { c.autoTei = 2; }, 4401},
                                    {[](C& c) { c.tei[1] = 63; }, 4401},
                                    {[](C& c) { c.autoTei = 0, c.tei[1] = 127; }, 4401},
                                    {[](C& c) { c.modulus = 16; }, 4405},
                                    {[](C& c) { c.modulus = c.k = 8; }, 4405}});
  // None of them has taken from the connections that are left.
  EXPECT_EQ(configure(span().lapdSap), kConfirmed);
  C other = span().lapdSap;
  other.sapi = 16;
  other.autoTei = 0;
  // Takes all the connections that remain. 64 is also the most one DLSAP may have, as 65 was
  // refused above.
  other.nmbCes = 64;
  EXPECT_EQ(configure(other), kConfirmed);
  // All 66 connections are now in use, 2 + 64, so a further DLSAP is refused even with a single
  // one.
  expectRefused<C>(other, {{[](C& c) { c.sapi = c.nmbCes = 1; }, 4401}});
}

// The frames of a live link are still built in the memory of its first post.
TEST_F(Configuration, OfALiveLinkKeepsItsPost) {
  startEstablished();
  BdPhyLnkCfg link = span().link;
  // Either value would be refused for a new link. For one that exists they are accepted and
  // ignored, and the frame sent next shows that the old post is still in use.
  link.region = 1, link.pool = 4;
  EXPECT_EQ(configure(link), kConfirmed);
  send("A0");
  expect({"00 01 00 00 A0"});  // I frame, N(S) 0, N(R) 0
}

// The reports to the manager are built in its post's region and pool, which a pool without a size
// gives as well. A later general element changes only that post, and is refused with one that
// gives none: the alarms of a live link still reach the manager.
TEST_F(Configuration, OfTheLayerKeepsAManagersPostThatBuildsItsReports) {
  config.lapd.lmPst.pool = 7;
  startEstablished();
  // Both flaws are tried on a layer in operation, so the check of the post has to come before any
  // part of the old one is replaced.
  expectRefused<BdGenCfg>(config.lapd, {{[](BdGenCfg& c) { c.lmPst.pool = 8; }, 4383},
                                        {[](BdGenCfg& c) { c.lmPst.region = 1; }, 4383}});
  release();
  expect({"00 01 53"});                  // DISC, P = 1
  onFrame("00 01 73", {}, {"DiscCfm"});  // UA, F = 1
  expectLapdAlarms({{1, 4, 263}});       // released
}

TEST_F(Configuration, ThatIsRefusedLeavesALiveDlsapAsItWas) {
  startEstablished();
  expectRefused<BdDlSapCfg>(span().lapdSap, {{[](BdDlSapCfg& c) { c.modulus = c.k = 8; }, 4405},
                                             {[](BdDlSapCfg& c) { c.region = 1; }, 4395},
                                             {[](BdDlSapCfg& c) { c.pool = 7; }, 4395}});
  send("A0");
  expect({"00 01 00 00 A0"});
}

TEST_F(Configuration, SurvivesEachFailedAllocation) {
  config.addSpan({.terminals = 2, .autoTei = true});
  config.couple({.management = true});
  Pst post = managementPost(ENT_LD);
  // The order matters: a link needs the layer, and a DLSAP needs its link. Each request must have
  // succeeded before the next is tried.
  for (BdMngmt request :
       {configRequest(config.lapd), configRequest(span().link), configRequest(span().lapdSap)}) {
    request.hdr.response.selector = QVL_Q921_SEL_MNGMT_DIRECT;
    // What the previous request allocated is now held rightly and has to be part of the baseline.
    memory.rebase();
    // Makes the first allocation fail, then the second, and so on, until the request gets through
    // with no failure in its way. The same request is repeated, so each failed attempt must have
    // undone all its work.
    for (U32 n = 1;; ++n) {
      const AllocationFaults faults(n);
      const Result result = BdMiLbdCfgReq(&post, &request);
      if (result == kOk) break;
      // A failure that the injected fault did not cause would otherwise keep the loop going for
      // ever.
      ASSERT_TRUE(faults.struck());
      expectNothingHeld();
    }
  }
  // One connection for each of the two terminals: the failed attempts have not been counted in.
  EXPECT_EQ(status(QVL_ELMNT_DLSAP).body.sta.status.info.nmbConn, 2);
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN}), kConfirmed);
}

TEST_F(Configuration, NeedsASoundHeader) {
  config.couple({.management = true});
  BdMngmt request = configRequest(config.lapd);
  request.hdr.elmId.elmnt = 2;
  EXPECT_EQ(submit(request), refused(QVL_REASON_INVALID_ELEMENT));
  // The flaws add up from here on. The element is still the unknown 2, but the answer is now about
  // a value, so the instance is checked before the element.
  request.hdr.entId.inst = 1;
  EXPECT_EQ(submit(request), refused(QVL_REASON_INVALID_VALUE));
  request.hdr.response.selector = 2;
  Pst post = managementPost(ENT_LD);
  // With a response selector that cannot be used there is no confirm to wait for, and the result
  // of the call is what tells of the failure.
  EXPECT_EQ(BdMiLbdCfgReq(&post, &request), kFailed);
  // Three requests give four codes. The first two give 4406 and 4381, the last 4381 for its header
  // and then 4497.
  expectErrors({4406, 4381, 4381, 4497});
}

}  // namespace
}  // namespace qvl::test
