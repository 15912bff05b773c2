// The process's standard output.
#pragma once

namespace qvl::platform {

// Writes the text in one piece.
void printToConsole(const char* text);

}  // namespace qvl::platform
