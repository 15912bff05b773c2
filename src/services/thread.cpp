// Threads with an attribute object.
#include "services/thread.h"

#include <cstdint>
#include <new>

#include "services/error_log.h"
#include "services/memory/region.h"

namespace qvl {
namespace {

// Starts threads and sets their priority, keeping a small attribute object beside each one. The
// object is reached through a pointer to a pointer, which the caller supplies or sspthreadCreate
// allocates. Setting a priority updates both the object, if there is one, and the running thread.
static_assert(sizeof(ThreadAttributes) == 20);

// Stands in for the caller's pointer variable, which must outlive sspthreadCreate because the
// SsThread keeps its address.
struct AttributeCell {
  ThreadAttributes* attributes;
};

template <typename T>
T* newInRegion() {
  U32 size = sizeof(T);
  U8* block = nullptr;
  // `T{}` applies the member defaults; for an AttributeCell that means a null pointer, which
  // sspthreadAttrInit takes as the request to allocate an object.
  return SAlloc(kDefaultRegion, &size, 0, &block) == kOk ? new (block) T{} : nullptr;
}

}  // namespace

Result sspthreadAttrInit(ThreadAttributes** attributes) {
  if (attributes == nullptr) {
    nsLogError(ERRCLS_INT_PAR, 0, 0, "Null pointer");
    return kInvalidThreadArgument;
  }
  // The pointer must be null or point to a real object: one that is already there is reused, and
  // its settings are overwritten with the defaults.
  if (*attributes == nullptr) *attributes = newInRegion<ThreadAttributes>();
  if (*attributes == nullptr) {
    nsLogError(ERRCLS_DEBUG, 79, 0, "Could not thread attr object memory");
    return kNoAttributeMemory;
  }
  **attributes = {};
  return kOk;
}

Result sspthreadCreate(SsThread* thread, ThreadAttributes** attributes, platform::Thread::Body body,
                       void* argument) {
  if (thread == nullptr || body == nullptr) return nsLogError(ERRCLS_INT_PAR, 0, 0, "Null pointer");
  if (attributes == nullptr) {
    auto* cell = newInRegion<AttributeCell>();
    if (cell == nullptr) {
      return nsLogError(ERRCLS_DEBUG, 103, 0, "SAlloc Failed in sspthreadCreate");
    }
    attributes = &cell->attributes;
    if (sspthreadAttrInit(attributes) != kOk) return kFailed;
  }
  if (!thread->handle.start(body, argument)) {
    const auto address = static_cast<S32>(reinterpret_cast<std::uintptr_t>(thread));
    nsLogError(ERRCLS_DEBUG, 104, address, "Could not create system task");
    return kCannotStartThread;
  }
  thread->attributes = attributes;
  return kOk;
}

Result sspthreadSetPrio(SsThread* thread, SchedulingPolicy policy, const S32* priority) {
  if (thread == nullptr) {
    nsLogError(ERRCLS_INT_PAR, 109, 0, "Null pointer");
    return kNoSuchThread;
  }
  // SchedulingPolicy::None counts as a bad argument and gives 22, whereas the two real-time
  // policies below are known but refused with 129.
  if (priority == nullptr || *priority < 0 || *priority > kLowestSysTskPriority ||
      policy == SchedulingPolicy::None) {
    nsLogError(ERRCLS_INT_PAR, 110, 0, "Invalid Policy");
    return kInvalidThreadArgument;
  }
  if (policy == SchedulingPolicy::Fifo || policy == SchedulingPolicy::RoundRobin) {
    nsLogError(ERRCLS_INT_PAR, 111, 0, "INVALID");
    return kUnsupportedPolicy;
  }
  if (thread->attributes != nullptr && *thread->attributes != nullptr) {
    (*thread->attributes)->priority = *priority;
  }
  // The 32 levels fold into six: 5 becomes Highest, 13 Normal and 31 Idle, so a change from 10 to
  // 20 makes no difference to the scheduler.
  thread->handle.setPriority(threadPriorityOf(*priority));
  return kOk;
}

}  // namespace qvl
