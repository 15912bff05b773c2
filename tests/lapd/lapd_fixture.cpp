// LAPD on the host fixture, below a recording stand-in for layer 3.
#include "lapd/lapd_fixture.h"

#include <map>

#include "interfaces/lbd/lbd.h"
#include "services/task/post.h"
#include "services/task/task.h"
#include "support/message_octets.h"

namespace qvl::test {
namespace {

// The stand-in's task only frees what it gets: the primitives are recorded as they are posted.
constexpr U8 kLayer3 = 40;

// The callbacks registered below are static and get no context argument, so they reach the running
// test through this pointer, which the constructor sets.
LapdTest* fixture = nullptr;

// Packer and entry take the same arguments: the packer is used while hookDepth is zero, the
// layer's own entry otherwise. Settling before keeps earlier work from mixing with the request,
// and settling after lets its effects be checked on return.
template <typename Primitive, typename... Arguments>
void request(Primitive* packer, Primitive* entry, Arguments... arguments) {
  Pst post{.dstEnt = ENT_LD, .srcEnt = kLayer3, .pool = QVL_POOL_128};
  settle();
  (hookDepth == 0 ? packer : entry)(&post, arguments...);
  settle();
}

// The wrapper is a temporary, so it gives up its buffer here; the request that carries the buffer
// takes it over.
Buffer* messageFrom(std::string_view text) {
  return Message::create(kDefaultRegion, QVL_POOL_128, hex(text)).release();
}

}  // namespace

std::string Told::text() const {
  using enum DatEvnt;
  static const std::map<DatEvnt, std::string> kNames{
      {BndCfm, "BndCfm"}, {ConCfm, "ConCfm"},   {ConInd, "ConInd"},   {DiscCfm, "DiscCfm"},
      {DatInd, "DatInd"}, {UDatInd, "UDatInd"}, {DiscInd, "DiscInd"}, {RstInd, "RstInd"},
      {FlcInd, "FlcInd"}, {StaCfm, "StaCfm"}};
  // An event missing from the table makes at() throw, so an unexpected primitive cannot pass
  // unnoticed.
  std::string text = kNames.at(event);
  if (event == BndCfm) return text;
  // The SAPI goes on last and so stands first: CES 1 on SAPI 16 gives "sapi 16: ces 1: ConCfm".
  // Zero values are left out.
  if (ces != 0) text = "ces " + std::to_string(ces) + ": " + text;
  if (sapi != 0) text = "sapi " + std::to_string(sapi) + ": " + text;
  if (rest.empty()) return text;
  if (event == DatInd || event == UDatInd) return text + ' ' + toHex(rest);
  return text + ' ' + std::to_string(rest[event == StaCfm ? 2 : 0]);  // status, reason or action
}

LapdTest::LapdTest() {
  fixture = this;
  const ActvFn discard = [](Pst*, Buffer* mBuf) { return SPutMsg(mBuf); };
  SRegOvraInit(kLayer3, 0, [](U8, U8, U8, U8) { return kOk; });
  SRegOvraActv(kLayer3, 0, TSK_NORMAL, 0, discard);
  SRegCbTsk(kLayer3, 0, recordForLayer3);
  SRegCbTsk(ENT_LD, 0, interceptConfirms);
}

void LapdTest::TearDown() {
  settle();
  told.hook = nullptr;
  HostTest::TearDown();
}

// A primitive begins with its suId, which `bind` makes of the span and the SAPI, and its CES.
Result LapdTest::recordForLayer3(Pst* pst, Buffer* mBuf) {
  const Octets octets = octetsOf(mBuf);
  // Two octets of suId and one of CES come first; the parameters kept for text() start at the
  // fourth.
  fixture->told.add(
      {DatEvnt{pst->event}, octets[0], octets[1], octets[2], {octets.begin() + 3, octets.end()}});
  return kOk;
}

Result LapdTest::interceptConfirms(Pst* pst, Buffer*) {
  if (fixture->holdsCredit_ && pst->event == raw(MacEvnt::DatCfm)) pst->dstEnt = kLayer3;
  if (fixture->holdsBind_ && pst->event == raw(MacEvnt::BndCfm)) pst->dstEnt = kLayer3;
  return kOk;
}

SpanConfig& LapdTest::span() {
  return config.spans.empty() ? config.addSpan({.side = Side::User}) : config.spans.front();
}

void LapdTest::start() {
  // Called for its side effect: a test that configured no span gets one on the user side.
  span();
  holdCredit(false);
  // Only the first start configures the physical layer; later ones, as in tests that loop over
  // cases, shut the layers down first.
  if (std::exchange(started_, true)) {
    ASSERT_EQ(shutDownLayers(), 0);
  } else {
    configurePhysical();
  }
  config.lapd.nmbDlcs = 2 * QVL_Q921_MAX_CES;
  configureLapd();
  bindLapd();
  for (const SpanConfig& each : config.spans) {
    bind({each.link.lnkNmb});
    for (const BdDlSapCfg& sap : each.otherLapdSaps) {
      if (sap.sapi != QVL_Q921_SAPI_MANAGEMENT) bind({each.link.lnkNmb, sap.sapi});
    }
  }
  // Drops what binding produced, so that a test sees only what follows its start.
  told.take();
  lapdAlarms.take();
  takeErrors();
  memory.rebase();
}

void LapdTest::startEstablished() {
  start();
  forget();
  establish();
  // A response carries C/R 0 from the network and 1 from the user, so the peer's UA depends on our
  // side. On the user side with TEI 1 it is 00 03 73. The SAPI bits stay 0.
  const U8 responseCr = span().side() == Side::User ? 0x00 : 0x02;
  receiveFrame({responseCr, static_cast<U8>(span().lapdSap.tei[0] << 1 | 1), 0x73});
  ASSERT_EQ(told.take().at(0).text(), "ConCfm");
  forget();
}

void LapdTest::forget() {
  clearRecords();
  told.take();
}

void LapdTest::bind(Dlc dlc) {
  // SAPI 16 on span 1 gives suId 0x1001.
  request(cmPkDatBndReq, LdUiDatBndReq, static_cast<S16>(dlc.sapi << 8 | dlc.span), dlc.span,
          dlc.sapi);
}
void LapdTest::unbind(Dlc dlc) {
  request(cmPkDatUbndReq, LdUiDatUbndReq, dlc.span, dlc.sapi, S16{0});
}
void LapdTest::establish(Dlc dlc) {
  request(cmPkDatConReq, LdUiDatConReq, dlc.span, dlc.sapi, dlc.ces);
}
void LapdTest::release(S16 reason, Dlc dlc) {
  request(cmPkDatDiscReq, LdUiDatDiscReq, dlc.span, dlc.sapi, dlc.ces, reason);
}
void LapdTest::reset(Dlc dlc) {
  request(cmPkDatRstReq, LdUiDatRstReq, dlc.span, dlc.sapi, dlc.ces, S16{0});
}
void LapdTest::send(std::string_view message, Dlc dlc) {
  request(cmPkDatDatReq, LdUiDatDatReq, dlc.span, dlc.sapi, dlc.ces, messageFrom(message));
}
void LapdTest::sendUnitData(std::string_view message, Dlc dlc) {
  request(cmPkDatUDatReq, LdUiDatUDatReq, dlc.span, dlc.sapi, dlc.ces, messageFrom(message));
}
void LapdTest::withdrawUnitData(std::string_view leading, Dlc dlc) {
  request(cmPkDatUDatWdrReq, LdUiDatUDatWdrReq, dlc.span, dlc.sapi, dlc.ces, messageFrom(leading));
}
void LapdTest::setFlow(DatFlcAction action, Dlc dlc) {
  request(cmPkDatFlcReq, LdUiDatFlcReq, dlc.span, dlc.sapi, dlc.ces, raw(action));
}
void LapdTest::askFlow(DatStaAction action, Dlc dlc) {
  request(cmPkDatStaReq, LdUiDatStaReq, S16{0}, dlc.span, dlc.sapi, dlc.ces, raw(action));
}

void LapdTest::expect(const Patterns& sent, const Texts& expected, Where where) {
  expectFrames(sent, 0, where);
  Texts actual;
  // Taking empties the record, so each call covers what came since the last, and an empty list
  // asserts silence.
  for (const Told& each : told.take()) actual.push_back(each.text());
  const ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()), "layer 3");
  EXPECT_EQ(actual, expected);
}

