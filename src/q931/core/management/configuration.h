// What the elements of a configuration request share. Each element is checked in full before
// anything is changed, so a refusal leaves the layer as it was.
#pragma once

#include <algorithm>
#include <utility>

#include "q931/core/management/reply.h"

namespace qvl {

// The selectors of the posts to LAPD and to call control are below this.
constexpr U8 kNmbSelectors = 4;

// The messages of a post come from its region and pool, and only the one region is registered: on
// another, no message of the post could be built. Only these pools of it have a size, and so a
// memory level to read: with a resThr, calls are taken against the level of the post's pool, and on
// a post of another each would be refused as congested (cause 42), the host's connect requests on
// an upper SAP and the peer's SETUPs on an interface.
constexpr bool givesBuffers(const auto& cfg) {
  return cfg.region == QVL_REGION_DEFAULT && cfg.pool <= QVL_POOL_1600;
}

Reason inDLSAPCfgHandler(const InDlSapCfg& cfg);
Reason inCtldSapCfgHandler(const InDlSapCfg& cfg);

constexpr bool isKnownVariant(S16 swtch) {
  return std::in_range<U8>(swtch) && kKnownVariants.has(static_cast<U8>(swtch));
}

// The length of an absent string means nothing, and a posted request does not carry it.
constexpr bool isOverlong(const TknStr24& text) {
  return text.pres != QVL_ABSENT && text.len > sizeof text.val;
}

// The records of an upper SAP and of an interface have these fields under the same names.

bool hasOverlongText(const auto& cfg) {
  return cfg.dfltCgNmbLen > QVL_Q931_MAX_DIGITS || isOverlong(cfg.sapStr);
}

DefaultCallingNumber defaultNumberOf(const auto& cfg) {
  return {.dfltCgPres = cfg.dfltCgNmb != 0,
          .dfltCgType = cfg.dfltCgTypeNmb,
          .dfltCgPlan = cfg.dfltCgNmbPlan,
          .dfltCgPresInd = cfg.dfltCgPresInd,
          .dfltCgLen = cfg.dfltCgNmbLen,
          .dfltCgDgts = std::to_array(cfg.dfltCgNmbDigits)};
}

Pst postOf(const auto& cfg, U16 dstProcId, U8 dstEnt, U8 dstInst) {
  Pst post = fromLayer({});
  post.dstProcId = dstProcId;
  post.dstEnt = dstEnt;
  post.dstInst = dstInst;
  post.prior = cfg.prior;
  post.route = cfg.route;
  post.region = cfg.region;
  post.pool = cfg.pool;
  post.selector = cfg.selector;
  return post;
}

}  // namespace qvl
