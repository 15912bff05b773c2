// The locks over LAPD and Q.931.
#pragma once

#include "platform/reentrant_mutex.h"

namespace qvl {

enum class Layer : unsigned char { Lapd, Q931, Both };

// Held by the layers' activation functions, their timer functions and every direct entry.
//
// While either layer calls the other directly, both take one re-entrant lock, the stack lock: a
// lock for each would deadlock, since they call each other. While they are coupled by posts in both
// directions, nothing calls across, and Q.931 takes a lock of its own instead. The first
// configuration that couples them directly makes them share the stack lock until the library is
// started again.
//
// Order: a system task's entry lock, the stack lock, Q.931's own lock, ccMutex. Q.931 takes its own
// lock under the stack lock when they share it, so that a procedure that began before they did
// still runs alone. Nobody polls for a confirm while holding either, and no initialisation function
// takes them.
class [[nodiscard]] StackLock {
 public:
  explicit StackLock(Layer layer = Layer::Both);
  StackLock(const StackLock&) = delete;
  StackLock& operator=(const StackLock&) = delete;
  ~StackLock();

  // Either lock.
  static bool heldByThisThread();

  // Called by a configuration that couples the layers directly, before the coupling can be used.
  static void shareBetweenLayers();
  // At start-up, while no thread is in either layer: the configuration decides again.
  static void separateLayers();

 private:
  void take(platform::ReentrantMutex& mutex);
  void takeBoth();

  platform::ReentrantMutex* first_ = nullptr;
  platform::ReentrantMutex* second_ = nullptr;
};

}  // namespace qvl
