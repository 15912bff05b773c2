#include "q931/core/memory.h"

#include <limits>

#include "q931/core/layer.h"
#include "q931/core/report.h"
#include "qvl_isdn/services.h"

namespace qvl {
namespace {

Retirement* retiredBlocks = nullptr;

}  // namespace

void* takeMemory(std::size_t size) {
  U8* memory = nullptr;
  if (size > std::numeric_limits<U32>::max()) return nullptr;
  if (SGetSBuf(inLayer.region, inLayer.pool, &memory, static_cast<U32>(size)) != kOk)
    return nullptr;
  return memory;
}

bool returnMemory(void* memory, std::size_t size) {
  return SPutSBuf(inLayer.region, inLayer.pool, static_cast<U8*>(memory), static_cast<U32>(size)) ==
         kOk;
}

void enlistRetired(Retirement& retirement) {
  retirement.next = std::exchange(retiredBlocks, &retirement);
}

void returnRetiredBlocks() {
  while (retiredBlocks != nullptr) {
    const Retirement retired = *retiredBlocks;
    retiredBlocks = retired.next;
    if (!retired.dispose(retired.block)) {
      logNoResource(retired.fault->code, kFailed, retired.fault->text);
    }
  }
}

}  // namespace qvl
