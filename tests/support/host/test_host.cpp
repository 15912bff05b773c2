// A host of the whole stack, on virtual time.
#include "support/host/test_host.h"

#include <ostream>
#include <sstream>
#include <stdexcept>

#include "host/life_cycle.h"
#include "host/transactions.h"
#include "support/error_capture.h"

namespace qvl::test {
namespace {

// Runs as the initialiser of `memory`, before the constructor's body. Virtual time and the capture
// of errors are set up before the library starts, so they cover its start as well.
LeakCheck startLibrary() {
  // A throw here leaves the constructor, so ~TestHost() does not run and the library that is
  // already up is not freed by this host.
  if (stackIsReady()) throw std::logic_error("One test to a process: use ctest or --gtest_filter.");
  useVirtualTime();
  captureErrors();
  const qvl_isdn_callbacks callbacks = Recorder::callbacks();
  qvl_isdn_init(&callbacks);
  waitUntilIdle();
  // The check is made only once the library is idle, so its baseline includes what start-up itself
  // took.
  return {};
}

// Turns a refused step into an exception that names it. The captured error blocks go into the
// text, as nobody may get to read them after the throw.
void require(Outcome outcome, const char* step) {
  if (outcome.status == QVL_STATUS_OK) return;
  std::ostringstream text;
  text << "Bring-up failed at " << step << ": " << outcome;
  for (const ErrorBlock& block : takeErrors()) text << '\n' << block;
  throw std::runtime_error(text.str());
}

template <typename Record>
using Export = U16 (*)(Pst*, Record*);

// Sends one management request and gathers both halves of its outcome: the status that the export
// returns and the reason that the confirm leaves in the slot of its `transId`.
template <typename Record>
Outcome exchange(Pst post, Record& request, Export<Record> config, Export<Record> control) {
  // Work left over from earlier must be done before the request goes in.
  settle();
  // Only QVL_MNGMT_CONTROL goes to the control export; a header with any other type goes to the
  // configuration export.
  const U16 status = (request.hdr.msgType == QVL_MNGMT_CONTROL ? control : config)(&post, &request);
  // The reason is read only after this wait, so a confirm that comes after the export has returned
  // still counts.
  settle();
  // The slot is cleared, since only some confirms write a reason.
  return {status, transIdTbl.at(request.hdr.transId).reason.exchange(QVL_REASON_NONE)};
}

std::vector<Octets> octetsOf(const std::vector<Transmission>& transmissions) {
  std::vector<Octets> all;
  all.reserve(transmissions.size());
  for (const Transmission& transmission : transmissions) all.push_back(transmission.octets);
  return all;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "status " << outcome.status << ", reason " << outcome.reason;
}

// `sinceStart_` is declared after `memory` and copies it, so it keeps the start-up baseline when a
// bring-up rebases `memory`. Moving either declaration would break that.
TestHost::TestHost() : memory(startLibrary()) {
  carryFrame_ = [this](const Transmission& frame) { carry(frame); };
}

// The body runs before the members are destroyed, so the peers and the journals still exist while
// the library is freed.
TestHost::~TestHost() { qvl_isdn_free(); }

void TestHost::bringUp() {
  configureAll();
  // The peers exist only once the physical layer is configured, and they must answer by themselves
  // before the binds below start traffic.
  for (Q921Peer& each : peers_) each.mode = Q921Peer::Mode::Automatic;
  bindLapd();
  bindQ931();
  establishLinks();
  finishBringUp();
}

void TestHost::bringUp(const SpanOptions& options) {
  config.addSpan(options);
  bringUp();
}

void TestHost::bringUpLooped() {
  // The order matters: the two become spans 0 and 1, which carry() takes as neighbours.
  if (config.spans.empty()) {
    config.addSpan({.side = Side::Network});
    config.addSpan({.side = Side::User});
  }
  // Set before anything is configured, so carry() never hands a frame of this bring-up to a peer.
  // That is also why no peer is made automatic and establishLinks() is left out.
  loopSpans();
  configureAll();
  bindLapd();
  bindQ931();
  finishBringUp();
}

// The links that the library has not asked for itself.
void TestHost::establishLinks() {
  for (const SpanConfig& span : config.spans) {
    if (span.interface.nfas) continue;
    Q921Peer& far = peer(span.span.spanId);
    for (const InDlcCfg& link : span.dataLinks) {
      // `tei` is indexed by CES, so each data link finds its own entry.
      const U8 tei = span.lapdSap.tei[link.ces];
      if (span.lapdSap.autoTei && span.side() == Side::Network) far.requestTei();
      // Binding Q.931 makes some interfaces ask for their links, so a link may be up by now and is
      // then left alone.
      if (!far.isEstablished(tei)) far.establish(tei);
    }
  }
}

// Runs last in a bring-up, so that a test sees only what it causes itself. `sinceStart_` is not
// rebased, and shutDownLayers() goes on counting from start-up.
void TestHost::finishBringUp() {
  clearRecords();
  takeErrors();
  memory.rebase();
}

void TestHost::configurePhysical() {
  if (config.spans.empty()) config.addSpan();
  require(configure(config.physical), "the physical layer's general element");
  // A second bring-up makes new peers, so references from an earlier peer() end here.
  peers_.clear();
  for (const SpanConfig& span : config.spans) {
    require(configure(span.span), "a span");
    // peer() and carry() use the span's id as the position in this list, so the ids must count up
    // from 0 in the order of `config.spans`.
    peers_.emplace_back(span, messages);
  }
}

void TestHost::configureLapd() {
  require(configure(config.lapd), "LAPD's general element");
  for (const SpanConfig& span : config.spans) {
    if (!span.hasDChannel) continue;
    require(configure(span.link), "a physical link");
    // Made right before the request, so the difference is what this one DLSAP took. The other
    // DLSAPs of the span are configured after it is read and do not count.
    const LeakCheck dlsap;
    require(configure(span.lapdSap), "a DLSAP of LAPD");
    dlsapOctets[span.span.spanId] = dlsap.leaked();
    for (const BdDlSapCfg& sap : span.otherLapdSaps) require(configure(sap), "a DLSAP of LAPD");
  }
}

void TestHost::configureQ931() {
  // Raises the limit to fit the profiles but never lowers it: with 3 profiles a limit of 2 becomes
  // 3, while 5 stays 5. The change stays in `config`.
  config.q931.nmbBearProf = std::max<U16>(config.q931.nmbBearProf, config.bearerProfiles.size());
  require(configure(config.q931), "Q.931's general element");
  for (const InBearCfg& profile : config.bearerProfiles) require(configure(profile), "a profile");
  for (const SpanConfig& span : config.spans) {
    if (span.ownsSap()) require(configure(span.upperSap), "an upper SAP");
  }
  // A second loop, so that the upper SAPs of all spans exist before the first interface is
  // configured, whatever the order of the spans.
  for (const SpanConfig& span : config.spans) {
    // The same body is sent as one of two elements. A span without a D channel is a controlled
    // interface and gets no data links of its own.
    const S16 element =
        span.hasDChannel ? S16{QVL_ELMNT_DLSAP} : S16{QVL_Q931_ELMNT_CONTROLLED_INTERFACE};
    require(submit(configRequest(span.interface, element)), "an interface");
    if (!span.hasDChannel) continue;
    for (const InDlcCfg& link : span.dataLinks) require(configure(link), "a data link");
  }
}

void TestHost::configureCallControl() {
  require(configure(CcGenCfg{}), "call control's general element");
  for (const SpanConfig& span : config.spans) {
    if (!span.ownsSap()) continue;
    require(configure(span.ccSap), "a SAP of call control");
    const CcCntrl bind{.action = QVL_ACTION_BIND,
                       .subAction = QVL_SUBACTION_ELEMENT,
                       .sapId = static_cast<U8>(span.ccSap.suId)};
    require(control(QVL_ELMNT_SAP, bind), "the bind of call control");
  }
}

// The physical step must be first: it adds the default span when there is none, and the other
// steps loop over the spans.
void TestHost::configureAll() {
  configurePhysical();
  configureLapd();
  configureQ931();
  configureCallControl();
}

void TestHost::bindLapd() {
  for (const SpanConfig& span : config.spans) {
    // A DLSAP for TEI management has bound its link already.
    const bool bound =
        std::ranges::count(span.otherLapdSaps, QVL_Q921_SAPI_MANAGEMENT, &BdDlSapCfg::sapi) > 0;
    // Without a D channel configureLapd() has made no link, so there is nothing to bind.
    if (!span.hasDChannel || bound) continue;
    const BdCntrl bind{.action = QVL_ACTION_BIND, .lnkNmb = span.link.lnkNmb};
    require(control(QVL_ELMNT_PHY_LINK, bind), "the bind of LAPD");
  }
}

void TestHost::bindQ931() {
  const InCntrl bind{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT};
  require(control(QVL_Q931_ELMNT_ALL_SAPS, bind), "the bind of Q.931");
}

S64 TestHost::shutDownLayers() {
  settle();
  // Silent peers do not answer what the shutdown sends, which could otherwise start new traffic.
  for (Q921Peer& each : peers_) each.mode = Q921Peer::Mode::Silent;
  // Q.931 goes before LAPD, which it uses. A layer that has never had a management request is left
  // out.
  if (q931InUse_) control(QVL_ELMNT_GENERAL, InCntrl{.action = QVL_ACTION_SHUTDOWN});
  if (lapdInUse_) control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN});
  // The physical layer is not shut down, so its blocks are still held and are subtracted: 5000
  // octets missing with 5000 in `spanBlocks_` gives 0.
  return sinceStart_.leaked() - spanBlocks_;
}

