// The message-block layer: blocks whose header and data area are separate pieces of memory, linked
// through cont into chains. Messages share their data through ssDupB. A function that returns a
// block returns null on failure; priorities are not used.
#pragma once

#include "services/message/message.h"

namespace qvl {

// Chooses the regions of the headers and of the data areas; both begin as the default region.
Result ssSetStrmRegions(Region headerRegion, Region dataRegion);

// An empty block with a data area of size octets, or none when size is not above 0.
Buffer* ssAllocB(S32 size, U32 priority);
// An empty block over the caller's area, which the routine releases when the last reference goes.
Buffer* ssAttachB(U8* area, S32 size, U32 priority, FreeRoutine* freeRoutine);
// Whether a block of that size can be had.
bool ssProbeAllocB(S32 size, U32 priority);
void ssFreeB(Buffer* block);
void ssFreeChain(Buffer* chain);

// Another header over the same data area, with the same links. An area takes 255 references.
Buffer* ssDupB(const Buffer* block);
Buffer* ssDupChain(const Buffer* chain);
// A block of the same size with a copy of the octets.
Buffer* ssCopyB(const Buffer* block);
Buffer* ssCopyChain(const Buffer* chain);

void ssAppendB(Buffer* chain, Buffer* block);
// Cuts the chain behind the block and returns the rest.
Buffer* ssDetachNext(Buffer* block);
// Unlinks the block and returns what is left of the chain, or notInChain().
Buffer* ssRemoveB(Buffer* chain, Buffer* block);
// The address with all bits set, which no block has.
Buffer* notInChain();

// The octets in the chain's data blocks.
U32 ssChainDataLen(const Buffer* chain);

constexpr S32 kGatherAll = -1;
// Brings length octets of the leading blocks of one bufType into the first block.
bool ssGatherChain(Buffer* chain, S32 length);
// Removes length octets from the front, or -length from the end, within blocks of one bufType.
bool ssTrimChain(Buffer* chain, S32 length);

}  // namespace qvl
