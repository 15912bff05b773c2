// What the tests of the whole stack share: calls for any variant, and a look at what Q.931 holds.
#pragma once

#include <array>
#include <set>
#include <string>
#include <tuple>

#include "support/call_inspection.h"
#include "support/host_fixture.h"

namespace qvl::test {

// A number from the environment, by which `make soak` lengthens a run.
unsigned setting(const char* name, unsigned otherwise);

// A looped line both of whose sides are ours.
struct Line {
  enum Kind : U8 {
    PointToPoint,  // a network-side span and a user-side one
    Bus,           // basic rate: the network side offers to two terminals, which ask for TEIs
    Nfas           // two groups of three T1 spans, the second of each with the backup D channel
  };
  S16 variant = QVL_Q931_VARIANT_14;
  Kind kind = PointToPoint;
};
// A line and the couplings of its call path (Couplings::fromBits), as a test's parameter.
using LineAndCouplings = std::tuple<Line, unsigned>;
// "Variant5BusPosted", "Variant14Direct"
std::string nameOf(const testing::TestParamInfo<LineAndCouplings>& row);

// Variant 14 on E1, the variants whose rules differ most from it, a bus and an NFAS pair.
inline constexpr std::array kLines{
    Line{},
    Line{QVL_Q931_VARIANT_1},
    Line{QVL_Q931_VARIANT_6},
    Line{QVL_Q931_VARIANT_18},
    Line{QVL_Q931_VARIANT_19},
    Line{QVL_Q931_VARIANT_5, Line::Bus},
    Line{QVL_Q931_VARIANT_4, Line::Nfas},
};

class StackTest : public HostTest {
 protected:
  // Variants 2 and 5 run on basic rate, 14 on E1 and the others on T1.
  SpanConfig& addSpan(Side side, S16 variant = QVL_Q931_VARIANT_14);
  // A network-side span and a user-side one, for the looped line. Variant 19 is a private network,
  // which has no network side in layer 3.
  void addPair(S16 variant = QVL_Q931_VARIANT_14);
  // Both sides of the line, wired to each other.
  void addLine(const Line& line);
  // The looped line as TestHost brings it up, and then until every link is up: the two sides of an
  // NFAS group may switch over while they come up, and a D channel lost so is configured again
  // before the baseline of `memory` is taken, which is to hold each DLSAP.
  void bringUpLooped();

  // The spans whose SAPs place and take calls: the network side's first. They carry the D channels
  // too, with the backups of an NFAS line.
  std::vector<S16> callingSpans() const;
  std::vector<S16> signallingSpans() const;
  std::vector<S16> spansWhere(bool (*holds)(const SpanConfig&)) const;
  // One of the line's B channels, by a number from the dice.
  IeChnlId anyChannel(unsigned pick, U8 prefExc = QVL_CHAN_EXCLUSIVE) const;

  bool isBasicRate() const;
  bool usesALaw() const;
  bool needsSignal() const;
  IeChnlId channel(U8 number, U8 prefExc = QVL_CHAN_EXCLUSIVE) const;
  ConEvnt callOn(U8 number, U8 prefExc = QVL_CHAN_EXCLUSIVE) const;
  ConEvnt callOn(const IeChnlId& chnlId) const;

  // With the Signal element that variant 5 requires.
  CnStEvnt ringing() const;

  // From inside cc_con_ind: CALL PROCEEDING, ALERTING and CONNECT.
  void accept(const TestCall& call, const Indication& offer) const;
  // The hook of a host that answers every call, and releases it when the far end has hung up.
  void serve(const Indication& indication);
  // With that hook on the looped line: a call from the span is answered and cleared.
  testing::AssertionResult carriesACall(S16 from);
  // From the user side, then from the network side: a terminal on a bus has a link only once it
  // has made a call.
  testing::AssertionResult carriesCallsBothWays();

  // The D channel of an NFAS group that was active when it was lost has lost its DLSAP in LAPD
  // too, and Q.931 holds it unbound. The host configures that DLSAP again for Q.931 to bind.
  void restoreLostDChannels();

  // Lets time pass until the condition holds, and says whether it does in the end.
  bool within(int ticks, const std::function<bool()>& condition);
};

// These look into Q.931, once the stack is idle, as those of support/call_inspection.h do.

testing::AssertionResult linksAreUp();
std::set<int> callStates();
std::optional<int> stateOf(const TestCall& call);  // none if there is no such call

}  // namespace qvl::test
