// Hands D-channel frames to tshark, a judge that shares no code with us.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "support/hex.h"

namespace qvl::test {

// Field name to value, as `tshark -T fields` prints it: empty when the frame lacks the field, and
// separated by commas when it has several.
using Dissection = std::map<std::string, std::string>;

// Dissects LAPD frames (address, control, information; no check sequence), one result for each.
// Fails the test when tshark cannot be run, or finds a frame malformed or worth a warning.
// Starting tshark is slow, so pass all frames at once.
std::vector<Dissection> dissect(std::span<const Octets> frames,
                                const std::set<std::string>& fields);

// A Q.931 message in an I frame of SAPI 0 and TEI 0.
Octets inIFrame(const Octets& message);

}  // namespace qvl::test
