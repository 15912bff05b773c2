// The posted form of the call-control primitives.
#include <cstring>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "interfaces/codec_fixture.h"
#include "interfaces/int/event_packing.h"
#include "interfaces/int/int.h"

namespace qvl::test {
namespace {

constexpr S16 kSap = 0x0102;
constexpr U32 kSuInst = 0x0A0B0C0D;
constexpr U32 kSpInst = 0xF1F2F3F4;
constexpr S16 kDChan = -2;
constexpr U8 kCes = 0xFF;
constexpr U8 kType = 0x17;
constexpr S16 kAction = 0x0304;

struct Expected {
  int event;
  const char* items;  // in hexadecimal; * is the event structure
  int firstUnpackCode;
};

class CallControlCodec : public CodecTest {
 protected:
  // The primitive's octets, and the error code of each of its items when that is cut short.
  template <typename Handler, typename... Args>
  void check(const Expected& expected, Handler* pack, Result (*unpack)(Handler*, Pst*, Buffer*),
             Args... args) {
    SCOPED_TRACE(expected.event);
    const Message event = messageOf({});
    (packIfEvent(args, event.get()), ...);

    Octets octets;
    std::vector<int> codes;
    std::istringstream items(expected.items);
    int code = expected.firstUnpackCode;
    for (std::string item; items >> item; ++code) {
      const Octets image = item == "*" ? octetsOf(event.get()) : hex(item);
      octets.insert(octets.end(), image.begin(), image.end());
      codes.resize(octets.size(), code);
    }
    expectPosted({expected.event, octets}, pack, unpack, args...);
    EXPECT_EQ(truncationCodes(octets, pack, unpack), codes);
  }

  // The codes that a request's packer and its check for a direct call report, in that order, for
  // arguments that both must refuse.
  template <typename... Args>
  std::pair<int, int> refusals(Result (*pack)(Pst*, Args...),
                               Result (*directCheck)(const Pst*, Args...),
                               std::type_identity_t<Args>... args) {
    EXPECT_EQ(pack(&pst, args...), kFailed);
    const int packed = takePackingFailure(kFailed);
    EXPECT_EQ(directCheck(&pst, args...), kFailed);
    return {packed, takePackingFailure(kFailed)};
  }

  template <typename Arg>
  static void packIfEvent([[maybe_unused]] Arg arg, [[maybe_unused]] Buffer* mBuf) {
    if constexpr (std::is_pointer_v<Arg>) packRecord(arg, mBuf);
  }

