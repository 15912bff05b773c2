// The start-up thread, and the memory hooks that its start record comes from.
#include "host/thread_launch.h"

#include <cstdlib>
#include <new>

#include "interfaces/host_log.h"
#include "platform/thread.h"

namespace qvl {

struct StartRecord {
  ThreadEntry entry;
  void* value;
};

namespace {

platform::Thread launched;

void* reportIfNull(void* block) {
  if (block == nullptr) logMsg(QVL_LOG_ERROR, "Out of memory");
  return block;
}

void freeBlock(void* /*context*/, void* block) {
  if (block == nullptr) {
    logMsg(QVL_LOG_ERROR, "Attempted to free null pointer");
    return;
  }
  std::free(block);
}

// The new thread owns the record.
void runEntry(void* argument) {
  auto* record = static_cast<StartRecord*>(argument);
  record->entry(record, record->value);
  qvl_mem_hooks.free(qvl_mem_hooks.context, record);
}

}  // namespace

constexpr MemHooks qvl_mem_hooks{
    .context = nullptr,
    .allocate = [](void*, std::size_t size) { return reportIfNull(std::malloc(size)); },
    .allocateZeroed = [](void*, std::size_t count,
                         std::size_t size) { return reportIfNull(std::calloc(count, size)); },
    .reallocate = [](void*, void* block,
                     std::size_t size) { return reportIfNull(std::realloc(block, size)); },
    .free = freeBlock};

Result qvl_launch_thread(ThreadEntry entry, void* value) {
  if (entry == nullptr) return kFailed;
  void* memory = qvl_mem_hooks.allocate(qvl_mem_hooks.context, sizeof(StartRecord));
  if (memory == nullptr) return kFailed;

  if (launched.start(runEntry, new (memory) StartRecord{entry, value})) return kOk;
  qvl_mem_hooks.free(qvl_mem_hooks.context, memory);
  return kFailed;
}

void joinLaunchedThread() { launched.join(); }

}  // namespace qvl
