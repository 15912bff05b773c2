// The codecs of LAPD's upper (DAT) and lower (MAC) interfaces.
#include <optional>

#include "interfaces/codec_fixture.h"
#include "interfaces/dat/dat.h"
#include "interfaces/mac/mac.h"
#include "services/message/bytes.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

constexpr Result kHandlerResult = 77;

// Each call makes a new message and gives up its ownership, because a pack call takes the message
// over. The three octets must stay equal to the "A1 A2 A3" that check() appends to the expected
// image.
Buffer* payload() { return messageOf(hex("A1 A2 A3")).release(); }

// Codes expected in the error reports: for the argument packed first, for an empty message, and
// for a message one octet short of its fields. Where `{}` is passed, all three are 0, so the
// reports of those primitives carry no distinguishing code.
struct ErrorCodes {
  int firstPacked;
  int firstUnpacked;
  int lastUnpacked;
};

// Arguments for a second call, whose message, if it has one, cannot take another octet.
template <typename Arg>
Arg orFullMessage(Arg arg) {
  // The first call has used up the payload, so its pointer must not be passed again; a new message
  // at the maximum length takes its place. A literal nullptr is not of type Buffer* and is
  // returned unchanged, like a number.
  if constexpr (std::is_same_v<Arg, Buffer*>) return messageOf(Octets(kMaxMessageLength)).release();
  return arg;
}

// Runs one primitive through the round trip, through every truncation of its fields and through
// one packing failure. The steps share `pst` and the fixture's record of posts, which each step
// leaves empty for the next.
class DataLinkCodec : public CodecTest {
 protected:
  // `fields` is the packed arguments; a message among the arguments must be a payload().
  template <typename Handler, typename... Args>
  void check(int event, const std::string& fields, ErrorCodes expected, Handler* pack,
             Result (*unpack)(Handler*, Pst*, Buffer*), Args... args) {
    SCOPED_TRACE(event);
    // True if any argument has exactly the type Buffer*. The payload's octets are then expected
    // behind the fields, wherever the message stands in the call.
    constexpr bool kHasPayload = (std::is_same_v<Args, Buffer*> || ...);
    expectPosted({event, hex(fields + (kHasPayload ? "A1 A2 A3" : ""))}, pack, unpack, args...);
    // Only the fields are cut short, since a message that ends within its payload still holds
    // every argument. For "0100 02" the lengths tried are 0, 1 and 2.
    const std::vector<int> codes = truncationCodes(hex(fields), pack, unpack);
    EXPECT_EQ(codes.front(), expected.firstUnpacked);
    EXPECT_EQ(codes.back(), expected.lastUnpacked);

    // A new message is the first allocation, and its data the second.
    std::optional<AllocationFaults> faults;
    // Without a payload the codec gets its message but no data for it, so the first argument fails
    // to pack. With a payload the full message causes that failure, and no fault is set because
    // building that message needs allocations too. The optional keeps the fault in force until the
    // end of the function.
    if (!kHasPayload) faults.emplace(2);
    EXPECT_EQ(pack(&pst, orFullMessage(args)...), kNoResources);
    // Arguments are added in front of the message, so the one packed first is the last field of
    // the image.
    EXPECT_EQ(takePackingFailure(kNoResources), expected.firstPacked);
    EXPECT_EQ(takePosts(), Posts{});
  }
};

