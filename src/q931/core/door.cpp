#include "q931/core/door.h"

#include <utility>

#include "q931/core/memory.h"

namespace qvl::door {
namespace {

// All under Q.931's lock, which the running procedure's thread holds throughout.
bool running = false;
Waiting* firstWaiting = nullptr;
Waiting* lastWaiting = nullptr;

}  // namespace

bool beginProcedure() { return !std::exchange(running, true); }

void endProcedure() {
  returnRetiredBlocks();
  while (firstWaiting != nullptr) {
    const Waiting waiting = *firstWaiting;
    firstWaiting = waiting.next;
    waiting.runAndDelete(waiting.primitive);
    returnRetiredBlocks();
  }
  running = false;
}

void enqueue(Waiting& waiting) {
  (firstWaiting == nullptr ? firstWaiting : lastWaiting->next) = &waiting;
  lastWaiting = &waiting;
}

}  // namespace qvl::door
