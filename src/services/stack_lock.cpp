// The locks over LAPD and Q.931.
#include "services/stack_lock.h"

#include <atomic>

#include "services/memory/thread_slots.h"

namespace qvl {
namespace {

// A whole line: a variable that is only aligned leaves the rest of its line to the next one.
template <typename T>
struct alignas(kCacheLine) OwnLine {
  T value;
};

// Each on a line of its own: while the layers run apart, their threads take one each, and a lock
// that the stack's thread takes and gives back at every entry must not share its line with what
// the other threads read, such as the processor id that every post reads.
OwnLine<platform::ReentrantMutex> stackLine;
OwnLine<platform::ReentrantMutex> q931Line;
constinit OwnLine<std::atomic<bool>> sharedLine{false};
platform::ReentrantMutex& stackMutex = stackLine.value;
platform::ReentrantMutex& q931Mutex = q931Line.value;
std::atomic<bool>& layersShareLock = sharedLine.value;

bool shared() { return layersShareLock.load(std::memory_order_acquire); }

}  // namespace

StackLock::StackLock(Layer layer) {
  if (layer == Layer::Lapd) {
    take(stackMutex);
  } else if (layer == Layer::Q931 && q931Mutex.heldByThisThread()) {
    take(q931Mutex);  // a procedure of Q.931 goes on under the lock that it began with
  } else if (layer == Layer::Both || shared()) {
    takeBoth();
  } else {
    take(q931Mutex);
    if (!shared()) return;
    // The layers came to share the stack lock while this thread waited.
    q931Mutex.unlock();
    first_ = nullptr;
    takeBoth();
  }
}

StackLock::~StackLock() {
  if (second_ != nullptr) second_->unlock();
  first_->unlock();
}

void StackLock::take(platform::ReentrantMutex& mutex) {
  mutex.lock();
  (first_ == nullptr ? first_ : second_) = &mutex;
}

void StackLock::takeBoth() {
  take(stackMutex);
  take(q931Mutex);
}

bool StackLock::heldByThisThread() {
  return stackMutex.heldByThisThread() || q931Mutex.heldByThisThread();
}

void StackLock::shareBetweenLayers() { layersShareLock.store(true, std::memory_order_release); }

void StackLock::separateLayers() { layersShareLock.store(false, std::memory_order_release); }

}  // namespace qvl
