// The one way into the layer: under its lock, and one procedure at a time.
//
// A host callback may make a request, and LAPD may answer inside one, while a procedure of this
// layer is half done. Such a primitive is copied, and runs when the procedures before it have
// ended: in order, on the same thread, and before the outermost entry returns.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <tuple>

#include "services/memory/poison.h"
#include "services/message/message.h"
#include "services/stack_lock.h"

namespace qvl {
namespace door {

// An argument of a waiting primitive.
template <typename Value>
struct Kept {
  explicit Kept(Value argument) : value(argument) {}
  Value pass() { return value; }

  Value value;
};

template <typename Record>
struct Kept<Record*> {
  explicit Kept(const Record* argument) {
    if (argument != nullptr) copy = *argument;
  }
  Record* pass() { return copy ? &*copy : nullptr; }

  std::optional<Record> copy;
};

template <>
struct Kept<Buffer*> {
  explicit Kept(Buffer* argument) : message(argument) {}
  Buffer* pass() { return message.release(); }

  Message message;
};

struct Waiting {
  Waiting* next;
  void* primitive;
  void (*runAndDelete)(void* primitive);
};

// A callback that answers a call makes the same few requests for every call, and the copy of an
// event record is several kilobytes: so the blocks of those that have run are kept for the next
// of their kind, a few of each, rather than given back to the heap.
constexpr std::size_t kSpareBlocks = 3;

template <typename Block>
struct SpareBlocks {
  static void* take() noexcept {
    if (count == 0) return ::operator new(sizeof(Block), std::nothrow);
    void* block = blocks[--count];
    unpoison(block, sizeof(Block));
    return block;
  }
  // A kept block is poisoned, as the region's free blocks are, so that AddressSanitizer still sees
  // a primitive used after it has run.
  static void give(void* block) noexcept {
    if (count == kSpareBlocks) return ::operator delete(block);
    poison(block, sizeof(Block));
    blocks[count++] = block;
  }

  // All under Q.931's lock, which every waiting primitive is made and run under.
  static inline std::array<void*, kSpareBlocks> blocks{};
  static inline std::size_t count = 0;
};

template <typename... Args>
struct WaitingPrimitive {
  static void* operator new(std::size_t /*size*/, const std::nothrow_t& /*tag*/) noexcept {
    return SpareBlocks<WaitingPrimitive>::take();
  }
  static void operator delete(void* block) noexcept { SpareBlocks<WaitingPrimitive>::give(block); }

  explicit WaitingPrimitive(Result (*body)(Args...), Args... args)
      : procedure(body), arguments(args...) {}

  static void runAndDelete(void* primitive) {
    const std::unique_ptr<WaitingPrimitive> self(static_cast<WaitingPrimitive*>(primitive));
    std::apply([&](Kept<Args>&... kept) { self->procedure(kept.pass()...); }, self->arguments);
  }

  Waiting place{nullptr, this, runAndDelete};
  Result (*procedure)(Args...);
  std::tuple<Kept<Args>...> arguments;
};

// False if a procedure is running already.
bool beginProcedure();
// Ends the running procedure, then runs those that wait.
void endProcedure();
void enqueue(Waiting& waiting);

}  // namespace door

// Every entry point is `return admit(procedure, its arguments...)`. The result is the procedure's,
// or kOk if it has to wait. A `Buffer*` argument passes to the procedure.
template <typename... Args>
Result admit(Result (*procedure)(Args...), std::type_identity_t<Args>... args) {
  const StackLock lock(Layer::Q931);
  if (door::beginProcedure()) {
    const Result result = procedure(args...);
    door::endProcedure();
    return result;
  }

  // The copy is not taken from the region: a host must be able to clear calls when that is full.
  auto* waiting = new (std::nothrow) door::WaitingPrimitive<Args...>(procedure, args...);
  if (waiting == nullptr) {
    (static_cast<void>(door::Kept<Args>(args)), ...);  // frees a message among them
    return kNoResources;
  }
  door::enqueue(waiting->place);
  return kOk;
}

}  // namespace qvl
