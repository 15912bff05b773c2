// The command line of a program that starts the system services itself. The library passes none.
#pragma once

#include <span>

#include "platform/types.h"

namespace qvl {

struct Options {
  U16 procId = 0;
};

// Opens the log output for "-o file" and reads "-s id". The first argument is the program's name.
Options nsParseOpts(std::span<const char* const> arguments);

}  // namespace qvl
