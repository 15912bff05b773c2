// What the tests of the restart procedures share: the messages, and the peer's calls.
#pragma once

#include "interfaces/dat/dat.h"
#include "support/host_fixture.h"

namespace qvl::test {

inline std::string chnl(U8 number) { return "18 03 A9 83 " + toHex({U8(0x80 | number)}); }

// The class is the last digit of the Restart indicator.
inline std::string restart(char rstClass, const std::string& chnlId = "") {
  return "08 02 00 00 46 " + chnlId + (chnlId.empty() ? "" : " ") + "79 01 8" + rstClass;
}
inline std::string restartAck(char rstClass, const std::string& chnlId = "") {
  return restart(rstClass, chnlId).replace(6, 8, "80 00 4E");
}

// A whole interface of an NFAS group, as call control names it: 18 02 E8 8n for interface n.
inline IeChnlId groupMember(U16 interfaceId) {
  IeChnlId id = primaryChannel(0, QVL_CHAN_EXCLUSIVE, interfaceId);
  id.infoChanSel = token(QVL_CHAN_SEL_NONE);
  id.chanType = id.nmbMap = id.codingStd = {};
  id.chanNmbSlotMap = {};
  return id;
}

constexpr Alarm kLinkInService{2, 260, 285};
// Channel `number` of the interface is in service again: its restart was acknowledged.
constexpr Alarm channelInService(U8 number, U8 interface = 0) {
  return {2, 260, 286, AlarmAbout{QVL_Q931_KIND_CHANNEL, interface, number}};
}
// Our restart of an interface, or of channels, that is never acknowledged.
constexpr Alarm kRetriesExhausted{3, 10, 10};
// Our restart of the channels that the RESTART for `lead` named is given up: reported with their
// interface and that channel.
constexpr Alarm channelGivenUp(U8 lead, U8 interface = 0) {
  return {2, 261, 10, AlarmAbout{QVL_Q931_KIND_CHANNEL_RESTART, interface, lead}};
}

class RestartTest : public HostTest {
 protected:
  static constexpr int kTicks = 5;  // of every timer of the restart procedures
  static constexpr SpanOptions kVariant6{.variant = 6, .line = LineType::T1};

  InDlSapCfg& addSpan(const SpanOptions& options = {.variant = 1}) {
    return shortenTimers(config.addSpan(options));
  }
  static InDlSapCfg& shortenTimers(SpanConfig& span) {
    InDlSapCfg& cfg = span.interface;
    cfg.t316 = cfg.t316c = cfg.tRstBatch = timer(kTicks);
    cfg.nmbRstRetry = 3;
    for (InDlcCfg& link : span.dataLinks) link.tRstAck = timer(kTicks);
    return cfg;
  }

  void bringUpGroup(S16 variant, S16 members = 2) {
    config.addNfasGroup({.variant = variant}, members, false);
    for (SpanConfig& span : config.spans) shortenTimers(span);
    bringUp();
  }

  static void request(U8 rstClass, const IeChnlId& chnlId = {}, U8 type = QVL_RESTART_REQ_SEND) {
    requestRestart(0, rstClass, chnlId, type);
  }

  void receiveSetup(U8 callRef, const std::string& chnlId, const char* bearer = "04 02 88 90") {
    receive("08 02 00 " + toHex({callRef}) + " 05 " + bearer + " " + chnlId + " 70 02 81 31");
  }

  TestCall activeCallOn(U8 channel) {
    receiveSetup(channel, chnl(channel));
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.answer();
    takeSent();
    clearRecords();
    return call;
  }

  // Whether the peer can place a call on the channel.
  bool takesCalls(U8 channel) { return takesCallsOn(chnl(channel)); }
  // The same for the channel that the element names.
  bool takesCallsOn(const std::string& chnlId) {
    takeSent();
    clearRecords();
    receiveSetup(0x70, chnlId);
    const bool taken = !indications.take().empty();
    if (taken) receive("08 02 00 70 5A 08 02 80 90");
    takeSent();
    clearRecords();
    return taken;
  }

  // LAPD's confirm of our request for link 0 of span 0, as it comes late where the peer has
  // established the link first.
  static void confirmTheLinkLate() {
    Pst fromLapd{};
    EXPECT_EQ(InLiDatConCfm(&fromLapd, 0, 0), kOk);
  }

  // The host enables the interface, which sends and reports nothing of itself.
  void enableTheInterface() {
    EXPECT_EQ(control(QVL_ELMNT_DLSAP,
                      InCntrl{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT}),
              kConfirmed);
    expectSent({});
    expectIndications({});
    expectQ931Alarms({});
  }

  RstEvnt expectTold(Cc kind, U8 type) {
    const Indication told = expectIndication(kind);
    EXPECT_EQ(told.type, type);
    return told.as<RstEvnt>();
  }
};

}  // namespace qvl::test