// Waits before taking the baseline, so that the difference belongs to this request alone. Only the
// general element adds to `spanBlocks_`; repeating it adds just what it newly takes.
Outcome TestHost::submit(L1Mngmt request) {
  settle();
  const LeakCheck before;
  const Outcome outcome =
      exchange(managementPost(ENT_L1), request, qvl_isdn_phy_config, qvl_isdn_phy_cntrl);
  if (request.hdr.elmId.elmnt == QVL_ELMNT_GENERAL) spanBlocks_ += before.leaked();
  return outcome;
}

Pst TestHost::lapdPost() const {
  Pst post = managementPost(ENT_LD);
  if (config.couplings().management) post.selector = QVL_Q921_SEL_MNGMT_DIRECT;
  return post;
}

Pst TestHost::q931Post() const {
  Pst post = managementPost(ENT_IN);
  if (config.couplings().management) post.selector = QVL_Q931_SEL_REQUEST_DIRECT;
  return post;
}

Outcome TestHost::submit(BdMngmt request) {
  // Set before the outcome is known, so even a refused request makes shutDownLayers() include the
  // layer.
  lapdInUse_ = true;
  // The confirm's way back is coupled like the request's way in, which lapdPost() selects from the
  // same setting.
  if (config.couplings().management) request.hdr.response.selector = QVL_Q921_SEL_MNGMT_DIRECT;
  return exchange(lapdPost(), request, qvl_isdn_q921_config, qvl_isdn_q921_cntrl);
}

