// The configuration that the first octets of a script ask for.
#pragma once

#include "stack/script.h"
#include "support/host/stack_config.h"

namespace qvl::test {

// No timer of the configuration runs longer.
constexpr U16 kLongestTimer = 4;

StackConfig configOf(const Plan& plan);

// Whether every timer of the configuration is on.
bool hasAllTimers(const Plan& plan);

}  // namespace qvl::test
