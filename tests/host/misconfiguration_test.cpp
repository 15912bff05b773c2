// Configurations that a host gets wrong at first, and what it is told of them.
#include "support/host/event_builders.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using Misconfiguration = HostTest;

// A second interface on the Q.921 link of the first is configured and bound, but LAPD answers its
// bind as the first's, which has the link already. So the second never has it: it gives the bind
// up at its third tBnd and refuses its calls, while the first keeps its link and its calls.
TEST_F(Misconfiguration, ASecondInterfaceOnALinkNeverHasIt) {
  config.addSpan();
  config.q931.nmbLnks = 2;
  bringUp();
  InDlSapCfg second = config.spans[0].interface;
  second.suId = 1;
  ASSERT_EQ(configure(second), kConfirmed);
  InDlcCfg secondLink = config.spans[0].dataLinks[0];
  secondLink.suId = 1;
  ASSERT_EQ(configure(secondLink), kConfirmed);

  const InCntrl bind{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 1};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, bind), kConfirmed);
  advanceTicks(3 * second.tBnd.val - 1);
  expectQ931Alarms({});
  advanceTicks(1);
  const std::vector<InStaInd> alarms = q931Alarms.take();
  ASSERT_EQ(alarms.size(), 1U);
  const CmAlarm& alarm = alarms[0].alarm;
  EXPECT_EQ((Alarm{alarm.category, alarm.event, alarm.cause}),
            (Alarm{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_BIND_FAILED, 0}));
  EXPECT_EQ(alarms[0].alarmVal, 1);
  expectFrames({});
  expectIndications({});
  expectErrors({});

  ConEvnt setup = speechCall(primaryChannel(2));
  ASSERT_EQ(qvl_isdn_con_request(0, 7, &setup, 1, 0), QVL_ISDN_SENT);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  expectFrames({});

  placeCall(speechCall(primaryChannel(1)));
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 05 81 31 32 33 34"});
}

// Before Q.931's general element there is no interface to bind. A bind of all of them, or of a
// processor's group, was confirmed and bound none, so that nothing ever asked for the link; it is
// refused, and the same bind once the layer is configured brings the link up.
TEST_F(Misconfiguration, ABindOfManyInterfacesBeforeQ931IsConfiguredIsRefused) {
  config.addSpan();
  configurePhysical();
  configureLapd();
  bindLapd();
  clearRecords();

  const InCntrl all{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT};
  const InCntrl group{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_GROUP_BY_PROC};
  EXPECT_EQ(control(QVL_Q931_ELMNT_ALL_SAPS, all), refused(QVL_REASON_INVALID_SAP));
  expectErrors({14276});
  EXPECT_EQ(control(QVL_Q931_ELMNT_DLSAP_GROUP, group), refused(QVL_REASON_INVALID_SAP));
  expectErrors({14269});
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({});

  configureQ931();
  configureCallControl();
  clearRecords();
  EXPECT_EQ(control(QVL_Q931_ELMNT_ALL_SAPS, all), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1
  receiveFrame("02 01 73");    // UA, F = 1
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectFrames({});
  // Interface 1, below nmbLnks 2, was never configured.
  expectErrors({14250});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_GROUP_CONTROL, QVL_Q931_CAUSE_ENABLE_FAILED},
       {QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE}});
}

}  // namespace
}  // namespace qvl::test
