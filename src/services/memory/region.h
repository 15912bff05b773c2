// Memory regions: where all of the stack's memory comes from. SGetSBuf and SPutSBuf, the calls for
// control blocks and tables, are exports and declared in qvl_isdn/services.h.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/services.h"

namespace qvl {

using Region = U8;
using Pool = U8;

constexpr Region kMaxRegions = 2;
constexpr Pool kMaxPools = 8;
constexpr Region kDefaultRegion = 0;  // the only one that start-up registers
constexpr Pool kDefaultPool = 0;

// Release gives the block back where the free function would take it, and otherwise refuses it
// without the sanitizer's report of a second release: for a caller whose mistake is an error.
enum class RegionAction : U8 { ToPhysical = 1, CheckResources = 2, Release = 3 };

// The two levels that a caller compares the free tenths with: whether they are below `below`, and
// whether they are above `above`.
struct LevelThresholds {
  S16 below;
  S16 above;
};

// The arguments of a region's control function; each action reads its own pair.
struct RegionControl {
  const U8* vAddr = nullptr;  // ToPhysical: this address...
  U8** pAddr = nullptr;       // ...is translated into here
  U32 size = 0;               // CheckResources: of the memory for blocks of this size...
  S16* status = nullptr;      // ...so many tenths are free
  U8* block = nullptr;        // Release: this block, of size octets
  // CheckResources: when set, any level that compares with these as the exact one does.
  const LevelThresholds* thresholds = nullptr;
};

// What an allocator registers. Its functions do their own locking.
struct SsRegionInfo {
  void* regCb = nullptr;  // the first argument of each function
  U32 flags = 0;
  U8* start = nullptr;
  U32 size = 0;
  Result (*alloc)(void* regCb, U32* size, U32 flags, U8** block) = nullptr;
  Result (*free)(void* regCb, U8* block, U32 size) = nullptr;
  Result (*ctl)(void* regCb, RegionAction action, RegionControl* control) = nullptr;
};

Result SRegRegion(Region region, const SsRegionInfo* info);
Result SDeregRegion(Region region);

// Takes at least *size octets, not zeroed, and writes back how many were granted.
Result SAlloc(Region region, U32* size, U32 flags, U8** block);
// The size is the one asked for or the one granted.
Result SFree(Region region, U8* block, U32 size);

// Reserves nothing: names the pool that a layer is to pass to SGetSBuf.
Result SGetSMem(Region region, U32 size, Pool* pool);
// Writes how many tenths (0 to 10) of the memory for the pool's buffers are free.
Result SChkRes(Region region, Pool pool, S16* status);
// The same for a caller that only compares them with `thresholds`: it may write another level that
// compares with both as the exact one does, and so spare the count of the threads' cached blocks.
Result SChkResAgainst(Region region, Pool pool, const LevelThresholds& thresholds, S16* status);
// Succeeds when both numbers are in range and the region is registered.
Result SChkRegPool(Region region, Pool pool);

}  // namespace qvl
