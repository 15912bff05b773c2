// What the tests of the whole stack share: calls for any variant, and a look at what Q.931 holds.
#pragma once

#include <set>

#include "support/host_fixture.h"

namespace qvl::test {

// A number from the environment, by which `make soak` lengthens a run.
unsigned setting(const char* name, unsigned otherwise);

class StackTest : public HostTest {
 protected:
  // Variants 2 and 5 run on basic rate, 14 on E1 and the others on T1.
  SpanConfig& addSpan(Side side, S16 variant = QVL_Q931_VARIANT_14);
  // A network-side span and a user-side one, for the looped line.
  void addPair(S16 variant = QVL_Q931_VARIANT_14);

  bool isBasicRate() const;
  bool usesALaw() const;
  bool needsSignal() const;
  IeChnlId channel(U8 number, U8 prefExc = QVL_CHAN_EXCLUSIVE) const;
  ConEvnt callOn(U8 number, U8 prefExc = QVL_CHAN_EXCLUSIVE) const;

  // With the Signal element that variant 5 requires.
  CnStEvnt ringing() const;

  // From inside cc_con_ind: CALL PROCEEDING, ALERTING and CONNECT.
  void accept(const TestCall& call, const Indication& offer) const;
  // The hook of a host that answers every call, and releases it when the far end has hung up.
  void serve(const Indication& indication);
  // With that hook on the looped line: a call from the span is answered and cleared.
  testing::AssertionResult carriesACall(S16 from);

  static void requestRestart(S16 span, U8 rstClass, const IeChnlId& chnlId = {});

  // Lets time pass until the condition holds, and says whether it does in the end.
  bool within(int ticks, const std::function<bool()>& condition);
};

// These look into Q.931, once the stack is idle.

// No call block is left, and every B channel is idle.
testing::AssertionResult isVacant();
// Each channel that a call holds is busy for that call and no other, and the other way round.
testing::AssertionResult channelsHaveOneHolder();
testing::AssertionResult linksAreUp();
std::set<int> callStates();
std::optional<int> stateOf(const TestCall& call);  // none if there is no such call

}  // namespace qvl::test
