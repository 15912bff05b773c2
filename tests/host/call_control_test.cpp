// The call-control adaptation and the call exports, with the test in Q.931's place.
#include "interfaces/int/int.h"
#include "post_tap.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// An event structure to point at.
template <typename Event>
Event* empty() {
  // One zeroed object per event type, alive until the program ends, so the pointer stays valid
  // after the call returns. Calls with the same type share the object, so a test must not write
  // through the pointer.
  static Event event{};
  return &event;
}

// The fixture configures nothing by itself: each test gives the general configuration and the SAP
// in the order it wants to try. Whatever reaches ENT_IN is read back from the tap as text, the
// event number in decimal and then the octets in hex.
class CallControl : public HostTest {
 protected:
  // SAP 3 is bound with Q.931's SAP 9.
  Outcome configureSap(S16 id = 3, Pst post = kToQ931) { return configure(CcSapCfg{id, 9, post}); }

  Outcome bind(U8 id) {
    return control(QVL_ELMNT_SAP, CcCntrl{{}, QVL_ACTION_BIND, QVL_SUBACTION_ELEMENT, id});
  }

  // The call ids and the event are fixed, so the result depends on the SAP alone. The parameter is
  // 32 bits wide to let a test pass numbers that no 16-bit SAP could hold.
  static U16 release(U32 sap) { return qvl_isdn_release_request(sap, 1, 2, empty<RelEvnt>()); }

  static constexpr Pst kToQ931{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = QVL_POOL_128};
  PostTap q931{ENT_IN};
};

TEST_F(CallControl, EachExportPostsItsRequest) {
  configure(CcGenCfg{});
  configureSap();
  // The SAP is 3, the call 1 and 2, the type or action 4, the interface 5 and the CES 6.
  const std::string call = "03 00 01 00 00 00 02 00 00 00 ";
  // Matches one or more zero octets, so the expectations don't depend on the size of an event
  // structure. The arguments around it still have to match exactly, as the pattern covers the
  // whole post.
  const std::string event = "(00 )*00";
  // The exports run while this table is initialised, and a braced list is evaluated from left to
  // right, so the posts arrive in table order. Integers go low octet first: call 1 is 01 00 00 00.
  // The status request is laid out the other way round, with the type first and the SAP last. No
  // bind comes before these calls.
  const std::pair<U16, std::string> cases[] = {
      {qvl_isdn_con_request(3, 1, empty<ConEvnt>(), 5, 6),
       "12: 03 00 01 00 00 00 " + event + " 05 00 06"},
      {qvl_isdn_con_comp(3, 1, 2, empty<CnStEvnt>(), 5, 6), "115: " + call + event + " 05 00 06"},
      {qvl_isdn_con_response(3, 1, 2, empty<CnStEvnt>(), 5, 6),
       "15: " + call + event + " 05 00 06"},
      {qvl_isdn_con_status(3, 1, 2, empty<CnStEvnt>(), 4, 5, 6),
       "88: " + call + event + " 04 05 00 06"},
      {qvl_isdn_disc_request(3, 1, 2, empty<DiscEvnt>()), "16: " + call + event},
      {qvl_isdn_release_request(3, 1, 2, empty<RelEvnt>()), "92: " + call + event},
      {qvl_isdn_info_request(3, 1, 2, empty<InfoEvnt>()), "20: " + call + event},
      {qvl_isdn_suspend_request(3, 1, 2, empty<SsHlEvnt>(), 4), "96: " + call + event + " 04 00"},
      {qvl_isdn_suspend_response(3, 1, 2, empty<SsHlEvnt>(), 4), "99: " + call + event + " 04 00"},
      {qvl_isdn_resume_request(3, 1, 2, empty<RmRtEvnt>(), 4, 0xF5, 6),
       "100: " + call + event + " 04 00 F5 00 06"},
      {qvl_isdn_resume_response(3, 1, 2, empty<RmRtEvnt>(), 4), "103: " + call + event + " 04 00"},
      {qvl_isdn_facility_request(3, 1, 2, empty<FacEvnt>(), 4, 5, 6),
       "104: " + call + event + " 04 05 00 06"},
      {qvl_isdn_status_request(3, 1, 2, empty<StaEvnt>(), 4),
       "108: 04 " + event + " 02 00 00 00 01 00 00 00 03 00"},
      {qvl_isdn_service_request(3, empty<SrvEvnt>(), 4, 5, 6), "112: 03 00 " + event + " 05 00 06"},
      {qvl_isdn_restart_request(3, empty<RstEvnt>(), 5, 6, 4),
       "44: 03 00 " + event + " 05 00 06 04"}};

  const Posts posts = q931.take();
  // This has to stop the test on a mismatch, since the loop below advances through the posts
  // without checking for their end.
  ASSERT_EQ(posts.size(), std::size(cases));
  for (auto post = posts.begin(); const auto& [result, expected] : cases) {
    EXPECT_EQ(result, QVL_ISDN_SENT) << expected;
    EXPECT_THAT(*post++, MatchesRegex(expected));
  }
}

