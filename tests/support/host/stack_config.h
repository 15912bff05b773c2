// The records that configure a stack, filled with working values that a test can then adjust.
//
// Span n is LAPD's link n, Q.931's interface n (dChan) and upper SAP n, and call control's SAP n;
// from span 20 on, the spans share the SAPs of those before.
// A tick is 100 ms. T200 is 10 ticks, T203 100, N200 3; T303, T308, T313 and T322 are 40, T305 and
// T310 300, T316 1200. Q.931's other timers are off.
#pragma once

#include <deque>
#include <vector>

#include "platform/types.h"
#include "qvl_isdn/qvl_isdn.h"

namespace qvl::test {

enum class Side : U8 { User = QVL_Q931_SIDE_USER, Network = QVL_Q931_SIDE_NETWORK };

enum class LineType : U8 {
  E1,        // channels 0 to 31, the D channel on 16
  T1,        // channels 1 to 24, the D channel on 24
  BasicRate  // channels 1 and 2, call references of one octet, a window of one frame
};

struct SpanOptions {
  Side side = Side::Network;  // the library's side; the peer has the other
  S16 variant = QVL_Q931_VARIANT_14;
  LineType line = LineType::E1;
  bool multipoint = false;
  S16 terminals = 1;     // data links, CES 0 and up; CES n has TEI n
  bool autoTei = false;  // with TEI management; CES n then gets TEI 64 + n
};

// Which primitives are direct calls; the others are posted.
struct Couplings {
  bool lapdToQ931 = false;
  bool q931ToLapd = false;
  bool ccToQ931 = false;
  bool q931ToCc = false;
  bool management = false;  // the requests, confirms and reports of LAPD and Q.931

  // One bit for each member, the first lowest: 0 to 15 are the combinations of the call path.
  static constexpr Couplings fromBits(unsigned bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
  }
  static constexpr Couplings allDirect() { return {true, true, true, true, true}; }

  // As bits for fromBits: everything posted, LAPD and Q.931 direct both ways, the call path direct,
  // and everything direct.
  static constexpr unsigned kPostedBits = 0;
  static constexpr unsigned kLinkDirectBits = 3;
  static constexpr unsigned kCallPathDirectBits = 15;
  static constexpr unsigned kAllDirectBits = 31;
};

// Call control has only 21 SAPs. Using an even number keeps the sides of looped spans apart.
constexpr S16 sapOfSpan(S16 span) { return static_cast<S16>(span % 20); }

struct SpanConfig {
  Side side() const { return static_cast<Side>(link.intfType); }
  bool ownsSap() const { return sapOfSpan(span.spanId) == span.spanId; }

  bool hasDChannel = true;  // false: only `interface`, `upperSap` and `ccSap` are sent
  L1SpanCfg span{};
  BdPhyLnkCfg link{};
  BdDlSapCfg lapdSap{};                   // SAPI 0
  std::vector<BdDlSapCfg> otherLapdSaps;  // with autoTei, SAPI 63
  InTSapCfg upperSap{};
  InDlSapCfg interface{};
  std::vector<InDlcCfg> dataLinks;  // by CES
  CcSapCfg ccSap{};
};

class StackConfig {
 public:
  StackConfig();

  // The counts of the general records grow to fit.
  SpanConfig& addSpan(const SpanOptions& options = {});

  // Adds `members` T1 spans with interface ids 0 and up, all reporting to the first one's SAP. The
  // first carries the D channel, and the second the backup if there is one.
  void addNfasGroup(SpanOptions options, S16 members, bool withBackup);

  // Sets the selectors of all spans, those added later included.
  void couple(Couplings couplings);
  const Couplings& couplings() const { return couplings_; }

  L1GenCfg physical{};
  BdGenCfg lapd{};
  InGenCfg q931{};
  std::vector<InBearCfg> bearerProfiles;  // q931.nmbBearProf is raised to hold them
  std::deque<SpanConfig> spans;

 private:
  Couplings couplings_;
};

constexpr TmrCfg timer(U16 ticks) { return {1, ticks}; }

// A post from the stack manager to a layer.
Pst managementPost(U8 layer, U8 selector = QVL_SELECTOR_POSTED);

// Whole requests, with a header that fits the body and asks for a posted confirm.
L1Mngmt configRequest(const L1GenCfg& cfg);
L1Mngmt configRequest(const L1SpanCfg& cfg);
BdMngmt configRequest(const BdGenCfg& cfg);
BdMngmt configRequest(const BdPhyLnkCfg& cfg);
BdMngmt configRequest(const BdDlSapCfg& cfg);
InMngmt configRequest(const InGenCfg& cfg);
InMngmt configRequest(const InTSapCfg& cfg);
InMngmt configRequest(const InDlSapCfg& cfg, S16 element = QVL_ELMNT_DLSAP);
InMngmt configRequest(const InDlcCfg& cfg);
InMngmt configRequest(const InBearCfg& cfg);
CcMngmt configRequest(const CcGenCfg& cfg);
CcMngmt configRequest(const CcSapCfg& cfg);
L1Mngmt controlRequest(S16 element, const L1Cntrl& cntrl);
BdMngmt controlRequest(S16 element, const BdCntrl& cntrl);
InMngmt controlRequest(S16 element, const InCntrl& cntrl);
CcMngmt controlRequest(S16 element, const CcCntrl& cntrl);

}  // namespace qvl::test