  ConEvnt conEvnt{.sndCmplt{{1}}};
  CnStEvnt cnStEvnt{.signal{{1}, {1, QVL_SIGNAL_BUSY_TONE}}};
  DiscEvnt discEvnt{.cause{{.eh{1}, .causeVal{1, QVL_CAUSE_USER_BUSY}}}};
  RelEvnt relEvnt{.display{{1}, {.pres = 1, .len = 2, .val{'h', 'i'}}}};
  InfoEvnt infoEvnt{.moreData{{1}}};
  SsHlEvnt ssHlEvnt{.callId{{1}}};
  RmRtEvnt rmRtEvnt{.callId{{1}}};
  StaEvnt staEvnt{.callState{{1}, {1, QVL_CALL_STATE_ACTIVE}}};
  SrvEvnt srvEvnt{.chgStatus{{1}}};
  RstEvnt rstEvnt{.restartInd{{1}, {1, QVL_RESTART_CLASS_ALL_INTERFACES}}};
  FacEvnt facEvnt{.facMode{{1}}};
};

TEST_F(CallControlCodec, RequestsHaveTheirOctetsAndRefuseEveryTruncation) {
  check({4, "0201 0403", 326}, cmPkIntBndReq, cmUnpkIntBndReq, kSap, kAction);
  check({8, "0201 0403", 328}, cmPkIntUbndReq, cmUnpkIntUbndReq, kSap, kAction);
  check({12, "0201 0D0C0B0A * FEFF FF", 332}, cmPkIntConReq, cmUnpkIntConReq, kSap, kSuInst,
        &conEvnt, kDChan, kCes);
  check({15, "0201 0D0C0B0A F4F3F2F1 * FEFF FF", 337}, cmPkIntConRsp, cmUnpkIntConRsp, kSap,
        kSuInst, kSpInst, &cnStEvnt, kDChan, kCes);
  check({88, "0201 0D0C0B0A F4F3F2F1 * 17 FEFF FF", 343}, cmPkIntCnStReq, cmUnpkIntCnStReq, kSap,
        kSuInst, kSpInst, &cnStEvnt, kType, kDChan, kCes);
  check({115, "0201 0D0C0B0A F4F3F2F1 * FEFF FF", 350}, cmPkIntSetupComp, cmUnpkIntSetupComp, kSap,
        kSuInst, kSpInst, &cnStEvnt, kDChan, kCes);
  check({16, "0201 0D0C0B0A F4F3F2F1 *", 356}, cmPkIntDiscReq, cmUnpkIntDiscReq, kSap, kSuInst,
        kSpInst, &discEvnt);
  check({92, "0201 0D0C0B0A F4F3F2F1 *", 360}, cmPkIntRelReq, cmUnpkIntRelReq, kSap, kSuInst,
        kSpInst, &relEvnt);
  check({20, "0201 0D0C0B0A F4F3F2F1 *", 391}, cmPkIntDatReq, cmUnpkIntDatReq, kSap, kSuInst,
        kSpInst, &infoEvnt);
  check({96, "0201 0D0C0B0A F4F3F2F1 * 0403", 364}, cmPkIntSsHlReq, cmUnpkIntSsHlReq, kSap, kSuInst,
        kSpInst, &ssHlEvnt, kAction);
  check({99, "0201 0D0C0B0A F4F3F2F1 * 0403", 369}, cmPkIntSsHlRsp, cmUnpkIntSsHlRsp, kSap, kSuInst,
        kSpInst, &ssHlEvnt, kAction);
  check({100, "0201 0D0C0B0A F4F3F2F1 * 0403 FEFF FF", 374}, cmPkIntRmRtReq, cmUnpkIntRmRtReq, kSap,
        kSuInst, kSpInst, &rmRtEvnt, kAction, kDChan, kCes);
  check({103, "0201 0D0C0B0A F4F3F2F1 * 0403", 381}, cmPkIntRmRtRsp, cmUnpkIntRmRtRsp, kSap,
        kSuInst, kSpInst, &rmRtEvnt, kAction);
  check({40, "0201 0D0C0B0A F4F3F2F1 *", 395}, cmPkIntFlcReq, cmUnpkIntFlcReq, kSap, kSuInst,
        kSpInst, &staEvnt);
  check({104, "0201 0D0C0B0A F4F3F2F1 * 17 FEFF FF", 400}, cmPkIntFacReq, cmUnpkIntFacReq, kSap,
        kSuInst, kSpInst, &facEvnt, kType, kDChan, kCes);
  check({108, "17 * F4F3F2F1 0D0C0B0A 0201", 386}, cmPkIntStaReq, cmUnpkIntStaReq, kSap, kSuInst,
        kSpInst, &staEvnt, kType);
  check({112, "0201 * FEFF FF", 407}, cmPkIntSrvReq, cmUnpkIntSrvReq, kSap, &srvEvnt, kDChan, kCes);
  check({44, "0201 * FEFF FF 17", 411}, cmPkIntRstReq, cmUnpkIntRstReq, kSap, &rstEvnt, kDChan,
        kCes, kType);
}

TEST_F(CallControlCodec, IndicationsHaveTheirOctetsAndRefuseEveryTruncation) {
  check({116, "0201 17", 330}, cmPkIntBndCfm, cmUnpkIntBndCfm, kSap, kType);
  check({14, "0201 0D0C0B0A F4F3F2F1 * FEFF FF", 491}, cmPkIntConInd, cmUnpkIntConInd, kSap,
        kSuInst, kSpInst, &conEvnt, kDChan, kCes);
  check({13, "0201 0D0C0B0A F4F3F2F1 * FEFF FF", 497}, cmPkIntConCfm, cmUnpkIntConCfm, kSap,
        kSuInst, kSpInst, &cnStEvnt, kDChan, kCes);
  check({90, "0201 0D0C0B0A F4F3F2F1 * 17 FEFF FF", 503}, cmPkIntCnStInd, cmUnpkIntCnStInd, kSap,
        kSuInst, kSpInst, &cnStEvnt, kType, kDChan, kCes);
  check({18, "0201 0D0C0B0A F4F3F2F1 *", 510}, cmPkIntDiscInd, cmUnpkIntDiscInd, kSap, kSuInst,
        kSpInst, &discEvnt);
  check({94, "0201 0D0C0B0A F4F3F2F1 *", 514}, cmPkIntRelInd, cmUnpkIntRelInd, kSap, kSuInst,
        kSpInst, &relEvnt);
  check({22, "0201 0D0C0B0A F4F3F2F1 *", 518}, cmPkIntDatInd, cmUnpkIntDatInd, kSap, kSuInst,
        kSpInst, &infoEvnt);
  check({98, "0201 0D0C0B0A F4F3F2F1 * 0403", 526}, cmPkIntSsHlInd, cmUnpkIntSsHlInd, kSap, kSuInst,
        kSpInst, &ssHlEvnt, kAction);
  check({97, "0201 0D0C0B0A F4F3F2F1 * 0403", 531}, cmPkIntSsHlCfm, cmUnpkIntSsHlCfm, kSap, kSuInst,
        kSpInst, &ssHlEvnt, kAction);
  check({102, "0201 0D0C0B0A F4F3F2F1 * 0403", 536}, cmPkIntRmRtInd, cmUnpkIntRmRtInd, kSap,
        kSuInst, kSpInst, &rmRtEvnt, kAction);
  check({101, "0201 0D0C0B0A F4F3F2F1 * 0403", 541}, cmPkIntRmRtCfm, cmUnpkIntRmRtCfm, kSap,
        kSuInst, kSpInst, &rmRtEvnt, kAction);
  check({106, "0201 0D0C0B0A F4F3F2F1 * 17 FEFF FF", 546}, cmPkIntFacInd, cmUnpkIntFacInd, kSap,
        kSuInst, kSpInst, &facEvnt, kType, kDChan, kCes);
  check({109, "0201 0D0C0B0A F4F3F2F1 *", 522}, cmPkIntStaCfm, cmUnpkIntStaCfm, kSap, kSuInst,
        kSpInst, &staEvnt);
  check({114, "0201 * FEFF FF", 553}, cmPkIntSrvInd, cmUnpkIntSrvInd, kSap, &srvEvnt, kDChan, kCes);
  check({113, "0201 * FEFF FF", 557}, cmPkIntSrvCfm, cmUnpkIntSrvCfm, kSap, &srvEvnt, kDChan, kCes);
  check({45, "0201 * FEFF FF 17", 561}, cmPkIntRstCfm, cmUnpkIntRstCfm, kSap, &rstEvnt, kDChan,
        kCes, kType);
  check({46, "0201 * FEFF FF 17", 566}, cmPkIntRstInd, cmUnpkIntRstInd, kSap, &rstEvnt, kDChan,
        kCes, kType);

  EXPECT_EQ(cmPkIntFlcInd(&pst, kSap, kSuInst, kSpInst, &staEvnt), kOk);
  EXPECT_EQ(takePosts(), (Posts{{42, hex("0201 0D0C0B0A F4F3F2F1 00 01010A00 00000000 00")}}));
}

TEST_F(CallControlCodec, HandlerGetsAClearedStructureAndSurplusOctetsAreIgnored) {
  const Octets restart = hex("01 00 01 01 07 00 00 02 00 00 00");
  EXPECT_EQ(cmPkIntRstReq(&pst, 1, &rstEvnt, 2, 0, 0), kOk);
  EXPECT_EQ(takePosts(), (Posts{{44, restart}}));

  static RstEvnt received;
  const auto keep = [](Pst*, S16, RstEvnt* evnt, S16, U8, U8) {
    received = *evnt;
    std::memset(evnt, 0xEE, sizeof *evnt);  // for the next delivery to find on its stack
    return kFailed;
  };
  Octets longer = restart;
  longer.push_back(0x55);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(cmUnpkIntRstReq(keep, &pst, messageOf(longer).release()), kOk);
    EXPECT_EQ(std::memcmp(&received, &rstEvnt, sizeof received), 0);
  }
}

TEST_F(CallControlCodec, AStringBeyondItsTokenGoesNeitherOutNorIn) {
  conEvnt.calledNmb = {.eh{1}, .nmbDigits{.pres = 1, .len = 33}};
  EXPECT_EQ(cmPkIntConReq(&pst, kSap, kSuInst, &conEvnt, kDChan, kCes), kFailed);
  EXPECT_EQ(takePackingFailure(kFailed), 9);
  staEvnt.display = {{1}, {.pres = 1, .len = 137}};
  EXPECT_EQ(cmPkIntStaReq(&pst, kSap, kSuInst, kSpInst, &staEvnt, kType), kFailed);
  EXPECT_EQ(takePackingFailure(kFailed), 79);
  EXPECT_EQ(pst.event, 0);

  Octets display = hex("0100 00 01 01 89");
  display.resize(200);
  EXPECT_EQ(cmUnpkIntRstReq(cmPkIntRstReq, &pst, messageOf(display).release()), kFailed);
  EXPECT_EQ(takeErrorCodes(), std::vector{412});
  EXPECT_EQ(takePosts(), Posts{});
}

// A request that Q.931 is given directly is refused where its packer would refuse it posted, and
// reported at the same step: the event's, counted down from the packer's first code.
TEST_F(CallControlCodec, ADirectRequestIsRefusedAsItsPackerRefusesIt) {
  const IeDisplay display{{1}, {.pres = 1, .len = 35}};  // one beyond the 34 that Q.931 writes
  conEvnt.display = cnStEvnt.display = discEvnt.display = relEvnt.display = display;
  ssHlEvnt.display = rmRtEvnt.display = staEvnt.display = rstEvnt.display = display;
  infoEvnt.userUserLong = {{1}, {}, {.pres = 1, .len = 252}};
  srvEvnt.chnlId = {.eh{1}, .chanNmbSlotMap{.pres = 1, .len = 33}};
  facEvnt.calledNmb = {.eh{1}, .nmbDigits{.pres = 1, .len = 33}};

  const std::vector<std::pair<int, int>> codes{
      refusals(cmPkIntConReq, cmChkIntConReq, kSap, kSuInst, &conEvnt, kDChan, kCes),
      refusals(cmPkIntConRsp, cmChkIntConRsp, kSap, kSuInst, kSpInst, &cnStEvnt, kDChan, kCes),
      refusals(cmPkIntCnStReq, cmChkIntCnStReq, kSap, kSuInst, kSpInst, &cnStEvnt, kType, kDChan,
               kCes),
      refusals(cmPkIntSetupComp, cmChkIntSetupComp, kSap, kSuInst, kSpInst, &cnStEvnt, kDChan,
               kCes),
      refusals(cmPkIntDiscReq, cmChkIntDiscReq, kSap, kSuInst, kSpInst, &discEvnt),
      refusals(cmPkIntRelReq, cmChkIntRelReq, kSap, kSuInst, kSpInst, &relEvnt),
      refusals(cmPkIntDatReq, cmChkIntDatReq, kSap, kSuInst, kSpInst, &infoEvnt),
      refusals(cmPkIntSsHlReq, cmChkIntSsHlReq, kSap, kSuInst, kSpInst, &ssHlEvnt, kAction),
      refusals(cmPkIntSsHlRsp, cmChkIntSsHlRsp, kSap, kSuInst, kSpInst, &ssHlEvnt, kAction),
      refusals(cmPkIntRmRtReq, cmChkIntRmRtReq, kSap, kSuInst, kSpInst, &rmRtEvnt, kAction, kDChan,
               kCes),
      refusals(cmPkIntRmRtRsp, cmChkIntRmRtRsp, kSap, kSuInst, kSpInst, &rmRtEvnt, kAction),
      refusals(cmPkIntFlcReq, cmChkIntFlcReq, kSap, kSuInst, kSpInst, &staEvnt),
      refusals(cmPkIntFacReq, cmChkIntFacReq, kSap, kSuInst, kSpInst, &facEvnt, kType, kDChan,
               kCes),
      refusals(cmPkIntStaReq, cmChkIntStaReq, kSap, kSuInst, kSpInst, &staEvnt, kType),
      refusals(cmPkIntSrvReq, cmChkIntSrvReq, kSap, &srvEvnt, kDChan, kCes),
      refusals(cmPkIntRstReq, cmChkIntRstReq, kSap, &rstEvnt, kDChan, kCes, kType)};
  // The event is the third item, or the fourth, or the second; the status request's lies second,
  // behind its type, so its code is 80 - 1.
  const std::vector<std::pair<int, int>> expected{
      {9, 9},   {14, 14}, {21, 21}, {27, 27}, {31, 31}, {35, 35}, {39, 39}, {44, 44},
      {49, 49}, {56, 56}, {61, 61}, {65, 65}, {72, 72}, {79, 79}, {83, 83}, {88, 88}};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(takePosts(), Posts{});
}

TEST_F(CallControlCodec, ARefusedPostIsAFailure) {
  pst.dstEnt = ENT_LD;  // which has no task here
  EXPECT_NE(cmPkIntConReq(&pst, kSap, kSuInst, &conEvnt, kDChan, kCes), kOk);
}

}  // namespace
}  // namespace qvl::test
