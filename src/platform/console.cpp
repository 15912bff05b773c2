// The process's standard output.
#include "platform/console.h"

#include <cstdio>

#include "platform/simulation.h"

namespace qvl::platform {

void printToConsole(const char* text) {
  if (const auto print = simulatedConsole.load()) return print(text);
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace qvl::platform