// Two-octet values lie low octet first, so 1 becomes 0100 and -1 becomes FFFF. The two unpacking
// codes span one code per field: the three fields of event 26 take 69 to 71, the five of event 96
// take 60 to 64.
TEST_F(DataLinkCodec, DatPrimitivesLieInCallOrder) {
  check(26, "0100 0200 03", {1, 69, 71}, cmPkDatBndReq, cmUnpkDatBndReq, 1, 2, 3);
  check(27, "0100 02 0300", {4, 72, 74}, cmPkDatUbndReq, cmUnpkDatUbndReq, 1, 2, 3);
  check(28, "0100 02 03", {7, 75, 77}, cmPkDatConReq, cmUnpkDatConReq, 1, 2, 3);
  check(31, "0100 02 03 FFFF", {21, 92, 95}, cmPkDatDiscReq, cmUnpkDatDiscReq, 1, 2, 3, -1);
  check(60, "0200 00 01", {25, 80, 82}, cmPkDatDatReq, cmUnpkDatDatReq, 2, 0, 1, payload());
  check(62, "0100 02 03", {32, 83, 85}, cmPkDatUDatReq, cmUnpkDatUDatReq, 1, 2, 3, payload());
  check(98, "0100 02 03", {119, 122, 124}, cmPkDatUDatWdrReq, cmUnpkDatUDatWdrReq, 1, 2, 3,
        payload());
  check(75, "0100 02 03 0400", {28, 96, 99}, cmPkDatFlcReq, cmUnpkDatFlcReq, 1, 2, 3, 4);
  check(77, "0100 02 03 0400", {35, 88, 91}, cmPkDatRstReq, cmUnpkDatRstReq, 1, 2, 3, 4);
  check(96, "0100 0200 03 04 0500", {10, 60, 64}, cmPkDatStaReq, cmUnpkDatStaReq, 1, 2, 3, 4, 5);
  check(79, "0300 01", {58, 117, 118}, cmPkDatBndCfm, cmUnpkDatBndCfm, 3, 1);
  check(29, "0100 02", {39, 100, 101}, cmPkDatConCfm, cmUnpkDatConCfm, 1, 2);
  check(30, "0100 02", {19, 78, 79}, cmPkDatConInd, cmUnpkDatConInd, 1, 2);
  check(58, "0100 02 0300", {50, 109, 111}, cmPkDatDiscInd, cmUnpkDatDiscInd, 1, 2, 3);
  check(59, "0100 02", {53, 112, 113}, cmPkDatDiscCfm, cmUnpkDatDiscCfm, 1, 2);
  check(61, "0100 02", {41, 102, 103}, cmPkDatDatInd, cmUnpkDatDatInd, 1, 2, payload());
  check(63, "0100 02", {43, 104, 105}, cmPkDatUDatInd, cmUnpkDatUDatInd, 1, 2, payload());
  check(74, "0100 02", {45, 86, 87}, cmPkDatDatCfm, cmUnpkDatDatCfm, 1, 2, payload());
  check(76, "0100 02 0300", {55, 114, 116}, cmPkDatFlcInd, cmUnpkDatFlcInd, 1, 2, 3);
  check(78, "0100 02 0300", {47, 106, 108}, cmPkDatRstInd, cmUnpkDatRstInd, 1, 2, 3);
  check(97, "0500 06 0700 04030201", {15, 65, 68}, cmPkDatStaCfm, cmUnpkDatStaCfm, 5, 6, 7,
        0x01020304);
}

TEST_F(DataLinkCodec, MacPrimitivesLieInCallOrder) {
  check(4, "0100 0200", {}, cmPkMacBndReq, cmUnpkMacBndReq, 1, 2);
  check(8, "0100 0200", {}, cmPkMacUbndReq, cmUnpkMacUbndReq, 1, 2);
  check(16, "0100 0200", {}, cmPkMacDiscReq, cmUnpkMacDiscReq, 1, 2);
  check(44, "0100 0200", {}, cmPkMacRstReq, cmUnpkMacRstReq, 1, 2);
  check(20, "0100", {}, cmPkMacDatReq, cmUnpkMacDatReq, 1, payload());
  check(120, "0100 0200", {}, cmPkMacStaReq, cmUnpkMacStaReq, 1, 2);
  check(5, "0100 02", {}, cmPkMacBndCfm, cmUnpkMacBndCfm, 1, 2);
  check(13, "0100", {}, cmPkMacConCfm, cmUnpkMacConCfm, 1);
  check(18, "0100 0200", {}, cmPkMacDiscInd, cmUnpkMacDiscInd, 1, 2);
  check(17, "0100 0200", {}, cmPkMacDiscCfm, cmUnpkMacDiscCfm, 1, 2);
  check(46, "0100 0200", {}, cmPkMacRstInd, cmUnpkMacRstInd, 1, 2);
  check(45, "0100 0200", {}, cmPkMacRstCfm, cmUnpkMacRstCfm, 1, 2);
  check(22, "0100", {}, cmPkMacDatInd, cmUnpkMacDatInd, 1, payload());
  check(122, "0100 0200", {}, cmPkMacStaInd, cmUnpkMacStaInd, 1, 2);
  check(121, "0100 0200", {}, cmPkMacStaCfm, cmUnpkMacStaCfm, 1, 2);
  check(42, "0100 0200", {}, cmPkMacFlcInd, cmUnpkMacFlcInd, 1, 2);
}

// The message is the second argument, yet its place in the image is a flag octet behind the three
// numbers: 00 for a null pointer, 01 when the payload follows. An empty message also gives 00, and
// is checked with expectPosted() since check() would expect payload octets.
TEST_F(DataLinkCodec, AMacDataConfirmSaysWhetherAFrameFollows) {
  check(21, "0200 0300 0100 00", {}, cmPkMacDatCfm, cmUnpkMacDatCfm, 2, nullptr, 3, 1);
  check(21, "0200 0300 0100 01", {}, cmPkMacDatCfm, cmUnpkMacDatCfm, 2, payload(), 3, 1);
  // The physical layer confirms a frame in the frame's emptied message, which carries no frame.
  expectPosted({21, hex("0200 0300 0100 00")}, cmPkMacDatCfm, cmUnpkMacDatCfm, 2,
               messageOf(Octets{}).release(), 3, 1);
}

