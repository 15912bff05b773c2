// The management interface of the system services.
#include "interfaces/lns/lns.h"

#include <gmock/gmock.h>

#include <string>

#include "interfaces/codec_fixture.h"
#include "services/task/post.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;

// Builds the records and makes the calls for status and statistics. The helpers check the result
// and return the record as the call left it, so that a test can look at the answer in the body.
class LnsTest : public CodecTest {
 protected:
  static NsMngmt request(U8 msgType, NsElement element, S16 inst1 = 0, S16 inst2 = 0) {
    return {.hdr = {.msgType = msgType, .entId = {ENT_NS}, .elmId = {raw(element), inst1, inst2}}};
  }

  NsMngmt status(NsElement element, S16 inst1 = 0, S16 inst2 = 0, Result expected = kOk) {
    NsMngmt rec = request(QVL_MNGMT_STATUS, element, inst1, inst2);
    // Planted before the call, so that the 0 expected in the fourth place of a static pool's
    // answer must have been written by the callee.
    rec.body.staticPool[3] = 0xdead;
    EXPECT_EQ(NsMiLnsStaReq(&pst, &rec), expected);
    return rec;
  }

  NsMngmt statistics(S16 action, NsElement element, S16 inst1, Result expected = kOk) {
    NsMngmt rec = request(QVL_MNGMT_STATISTICS, element, inst1);
    EXPECT_EQ(NsMiLnsStsReq(&pst, action, &rec), expected);
    return rec;
  }

  // The packed header of a record of entity 1.
  static std::string header(const char* msgType, const char* element) {
    // The argument is the low octet of the element as two hex digits; the 00 that starts the next
    // literal is its high octet.
    return std::string("0000") + msgType + "00 0000 0100" + element +
           "00 000000000000 00000000 0000000000";
  }

  static constexpr const char* kDate = "00000000000000";
};

TEST_F(LnsTest, AnswersStatusRequests) {
  EXPECT_EQ(status(NsElement::SystemId).body.sysId.bRev, 4);
  EXPECT_THAT(status(NsElement::DynamicPool, 0, 1).body.dynamicPool, ElementsAre(1, 128, 0));
  EXPECT_THAT(status(NsElement::StaticPool, 0, 3).body.staticPool, ElementsAre(1, 1600, 0, 0));
  const NsEntityStatus entity = status(NsElement::Entity, ENT_IN).body.entity;
  EXPECT_EQ(std::pair(int{entity.instances}, int{entity.maxInstances}), std::pair(1, 10));
  // Taking the codes also empties the list, so those checked at the end of the test belong to the
  // refusals alone.
  EXPECT_THAT(takeErrorCodes(), ElementsAre());

  // Instance or index out of range, below zero, or an element without a status: all five fail, but
  // just two of them leave a report.
  status(NsElement::DynamicPool, 1, 0, kFailed);
  status(NsElement::DynamicPool, 0, -1, kFailed);
  status(NsElement::TaskQueue, 20, 0, kFailed);
  status(NsElement::Entity, -1, 0, kFailed);
  status(NsElement::Dispatcher, 0, 0, kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(41, 42));
}

TEST_F(LnsTest, CountsActivationsUntilTheyAreReset) {
  // The handler returns each message to its pool, as it owns what it is given.
  const ScopedTask task(ENT_LD, [](Pst*, Buffer* mBuf) { return SPutMsg(mBuf); });
  pst.dstEnt = ENT_LD;
  for (int i = 0; i < 3; ++i) SPostTsk(&pst, messageOf({}).release());
  // The task runs on its own, so the counters must not be read before it has handled all three
  // messages.
  waitUntilIdle();

  EXPECT_EQ(statistics(kNsKeepCounters, NsElement::Entity, ENT_LD).body.activations, 3);
  // A reset still answers with the old count, 3, and clears it afterwards; the next request gets
  // 0.
  EXPECT_EQ(statistics(kNsResetCounters, NsElement::Entity, ENT_LD).body.activations, 3);
  EXPECT_EQ(statistics(kNsKeepCounters, NsElement::Entity, ENT_LD).body.activations, 0);
  // The reset concerned the entity alone. The dispatcher and the task's queue keep counts of their
  // own, which still stand at 3.
  EXPECT_EQ(
      statistics(kNsKeepCounters, NsElement::Dispatcher, task.systemTask()).body.dispatcher[3], 3);
  EXPECT_EQ(statistics(kNsKeepCounters, NsElement::TaskQueue, task.systemTask()).body.taskQueue[1],
            3);

  statistics(2, NsElement::Entity, ENT_LD, kFailed);
  statistics(kNsKeepCounters, NsElement::Dispatcher, 20, kFailed);
  statistics(kNsKeepCounters, NsElement::Entity, ENT_L1, kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(43, 47, 52));
}

