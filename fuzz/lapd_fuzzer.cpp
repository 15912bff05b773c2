// Feeds frames, ticks, line events and requests to a configured LAPD link.
//
// An input is three octets of configuration and then steps, each an octet of Step followed by its
// arguments. The layer runs alone and on this thread. Its layer 3 and its manager are here, coupled
// directly, and can take further steps from inside an indication or an alarm.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>

#include "interfaces/dat/dat.h"
#include "interfaces/lbd/lbd.h"
#include "interfaces/mac/mac.h"
#include "lapd/lookup.h"
#include "lapd/timers.h"
#include "services/system.h"
#include "services/task/post.h"
#include "support/allocation_faults.h"
#include "support/bare_services.h"
#include "support/error_capture.h"
#include "support/leak_check.h"
#include "support/virtual_time.h"

namespace qvl {
namespace {

// An octet selects a step by its remainder: with 18 steps, 23 gives 5, Establish. Run::upcall
// relies on Establish to Control being contiguous, and on Frame being 0, the value read once the
// input is spent. Adding or moving a step changes what existing inputs do.
enum class Step : U8 {
  Frame,  // length, octets
  Ticks,  // count
  Credit,
  LineUp,
  LineDown,  // reason
  // Each of these has an octet that chooses the connection.
  Establish,
  Release,
  Reset,
  Data,
  UnitData,
  Flow,
  Flush,
  Unbind,
  Control,     // and one that chooses from kControls
  Rebuild,     // configures and binds whatever has been deleted
  Reenter,     // count: so many of the next upcalls each make the request that follows
  FailMemory,  // n: the n-th allocation from here fails
  // An octet that chooses the connection and the length, then the octets that the unit data to
  // withdraw begins with.
  Withdraw,
  Count,
};

struct ControlRequest {
  S16 element;
  U8 action;
  U8 subAction = QVL_SUBACTION_ELEMENT;
};

// The shut-down must stay last, because play ends every run with kControls.back(). A Control step
// can also pick it in the middle of a run.
constexpr std::array<ControlRequest, 9> kControls{{
    {QVL_ELMNT_PHY_LINK, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE},
    {QVL_ELMNT_PHY_LINK, QVL_ACTION_UNBIND},
    {QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND},
    {QVL_ELMNT_PHY_LINK, QVL_ACTION_DELETE},
    {QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND},
    {QVL_ELMNT_DLSAP, QVL_ACTION_DELETE},
    {QVL_ELMNT_DLC, QVL_ACTION_ENABLE},
    {QVL_ELMNT_DLC, QVL_ACTION_DISABLE},
    {QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN},
}};

constexpr std::array<U8, 3> kSapis{QVL_Q921_SAPI_CALL_CONTROL, QVL_Q921_SAPI_PACKET_X25,
                                   QVL_Q921_SAPI_MANAGEMENT};
// When the shape gives each SAP one connection, 1 and 2 name connections that were not configured,
// so requests for those are tried too.
constexpr std::array<U8, 4> kCeses{0, 1, 2, kBroadcastCes};
constexpr std::array<U8, 4> kVariants{0, 7, 13, 14};
constexpr U8 kLowestAutomaticTei = 120;  // few, so that they run out

// The abort is what makes the fuzzer record the input as a failure.
void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Plays one input against the layer. Every read takes octets off the front of input_, including
// reads made from inside an upcall, so nested steps and the main loop share one sequence.
class Run {
 public:
  explicit Run(std::span<const U8> input) : input_(input) {}

  void play() {
    // All three octets are read before rebuild, which derives the configuration from them. They
    // are kept so that a later Rebuild step configures the same link again.
    shape_ = next();
    window_ = next();
    credit_ = next();
    rebuild();
    while (!input_.empty()) {
      take(nextStep());
      // Looked up afresh after each step, since the step may have deleted the link or shut the
      // layer down.
      lapd::BdPhyLnkCb* link = lapd::linkOf(0);
      if (link != nullptr) lapd::forEachDlc(*link, checkWindow);
      if (link != nullptr && !timerStoppedByHand_) lapd::forEachDlc(*link, checkSupervision);
    }
    reentries_ = 0;
    // No planned allocation failure may carry over into the shut-down, after which the memory is
    // counted.
    faults_.reset();
    control(kControls.back(), 0);
  }

