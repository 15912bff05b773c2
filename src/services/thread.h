// Threads with an attribute object, and what a system-task priority means to the scheduler.
#pragma once

#include "platform/thread.h"
#include "platform/types.h"

namespace qvl {

constexpr S32 kLowestSysTskPriority = 31;  // 0 is the highest
constexpr S32 kDefaultSysTskPriority = 13;

constexpr platform::ThreadPriority threadPriorityOf(S32 sysTskPriority) {
  using enum platform::ThreadPriority;
  if (sysTskPriority <= 5) return Highest;
  if (sysTskPriority <= 9) return AboveNormal;
  if (sysTskPriority <= 20) return Normal;
  if (sysTskPriority <= 24) return BelowNormal;
  if (sysTskPriority <= 28) return Lowest;
  return Idle;
}

enum class SchedulingPolicy : S32 { Default = 0, Fifo = 1, RoundRobin = 2, None = 255 };

// What the thread operations return besides kOk and kFailed.
constexpr Result kNoSuchThread = 3;
constexpr Result kCannotStartThread = 11;
constexpr Result kNoAttributeMemory = 12;
constexpr Result kInvalidThreadArgument = 22;
constexpr Result kUnsupportedPolicy = 129;

struct ThreadAttributes {
  S32 scope = 1;
  S32 detachState = 0;  // joinable
  SchedulingPolicy policy = SchedulingPolicy::Default;
  S32 priority = kDefaultSysTskPriority;
  S32 inheritScheduling = 0;
};

struct SsThread {
  platform::Thread handle;
  ThreadAttributes** attributes = nullptr;
};

// Sets the defaults, in an object from region 0 if `*attributes` is null.
Result sspthreadAttrInit(ThreadAttributes** attributes);

// Starts a thread at normal priority. Without `attributes` it takes the variable and the object
// from region 0, for good.
Result sspthreadCreate(SsThread* thread, ThreadAttributes** attributes, platform::Thread::Body body,
                       void* argument);

Result sspthreadSetPrio(SsThread* thread, SchedulingPolicy policy, const S32* priority);

}  // namespace qvl
