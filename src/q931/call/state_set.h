// Sets of call states, for the tables that go by state.
#pragma once

#include <initializer_list>

#include "q931/core/states.h"

namespace qvl {

class StateSet {
 public:
  constexpr StateSet() = default;
  constexpr StateSet(std::initializer_list<CallState> states) {
    for (const CallState state : states) members_ |= U32{1} << raw(state);
  }

  // Every number from `first` to `last`, those that name no state too.
  static constexpr StateSet range(CallState first, CallState last) {
    StateSet set;
    set.members_ = (U32{2} << raw(last)) - (U32{1} << raw(first));
    return set;
  }

  constexpr bool has(CallState state) const {
    return raw(state) < kNmbCallStates && (members_ >> raw(state) & 1U) != 0;
  }

  friend constexpr StateSet operator+(StateSet first, StateSet second) {
    first.members_ |= second.members_;
    return first;
  }
  friend constexpr StateSet operator-(StateSet first, StateSet second) {
    first.members_ &= ~second.members_;
    return first;
  }

 private:
  U32 members_ = 0;
};

// The states that the usual handler of a row serves.
constexpr StateSet kLiveStates =
    StateSet::range(CallState::Null, CallState::CallDelivered) +
    StateSet::range(CallState::CallPresent, CallState::DisconnectIndication) +
    StateSet{CallState::SuspendRequest, CallState::ResumeRequest, CallState::InbandDisconnect,
             CallState::ReleaseRequest, CallState::OverlapReceiving};

}  // namespace qvl
