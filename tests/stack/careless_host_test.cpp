// Several threads call the exports at random: stale ids, odd values, and requests from inside the
// callbacks. The sanitizers are the judges. QVL_SOAK_ROUNDS sets the length.
#include <string>
#include <thread>

#include "stack/stack_fixture.h"

namespace qvl::test {
namespace {

unsigned roll(unsigned sides) {
  static std::atomic<unsigned> seeds{setting("QVL_SOAK_SEED", 1)};
  thread_local std::minstd_rand dice(seeds++);
  return dice() % sides;
}

// Mostly the sensible value.
template <typename Value>
Value odd(Value sensible) {
  constexpr std::array kOdd{0, 1, 2, 21, 127, 255, 32767, -1};
  return roll(16) != 0 ? sensible : static_cast<Value>(kOdd[roll(kOdd.size())]);
}

template <typename Event>
Event damaged(Event event) {
  const auto octets = std::as_writable_bytes(std::span(&event, 1));
  for (unsigned left = roll(4) == 0 ? 40 : 0; left > 0; --left) {
    octets[roll(octets.size())] = static_cast<std::byte>(roll(2) ? 1 : roll(256));
  }
  return event;
}

class CarelessHost : public StackTest, public testing::WithParamInterface<unsigned> {
 protected:
  TestCall anyCall() {
    const unsigned span = roll(2);
    return {this, span, 1 + roll(16), 1 + roll(16), static_cast<S16>(span), 0};
  }

  void request(TestCall call) {
    call = {this,         odd(call.sap), odd(call.suInstId), odd(call.spInstId), odd(call.dChan),
            odd(call.ces)};
    const IeChnlId chnlId = channel(odd<U8>(1 + roll(8)), roll(2));
    const auto status = damaged(withChannel<CnStEvnt>(chnlId));
    const auto retrieval = damaged(withChannel<RmRtEvnt>(chnlId));
    const auto action = static_cast<U8>(roll(4));
    switch (roll(20)) {
      case 0: call.progress(odd<U8>(roll(QVL_MSG_REGISTER)), status); break;
      case 1: call.progress(roll(2), status); break;
      case 2: call.complete(status); break;
      case 3: call.disconnect(damaged(withCause<DiscEvnt>(odd<U8>(16)))); break;
      case 4: call.release(damaged(withCause<RelEvnt>(odd<U8>(16)))); break;
      case 5: call.information(damaged(InfoEvnt{})); break;
      case 6: call.suspend(odd(action), damaged(SsHlEvnt{})); break;
      case 7: call.suspendResponse(odd(action), damaged(SsHlEvnt{})); break;
      case 8: call.resume(odd(action), retrieval); break;
      case 9: call.resumeResponse(odd(action), retrieval); break;
      case 10:
        call.facility(odd<U8>(roll(2) ? QVL_MSG_FACILITY : QVL_MSG_REGISTER), damaged(FacEvnt{}));
        break;
      case 11: call.status(odd<U8>(QVL_MSG_STATUS + roll(2)), damaged(StaEvnt{})); break;
      case 12: maintain(call, chnlId); break;
      case 13:
      case 14:
      case 15: call.answer(status); break;
      default: call.setup(damaged(callOn(1 + roll(8), roll(2))));
    }
  }

  static void maintain(const TestCall& at, const IeChnlId& chnlId) {
    auto restart = withChannel<RstEvnt>(chnlId);
    restart.restartInd = {kPresent, token(odd<U8>(QVL_RESTART_CLASS_CHANNELS))};
    restart = damaged(restart);
    qvl_isdn_restart_request(at.sap, &restart, at.dChan, at.ces, odd<U8>(QVL_RESTART_REQ_SEND));
    auto service = damaged(withChannel<SrvEvnt>(chnlId));
    qvl_isdn_service_request(at.sap, &service, 0, at.dChan, at.ces);
  }

  static void disturbLine() {
    const auto span = odd<S16>(roll(2));
    if (roll(4) == 0) {
      for (const U32 code : {QVL_L1EVENT_ALARM_ON, QVL_L1EVENT_ALARM_OFF}) {
        qvl_l1_event event{code};
        qvl_isdn_event_ind(span, &event);
      }
      return;
    }
    injectFrame(span, Octets{odd<U8>(2 * roll(2)), odd<U8>(1), U8(roll(256)), U8(roll(256))});
  }

  // Whatever comes of it.
  template <typename Record>
  static void submitCarelessly(U16 (*entry)(Pst*, Record*), Pst post, Record record) {
    entry(&post, &record);
  }

  void manage() const {
    constexpr std::array<U8, 4> kActions{QVL_ACTION_ENABLE, QVL_ACTION_DISABLE, QVL_ACTION_BIND,
                                         QVL_ACTION_UNBIND};
    const U8 action = kActions[roll(kActions.size())];
    const U8 subAction = odd<U8>(QVL_SUBACTION_TRACE);
    const auto span = odd<S16>(roll(2));
    if (roll(2) == 0) {
      submitCarelessly(
          qvl_isdn_q921_cntrl, lapdPost(),
          controlRequest(
              QVL_ELMNT_PHY_LINK,
              BdCntrl{.action = action, .subAction = subAction, .lnkNmb = span, .trcLen = -1}));
    } else {
      submitCarelessly(
          qvl_isdn_q931_cntrl, q931Post(),
          controlRequest(
              odd<S16>(QVL_ELMNT_DLSAP),
              InCntrl{.action = action, .subAction = subAction, .sapId = span, .trcLen = -1}));
    }
  }

