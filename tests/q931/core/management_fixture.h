// The host fixture, with the manager's requests to Q.931 in short form.
#pragma once

#include "interfaces/lin/lin.h"
#include "support/host_fixture.h"

namespace qvl::test {

// Sends management requests to the layer and gives tests a short way to open a call and check its
// release. Control requests pass through act(), which the interface and channel forms share.
// Status and statistics questions call the layer's entry points directly on a record from
// recordOf(), and the answer is read from that same record. The state readers reduce it to one
// number.
class ManagementTest : public HostTest {
 protected:
  Outcome act(S16 element, U8 action, S16 sapId = 0, InCntrl rest = {}) {
    // The action and sapId arguments overwrite those in rest, while subAction gets its default
    // only when zero, so a caller can choose another.
    rest.action = action;
    rest.sapId = sapId;
    if (rest.subAction == 0) rest.subAction = QVL_SUBACTION_ELEMENT;
    return control(element, rest);
  }
  Outcome onInterface(U8 action, S16 sapId = 0, InCntrl rest = {}) {
    return act(QVL_ELMNT_DLSAP, action, sapId, rest);
  }
  Outcome onChannel(U8 action, U8 channel, S16 sapId = 0) {
    return act(QVL_Q931_ELMNT_B_CHANNEL, action, sapId, {.chnlNmb = channel});
  }
  Outcome configureMember(const InDlSapCfg& cfg) {
    return submit(configRequest(cfg, QVL_Q931_ELMNT_CONTROLLED_INTERFACE));
  }

  // The stack manager drops these confirms, but the layer makes them in the request's record.
  static InMngmt status(S16 element, const InSta& question) {
    InMngmt record = recordOf(element);
    record.body.sta = question;
    Pst post = managementPost(ENT_IN);
    InMiLinStaReq(&post, &record);
    return record;
  }
  static InMngmt statistics(S16 action, S16 sapId = 0, S16 element = QVL_ELMNT_DLSAP) {
    InMngmt record = recordOf(element);
    record.body.sts = {.sapId = sapId};
    Pst post = managementPost(ENT_IN);
    InMiLinStsReq(&post, action, &record);
    return record;
  }

  // Each of these is kMissing for what is not configured.
  static constexpr int kMissing = -1;
  static int interfaceState(S16 id) {
    const InMngmt answer = status(QVL_ELMNT_DLSAP, {.sapId = id});
    return unlessRefused(answer, answer.body.sta.status.dlSap.state);
  }
  static int linkState(S16 id, U8 ces = 0) {
    const InMngmt answer = status(QVL_ELMNT_DLC, {.sapId = id, .status = {.dlc = {.ces = ces}}});
    return unlessRefused(answer, answer.body.sta.status.dlc.state);
  }
  static int backupState(S16 id) {
    const InMngmt answer = status(QVL_ELMNT_DLC, {.sapId = id, .status = {.dlc = {}}});
    return unlessRefused(answer, answer.body.sta.status.dlc.bkupState);
  }
  static int channelState(U16 channel, S16 id = 0) {
    const InMngmt answer =
        status(QVL_Q931_ELMNT_B_CHANNEL, {.sapId = id, .status = {.bChan = {.chnlNmb = channel}}});
    return unlessRefused(answer, answer.body.sta.status.bChan.state);
  }

  // An active call of ours on a primary-rate interface; its call reference is the n-th.
  TestCall connect(const IeChnlId& channel = primaryChannel(1), U8 n = 1) {
    const TestCall call = placeCall(speechCall(channel));
    // Counts every message not yet taken, so a test must take earlier ones before it connects.
    EXPECT_EQ(takeSent().size(), 1U);
    // 0x80 sets the flag that marks a reference as allotted by the receiver of the message, our
    // side. A second call needs n = 2, which gives 08 02 80 02 07.
    receive(Octets{0x08, 0x02, 0x80, n, 0x07});  // CONNECT
    expectIndication(Cc::ConCfm);
    takeSent();
    return call;
  }

  void expectReleased(const TestCall& call, int cause = QVL_CAUSE_TEMPORARY_FAILURE) {
    const auto released =
        indications.take([](const Indication& i) { return i.kind == Cc::RelInd; });
    // The take gathers all waiting release indications, so a second call released at the same time
    // fails here too. On an empty list the assertion returns before released[0] is read.
    ASSERT_EQ(released.size(), 1U);
    EXPECT_EQ(released[0].suInstId, call.suInstId);
    EXPECT_EQ(released[0].cause(), cause);
  }

 private:
  static InMngmt recordOf(S16 element) {
    settle();
    InMngmt record{};
    record.hdr.elmId.elmnt = element;
    record.hdr.response.selector = QVL_Q931_SEL_REPORT_DIRECT;
    return record;
  }
  static int unlessRefused(const InMngmt& answer, int value) {
    // Callers read the state before this check, so on a refusal the value passed in means nothing
    // and is dropped.
    return answer.cfm.status == QVL_STATUS_OK ? value : kMissing;
  }
};

}  // namespace qvl::test