TEST_F(DataLinkCodec, ArgumentsThatSpanTwoDataBuffersArriveWhole) {
  const Posted expected{61, hex("0100 02 A1 A2 A3")};
  // The first split falls inside the two-octet first argument, the second between the two
  // arguments.
  for (const char* front : {"01", "0100"}) {
    SCOPED_TRACE(front);
    const Octets head = hex(front);
    Message message = messageOf(head);
    const Message rest = messageOf({expected.octets.begin() + head.size(), expected.octets.end()});
    ASSERT_EQ(SCatMsg(message.get(), rest.get(), JoinOrder::Behind), kOk);
    // Makes sure the join has left the octets in separate buffers; otherwise the test would pass
    // without reading across a boundary.
    ASSERT_EQ(leadingOctets(message.get()).size(), head.size());
    // With the packer as handler, the unpacked arguments are packed again, so the post shows
    // whether they arrived intact.
    EXPECT_EQ(cmUnpkDatDatInd(cmPkDatDatInd, &pst, message.release()), kOk);
    EXPECT_EQ(takePosts(), Posts{expected});
  }
}

TEST_F(DataLinkCodec, MacConnectParametersTravelOnlyFromEntity22) {
  MacConParm parm{6, 4, 5, 1, 256};
  check(12, "0200", {}, cmPkMacConReq, cmUnpkMacConReq, 2, &parm);
  const auto hasParm = [](Pst*, S16, MacConParm* given) -> Result { return given != nullptr; };
  // The handler returns 0 only for a null pointer, and a MAC unpacker returns its handler's
  // result, so this shows that no parameters were handed over.
  EXPECT_EQ(cmUnpkMacConReq(hasParm, &pst, messageOf(hex("0200")).release()), 0);

  pst.srcEnt = 22;
  pst.srcProcId = 1;  // a source on another processor need not be a task here
  // The parameters precede the first argument and lie in reverse order of the structure: 256 as
  // 0001, then 1, 5, 4 and 6.
  check(12, "0001 01 05 04 06 0200", {}, cmPkMacConReq, cmUnpkMacConReq, 2, &parm);
}

TEST_F(DataLinkCodec, OnlyMacPassesOnTheHandlersResult) {
  const auto handler = [](Pst*, S16, U8) { return kHandlerResult; };
  // The two arguments take three octets, so FF is left over. Neither unpacker treats the surplus
  // as an error.
  const Octets withSurplus = hex("0100 01 FF");
  EXPECT_EQ(cmUnpkDatBndCfm(handler, &pst, messageOf(withSurplus).release()), kOk);
  EXPECT_EQ(cmUnpkMacBndCfm(handler, &pst, messageOf(withSurplus).release()), kHandlerResult);
}

TEST_F(DataLinkCodec, AMessageWithoutRoomForTheArgumentsIsFreedAndNotPosted) {
  // The one free octet takes the second argument, which is packed first under code 41. The first
  // argument needs two octets and fails under code 42.
  Buffer* const roomForCes = messageOf(Octets(kMaxMessageLength - 1)).release();
  EXPECT_EQ(cmPkDatDatInd(&pst, 1, 2, roomForCes), kNoResources);
  EXPECT_EQ(takePackingFailure(kNoResources), 42);
  // A null message fails at the first argument to be packed, hence code 25 as in the table for
  // event 60, but with kFailed as the reason.
  EXPECT_EQ(cmPkDatDatReq(&pst, 1, 2, 3, nullptr), kFailed);
  EXPECT_EQ(takePackingFailure(kFailed), 25);
  // Neither failed call has written its event number to the caller's Pst.
  EXPECT_EQ(pst.event, 0);
  EXPECT_EQ(takePosts(), Posts{});
}

TEST_F(DataLinkCodec, WithoutAMessageOnlyDatPassesOnTheReason) {
  {
    // Here the message itself cannot be allocated, unlike in check(), where its data cannot. The
    // braces end this fault before the next one is set up.
    const AllocationFaults faults(1);
    EXPECT_EQ(cmPkDatConReq(&pst, 1, 2, 3), kNoResources);
  }
  const AllocationFaults faults(1);
  EXPECT_EQ(cmPkMacConCfm(&pst, 1), kFailed);
  EXPECT_EQ(takePosts(), Posts{});
}

TEST_F(DataLinkCodec, ARefusedPostIsTheResult) {
  // Packing succeeds here and the post fails, so both interfaces must return the result of the
  // post.
  pst.route = QVL_ROUTE_NONE;
  EXPECT_EQ(cmPkDatConReq(&pst, 1, 2, 3), kFailed);
  EXPECT_EQ(cmPkMacDatInd(&pst, 1, payload()), kFailed);
}

}  // namespace
}  // namespace qvl::test
