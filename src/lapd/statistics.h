// The frame counters of a link.
#pragma once

#include "lapd/blocks.h"

namespace qvl::lapd {

// The counter of the frames of this kind that were sent.
constexpr int sentCounter(FrameKind kind) {
  switch (kind) {
    case FrameKind::Info: return QVL_Q921_CNT_I_SENT;
    case FrameKind::Rr: return QVL_Q921_CNT_RR_SENT;
    case FrameKind::Rnr: return QVL_Q921_CNT_RNR_SENT;
    case FrameKind::Rej: return QVL_Q921_CNT_REJ_SENT;
    case FrameKind::Sabm:
    case FrameKind::Sabme: return QVL_Q921_CNT_SABM_SENT;
    case FrameKind::Disc: return QVL_Q921_CNT_DISC_SENT;
    case FrameKind::Ua: return QVL_Q921_CNT_UA_SENT;
    case FrameKind::Dm: return QVL_Q921_CNT_DM_SENT;
    case FrameKind::Frmr: return QVL_Q921_CNT_FRMR_SENT;
    case FrameKind::Xid: return QVL_Q921_CNT_XID_SENT;
    case FrameKind::Ui: return QVL_Q921_CNT_UI_SENT;
    default: return QVL_Q921_CNT_SPARE;
  }
}

inline void countSent(BdPhyLnkCb& link, FrameKind kind) { ++link.sts[sentCounter(kind)]; }

// The counters of received frames are in the same order as those of sent ones.
inline void countReceived(BdPhyLnkCb& link, FrameKind kind) {
  ++link.sts[kind == FrameKind::Undefined ? QVL_Q921_CNT_UNDEFINED_RECEIVED
                                          : QVL_Q921_CNT_I_RECEIVED + sentCounter(kind)];
}

inline void bdZeroSts(BdPhyLnkCb& link) { link.sts = {}; }

}  // namespace qvl::lapd