// A SAP before the general configuration is refused, as that configuration would wipe it; a
// second general configuration leaves the SAPs as they are.
TEST_F(CallControl, ASapComesAfterTheGeneralConfiguration) {
  EXPECT_EQ(configureSap(), refused());
  EXPECT_EQ(release(3), QVL_ISDN_NOT_SENT);
  EXPECT_EQ(bind(3), refused());
  EXPECT_EQ(configure(CcGenCfg{}), kConfirmed);
  // Still not sent: the SAP refused above left nothing behind for the general configuration to
  // bring to life.
  EXPECT_EQ(release(3), QVL_ISDN_NOT_SENT);
  EXPECT_THAT(q931.take(), IsEmpty());
  expectErrors({});

  configureSap();
  EXPECT_EQ(configure(CcGenCfg{}), kConfirmed);
  EXPECT_EQ(bind(3), kConfirmed);
  // The bind carries both SAP numbers, 3 and then Q.931's 9, each as two octets with the low one
  // first.
  EXPECT_THAT(q931.take(), ElementsAre("4: 03 00 09 00"));
}

TEST_F(CallControl, RefusesWhatCannotBeSent) {
  configure(CcGenCfg{});
  // These lie just outside the range at either end; 20, confirmed below, is the highest number
  // taken.
  for (const S16 sap : {-1, 21}) EXPECT_EQ(configureSap(sap), refused());
  EXPECT_EQ(configureSap(4, {.dstEnt = ENT_IN, .selector = 3}), refused());
  // A SAP without a destination can be configured, but the release on it below is not sent.
  EXPECT_EQ(configureSap(20, {.dstEnt = QVL_ENT_NONE, .srcEnt = ENT_CC}), kConfirmed);
  configureSap();

  // SAP 4 was refused above, 20 has no destination and 21 is out of range. The low 16 bits of
  // 0x10003 are 3, so a number cut to 16 bits would wrongly reach the configured SAP.
  for (const U32 sap : {4U, 20U, 21U, 0x10003U}) EXPECT_EQ(release(sap), QVL_ISDN_NOT_SENT) << sap;
  for (const U8 sap : {4, 21}) EXPECT_EQ(bind(sap), refused());
  EXPECT_EQ(qvl_isdn_release_request(3, 1, 2, nullptr), QVL_ISDN_NOT_SENT);
  ConEvnt setup = speechCall();
  setup.calledNmb.nmbDigits.len = 33;
  EXPECT_EQ(qvl_isdn_con_request(3, 1, &setup, 0, 0), QVL_ISDN_NOT_SENT);
  // One look at the end covers every refusal above: none of them left a post behind.
  EXPECT_THAT(q931.take(), IsEmpty());
}

TEST_F(CallControl, TakesOnlyTheAlarmSwitchAsAGeneralControl) {
  // No general configuration comes first, so the alarm switch is confirmed without one.
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, CcCntrl{{}, QVL_ACTION_ENABLE, QVL_SUBACTION_ALARMS}),
            kConfirmed);
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, CcCntrl{{}, QVL_ACTION_DISABLE, QVL_SUBACTION_ALARMS}),
            kConfirmed);
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, CcCntrl{{}, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE}),
            refused());
  EXPECT_EQ(control(QVL_ELMNT_SAP, CcCntrl{{}, QVL_ACTION_DISABLE, QVL_SUBACTION_ALARMS}),
            refused());
}