  // Runs while the layer is still inside the call that led here. Only requests are made from this
  // point; a frame, tick or line event drawn here uses up its step octet and does nothing.
  Result upcall() {
    if (reentries_ == 0) return kOk;
    // Counted down before the step is taken, because the request may cause another upcall at once.
    // That one draws on the same count, which bounds the nesting.
    --reentries_;
    const Step step = nextStep();
    if ((step >= Step::Establish && step <= Step::Control) || step == Step::Withdraw) take(step);
    return kOk;
  }

 private:
  // Reads 0 once the input is spent, so a step cut short still gets its arguments.
  U8 next() {
    const std::span<const U8> octet = nextOctets(1);
    return octet.empty() ? 0 : octet[0];
  }

  // Gives what is left if fewer octets remain: a Frame of length 200 with 5 octets left becomes a
  // frame of 5.
  std::span<const U8> nextOctets(std::size_t count) {
    const std::span<const U8> octets = input_.first(std::min(count, input_.size()));
    input_ = input_.subspan(octets.size());
    return octets;
  }

  Step nextStep() { return Step(next() % raw(Step::Count)); }

  // The release gives up ownership, and the message passes to the entry point that is called with
  // it.
  static Buffer* messageOf(std::span<const U8> octets) {
    return Message::create(kDefaultRegion, QVL_POOL_128, octets).release();
  }

  // Whatever waits for the peer has a timer to end the wait.
  static void checkSupervision(const lapd::BdDlcCb& dlc) {
    using enum lapd::BdDlcState;
    const bool t200 = dlc.t200Tmr.running();
    if (dlc.state == Established) {
      // T203 alone is enough while the link is idle. Once V(A) and V(S) differ, the next check
      // demands T200.
      require(t200 || dlc.t203Tmr.running(), "an established link has no timer");
      require(t200 || dlc.va == dlc.vs, "frames are outstanding without T200");
    } else if (dlc.state != TeiUnassigned && dlc.state != TeiAssigned && !dlc.awaitsTei()) {
      require(t200, "a command is outstanding without T200");
    }
  }

  static void checkWindow(const lapd::BdDlcCb& dlc) {
    if (dlc.state != lapd::BdDlcState::Established) return;
    // Counted round the modulus: with modulo 8, V(A) = 6 and V(S) = 1 leave 3 frames outstanding.
    const U8 outstanding = lapd::seqDistance(dlc.va, dlc.vs, dlc.sap->modulus);
    require(outstanding <= dlc.sap->kWin, "V(S) has left the window");
    require(dlc.ackQ.size() <= outstanding, "more frames are kept than were sent");
    require(!(dlc.tmrRecov && dlc.enqPend), "two substates at once");
  }

  // The direct selector in the response brings confirms back as plain calls to the SmMi functions
  // below, on this thread.
  static BdMngmt record(U8 msgType, S16 element) {
    return {.hdr = {.msgType = msgType,
                    .entId = {ENT_LD},
                    .elmId = {element},
                    .response = {.selector = QVL_Q921_SEL_MNGMT_DIRECT}}};
  }

  void configure(S16 element, const BdCfg& cfg) {
    BdMngmt request = record(QVL_MNGMT_CONFIG, element);
    request.body.cfg = cfg;
    BdMiLbdCfgReq(&post_, &request);
  }

  void control(const ControlRequest& what, U8 sapi) {
    // Control of a DLC can stop a timer that the layer itself would keep running, so play skips
    // checkSupervision for the rest of the run. The window is still checked.
    if (what.element == QVL_ELMNT_DLC) timerStoppedByHand_ = true;
    BdMngmt request = record(QVL_MNGMT_CONTROL, what.element);
    request.body.cntrl = {
        .action = what.action, .subAction = what.subAction, .sapi = sapi, .trcLen = 3};
    BdMiLbdCntrlReq(&post_, &request);
  }

