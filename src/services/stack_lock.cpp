// The one lock over LAPD and Q.931.
#include "services/stack_lock.h"

#include "platform/reentrant_mutex.h"

namespace qvl {
namespace {

platform::ReentrantMutex stackMutex;

}  // namespace

StackLock::StackLock() { stackMutex.lock(); }

StackLock::~StackLock() { stackMutex.unlock(); }

bool StackLock::heldByThisThread() { return stackMutex.heldByThisThread(); }

}  // namespace qvl
