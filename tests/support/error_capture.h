// Collects the error blocks that the stack prints to standard output.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qvl::test {

struct ErrorBlock {
  int ent = 0;
  int inst = 0;
  int code = 0;
  int value = 0;
  std::string errorClass;  // "ERRCLS_INT_PAR"
  std::string text;        // "SGetMsg : Invalid pool id"
  std::string printed;     // the whole block
};

std::ostream& operator<<(std::ostream& out, const ErrorBlock& block);

// From now on the blocks are collected, not printed.
void captureErrors();

// From now on they are dropped: for fuzzers and benchmarks.
void discardErrors();

// The blocks since the last take, whole or as their texts or codes.
std::vector<ErrorBlock> takeErrors();
std::vector<std::string> takeErrorTexts();
std::vector<int> takeErrorCodes();

}  // namespace qvl::test
