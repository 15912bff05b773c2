// Chains of message blocks.
#include <bit>
#include <cstdint>

#include "services/memory/failure.h"
#include "services/message/block.h"
#include "services/message/chain.h"

namespace qvl {
namespace {

// Neighbouring blocks of one bufType.
struct Run {
  Buffer* first;
  // Null when the run reaches the end of the chain.
  Buffer* end;  // the block behind the last
  std::size_t octets;
};

// For blocks of types X, X, Y, X the run from the first holds two blocks and ends at Y; the last X
// is a run of its own.
Run runFrom(Buffer* first) {
  Run run{first, first, 0};
  for (; run.end != nullptr && run.end->datap->bufType == first->datap->bufType;
       run.end = run.end->cont) {
    run.octets += octetsIn(run.end);
  }
  return run;
}

Run lastRun(Buffer* chain) {
  Run run = runFrom(chain);
  while (run.end != nullptr) run = runFrom(run.end);
  return run;
}

// The count must not exceed the run's octets, since only the count stops the walk. Cutting 7 from
// blocks of 5 and 10 leaves 0 and 8; the emptied block stays linked.
void trimFront(const Run& run, std::size_t count) {
  for (Buffer* block = run.first; count > 0; block = block->cont) {
    const std::size_t cut = std::min(octetsIn(block), count);
    block->rptr += cut;
    count -= cut;
  }
}

void trimBack(const Run& run, std::size_t count) {
  // Works from what stays: cutting 7 from blocks of 5 and 10 keeps 8, so the first block keeps its
  // 5 and the second keeps 3.
  std::size_t keep = run.octets - count;
  for (Buffer* block = run.first; block != run.end; block = block->cont) {
    if (keep == 0) {
      block->rptr = block->wptr;
      continue;
    }
    block->wptr = block->rptr + std::min(octetsIn(block), keep);
    // octetsIn now gives the shortened length, so this subtracts just what the block kept and
    // cannot go below 0.
    keep -= octetsIn(block);
  }
}

// A failure on the first block is reported with the code, and on a later one with the next.
Buffer* cloneChain(const Buffer* chain, Buffer* (*clone)(const Buffer*), S32 code,
                   const char* text) {
  Buffer* first = nullptr;
  Buffer** link = &first;
  do {
    *link = clone(chain);
    if (*link == nullptr) {
      resourceError(first == nullptr ? code : code + 1, text);
      // The failed clone stored null in the last link, so the partial chain ends there and this
      // frees clones only, even where ssDupB had copied a link into the source chain.
      ssFreeChain(first);
      return nullptr;
    }
    // The next clone overwrites this link, which in a duplicate still points to the source's next
    // block.
    link = &(*link)->cont;
    chain = chain->cont;
  } while (chain != nullptr);
  return first;
}

Buffer* nullChain(S32 code) {
  badArgument(code, "Null pointer");
  return nullptr;
}

}  // namespace

Buffer* ssCopyChain(const Buffer* chain) {
  if (chain == nullptr) return nullChain(330);
  return cloneChain(chain, ssCopyB, 331, "ssCopyB() failed");
}

// A null chain is reported twice: by ssDupB, and then here with 337.
Buffer* ssDupChain(const Buffer* chain) {
  return cloneChain(chain, ssDupB, 337, "ssDupB() failed");
}

// Each link is read before its block is freed. A null chain is simply empty.
void ssFreeChain(Buffer* chain) {
  while (chain != nullptr) ssFreeB(std::exchange(chain, chain->cont));
}

// The block may bring its own chain along, but must not be in this one already, or the links would
// form a ring.
void ssAppendB(Buffer* chain, Buffer* block) {
  if (chain == nullptr || block == nullptr) {
    badArgument(345, "Null pointer");
    return;
  }
  while (chain->cont != nullptr) chain = chain->cont;
  chain->cont = block;
}

Buffer* ssDetachNext(Buffer* block) {
  return block != nullptr ? std::exchange(block->cont, nullptr) : nullChain(349);
}

// Lets ssRemoveB tell a missing block from null, which it returns when the only block was removed.
Buffer* notInChain() { return std::bit_cast<Buffer*>(~std::uintptr_t{0}); }

Buffer* ssRemoveB(Buffer* chain, Buffer* block) {
  if (chain == nullptr || block == nullptr) return nullChain(348);
  // Walks the links rather than the blocks, so the first block needs no special case: unlinking it
  // changes chain itself. The removed block is not freed and stays with the caller.
  for (Buffer** link = &chain; *link != nullptr; link = &(*link)->cont) {
    if (*link != block) continue;
    *link = ssDetachNext(block);
    return chain;
  }
  return notInChain();
}

U32 ssChainDataLen(const Buffer* chain) {
  U32 length = 0;
  for (; chain != nullptr; chain = chain->cont) {
    // The comparison keeps a block whose wptr is behind its rptr from adding a huge unsigned
    // length.
    if (isDataBuffer(chain) && chain->wptr > chain->rptr) length += octetsIn(chain);
  }
  return length;
}

bool ssGatherChain(Buffer* chain, S32 length) {
  if (chain == nullptr) {
    badArgument(346, "Null pointer");
    return false;
  }
  if (length < kGatherAll) {
    badArgument(347, "Invalid length", length);
    return false;
  }
  const Run run = runFrom(chain);
  const std::size_t wanted = length == kGatherAll ? run.octets : length;
  if (wanted > run.octets) return false;
  if (wanted <= octetsIn(chain)) return true;
  if (isShared(chain)) return false;  // its data area is about to be released
  // Taken before the chain is touched, so a failure here leaves it as it was.
  Buffer* gathered = ssAllocB(static_cast<S32>(wanted), 0);
  if (gathered == nullptr) return false;

  gathered->wptr = std::copy(chain->rptr, chain->wptr, gathered->wptr);
  // The run holds enough octets, so cont is not null here. Gathering 7 from blocks of 4, 6 and 10
  // takes all 4, then 3 of the 6, and leaves 3 in the second block.
  while (octetsIn(gathered) < wanted) {
    Buffer* block = chain->cont;
    const std::size_t count = std::min(octetsIn(block), wanted - octetsIn(gathered));
    gathered->wptr = std::copy_n(block->rptr, count, gathered->wptr);
    block->rptr += count;
    if (octetsIn(block) > 0) break;
    chain->cont = block->cont;
    ssFreeB(block);
  }

  // Swapping the contents keeps the first block's header and its cont, so the caller's pointer
  // stays valid. The old area moves to gathered together with its free routine, and is released
  // with it.
  std::swap(chain->rptr, gathered->rptr);
  std::swap(chain->wptr, gathered->wptr);
  std::swap(chain->datap->base, gathered->datap->base);
  std::swap(chain->datap->lim, gathered->datap->lim);
  std::swap(chain->datap->freeRoutine, gathered->datap->freeRoutine);
  ssFreeB(gathered);
  return true;
}

bool ssTrimChain(Buffer* chain, S32 length) {
  if (chain == nullptr) {
    badArgument(325, "Null pointer");
    return false;
  }
  const bool fromFront = length >= 0;
  const Run run = fromFront ? runFrom(chain) : lastRun(chain);
  // Negated in 64 bits, because the lowest S32 has no positive counterpart in 32.
  const auto count = static_cast<std::size_t>(fromFront ? S64{length} : -S64{length});
  if (count > run.octets) return false;
  (fromFront ? trimFront : trimBack)(run, count);
  return true;
}

}  // namespace qvl
