// The layer's general block, and the tables that find all others.
#pragma once

#include <span>

#include "q931/core/blocks.h"

namespace qvl {

// For which kind of call a B channel is being selected.
enum class SelectionDirection : U8 { None = 0, ReceivedSetup = 1, ConnectRequest = 2 };

struct InLayerCb {
  U8 ent = 0;
  U8 inst = 0;
  U8 region = 0;
  U8 pool = 0;
  U8 reason = 0;
  U16 procId = 0;
  bool smCfg = false;  // the general configuration is done
  bool acntOn = false;
  bool ustaOn = true;
  U32 trcMask = 0;
  Pst lmPst{};

  // All 0, and all tables empty, without a general configuration.
  S16 nmbSaps = 0;
  S16 nmbLnks = 0;
  U16 nmbCes = 0;
  U32 nmbCalls = 0;
  U32 nmbBChan = 0;
  S16 memThresh = 0;
  S16 tmrRes = 0;
  std::span<InTSap*> inTSapLst;        // by spId
  std::span<InPcb*> inPcbLst;          // by interface id; null for one without a D channel
  std::span<InCtldPcb*> inCtldPcbLst;  // by interface id
  std::span<InBearProf> inBearProfLst;

  SelectionDirection inChnSelDir = SelectionDirection::None;
  MfChnlOptions chnlOptions;  // for the encoder; `inChnType11` is set before a request is encoded
};

// Like every block of the layer, it is guarded by the stack lock.
extern InLayerCb inLayer;

// Brings the general block to its state before any configuration.
Result inInitLayerCb(U8 ent, U8 inst, U8 region, U8 reason);

// Whether new calls must be refused for want of memory in the post's pool.
bool isMemoryShort(const Pst& pst);

}  // namespace qvl
