// The host's side of a script: call requests and management requests.
#pragma once

#include "stack/script.h"
#include "support/host/test_host.h"

namespace qvl::test {

// The message that a step names, with `callRef` as its length octet and value.
Octets messageOf(const Step& step, U8 variant, const Octets& callRef);

void makeRequest(const TestCall& call, const Step& step, U8 variant);

void makeControlRequest(TestHost& host, const Step& step);

}  // namespace qvl::test
