// The seam is empty in the library.
#include "platform/simulation.h"

namespace qvl::platform {

const SimulatedTime* simulatedTime = nullptr;
std::atomic<void (*)(const char*)> simulatedConsole{nullptr};

}  // namespace qvl::platform
