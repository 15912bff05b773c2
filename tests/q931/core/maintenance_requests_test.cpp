// The service and restart requests: which of them reach their procedures.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

// Calls the restart and service requests directly and checks which of them put a message on the
// line and which end in a StaCfm, an error code or an alarm. The helpers build the event and
// address it to 0; each test then compares what was recorded with what its variant permits. The
// restart helper also checks that the call leaves the class in the caller's event as it was.
class MaintenanceRequestsTest : public HostTest {
 protected:
  void restart(U8 rstClass, const IeChnlId& channel = {}, U8 reqType = QVL_RESTART_REQ_SEND) {
    RstEvnt event{.chnlId = channel, .restartInd = {kPresent, token(rstClass)}};
    qvl_isdn_restart_request(0, &event, 0, 0, reqType);
    EXPECT_EQ(event.restartInd.rstClass.val, rstClass);
  }

  void service(const IeChnlId& channel, S16 dChan = 0) {
    SrvEvnt event{
        {kPresent, token(QVL_CHANGE_STATUS_OUT_OF_SERVICE), token(QVL_CHANGE_PREF_CHANNEL)},
        channel};
    qvl_isdn_service_request(0, &event, 0, dChan, 0);
  }
};

TEST_F(MaintenanceRequestsTest, RestartRefusals) {
  bringUp({.variant = 3, .line = LineType::T1});
  restart(QVL_RESTART_CLASS_INTERFACE);
  restart(QVL_RESTART_CLASS_ALL_INTERFACES);
  restart(QVL_RESTART_CLASS_CHANNELS, primaryChannel(5, QVL_CHAN_EXCLUSIVE, 1));
  for (const Indication& answer : expectIndications(std::vector(3, Cc::StaCfm))) {
    EXPECT_EQ(answer.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  }
  restart(QVL_RESTART_CLASS_CHANNELS, primaryChannel(6), QVL_RESTART_REQ_MARK);
  restart(QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
  // Only channel 5 is named (0x85 is 0x80 | 5), so the mark on channel 6 neither sends a RESTART
  // nor joins this one.
  expectSent({"08 02 00 00 46 18 03 A9 83 85 79 01 80"});

  peer().drop();
  clearRecords();
  restart(QVL_RESTART_CLASS_CHANNELS, primaryChannel(7));
  expectQ931Alarms({{1, 2, 5}});
}

// Its Restart indicator has no class for all interfaces, with NFAS or without.
TEST_F(MaintenanceRequestsTest, Variant4RefusesARestartOfAllInterfaces) {
  config.addSpan({.variant = 4, .line = LineType::T1});
  config.addNfasGroup({.variant = 4}, 2, false);
  bringUp();
  // Span 0 stands alone and span 1 is in the NFAS group; restart() addresses only 0, hence
  // requestRestart().
  for (const S16 span : {0, 1}) {
    requestRestart(span, QVL_RESTART_CLASS_ALL_INTERFACES);
    EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_PROTOCOL_ERROR);
    expectSent({}, {span});
  }
}

TEST_F(MaintenanceRequestsTest, WithoutNfasAllInterfacesAreTheOneButAreSentAsAll) {
  config.couple(Couplings::allDirect());
  bringUp({.variant = 1});
  restart(1);
  expectErrors({14133});
  restart(QVL_RESTART_CLASS_ALL_INTERFACES);
  expectSent({"08 02 00 00 46 79 01 87"});

  // The RESTART is still unacknowledged here, so the call is refused; the peer's 4E then completes
  // the restart.
  placeCall();
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  receive("08 02 80 00 4E 79 01 87");
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
}

TEST_F(MaintenanceRequestsTest, ServiceRefusals) {
  bringUp({.variant = 4, .line = LineType::T1});
  service(primaryChannel(5), 1);
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  expectErrors({14393, 14125});

  IeChnlId dChannel = basicChannel(QVL_CHAN_SEL_NONE);
  dChannel.dChanInd = token(QVL_CHAN_IS_D_CHANNEL);
  service(dChannel);
  expectQ931Alarms({{1, 259, 277}});
  // Covers both requests, as nothing has taken or cleared the sent messages between them.
  expectSent({});
}

TEST_F(MaintenanceRequestsTest, AChannelListIsNoLongerThanItsString) {
  config.couple(Couplings::allDirect());
  bringUp({.variant = 4, .line = LineType::T1});
  IeChnlId endless = primaryChannel(5);
  std::ranges::fill(endless.chanNmbSlotMap.val, 5);
  // The length claims 255 octets whatever the array holds; a message that copied that many would
  // break the limit of 50 below.
  endless.chanNmbSlotMap.len = 255;
  service(endless);
  restart(QVL_RESTART_CLASS_CHANNELS, endless);
  for (const Octets& message : takeSent()) EXPECT_LT(message.size(), 50U);
}

}  // namespace
}  // namespace qvl::test
