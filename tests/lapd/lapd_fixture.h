// LAPD on the host fixture, below a recording stand-in for layer 3.
//
// Unless a test says otherwise the link is the user side, SAPI 0, TEI 0, modulo 128. Our commands
// and the peer's responses then begin 00 01; the peer's commands and our responses 02 01.
#pragma once

#include "interfaces/dat/dat.h"
#include "interfaces/mac/mac.h"
#include "support/host_fixture.h"

namespace qvl::test {

// An indication or confirm that layer 3 got.
struct Told {
  // "ConCfm", "DiscInd 9", "DatInd A0 A1"; "ces 2: ConInd" for a CES other than 0.
  std::string text() const;

  DatEvnt event;
  S16 span;
  U8 sapi;
  U8 ces;
  Octets rest;
};

using Texts = std::vector<std::string>;

struct Dlc {
  S16 span = 0;
  U8 sapi = 0;
  U8 ces = 0;
};

class LapdTest : public HostTest {
 protected:
  static constexpr int kT200 = 10;
  static constexpr int kT201 = 10;
  static constexpr int kT202 = 20;
  static constexpr int kT203 = 100;

  LapdTest();
  void TearDown() override;

  // Span 0, to be adjusted before `start`; the user side unless it has been added already.
  SpanConfig& span();
  // Configures and binds every span and DLSAP, afresh if it has run before. No frame is answered.
  void start();
  // The same, and then our SABM(E) on span 0 is answered.
  void startEstablished();

  // The requests of layer 3: posted, or from a hook by a direct call.
  void bind(Dlc dlc = {});
  void unbind(Dlc dlc = {});
  void establish(Dlc dlc = {});
  void release(S16 reason = 0, Dlc dlc = {});
  void reset(Dlc dlc = {});
  void send(std::string_view message, Dlc dlc = {});
  void sendUnitData(std::string_view message, Dlc dlc = {});
  void withdrawUnitData(std::string_view leading, Dlc dlc = {});
  void setFlow(DatFlcAction action, Dlc dlc = {});
  void askFlow(DatStaAction action, Dlc dlc = {});

  // Exactly these frames were sent on span 0, and layer 3 was told exactly this.
  void expect(const Patterns& sent, const Texts& expected = {}, Where where = Where::current());
  // The same after a received frame, and after some ticks.
  void onFrame(std::string_view frame, const Patterns& sent, const Texts& expected = {},
               Where where = Where::current());
  void onTicks(int ticks, const Patterns& sent, const Texts& expected = {},
               Where where = Where::current());
  int takeMacResets();
  void forget();

  // From `holdCredit` on the physical layer's data confirms are kept from LAPD.
  void holdCredit(bool hold = true) { holdsCredit_ = hold; }
  void returnCredit(U16 count = 1);
  // From `holdBind` on the physical layer's bind confirms are kept from LAPD, which `confirmBind`
  // then gives one with its status.
  void holdBind(bool hold = true) { holdsBind_ = hold; }
  void confirmBind(U8 status = kMacBound);

  // The answer to a status request.
  BdMngmt status(S16 element, U8 sapi = 0, U8 tei = 0, S16 link = 0);
  BdStaInfo dlcStatus(U8 tei = 0) { return status(QVL_ELMNT_DLC, 0, tei).body.sta.status.info; }

  // Its hook runs inside LAPD's procedure, as a directly coupled layer 3 does.
  Journal<Told> told;

 private:
  static Result recordForLayer3(Pst* pst, Buffer* mBuf);
  static Result interceptConfirms(Pst* pst, Buffer* mBuf);

  std::atomic<bool> holdsCredit_{false};
  std::atomic<bool> holdsBind_{false};
  bool started_ = false;
};

}  // namespace qvl::test
