// The host's requests bound each string as the catalogue does: a string that the codec would not
// write is refused before Q.931 sees it, and one that it would write is let through.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "interfaces/int/event_packing.h"
#include "interfaces/int/int.h"
#include "q931/codec/descriptor.h"
#include "q931/codec/messages.h"
#include "q931/codec/slot.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

union AnyEvent {
  ConEvnt con;
  CnStEvnt cnSt;
  DiscEvnt disc;
  RelEvnt rel;
  InfoEvnt info;
  SsHlEvnt ssHl;
  RmRtEvnt rmRt;
  StaEvnt sta;
  SrvEvnt srv;
  RstEvnt rst;
  FacEvnt fac;
};

// Whether a posted request's packer takes the event structure of that row, which it bounds as it
// packs it.
bool packs(MfMsgIdx row, AnyEvent& e) {
  std::array<U8, kMaxPackedSize> image;
  Walker w(Walker::Direction::Pack, image, {}, true);
  switch (row) {
    case MfMsgIdx::ConEvnt: walk(w, e.con); break;
    case MfMsgIdx::ConRspEvnt:
    case MfMsgIdx::CnStEvnt: walk(w, e.cnSt); break;
    case MfMsgIdx::DiscEvnt: walk(w, e.disc); break;
    case MfMsgIdx::RelEvnt: walk(w, e.rel); break;
    case MfMsgIdx::InfoEvnt: walk(w, e.info); break;
    case MfMsgIdx::SsHlEvnt:
    case MfMsgIdx::SsHlRspEvnt: walk(w, e.ssHl); break;
    case MfMsgIdx::RmRtEvnt:
    case MfMsgIdx::RmRtRspEvnt: walk(w, e.rmRt); break;
    case MfMsgIdx::FlcEvnt:
    case MfMsgIdx::StaEvnt:
    case MfMsgIdx::StaRspEvnt: walk(w, e.sta); break;
    case MfMsgIdx::SrvEvnt: walk(w, e.srv); break;
    case MfMsgIdx::RstEvnt: walk(w, e.rst); break;
    case MfMsgIdx::FacEvnt: walk(w, e.fac); break;
    default: return false;
  }
  return w.ok();
}

// Whether the check of a direct request that carries it lets it through.
bool passesCheck(MfMsgIdx row, AnyEvent& e) {
  const Pst pst{};
  const auto verdict = [&] {
    switch (row) {
      case MfMsgIdx::ConEvnt: return cmChkIntConReq(&pst, 0, 0, &e.con, 0, 0);
      case MfMsgIdx::ConRspEvnt: return cmChkIntConRsp(&pst, 0, 0, 0, &e.cnSt, 0, 0);
      case MfMsgIdx::CnStEvnt: return cmChkIntCnStReq(&pst, 0, 0, 0, &e.cnSt, 0, 0, 0);
      case MfMsgIdx::DiscEvnt: return cmChkIntDiscReq(&pst, 0, 0, 0, &e.disc);
      case MfMsgIdx::RelEvnt: return cmChkIntRelReq(&pst, 0, 0, 0, &e.rel);
      case MfMsgIdx::InfoEvnt: return cmChkIntDatReq(&pst, 0, 0, 0, &e.info);
      case MfMsgIdx::SsHlEvnt: return cmChkIntSsHlReq(&pst, 0, 0, 0, &e.ssHl, 0);
      case MfMsgIdx::SsHlRspEvnt: return cmChkIntSsHlRsp(&pst, 0, 0, 0, &e.ssHl, 0);
      case MfMsgIdx::RmRtEvnt: return cmChkIntRmRtReq(&pst, 0, 0, 0, &e.rmRt, 0, 0, 0);
      case MfMsgIdx::RmRtRspEvnt: return cmChkIntRmRtRsp(&pst, 0, 0, 0, &e.rmRt, 0);
      case MfMsgIdx::FlcEvnt: return cmChkIntFlcReq(&pst, 0, 0, 0, &e.sta);
      case MfMsgIdx::StaEvnt:
      case MfMsgIdx::StaRspEvnt: return cmChkIntStaReq(&pst, 0, 0, 0, &e.sta, 0);
      case MfMsgIdx::SrvEvnt: return cmChkIntSrvReq(&pst, 0, &e.srv, 0, 0);
      case MfMsgIdx::RstEvnt: return cmChkIntRstReq(&pst, 0, &e.rst, 0, 0, 0);
      case MfMsgIdx::FacEvnt: return cmChkIntFacReq(&pst, 0, 0, 0, &e.fac, 0, 0, 0);
      default: return kFailed;
    }
  };
  return verdict() == kOk;
}

using RequestLimits = ServicesTest;

// Every string of every element of every event, alone in its event, at the most that the codec
// writes and at one octet more, posted and direct. The codec bounds the length that a string claims
// before any hook reshapes it.
TEST_F(RequestLimits, EveryStringIsBoundedAsTheCodecBoundsIt) {
  const auto event = std::make_unique<AnyEvent>();
  const std::pair kTaken{true, true};
  const std::pair kRefused{false, false};
  for (const MfMsgDesc& row : mfEvntTbl) {
    for (const MfPlace& place : row.elmtLst) {
      for (const MfTknDesc& token : place.desc->tknLst) {
        if (token.route != MfTknRoute::String) continue;
        const std::size_t most = std::min<std::size_t>(token.maxLen, stringLimit(token.tknType));
        const std::size_t field = std::min<std::size_t>(token.valueSize, 255);
        SCOPED_TRACE(testing::Message() << "event row " << int{raw(row.msgIdx)} << ", element "
                                        << std::hex << place.desc->elmtId << std::dec << " at "
                                        << place.offset << ", token at " << token.offset);
        const auto withLength = [&](std::size_t length) {
          std::memset(event.get(), 0, sizeof(AnyEvent));
          U8* record = recordAt(event.get(), place);
          record[0] = QVL_PRESENT;
          record[token.offset] = QVL_PRESENT;
          record[token.offset + 1] = static_cast<U8>(length);
          return std::pair{packs(row.msgIdx, *event), passesCheck(row.msgIdx, *event)};
        };
        EXPECT_EQ(withLength(std::min(most, field)), kTaken);
        EXPECT_EQ(takeErrorTexts(), std::vector<std::string>{});
        if (most < field) {
          EXPECT_EQ(withLength(most + 1), kRefused);
          EXPECT_EQ(takeErrorTexts(), std::vector<std::string>{"Packing failure"});
        }
      }
    }
  }
}

}  // namespace
}  // namespace qvl::test