Outcome TestHost::submit(InMngmt request) {
  q931InUse_ = true;
  if (config.couplings().management) request.hdr.response.selector = QVL_Q931_SEL_REPORT_DIRECT;
  return exchange(q931Post(), request, qvl_isdn_q931_config, qvl_isdn_q931_cntrl);
}

Outcome TestHost::submit(CcMngmt request) {
  return exchange(managementPost(ENT_CC), request, qvl_isdn_cc_config, qvl_isdn_cc_cntrl);
}

// Goes straight into the span, past its peer and past the losses of the looped line.
void TestHost::receiveFrame(const Octets& frame, S16 span, U32 flags) {
  settle();
  injectFrame(span, frame, flags);
  settle();
}

void TestHost::receiveFrame(std::string_view frame, S16 span, U32 flags) {
  receiveFrame(hex(frame), span, flags);
}

std::vector<Octets> TestHost::takeFrames(S16 span) {
  return octetsOf(frames.take([span](const Transmission& frame) { return frame.span == span; }));
}

void TestHost::setAlarm(bool on, S16 span) {
  qvl_l1_event event{on ? U32{QVL_L1EVENT_ALARM_ON} : U32{QVL_L1EVENT_ALARM_OFF}};
  settle();
  qvl_isdn_event_ind(span, &event);
  settle();
}

