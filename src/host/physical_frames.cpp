// The frame path between the host and LAPD: one copy and one turn of the span's lock each way.
#include "host/callbacks.h"
#include "host/life_cycle.h"
#include "host/physical.h"
#include "platform/scope_exit.h"
#include "services/message/bytes.h"

namespace qvl {
namespace {

// A host may read this much of a frame to transmit; all but the octets and their number is zero.
struct TransmitArea {
  qvl_l1_frame frame;
  std::array<U8, 12> padding;
};
static_assert(sizeof(TransmitArea) == 320);

void reportReception(L1SpanCb& span, L1MacStaCode status) {
  tellLapd(span, L1UiMacStaInd, raw(status));
}

// Gives an owner of nothing, after a critical error, when there is no memory.
// The octets lie at the end of their buffer, its room in front for suId.
Message copyIntoMessage(std::span<const U8> octets) {
  Message::Missing missing{};
  Message message = Message::create(l1Cb.region, l1Cb.pool, octets, &missing);
  if (message) return message;
  criticalError("l1_data_ind", missing == Message::Missing::ControlBlock
                                   ? "Failed to allocated memory for rx buffer\n"
                                   : "Failed to pack rx buffer\n");
  return message;
}

void l1_data_ind(S16 spanId, const qvl_l1_frame& frame) {
  const U32 len = frame.len;
  if (len < QVL_L1_FRAME_MIN || len > QVL_L1_FRAME_MAX) {
    logMsg(QVL_LOG_NOTICE, "s%d: Invalid Q.921/Q.931 frame - ignoring len:%d\n", spanId,
           static_cast<int>(len));
    return;
  }
  L1SpanCb* span = findSpan(spanId);
  if (span == nullptr) return;

  const HostLock lock(span->lock, __func__);
  if (!span->bound) return;
  if ((frame.flags & QVL_L1_FLAGS_ERROR) != 0) {
    return reportReception(*span, L1MacStaCode::FrameError);
  }
  if ((frame.flags & QVL_L1_FLAGS_NOTICE) != 0) reportReception(*span, L1MacStaCode::FrameNotice);

  Message message = copyIntoMessage({frame.data, len});
  if (!message) return reportReception(*span, L1MacStaCode::CopyFailed);
  L1UiMacDatInd(&span->pst, span->suId, message.release());
}

// Runs without the span's lock, so that the host can report frames and events meanwhile. Leaves
// the message empty, with its buffer's room for the confirm.
L1MacStaCode transmit(const L1SpanCb& span, const Message& message) {
  const ScopeExit emptied([&] {
    if (message) emptyIntoRoom(message.get());
  });
  if (!span.linkUp) {
    logMsg(QVL_LOG_NOTICE, "s%d: Link is down, dropping transmit frame\n", span.spanId);
    return L1MacStaCode::NotSent;
  }
  if (message.length() > QVL_L1_FRAME_MAX) return L1MacStaCode::CopyFailed;

  TransmitArea area{};
  area.frame.len = message.length();
  if (!message || copyOctets(message.get(), area.frame.data) != area.frame.len) {
    criticalError("L1UiMacDatReq", "Failed to unpack mBuf\n");
    return L1MacStaCode::CopyFailed;
  }
  const bool accepted = hostCallbacks.phy_data_req(span.spanId, &area.frame) == kOk;
  return accepted ? L1MacStaCode::Sent : L1MacStaCode::NotSent;
}

}  // namespace

// Every frame is confirmed, sent or not: that is how LAPD gets its credit back. The confirm travels
// in the frame's emptied message, in the room of the frame's own buffer.
Result L1UiMacDatReq(Pst*, S16 spId, Buffer* mBuf) {
  Message message(mBuf);
  L1SpanCb* span = findSpan(spId);
  if (span == nullptr) return kFailed;

  const L1MacStaCode status = transmit(*span, message);

  constexpr U16 kOneFrame = 1;
  const HostLock lock(span->lock, __func__);
  if (span->bound) {
    L1UiMacDatCfm(&span->pst, span->suId, message.release(), raw(status), kOneFrame);
  }
  return status == L1MacStaCode::Sent ? kOk : kFailed;
}

}  // namespace qvl

void qvl_isdn_data_ind(int16_t spanId, qvl_l1_frame* frame) {
  if (frame != nullptr && !qvl::stackIsFreed()) qvl::l1_data_ind(spanId, *frame);
}