  // The bits of shape_, lowest first: network side, automatic TEIs, three connections, modulo 8,
  // two for the variant, connect at bind.
  void rebuild() {
    const auto bit = [this](int place) { return static_cast<U8>(shape_ >> place & 1); };
    // Nine connections are room for the three SAPIs with three CESes each, the largest shape that
    // rebuild configures.
    configure(QVL_ELMNT_GENERAL, {.gen = {.nmbLnks = 1,
                                          .nmbDlcs = 9,
                                          .memLoThr = 1,
                                          .memUpThr = 2,
                                          .tmrRes = 10,
                                          .lmPst = {.selector = QVL_Q921_SEL_MNGMT_DIRECT}}});
    // The variant comes from bits 4 and 5: a shape of 0x30 selects index 3, which is 14. The limit
    // on outstanding frames runs from 1 to 16, so a credit octet of 20 gives 5.
    configure(QVL_ELMNT_PHY_LINK, {.phyLnk = {.intfType = bit(0),
                                              .sabmAllowed = 1,
                                              .variant = kVariants[shape_ >> 4 & 3],
                                              .maxOutFrms = static_cast<U8>(1 + credit_ % 16),
                                              .txHiWat = 4,
                                              .txLoWat = 2,
                                              .bndTmr = 2,
                                              .conTmr = 3,
                                              .t201 = 2,
                                              .t202 = 3,
                                              .teiAudTmr = 11,
                                              .n202 = 2,
                                              .lowDynTei = kLowestAutomaticTei,
                                              .conAtBnd = bit(6),
                                              .dstEnt = ENT_L1}});
    for (const U8 sapi : kSapis) {
      const U8 modulus = bit(3) != 0 ? QVL_Q921_MODULUS_8 : QVL_Q921_MODULUS_128;
      // The window stays between 1 and one less than the modulus. For modulo 8, a window octet of
      // 10 gives 1 + 10 % 7 = 4.
      BdDlSapCfg sap{.sapi = sapi,
                     .n201 = 160,
                     .k = static_cast<U8>(1 + window_ % (modulus - 1)),
                     .n200 = 2,
                     .congTmr = 9,
                     .t200 = 2,
                     .t203 = 5,
                     .modulus = modulus,
                     .autoTei = bit(1),
                     .nmbCes = static_cast<S16>(bit(2) != 0 ? 3 : 1),
                     .selector = QVL_Q921_SEL_LAYER3_DIRECT};
      // Fixed TEIs are 0, 1 and 2; with automatic TEIs the entries are 120, 121 and 122.
      for (U8 ces = 0; ces < sap.nmbCes; ++ces) sap.tei[ces] = ces + bit(1) * kLowestAutomaticTei;
      configure(QVL_ELMNT_DLSAP, {.dlSap = sap});
      LdUiDatBndReq(&post_, 0, 0, sapi);
    }
    // No physical layer runs here, so its answers to the bind and to the connect are supplied by
    // hand.
    LdLiMacBndCfm(&post_, 0, kMacBound);
    LdLiMacConCfm(&post_, 0);
  }

  // The choice octet holds the CES in bits 0 and 1, the SAPI in bits 2 and 3, and a value in the
  // upper four. 0x36 means CES 2, the packet SAPI and value 3.
  void request(Step step, U8 choice) {
    const U8 ces = kCeses[choice & 3];
    // Two bits give four values for three SAPIs, so 3 wraps round to call control.
    const U8 sapi = kSapis[(choice >> 2 & 3) % kSapis.size()];
    const S16 value = choice >> 4;
    switch (step) {
      case Step::Establish: LdUiDatConReq(&post_, 0, sapi, ces); break;
      case Step::Release: LdUiDatDiscReq(&post_, 0, sapi, ces, value); break;
      case Step::Reset: LdUiDatRstReq(&post_, 0, sapi, ces, 0); break;
      case Step::Data: LdUiDatDatReq(&post_, 0, sapi, ces, messageOf({&choice, 1})); break;
      case Step::UnitData: LdUiDatUDatReq(&post_, 0, sapi, ces, messageOf({&choice, 1})); break;
      case Step::Flow: LdUiDatFlcReq(&post_, 0, sapi, ces, value); break;
      case Step::Flush: LdUiDatStaReq(&post_, 0, 0, sapi, ces, raw(DatStaAction::Flush)); break;
      case Step::Unbind: LdUiDatUbndReq(&post_, 0, sapi, 0); break;
      case Step::Withdraw:
        // The upper four bits are the length here, so between 0 and 15 further octets are read.
        LdUiDatUDatWdrReq(&post_, 0, sapi, ces, messageOf(nextOctets(value)));
        break;
      default: control(kControls[next() % kControls.size()], sapi); break;
    }
  }

