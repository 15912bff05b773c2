// tshark reads every frame that our two sides exchange on the looped line.
#include "support/host_fixture.h"
#include "tshark/tshark.h"

namespace qvl::test {
namespace {

using testing::ElementsAre;

class LoopedLine : public HostTest {
 protected:
  void SetUp() override {
    // Set before the test body brings up the line, so that the first frames are recorded too. The
    // frames of both sides land in one list.
    frames.hook = [this](const Transmission& frame) { line_.push_back(frame.octets); };
  }

  // The values of a field, from the frames that have it. All frames must be well-formed.
  std::vector<std::string> read(const std::string& field) {
    settle();
    // tshark runs at the first read that finds no results yet, over the frames sent so far, so a
    // test must finish its traffic before reading. A field that is not in this list makes at()
    // throw.
    if (dissections_.empty()) {
      dissections_ = dissect(line_, {"q931.message_type", "q931.channel.number", "q931.cause_value",
                                     "q931.called_party_number.digits", "q931.restart_indicator",
                                     "tei.msg", "tei.action"});
    }
    std::vector<std::string> values;
    for (const Dissection& frame : dissections_) {
      if (!frame.at(field).empty()) values.push_back(frame.at(field));
    }
    return values;
  }

  // Uses the newest of the indications taken; at least one must be waiting, as back() needs an
  // element.
  TestCall lastHeard() { return callOf(indications.take().back()); }

 private:
  std::vector<Octets> line_;
  std::vector<Dissection> dissections_;
};

TEST_F(LoopedLine, ACallThatIsHeldAndRetrievedAndARestart) {
  config.addSpan({.side = Side::Network, .variant = 1});
  config.addSpan({.side = Side::User, .variant = 1});
  bringUpLooped();

  const TestCall caller = placeCall(speechCall(primaryChannel(5)), {1});
  const TestCall called = lastHeard();
  called.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(5)));
  called.progress(QVL_MSG_ALERTING);
  called.answer();
  caller.suspend(QVL_CALL_ACTION_HOLD);
  called.suspendResponse(QVL_CALL_ACTION_HOLD);
  caller.resume(QVL_CALL_ACTION_RETRIEVE, withChannel<RmRtEvnt>(primaryChannel(7)));
  called.resumeResponse(QVL_CALL_ACTION_RETRIEVE, withChannel<RmRtEvnt>(primaryChannel(7)));
  caller.disconnect();
  // RELEASE COMPLETE needs no call here, nor do CONNECT ACKNOWLEDGE and RESTART ACKNOWLEDGE: the
  // stack sends them by itself.
  called.release();

  requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(9));

  EXPECT_THAT(read("q931.message_type"),
              ElementsAre("0x05", "0x02", "0x01", "0x07", "0x0f",  // SETUP to CONNECT ACKNOWLEDGE
                          "0x24", "0x28", "0x31", "0x33",          // HOLD and RETRIEVE
                          "0x45", "0x4d", "0x5a",                  // clearing
                          "0x46", "0x4e"));                        // RESTART
  // SETUP and CALL PROCEEDING name channel 5, RETRIEVE and its acknowledgement move the call to 7,
  // and RESTART and its acknowledgement name 9.
  EXPECT_THAT(read("q931.channel.number"), ElementsAre("5", "5", "7", "7", "9", "9"));
  EXPECT_THAT(read("q931.called_party_number.digits"), ElementsAre("1234"));
  // One each from DISCONNECT, RELEASE and RELEASE COMPLETE.
  EXPECT_THAT(read("q931.cause_value"), ElementsAre("16", "16", "16"));
  EXPECT_THAT(read("q931.restart_indicator"), ElementsAre("0x00", "0x00"));
}

TEST_F(LoopedLine, ATeiAssignment) {
  for (const Side side : {Side::Network, Side::User}) {
    config.addSpan(
        {.side = side, .line = LineType::BasicRate, .multipoint = true, .autoTei = true});
  }
  bringUpLooped();
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), {1});
  advanceTicks(5);

  EXPECT_THAT(read("tei.msg"), ElementsAre("1", "2"));  // request, assigned
  // In the request 127 asks for any TEI; 64 is the lowest value of the range for automatic
  // assignment.
  EXPECT_THAT(read("tei.action"), ElementsAre("127", "64"));
  // The test does not answer the call, so its SETUP is the only Q.931 message.
  EXPECT_THAT(read("q931.message_type"), ElementsAre("0x05"));
}

}  // namespace
}  // namespace qvl::test