void LapdTest::onFrame(std::string_view frame, const Patterns& sent, const Texts& expected,
                       Where where) {
  receiveFrame(frame);
  expect(sent, expected, where);
}

// Frames are compared after all the ticks, not tick by tick. To pin an expiry, stop one tick short
// and then advance by one.
void LapdTest::onTicks(int ticks, const Patterns& sent, const Texts& expected, Where where) {
  advanceTicks(ticks);
  expect(sent, expected, where);
}

int LapdTest::takeMacResets() {
  // The other line commands recorded so far are discarded too.
  return static_cast<int>(
      std::ranges::count(lineCommands.take(), QVL_L1_CMD_RESET_FIRST, &LineCode::code));
}

void LapdTest::returnCredit(U16 count) {
  settle();
  // This direct call passes by interceptConfirms, so it works while credit is held. The count may
  // exceed the frames outstanding.
  LdLiMacDatCfm(nullptr, 0, nullptr, raw(L1MacStaCode::Sent), count);
  settle();
}

void LapdTest::confirmBind(U8 status) {
  settle();
  LdLiMacBndCfm(nullptr, 0, status);
  settle();
}

// The request's own record becomes the answer.
BdMngmt LapdTest::status(S16 element, U8 sapi, U8 tei, S16 link) {
  BdMngmt record{.hdr = {.msgType = QVL_MNGMT_STATUS, .entId = {ENT_LD}, .elmId = {element}}};
  // Fields not named here become zero, whatever the record held.
  record.body.sta = {.lnkNmb = link, .sapi = sapi, .tei = tei};
  settle();
  BdMiLbdStaReq(nullptr, &record);
  settle();
  return record;
}

}  // namespace qvl::test