  void take(Step step) {
    switch (step) {
      case Step::Frame: LdLiMacDatInd(&post_, 0, messageOf(nextOctets(next()))); break;
      case Step::Ticks:
        // Runs at least one tick: a remainder of 3 counts 3, 2, 1, 0 and so makes four.
        for (int ticks = next() % 8; ticks >= 0; --ticks) lapd::daActvTmr();
        break;
      case Step::Credit: LdLiMacDatCfm(&post_, 0, nullptr, 0, 1); break;
      case Step::LineUp: LdLiMacConCfm(&post_, 0); break;
      case Step::LineDown: LdLiMacDiscInd(&post_, 0, next()); break;
      case Step::Rebuild: rebuild(); break;
      case Step::Reenter: reentries_ = next() % 8; break;
      // The failing allocation is one of the next 16. A new plan replaces one that is still
      // pending.
      case Step::FailMemory: faults_.emplace(1 + next() % 16); break;
      default: request(step, next()); break;
    }
  }

  std::span<const U8> input_;
  U8 shape_ = 0;
  U8 window_ = 0;
  U8 credit_ = 0;
  int reentries_ = 0;
  bool timerStoppedByHand_ = false;
  std::optional<test::AllocationFaults> faults_;
  Pst post_{.srcEnt = ENT_IN};
};

// Set only while play runs. Every upcall goes through it, so the layer must make none outside that
// time.
Run* run = nullptr;

Result upcall(Buffer* owned = nullptr) {
  // Takes ownership before the next step runs, so the buffer is freed on return whatever that step
  // does. Indications without data pass null.
  const Message message(owned);
  return run->upcall();
}

// Nothing reaches a task's thread: what is posted to the physical layer ends at the post.
void startLayer() {
  test::useVirtualTime();
  test::discardErrors();
  test::startServices();
  SRegOvraTsk(ENT_LD, 0, TSK_NORMAL, 0, daActvInit, daActvTskNew);
  SRegOvraTsk(ENT_L1, 0, TSK_NORMAL, 0, nullptr, daActvTskNew);
  // Frees the message itself, then reports failure to the poster.
  SRegCbTsk(ENT_L1, 0, [](Pst*, Buffer* mBuf) {
    SPutMsg(mBuf);
    return kFailed;
  });
  U8 thread = 0;
  SCreateSysTsk(0, &thread);
  SAttachOvraTsk(ENT_LD, 0, thread);
  test::waitUntilIdle();
}

}  // namespace

Result InLiDatBndCfm(Pst*, S16, U8) { return upcall(); }
Result InLiDatConCfm(Pst*, S16, U8) { return upcall(); }
Result InLiDatConInd(Pst*, S16, U8) { return upcall(); }
Result InLiDatDiscCfm(Pst*, S16, U8) { return upcall(); }
Result InLiDatDiscInd(Pst*, S16, U8, S16) { return upcall(); }
Result InLiDatRstInd(Pst*, S16, U8, S16) { return upcall(); }
Result InLiDatFlcInd(Pst*, S16, U8, S16) { return upcall(); }
Result InLiDatDatInd(Pst*, S16, U8, Buffer* mBuf) { return upcall(mBuf); }
Result InLiDatUDatInd(Pst*, S16, U8, Buffer* mBuf) { return upcall(mBuf); }

// Confirms to the manager end here without drawing a step, so they use up none of the re-entries.
// Alarms do take part.
Result SmMiLbdCfgCfm(Pst*, BdMngmt*) { return kOk; }
Result SmMiLbdCntrlCfm(Pst*, BdMngmt*) { return kOk; }
Result SmMiLbdStaCfm(Pst*, BdMngmt*) { return kOk; }
Result SmMiLbdStsCfm(Pst*, S16, BdMngmt*) { return kOk; }
Result SmMiLbdStaInd(Pst*, BdMngmt*) { return upcall(); }
Result SmMiLbdTrcInd(Pst*, BdMngmt*, Buffer*) { return upcall(); }
Result SmMiLbdXidInd(Pst*, S16, U8, U8, Buffer* mBuf) { return upcall(mBuf); }
Result SmMiLbdXidCfm(Pst*, S16, U8, U8, Buffer* mBuf) { return upcall(mBuf); }

}  // namespace qvl

// Runs once, before the first input. The layer and its services then serve every input, which is
// why each run has to end with a shut-down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvl::startLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qvl;
  seedRandom(1);  // the same Ri for the same input
  // Taken before the run configures anything, so that everything the run allocates counts against
  // it.
  const test::LeakCheck memory;
  Run thisRun({data, size});
  run = &thisRun;
  thisRun.play();
  run = nullptr;
  // Work still queued may hold memory, so the count waits until the services are idle.
  test::waitUntilIdle();
  require(memory.leaked() == 0, "memory of the region is missing after the shut-down");
  return 0;
}
