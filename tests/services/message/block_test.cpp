// The message-block layer.
#include "services/message/block.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "support/allocation_faults.h"
#include "support/hex.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

using BlockTest = ServicesTest;
using Parts = std::vector<Octets>;
using Chain = std::unique_ptr<Buffer, decltype([](Buffer* chain) { ssFreeChain(chain); })>;

// Builds chains of message blocks from lists of octets, runs an operation on them and turns the
// result back into lists. One list stands for one block, so a comparison covers the content and
// the block boundaries alike. A Chain frees the whole chain it points to, so a block that is
// linked or unlinked has to change owner with it.
Chain chainOf(const Parts& parts) {
  Chain chain;
  for (const Octets& part : parts) {
    Buffer* block = ssAllocB(8, 0);
    block->wptr = std::ranges::copy(part, block->wptr).out;
    chain ? ssAppendB(chain.get(), block) : chain.reset(block);
  }
  return chain;
}

// An emptied block gives an empty part, while a null chain gives no parts at all.
Parts partsOf(const Chain& chain) {
  Parts parts;
  for (const Buffer* block = chain.get(); block != nullptr; block = block->cont) {
    parts.emplace_back(block->rptr, block->wptr);
  }
  return parts;
}

const Parts kThreeParts{{1, 2}, {3}, {4, 5, 6}};

TEST_F(BlockTest, GathersAndTrims) {
  // Gathering 4 octets takes 1 from the third block and drops the used-up second one, whereas
  // trimming keeps emptied blocks. A negative length trims from the end: -5 leaves just the 1.
  // Seven is more than the six octets there, so the chain stays as it was.
  const struct {
    bool (*operation)(Buffer*, S32);
    S32 length;
    bool succeeds;
    Parts parts;
  } cases[] = {
      {ssGatherChain, kGatherAll, true, {{1, 2, 3, 4, 5, 6}}},
      {ssGatherChain, 4, true, {{1, 2, 3, 4}, {5, 6}}},
      {ssGatherChain, 1, true, kThreeParts},
      {ssGatherChain, 7, false, kThreeParts},
      {ssTrimChain, 4, true, {{}, {}, {5, 6}}},
      {ssTrimChain, -5, true, {{1}, {}, {}}},
      {ssTrimChain, 7, false, kThreeParts},
      {ssTrimChain, -7, false, kThreeParts},
  };
  for (const auto& c : cases) {
    const Chain chain = chainOf(kThreeParts);
    EXPECT_EQ(c.operation(chain.get(), c.length), c.succeeds) << c.length;
    EXPECT_EQ(partsOf(chain), c.parts);
  }
}

TEST_F(BlockTest, ARunEndsWhereTheBufferTypeChanges) {
  const Chain chain = chainOf(kThreeParts);
  // Only the first block changes type. The other two hold 1 + 3 = 4 octets, so -5 is too much from
  // the end, and the head has just 2 of the 3 to gather.
  chain->datap->bufType = QVL_BUFFER_MESSAGE;
  EXPECT_EQ(ssChainDataLen(chain.get()), 4U);
  EXPECT_FALSE(ssGatherChain(chain.get(), 3));
  EXPECT_FALSE(ssTrimChain(chain.get(), -5));
  EXPECT_TRUE(ssTrimChain(chain.get(), -4));
  EXPECT_EQ(partsOf(chain), (Parts{{1, 2}, {}, {}}));
}

TEST_F(BlockTest, ACloneOutlivesItsSourceAndAFailedOneLeavesNothing) {
  for (const auto clone : {ssCopyChain, ssDupChain}) {
    // Makes the nth allocation fail, with n rising until the clone completes without reaching it.
    for (U32 n = 1;; ++n) {
      Chain source = chainOf(kThreeParts);
      const AllocationFaults faults(n);
      const Chain cloned(clone(source.get()));
      EXPECT_EQ(partsOf(source), kThreeParts);
      // Freed before the clone is read, so the clone cannot lean on its source.
      source.reset();
      EXPECT_EQ(partsOf(cloned), faults.struck() ? Parts{} : kThreeParts);
      if (!faults.struck()) break;
    }
  }
}

TEST_F(BlockTest, AnAttachedAreaIsReleasedOnceWithItsLastReference) {
  int released = 0;
  FreeRoutine routine{[](void* count) { ++*static_cast<int*>(count); }, &released};
  Octets area(4);
  Chain holder(ssAttachB(area.data(), 4, 0, &routine));
  Chain duplicate(ssDupB(holder.get()));
  ssAppendB(holder.get(), chainOf({{1}}).release());
  EXPECT_FALSE(ssGatherChain(holder.get(), kGatherAll)) << "that would release the shared area";
  holder.reset();
  EXPECT_EQ(released, 0);
  duplicate.reset();
  EXPECT_EQ(released, 1);
}

TEST_F(BlockTest, RemovesABlockFromAnyPlace) {
  const Chain first = chainOf(kThreeParts);
  // The block is still linked in first, so it must be removed before either Chain ends, or it
  // would be freed twice.
  const Chain middle(first->cont);
  EXPECT_EQ(ssRemoveB(first.get(), middle.get()), first.get());
  EXPECT_EQ(ssRemoveB(first.get(), middle.get()), notInChain());
  // Removing the head returns what followed it, which needs an owner of its own.
  const Chain rest(ssRemoveB(first.get(), first.get()));
  EXPECT_EQ(partsOf(rest), (Parts{{4, 5, 6}}));
}

}  // namespace
}  // namespace qvl::test
