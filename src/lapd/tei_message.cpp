// The messages of TEI management: their coding, and their way through the management DLSAP.
#include "lapd/tei_message.h"

#include <algorithm>

#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/send.h"
#include "lapd/tei_management.h"
#include "services/message/bytes.h"

namespace qvl::lapd {
namespace {

constexpr U8 kManagementEntity = 0x0F;
constexpr U8 kLastAiBit = 0x01;

}  // namespace

bool TeiMessage::names(U8 tei) const { return std::ranges::count(ais(), tei) != 0; }

std::optional<TeiMessage> decodeTeiMessage(std::span<const U8> octets) {
  if (octets.size() <= kTeiMessageHead || octets.size() > kTeiMessageHead + kMostActionIndicators ||
      octets[0] != kManagementEntity) {
    return std::nullopt;
  }
  TeiMessage message{.ri = static_cast<U16>(octets[1] << 8 | octets[2]),
                     .type = BdTeiMsgType{octets[3]}};
  const std::span<const U8> indicators = octets.subspan(kTeiMessageHead);
  for (const U8 octet : indicators) {
    message.aiList[message.aiCount++] = octet >> 1;
    const bool last = message.aiCount == indicators.size();
    if (last != ((octet & kLastAiBit) != 0)) return std::nullopt;
  }
  return message;
}

Message bdBldMngtMsg(const BdPhyLnkCb& link, U16 ri, BdTeiMsgType type, std::span<const U8> ais) {
  Message message = Message::create(link.pst.region, link.pst.pool);
  if (!message) {
    logFault({4444, "bdBldMngtMsg(): SGetMsg failed\n", ERRCLS_ADD_RES}, kNoResources);
    return {};
  }
  const std::array<U8, kTeiMessageHead> head{kManagementEntity, static_cast<U8>(ri >> 8),
                                             static_cast<U8>(ri), raw(type)};
  if (const Result result = appendOctets(message.get(), head); result != kOk) {
    logFault({4445, "bdBldMngtMsg(): SAddPstMsg failed while adding management entity id\n"},
             result);
    return {};
  }
  for (const U8& ai : ais) {
    const U8 octet = ai << 1 | (&ai == &ais.back() ? kLastAiBit : 0);
    if (const Result result = SAddPstMsg(octet, message.get()); result != kOk) {
      logFault({4449, "bdBldMngtMsg(): SAddPstMsg failed while adding action indicator\n"}, result);
      return {};
    }
  }
  return message;
}

bool sendTeiMessage(const BdPhyLnkCb& link, U16 ri, BdTeiMsgType type, std::span<const U8> ais,
                    const Fault& refused) {
  Message message = bdBldMngtMsg(link, ri, type, ais);
  if (!message) return false;
  if (MBDUDatReq(link.lnkNmb, std::move(message)) == kOk) return true;
  logFault(refused, kFailed);
  return false;
}

Result MBDUDatReq(S16 lnkNmb, Message mBuf) {
  static constexpr LinkFaults kFaults{
      {4356, "MBDUDatReq(): invalid link number\n"},
      {4358, "MBDUDatReq(): invalid physical link control block\n"},
      {4359, "MBDUDatReq(): invalid high level state of the physical link control block\n"}};
  if (TraceLine(QVL_TRACE_MANAGEMENT).print("MBDUDatReq(lnkNmb=%d, mBuf)\n", lnkNmb)) {
    SDumpMsg(mBuf.get(), ENT_SM, ENT_LD);
  }
  if (!mBuf) return logFault({4357, "MBDUDatReq(): null pointer to mBuf passed\n"});
  const BdDlSapCb* sap = findSap(findBoundLink(lnkNmb, kFaults), QVL_Q921_SAPI_MANAGEMENT, {});
  if (sap == nullptr) return kFailed;
  if (addHeader(*sap->bcDlc, FrameKind::Ui, mBuf, {4361, "MBDUDatReq(): SAddPreMsg failed\n"}) !=
      kOk) {
    return kFailed;
  }
  sendUnitData(*sap->bcDlc, std::move(mBuf));
  return kOk;
}

Result MBDUDatInd(S16 lnkNmb, Message mBuf) {
  static constexpr LinkFaults kFaults{
      {4454, "MBDUDatInd(): invalid link number\n"},
      {4456, "MBDUDatInd(): invalid link control block\n"},
      {4457, "MBDUDatInd(): high level state of the the MAC SAP is not bound\n"}};
  if (!mBuf) return logFault({4455, "MBDUDatInd(): invalid message buffer mBuf\n"});
  BdPhyLnkCb* link = findBoundLink(lnkNmb, kFaults);
  if (link == nullptr) return kFailed;
  std::array<U8, kTeiMessageHead + kMostActionIndicators + 1> octets{};  // one too many shows
  const std::size_t length = copyOctets(mBuf.get(), octets);
  mBuf.reset();
  const std::optional<TeiMessage> message = decodeTeiMessage({octets.data(), length});
  if (!message) return kOk;
  if (!link->isNetwork()) return receiveAsUser(*link, *message);
  receiveAsNetwork(*link, *message);
  return kOk;
}

}  // namespace qvl::lapd