// No SAP is configured here: the indications reach their callbacks without one.
TEST_F(CallControl, EachPostedIndicationReachesItsCallbackOnTheTasksThread) {
  Pst post{.dstEnt = ENT_CC, .srcEnt = ENT_IN, .pool = QVL_POOL_128};
  const auto expectArguments = [this](Cc kind, const char* expected) {
    const Indication got = expectIndication(kind);
    // One octet per field, in a fixed order: SAP, the two call ids, type, D channel, CES. An
    // argument that the indication doesn't carry is expected as 00. The casts keep only the low
    // octet, so test values must stay below 256.
    EXPECT_EQ(
        toHex({U8(got.suId), U8(got.suInstId), U8(got.spInstId), got.type, U8(got.dChan), got.ces}),
        expected)
        << kind;
    EXPECT_EQ(got.thread, ENT_CC);
  };
  // The two functions share a signature, as a braced list in a range-for needs a single element
  // type.
  for (const auto& [pack, kind] :
       {std::pair{&cmPkIntSsHlInd, Cc::SsHlInd}, {cmPkIntSsHlCfm, Cc::SsHlCfm}}) {
    pack(&post, 3, 1, 2, empty<SsHlEvnt>(), 4);
    expectArguments(kind, "03 01 02 04 00 00");
  }
  for (const auto& [pack, kind] :
       {std::pair{&cmPkIntRmRtInd, Cc::RmRtInd}, {cmPkIntRmRtCfm, Cc::RmRtCfm}}) {
    pack(&post, 3, 1, 2, empty<RmRtEvnt>(), 4);
    expectArguments(kind, "03 01 02 04 00 00");
  }
  for (const auto& [pack, kind] :
       {std::pair{&cmPkIntSrvInd, Cc::SrvInd}, {cmPkIntSrvCfm, Cc::SrvCfm}}) {
    pack(&post, 3, empty<SrvEvnt>(), 5, 6);
    expectArguments(kind, "03 00 00 00 05 06");
  }
  for (const auto& [pack, kind] :
       {std::pair{&cmPkIntRstInd, Cc::RstInd}, {cmPkIntRstCfm, Cc::RstCfm}}) {
    // The type is passed last here but compared in fourth place, hence 04 before 05 06.
    pack(&post, 3, empty<RstEvnt>(), 5, 6, 4);
    expectArguments(kind, "03 00 00 04 05 06");
  }
  cmPkIntConInd(&post, 3, 1, 2, empty<ConEvnt>(), 5, 6);
  expectArguments(Cc::ConInd, "03 01 02 00 05 06");
  cmPkIntConCfm(&post, 3, 1, 2, empty<CnStEvnt>(), 5, 6);
  expectArguments(Cc::ConCfm, "03 01 02 00 05 06");
  cmPkIntCnStInd(&post, 3, 1, 2, empty<CnStEvnt>(), 4, 5, 6);
  expectArguments(Cc::CnStInd, "03 01 02 04 05 06");
  cmPkIntFacInd(&post, 3, 1, 2, empty<FacEvnt>(), 4, 5, 6);
  expectArguments(Cc::FacInd, "03 01 02 04 05 06");
  cmPkIntDiscInd(&post, 3, 1, 2, empty<DiscEvnt>());
  expectArguments(Cc::DiscInd, "03 01 02 00 00 00");
  cmPkIntRelInd(&post, 3, 1, 2, empty<RelEvnt>());
  expectArguments(Cc::RelInd, "03 01 02 00 00 00");
  cmPkIntDatInd(&post, 3, 1, 2, empty<InfoEvnt>());
  expectArguments(Cc::DatInd, "03 01 02 00 00 00");
  cmPkIntStaCfm(&post, 3, 1, 2, empty<StaEvnt>());
  expectArguments(Cc::StaCfm, "03 01 02 00 00 00");

  // Flow control reaches the host only as a direct call, and a bind confirm never.
  cmPkIntFlcInd(&post, 3, 1, 2, empty<StaEvnt>());
  cmPkIntBndCfm(&post, 3, kIntBound);
  // This must come before the direct call below, whose indication would otherwise be found here.
  expectIndications({});
  CcLiIntFlcInd(&post, 3, 1, 2, empty<StaEvnt>());
  // A direct call runs the callback on the caller's own thread, which belongs to no task, so the
  // thread is QVL_ENT_NONE and not ENT_CC.
  EXPECT_EQ(expectIndication(Cc::FlcInd).thread, QVL_ENT_NONE);
}

}  // namespace
}  // namespace qvl::test
