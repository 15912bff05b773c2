// HOLD and RETRIEVE, asked for by either side.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr U8 kHold = QVL_CALL_ACTION_HOLD;
constexpr U8 kRetrieve = QVL_CALL_ACTION_RETRIEVE;

class HoldTest : public HostTest {
 protected:
  void SetUp() override {
    bringUp({.variant = 1});
    ASSERT_TRUE(offerCall(1, 5));
    call_ = callOf(expectIndication(Cc::ConInd));
    call_.answer();
    clearRecords();
  }

  // Whether the layer takes the peer's SETUP for exactly that channel.
  bool offerCall(U8 reference, U8 channel) {
    Octets setup = hex("08 02 00 00 05 A1 04 03 80 90 A3 18 03 A9 83 80 70 02 81 31");
    setup[3] = reference;
    setup[15] |= channel;
    receive(setup);
    return takeSent().empty();
  }

  bool isFree(U8 channel) {
    const bool taken = offerCall(99, channel);
    if (taken) receive("08 02 00 63 5A 08 02 80 90");
    clearRecords();
    return taken;
  }

  void holdByPeer() {
    receive("08 02 00 01 24");
    EXPECT_EQ(expectIndication(Cc::SsHlInd).type, kHold);
    call_.suspendResponse(kHold);
    expectSent({"08 02 80 01 28"});
  }

  void holdByHost() {
    call_.suspend(kHold);
    expectSent({"08 02 80 01 24"});
    receive("08 02 00 01 28");
    EXPECT_EQ(expectIndication(Cc::SsHlCfm).cause(), -1);
  }

  void retrieveOn(U8 channel, U8 prefExc = QVL_CHAN_EXCLUSIVE) {
    call_.resume(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(channel, prefExc)));
  }

  TestCall call_{};
};

TEST_F(HoldTest, ThePeerHoldsAndRetrieves) {
  receive("08 02 00 01 31");  // RETRIEVE too early
  expectSent({"08 02 80 01 37 08 03 00 80 E5"});
  EXPECT_FALSE(isFree(5));

  holdByPeer();
  EXPECT_TRUE(isFree(5));
  receive("08 02 00 01 24");
  expectSent({"08 02 80 01 30 08 03 00 80 E5"});

  receive("08 02 00 01 31 18 03 A9 83 87");
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(7, QVL_CHAN_PREFERRED)));
  expectSent({"08 02 80 01 33 18 03 A9 83 87"});
  EXPECT_FALSE(isFree(7));
}

TEST_F(HoldTest, ARefusalLeavesTheCallAsItWas) {
  receive("08 02 00 01 24");
  call_.suspendResponse(kHold, withCause<SsHlEvnt>(QVL_CAUSE_FACILITY_REJECTED));
  expectSent({"08 02 80 01 30 08 02 80 9D"});
  EXPECT_FALSE(isFree(5));

  holdByPeer();
  ASSERT_TRUE(offerCall(2, 5));
  receive("08 02 00 01 31 18 03 A9 83 85");
  expectSent({"08 02 80 01 37 08 02 80 AC"});  // requested channel not available

  receive("08 02 00 01 31 18 03 A9 83 87");
  call_.resumeResponse(kRetrieve, withCause<RmRtEvnt>(QVL_CAUSE_FACILITY_REJECTED));
  expectSent({"08 02 80 01 37 08 02 80 9D"});
  EXPECT_TRUE(isFree(7));
}

TEST_F(HoldTest, WhatComesOutOfTurnChangesNothing) {
  receive("08 02 00 01 28");
  receive("08 02 00 01 33 18 03 A9 83 87");
  expectIndications({});

  call_.suspendResponse(kHold);
  retrieveOn(7);
  for (const Indication& told : expectIndications({Cc::StaCfm, Cc::StaCfm})) {
    EXPECT_EQ(told.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  }
  expectSent({});
  holdByHost();
}

TEST_F(HoldTest, OurRetrieveTouchesNoOtherCall) {
  holdByHost();
  ASSERT_TRUE(offerCall(2, 1));
  clearRecords();

  retrieveOn(1);
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_USER_BUSY);
  retrieveOn(7);
  expectSent({"08 02 80 01 31 18 03 A9 83 87"});
  receive("08 02 00 01 33 18 03 A9 83 87");
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), -1);
  EXPECT_FALSE(isFree(1));
  EXPECT_FALSE(isFree(7));
}

TEST_F(HoldTest, ARejectedRetrieveGivesItsChannelBack) {
  holdByHost();
  for (int attempt = 0; attempt < 2; ++attempt) {
    retrieveOn(7);
    expectSent({"08 02 80 01 31 18 03 A9 83 87"});
    receive("08 02 00 01 37 08 02 80 9D");
    expectIndication(Cc::RmRtCfm);
  }
  EXPECT_TRUE(isFree(7));
}

TEST_F(HoldTest, AnAcknowledgementWithoutAUsableChannelIsNoSuccess) {
  holdByHost();
  ASSERT_TRUE(offerCall(2, 7));
  call_.resume(kRetrieve);
  clearRecords();

  receive("08 02 00 01 33");
  expectSent({"08 02 80 01 7D 08 03 82 E0 18 14 01 0A"});
  receive("08 02 00 01 33 18 03 A9 83 87");
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
}

}  // namespace
}  // namespace qvl::test