  // The configuration of a span again, or of one that does not exist; and a control of the
  // physical layer or of call control.
  void reconfigure() const {
    const SpanConfig& span = config.spans.at(roll(config.spans.size()));
    switch (roll(6)) {
      case 0:
        return submitCarelessly(qvl_isdn_phy_config, managementPost(ENT_L1),
                                configRequest(L1SpanCfg{.spanId = odd(span.span.spanId)}));
      case 1: {
        const auto spanId = static_cast<U8>(odd(span.span.spanId));
        return submitCarelessly(
            qvl_isdn_phy_cntrl, managementPost(ENT_L1),
            controlRequest(QVL_L1_ELMNT_SPAN_CNTRL,
                           L1Cntrl{.action = QVL_L1_ACTION_WAKE_UP, .spanId = spanId}));
      }
      case 2: {
        CcSapCfg sap = span.ccSap;
        sap.suId = odd(sap.suId);
        return submitCarelessly(qvl_isdn_cc_config, managementPost(ENT_CC), configRequest(sap));
      }
      case 3: {
        const auto sapId = static_cast<U8>(odd(span.ccSap.suId));
        return submitCarelessly(
            qvl_isdn_cc_cntrl, managementPost(ENT_CC),
            controlRequest(QVL_ELMNT_SAP, CcCntrl{.action = QVL_ACTION_BIND,
                                                  .subAction = QVL_SUBACTION_ELEMENT,
                                                  .sapId = sapId}));
      }
      case 4:
        return submitCarelessly(qvl_isdn_q921_config, lapdPost(), configRequest(span.lapdSap));
      default: {
        InDlSapCfg interface = span.interface;
        interface.suId = odd(interface.suId);
        return submitCarelessly(qvl_isdn_q931_config, q931Post(), configRequest(interface));
      }
    }
  }

  // Messages and static buffers taken and given back, and caller names coded and decoded.
  static void useServices() {
    Buffer* message = nullptr;
    if (SGetMsg(0, odd<U8>(roll(QVL_POOL_128 + 1)), &message) == 0) SPutMsg(message);
    const U32 size = 1 + roll(512);
    U8* octets = nullptr;
    if (SGetSBuf(0, 0, &octets, size) == 0) SPutSBuf(0, 0, octets, size);

    const std::string name(1 + roll(QVL_CALLER_NAME_MAX + 4), 'A');
    std::array<U8, QVL_CALLER_NAME_FACILITY_MAX> contents{};
    U8 length = 0;
    qvl_isdn_encode_facility_caller_name(name.c_str(), contents.data(), &length);
    auto damagedContents = damaged(contents);
    std::array<char, QVL_CALLER_NAME_MAX + 1> heard{};
    qvl_isdn_retrieve_facility_caller_name(
        damagedContents.data(), odd<U8>(roll(2) ? length : roll(contents.size())), heard.data());
  }

  void misbehave(int steps) {
    for (; steps > 0; --steps) {
      const unsigned what = roll(200);
      if (what == 0) {
        manage();
      } else if (what == 1) {
        reconfigure();
      } else if (what < 6) {
        useServices();
      } else if (what < 8) {
        disturbLine();
      } else {
        runHook([&] { request(anyCall()); });  // does not wait for the stack
      }
      if (roll(8) == 0) settle();
    }
  }
};

TEST_P(CarelessHost, CausesNoRaceNoDeadlockAndNoLeak) {
  config.couple(Couplings::fromBits(GetParam()));
  addPair();
  config.q931.nmbCalls = 16;
  for (SpanConfig& span : config.spans) {
    InDlSapCfg& cfg = span.interface;
    cfg.t303 = cfg.t305 = cfg.t308 = cfg.t310 = cfg.t313 = cfg.t316 = cfg.t316c = cfg.t322 =
        timer(3);
    span.dataLinks[0].tCon = timer(2);
  }
  stopRecording();
  discardErrors();
  criticalErrors.keeps = false;
  std::atomic<unsigned> offers{0};
  // Seldom enough for every chain of requests and callbacks to end.
  indications.hook = [&](const Indication& heard) {
    offers += heard.kind == Cc::ConInd;
    if (roll(3) == 0 || heard.kind == Cc::ConInd) request(callOf(heard));
  };

  for (unsigned round = setting("QVL_SOAK_ROUNDS", 4); round > 0; --round) {
    bringUpLooped();
    {
      std::array<std::jthread, 4> threads;
      for (std::jthread& thread : threads) thread = std::jthread([this] { misbehave(150); });
      advanceTicks(20);
    }
    ASSERT_TRUE(channelsHaveOneHolder());
    ASSERT_EQ(shutDownLayers(), 0);
  }
  EXPECT_GT(offers, 0U);
}

// All posted, all direct, and each half of the call path direct.
INSTANTIATE_TEST_SUITE_P(, CarelessHost, testing::Values(0, 31, 3, 12));

}  // namespace
}  // namespace qvl::test