TEST_F(LnsTest, AWrongControlElementIsReportedYetSucceeds) {
  NsMngmt rec = request(QVL_MNGMT_CONTROL, NsElement::Entity);
  // A control request for the wrong element, or an action that does not apply, is reported and
  // still answered with kOk. Callers therefore cannot tell from the result whether anything was
  // done; a wrong message type does fail.
  EXPECT_EQ(NsMiLnsCntrlReq(&pst, &rec), kOk);
  rec.hdr.elmId.elmnt = QVL_ELMNT_GENERAL;
  rec.body.cntrl = {.action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_TRACE};
  EXPECT_EQ(NsMiLnsCntrlReq(&pst, &rec), kOk);
  rec.hdr.msgType = QVL_MNGMT_STATUS;
  EXPECT_EQ(NsMiLnsCntrlReq(&pst, &rec), kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(57, 56, 54));
}

TEST_F(LnsTest, PacksTheRequests) {
  NsMngmt rec = request(QVL_MNGMT_CONTROL, NsElement{QVL_ELMNT_GENERAL});
  rec.body.cntrl = {.action = 1, .subAction = 3, .pst = {.dstEnt = ENT_SM, .selector = 1}};
  smPkMiLnsStaReq(&pst, &rec);
  smPkMiLnsStsReq(&pst, kNsKeepCounters, &rec);
  smPkMiLnsCntrlReq(&pst, &rec);
  // The status request is the header alone. For statistics the action goes in front of the header
  // as 01 00, and the control request adds the date and the body behind it.
  const std::string hdr = header("02", "01");
  EXPECT_EQ(takePosts(),
            (Posts{{64, hex(hdr)},
                   {68, hex("0100" + hdr)},
                   {76, hex(hdr + kDate + "01 03000000 0100000000 00000e00 00000000 00")}}));
}

TEST_F(LnsTest, UnpacksWholeConfirmsAndFreesTheOthers) {
  const struct {
    Result (*unpack)(Pst*, Buffer*);
    std::string front;
    std::size_t bodySize;
    // Each row names the unpacker, the octets in front of the body, the size of the body and the
    // code expected when the last octet of the body is missing.
    int lastCode;
  } cases[] = {
      {smUnpkMiLnsStaCfm, header("04", "08") + kDate, 8, 49},
      {smUnpkMiLnsStaCfm, header("04", "16") + kDate, 12, 52},
      {smUnpkMiLnsStaCfm, header("04", "17") + kDate, 16, 56},
      {smUnpkMiLnsStaCfm, header("04", "18") + kDate, 4, 57},
      {smUnpkMiLnsStaCfm, header("04", "19") + kDate, 4, 59},
      {smUnplMiLnsStsCfm, header("03", "14") + kDate + "0100", 20, 68},
      {smUnplMiLnsStsCfm, header("03", "18") + kDate + "0100", 8, 70},
      {smUnplMiLnsStsCfm, header("03", "19") + kDate + "0100", 4, 71},
      {smUnpkMiLnsStaInd, header("05", "01") + kDate, 10, 76},
  };
  for (const auto& c : cases) {
    // Two hex digits make an octet, so the body consists of as many octets 11 as the row asks for.
    Octets octets = hex(c.front + std::string(2 * c.bodySize, '1'));
    EXPECT_EQ(c.unpack(&pst, messageOf(octets).release()), kOk);
    // The message one octet short must fail at the last field. The check for exactly one code also
    // shows that the complete message before it reported nothing.
    octets.pop_back();
    EXPECT_EQ(c.unpack(&pst, messageOf(octets).release()), kNothingThere);
    EXPECT_THAT(takeErrorCodes(), ElementsAre(c.lastCode));
  }

  // None of the three unpackers has a body for element 9. Each fails with a code of its own, and
  // as the message was released to it, must also free it.
  const Octets strange = hex(header("04", "09") + kDate + std::string(20, '0'));
  for (const auto unpack : {smUnpkMiLnsStaCfm, smUnplMiLnsStsCfm, smUnpkMiLnsStaInd}) {
    EXPECT_EQ(unpack(&pst, messageOf(strange).release()), kFailed);
  }
  EXPECT_THAT(takeErrorCodes(), ElementsAre(60, 72, 6));
}

TEST_F(LnsTest, TheEntityItselfAcceptsNoMessage) {
  // The first post is refused for its priority and the second for its route. The third is in order
  // on both counts and fails on its event.
  for (const Pst& post : {Pst{.dstEnt = ENT_NS, .srcEnt = ENT_CC, .prior = 4},
                          Pst{.dstEnt = ENT_NS, .srcEnt = ENT_CC, .route = 3},
                          Pst{.dstEnt = ENT_NS, .srcEnt = ENT_CC}}) {
    SPostTsk(&post, messageOf({}).release());
    // Waiting after each post keeps the reports in the order of the posts.
    waitUntilIdle();
  }
  EXPECT_THAT(takeErrorTexts(), ElementsAre("Invalid Priority", "Invalid Route", "Invalid event"));
}

}  // namespace
}  // namespace qvl::test
