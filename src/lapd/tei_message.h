// The messages of TEI management (Q.921 clause 5.3.6).
#pragma once

#include <array>
#include <optional>
#include <span>

#include "lapd/blocks.h"
#include "lapd/report.h"

namespace qvl::lapd {

enum class BdTeiMsgType : U8 {
  Request = 1,
  Assigned,
  Denied,
  CheckRequest,
  CheckResponse,
  Remove,
  Verify,
};

// The entity identifier, Ri and the type, which the action indicators (Ai) follow.
constexpr std::size_t kTeiMessageHead = 4;
constexpr std::size_t kMostActionIndicators = 127;

struct TeiMessage {
  U16 ri = 0;
  BdTeiMsgType type{};
  std::array<U8, kMostActionIndicators> aiList{};
  std::size_t aiCount = 0;  // at least 1

  std::span<const U8> ais() const { return {aiList.data(), aiCount}; }
  U8 firstAi() const { return aiList[0]; }
  bool names(U8 tei) const;
  // Also true when the message is for all TEIs.
  bool concerns(U8 tei) const { return names(tei) || names(kGroupTei); }
};

// Nothing for a message that is too short or too long, is for another entity, or has its last
// action indicator elsewhere than at its end.
std::optional<TeiMessage> decodeTeiMessage(std::span<const U8> octets);

// An owner of nothing when memory has run out. There must be at least one action indicator.
Message bdBldMngtMsg(const BdPhyLnkCb& link, U16 ri, BdTeiMsgType type, std::span<const U8> ais);

// Builds a message and sends it; `refused` is logged when the link cannot carry it. True if the
// link took it, to send or to queue.
bool sendTeiMessage(const BdPhyLnkCb& link, U16 ri, BdTeiMsgType type, std::span<const U8> ais,
                    const Fault& refused);
inline bool sendTeiMessage(const BdPhyLnkCb& link, U16 ri, BdTeiMsgType type, U8 ai,
                           const Fault& refused) {
  return sendTeiMessage(link, ri, type, {&ai, 1}, refused);
}

// What each side does with a message that it has received.
Result receiveAsUser(BdPhyLnkCb& link, const TeiMessage& message);
void receiveAsNetwork(BdPhyLnkCb& link, const TeiMessage& message);

}  // namespace qvl::lapd
