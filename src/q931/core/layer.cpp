/*
 * Holds the layer's general block, resets it, and measures memory against its threshold.
 */
#include "q931/core/layer.h"

#include "interfaces/lin/lin.h"
#include "services/memory/region.h"

namespace qvl {

constinit InLayerCb inLayer;

Result inInitLayerCb(U8 ent, U8 inst, U8 region, U8 reason) {
  // Members not named here fall back to their defaults, so the tables become empty.
  inLayer = {.ent = ent, .inst = inst, .region = region, .reason = reason, .procId = SFndProcId()};
  return kOk;
}

Result inLayerInit(U8 ent, U8 inst, U8 region, U8 reason) {
  return inInitLayerCb(ent, inst, region, reason);
}

bool isMemoryShort(const Pst& pst) {
  S16 level = 0;
  SChkResAgainst(pst.region, pst.pool, {inLayer.memThresh, inLayer.memThresh}, &level);
  // A level equal to the threshold still suffices.
  return level < inLayer.memThresh;
}

}  // namespace qvl