void TestHost::loseFrames(unsigned percent, unsigned seed) {
  // carry() reads the percentage and rolls the dice on another thread, so they change only while
  // the stack is idle. The same seed gives the same series of rolls.
  settle();
  lossPercent_ = percent;
  lossDice_.seed(seed);
}

// On the physical layer's thread.
void TestHost::carry(const Transmission& frame) {
  if (looped_) {
    const auto wired = wiring_.find(frame.span);
    // Without an entry in `wiring_`, flipping the lowest bit finds the neighbour: 2 gives 3, and 3
    // gives 2.
    const std::vector<S16> farEnds =
        wired != wiring_.end() ? wired->second : std::vector<S16>{static_cast<S16>(frame.span ^ 1)};
    for (const S16 far : farEnds) {
      // Rolled anew for each far end, so one terminal of a bus may miss a frame that another
      // hears. At 25 per cent, rolls of 0 to 24 lose it and 25 to 99 deliver it; 0 loses none.
      if (lossDice_() % 100 >= lossPercent_) injectFrame(far, frame.octets);
    }
  } else if (std::cmp_less(frame.span, peers_.size())) {
    peers_[frame.span].receive(frame.octets);
  }
}

U8 TestHost::teiOf(Endpoint at) const {
  // The broadcast CES is not an index into the span's TEIs, so it is dealt with first.
  if (at.ces == QVL_Q921_CES_BROADCAST) return QVL_Q921_TEI_BROADCAST;
  return config.spans.at(at.span).lapdSap.tei[at.ces];
}

void TestHost::receive(const Octets& message, Endpoint from) {
  if (from.ces == QVL_Q921_CES_BROADCAST)
    return peer(from.span).sendUnnumbered(teiOf(from), message);
  peer(from.span).sendInformation(teiOf(from), message);
}

void TestHost::receive(std::string_view message, Endpoint from) { receive(hex(message), from); }

std::vector<Octets> TestHost::takeSent(Endpoint to) {
  return octetsOf(messages.take([to, tei = teiOf(to)](const Transmission& message) {
    return message.span == to.span && message.tei == tei;
  }));
}

TestCall TestHost::newCall(Endpoint at) {
  // The counter is raised before use, so the first id is 1 and 0 can stand for no id in callOf().
  // The provider's id starts as 0, which makes providerId() look it up.
  return {this, config.spans.at(at.span).interface.tSapId, ++lastSuInstId_, 0, at.span, at.ces};
}

TestCall TestHost::placeCall(const ConEvnt& setup, Endpoint at) {
  const TestCall call = newCall(at);
  call.setup(setup);
  return call;
}

void TestHost::requestRestart(S16 span, U8 rstClass, const IeChnlId& chnlId, U8 type) {
  auto event = withChannel<RstEvnt>(chnlId);
  event.restartInd = {kPresent, token(rstClass)};
  qvl_isdn_restart_request(span, &event, span, 0, type);
}

TestCall TestHost::callOf(const Indication& indication) {
  // New ids come from the counter that newCall() uses, so the two do not clash. Calling this twice
  // for an indication without an id gives two different ids, so keep the first result.
  const U32 suInstId = indication.suInstId != 0 ? indication.suInstId : ++lastSuInstId_;
  return {this, indication.suId, suInstId, indication.spInstId, indication.dChan, indication.ces};
}

void TestHost::advanceTicks(int ticks) {
  // With a `tmrRes` of 10, one tick is 100 ms, and 5 ticks advance the time by 500 ms.
  advanceTime(std::chrono::milliseconds{10} * config.q931.tmrRes * ticks);
}

}  // namespace qvl::test
