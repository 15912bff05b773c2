// What the model test cannot reach: limits, bad arguments, other regions and other threads.
#include <gmock/gmock.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "services/memory/second_region.h"
#include "services/message/data_buffer.h"
#include "services/message/pack.h"
#include "support/allocation_faults.h"
#include "support/log_capture.h"
#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Results = std::vector<Result>;

using MessageTest = ServicesTest;

// The buffer belongs to the caller, which either links it into a message or gives it back with
// SPutDBuf. EXPECT_EQ does not leave the function, so after a failed call the caller still gets
// whatever dBuf then holds.
Buffer* dataBuffer() {
  Buffer* dBuf = nullptr;
  EXPECT_EQ(SGetDBuf(kDefaultRegion, kDefaultPool, &dBuf), kOk);
  return dBuf;
}

// Three refusals are provoked in a fixed order, and the error blocks are then read by index in
// that same order. A call added between them would shift the indices.
TEST_F(MessageTest, TakingOneReportsWhyItFailed) {
  Buffer* mBuf = nullptr;
  EXPECT_EQ(SGetMsg(kDefaultRegion, 9, &mBuf), kFailed);
  EXPECT_EQ(SGetMsg(kSecondRegion, 0, &mBuf), kFailed);
  // The fault is armed after the two bad arguments have been refused, so that it strikes the valid
  // request. That request must answer kNoResources, which tells a lack of memory apart from the
  // kFailed of a wrong argument.
  const AllocationFaults faults(1);
  EXPECT_EQ(SGetMsg(kDefaultRegion, 0, &mBuf), kNoResources);

  const std::vector<ErrorBlock> errors = takeErrors();
  ASSERT_EQ(errors.size(), 3U);
  EXPECT_THAT(errors[0].printed, AllOf(HasSubstr("ent: 001  inst: 000  proc id: 000"),
                                       HasSubstr("file: services/message/message.cpp"),
                                       HasSubstr("errcode: 00052 errcls: ERRCLS_INT_PAR"),
                                       HasSubstr("SGetMsg : Invalid pool id")));
  EXPECT_THAT(errors[1].printed, AllOf(HasSubstr("errcode: 00055"), HasSubstr("errval: 00001")));
  EXPECT_EQ(errors[2].code, 59);
}

// A message made with its octets, or as a private copy, in a region that the table has no entry
// for is refused as SGetMsg refuses it, where the size of that region's pool was read first.
TEST_F(MessageTest, AMessageMadeWithItsOctetsInNoRegionIsRefused) {
  const Message source = messageOf(hex("01 02"));
  Message::Missing missing{};
  EXPECT_FALSE(Message::create(kMaxRegions, kDefaultPool, hex("01 02"), &missing));
  EXPECT_EQ(missing, Message::Missing::ControlBlock);
  EXPECT_FALSE(Message::privateCopyOf(source.get(), kMaxRegions, kDefaultPool));
  EXPECT_THAT(takeErrorCodes(), ElementsAre(51, 51));
}

TEST_F(MessageTest, BadArgumentsAreReportedAndChangeNothing) {
  const Message message = messageOf(hex("01 02 03"));
  const Message other = messageOf(hex("04"));
  Buffer* const m = message.get();
  Buffer* tail = nullptr;
  U8 octet = 0;
  S16 copied = 0;
  // The elements of a braced list are evaluated from left to right, so the codes checked below
  // come in the order of these calls. The first two pass m->cont, a data buffer, where a message
  // is expected.
  const Results results{SPutMsg(m->cont),
                        SAddPreMsg(0, m->cont),
                        SAddPstMsgMult(&octet, 0, m),
                        SExamMsg(&octet, m, -1),
                        SSegMsg(m, -1, &tail),
                        SCatMsg(m, m, JoinOrder::Behind),
                        SCatMsg(m, other.get(), JoinOrder{2}),
                        SCpyFixMsg(&octet, m, 4, 1, &copied),
                        SCpyFixMsg(&octet, m, -1, 1, &copied),
                        SCpyPartMsg(other.get(), -1, 1, m),
                        SRepPartMsg(other.get(), -1, 1, m),
                        SRepPartMsg(other.get(), 3, 1, m),
                        SAlignDBuf(m->cont, 0)};
  EXPECT_THAT(results, Each(kFailed));
  // Twelve codes stand against thirteen refused calls, so the two lists cannot be paired off one
  // to one.
  EXPECT_THAT(takeErrorCodes(), ElementsAre(61, 65, 76, 92, 99, 150, 151, 107, 99, 0, 0, 0));
  EXPECT_EQ(octetsOf(m), hex("01 02 03"));

  // The place and count fit the target, whose indices 1 and 2 exist, so the copy starts. The
  // source's one octet, 04, is written at index 1 before the source runs out, and it stays there
  // although the result is kFailed: 01 02 03 becomes 01 04 03. A refusal for bad arguments changes
  // nothing, but this one does.
  EXPECT_EQ(SRepPartMsg(other.get(), 1, 2, m), kFailed) << "the source is one octet short";
  EXPECT_EQ(octetsOf(m), hex("01 04 03"));
}

// Asking for more than a message holds is an ordinary answer, kNothingThere, and leaves no error
// report. With four octets, a count of 5, an index of 4, and index 2 with count 3 (2 + 3 = 5) each
// reach one octet too far.
TEST_F(MessageTest, NothingLiesBeyondTheEnd) {
  const Message message = messageOf(hex("01 02 03 04"));
  const Message empty = messageOf({});
  Buffer* const m = message.get();
  // This starts as a non-null pointer, and copied below as -1, so that the checks prove that the
  // refused calls set them to null and 0 rather than leaving them alone.
  Buffer* tail = m;
  Octets out(5);
  S16 copied = -1;
  const Results results{SRemPreMsgMult(out.data(), 5, m),
                        SRemPstMsgMult(out.data(), 5, m),
                        dropOctets(m, 5),
                        SExamMsg(out.data(), m, 4),
                        SRepMsg(0, m, 4),
                        SGetDataFrmMsg(m, out.data(), 2, 3),
                        SCpyMsgFix(m, 2, 3, out.data(), &copied),
                        SSegMsg(m, 4, &tail),
                        SMovPartMsg(m, 4, empty.get()),
                        SRemPreMsg(out.data(), empty.get()),
                        SRemPstMsg(out.data(), empty.get())};
  EXPECT_THAT(results, Each(kNothingThere));
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(tail, nullptr);
  EXPECT_EQ(octetsOf(m), hex("01 02 03 04"));
  EXPECT_THAT(takeErrorCodes(), ElementsAre());
}

TEST_F(MessageTest, NoAddPassesTheLengthLimit) {
  // The message is one octet below the limit, so each call in the list, which would bring two
  // octets or more or a data buffer, has to be refused whole. The unchanged lengths afterwards
  // show that no part of an add went in, and that the source of the refused move and join lost
  // nothing.
  const Message nearlyFull = messageOf(Octets(kMaxMessageLength - 1));
  const Message three = messageOf(hex("01 02 03"));
  const Octets two(2);
  Buffer* const m = nearlyFull.get();
  Buffer* const dBuf = dataBuffer();
  S16 copied = 0;
  const Results results{SAddPreMsgMult(two.data(), 2, m),
                        SAddPstMsgMult(two.data(), 2, m),
                        SPkMsgMult(two.data(), 2, m),
                        SPadPstMsg(2, m),
                        prependOctets(m, two),
                        SPkU16(0, m),
                        SCpyFixMsg(two.data(), m, 1, 2, &copied),
                        SCatMsg(m, three.get(), JoinOrder::Behind),
                        SCpyPartMsg(three.get(), 0, 2, m),
                        SMovPartMsg(three.get(), 2, m),
                        SUpdMsg(m, dBuf, 2),
                        SAddDBufPre(m, dBuf)};
  EXPECT_THAT(results, Each(kNoResources));
  EXPECT_EQ(nearlyFull.length(), kMaxMessageLength - 1);
  EXPECT_EQ(three.length(), 3);
  // Neither SUpdMsg nor SAddDBufPre took the buffer, so it still belongs to the test and has to be
  // given back here.
  SPutDBuf(kDefaultRegion, kDefaultPool, dBuf);

  // The limit itself can be reached: the first octet brings the length to exactly
  // kMaxMessageLength, and after it both ends refuse a single further one.
  EXPECT_THAT((Results{SAddPstMsg(0, m), SAddPstMsg(0, m), SAddPreMsg(0, m)}),
              ElementsAre(kOk, kNoResources, kNoResources));
}

TEST_F(MessageTest, ADataAreaTakes255ReferencesAndGoesWithTheLast) {
  std::vector<Message> sharers;
  // The original holds a reference too, so the loop below adds 254 copies to reach 255.
  sharers.push_back(messageOf(hex("01 02")));
  while (sharers.size() < 255) sharers.push_back(Message::copyOf(sharers[0].get(), 0, 0));
  Message refused;
  // A copy and a split both need one more reference to the same data area: a split at index 1
  // falls inside the buffer, so both halves would refer to it. Both are refused instead of letting
  // the count pass 255.
  EXPECT_EQ(SCpyMsgMsg(sharers[0].get(), 0, 0, refused.out()), kNoResources);
  EXPECT_EQ(SSegMsg(sharers[0].get(), 1, refused.out()), kNoResources);
  // Equal read pointers show that the copies share the octets and were not given their own.
  EXPECT_EQ(sharers.front().get()->cont->rptr, sharers.back().get()->cont->rptr);

  // The original goes along with 253 copies, so the octets read next are kept alive by the last
  // copy alone.
  sharers.erase(sharers.begin(), sharers.end() - 1);
  EXPECT_EQ(octetsOf(sharers[0].get()), hex("01 02"));
}

// As LAPD and the physical layer do with every I frame.
TEST_F(MessageTest, TwoThreadsMayWriteToAndReleaseMessagesThatShareData) {
  // The two messages of each pair share one data area, and each thread later works through one
  // half of the pairs. The vectors are complete before the second thread starts, so neither is
  // resized while it is being read.
  std::array<std::vector<Message>, 2> owned;
  for (int i = 0; i < 1000; ++i) {
    owned[0].push_back(Message::create(kDefaultRegion, kDefaultPool, hex("08 01")));
    owned[1].push_back(Message::copyOf(owned[0].back().get(), kDefaultRegion, kDefaultPool));
  }
  const auto work = [&owned](U8 side) {
    for (Message& message : owned[side]) {
      // Each side puts its own number in front of the shared octets. Side 0 must read 00 08 01 and
      // side 1 must read 01 08 01, whichever comes first, so neither may see the other's header.
      SAddPreMsg(side, message.get());
      EXPECT_EQ(octetsOf(message.get()), (Octets{side, 0x08, 0x01}));
      message.reset();
    }
  };
  // A jthread joins in its destructor. It is declared after the vectors and the lambda, so it is
  // destroyed before them, and the thread cannot outlive what it uses.
  const std::jthread other(work, 1);
  work(0);
}

TEST_F(MessageTest, OctetsAreCopiedWhenTheyChangeRegion) {
  SecondRegion region;
  ASSERT_EQ(region.init({}, 4096), kOk);
  const Message home = messageOf(hex("01 02"));
  Message away = Message::copyOf(home.get(), kSecondRegion, kDefaultPool);
  // Less heap left in the second region shows that the copy took memory there, instead of a
  // reference to data of the first region.
  EXPECT_LT(region.cb.heapCb.available.value(), 4096U);
  EXPECT_EQ(SSwapMsg(home.get(), away.get()), kFailed);

  // That region's pools have no size, and its heap grants no more than it is asked for.
  EXPECT_EQ(SAddPreMsg(0xff, away.get()), kOk);
  // Joining across regions brings the octets over: ff 01 02 goes in front of 01 02. The second
  // region's heap is back at 4096 afterwards, so nothing of the joined message's memory is left
  // behind there.
  EXPECT_EQ(SCatMsg(home.get(), away.get(), JoinOrder::InFront), kOk);
  EXPECT_EQ(octetsOf(home.get()), hex("ff 01 02 01 02"));
  EXPECT_EQ(region.cb.heapCb.available.value(), 4096U);
  EXPECT_EQ(SCpyMsgMsg(messageOf({}).get(), kSecondRegion, 0, away.out()), kNoResources);
}

TEST_F(MessageTest, HeadersGoInFrontOfACreatedMessageWithoutAnotherBuffer) {
  // The first allocation is refused, then the second, so that a failure halfway through is covered
  // too. Both times the result must be an empty Message.
  for (U32 n = 1; n <= 2; ++n) {
    const AllocationFaults faults(n);
    EXPECT_FALSE(Message::create(kDefaultRegion, QVL_POOL_128, Octets(100)));
  }
  const Message message = Message::create(kDefaultRegion, QVL_POOL_128, Octets(100));
  {
    // With allocations refused from here on, the header can succeed only by using room that create
    // left in front of the octets.
    const AllocationFaults faults(1, AllocationFaults::kAllLater);
    EXPECT_EQ(prependOctets(message.get(), Octets(20)), kOk);
    // The 20 header octets and the 100 of the message lie together in the first buffer, which
    // makes 120.
    EXPECT_EQ(leadingOctets(message.get()).size(), 120U);
  }
  // The chain's end is known too: what is appended goes behind the octets, in a buffer of its own.
  EXPECT_EQ(appendOctets(message.get(), hex("aa")), kOk);
  Octets expected(120);
  expected.push_back(0xaa);
  EXPECT_EQ(octetsOf(message.get()), expected);
}

TEST_F(MessageTest, APrivateCopyLiesInOneBufferOfItsOwnWithRoomInFront) {
  const Message source = messageOf(hex("01 02"));
  ASSERT_EQ(SCatMsg(source.get(), messageOf(hex("03")).get(), JoinOrder::Behind), kOk);
  // This is a precondition: the source must lie in two chained buffers, or a copy into one buffer
  // would prove nothing.
  ASSERT_NE(source.get()->cont->cont, nullptr);
  EXPECT_TRUE(Message::privateCopyOf(messageOf({}).get(), kDefaultRegion, QVL_POOL_128));
  for (U32 n = 1; n <= 2; ++n) {
    const AllocationFaults faults(n);
    EXPECT_FALSE(Message::privateCopyOf(source.get(), kDefaultRegion, QVL_POOL_128));
  }

  const Message copy = Message::privateCopyOf(source.get(), kDefaultRegion, QVL_POOL_128);
  EXPECT_THAT(leadingOctets(copy.get()), ElementsAre(1, 2, 3));
  EXPECT_EQ(copy.length(), 3);
  // The source's data has gained no second user, so the copy holds octets of its own.
  EXPECT_FALSE(isShared(source.get()->cont));
  const AllocationFaults faults(1, AllocationFaults::kAllLater);
  EXPECT_EQ(prependOctets(copy.get(), Octets(20)), kOk);
  EXPECT_EQ(leadingOctets(copy.get()).size(), 23U);
}

TEST_F(MessageTest, AMessageEmptiedIntoRoomTakesWhatIsPrependedWithoutAnotherBuffer) {
  const Message message = messageOf(hex("01 02"));
  ASSERT_EQ(SCatMsg(message.get(), messageOf(hex("03")).get(), JoinOrder::Behind), kOk);
  emptyIntoRoom(message.get());
  EXPECT_EQ(message.length(), 0);
  {
    const AllocationFaults faults(1, AllocationFaults::kAllLater);
    EXPECT_EQ(prependOctets(message.get(), hex("04 05")), kOk);
  }
  EXPECT_EQ(octetsOf(message.get()), hex("04 05"));
  EXPECT_EQ(message.get()->cont->cont, nullptr);

  // Now a second message refers to the data. Emptying the first must let go of the buffer, since
  // reusing it as room would overwrite the 04 05 that the sharer still reads.
  const Message sharer = Message::copyOf(message.get(), kDefaultRegion, kDefaultPool);
  emptyIntoRoom(message.get());
  EXPECT_EQ(message.get()->cont, nullptr) << "a shared buffer is no room";
  EXPECT_EQ(octetsOf(sharer.get()), hex("04 05"));
  emptyIntoRoom(sharer.get());  // and then released with its room
}

TEST_F(MessageTest, ADataBufferIsFilledInPlaceHandedInAndWalked) {
  const Message message = messageOf(hex("01"));
  Buffer* const m = message.get();
  Buffer* dBuf = dataBuffer();
  U8* data = nullptr;
  S16 length = 0;
  EXPECT_EQ(SUpdMsg(m, dBuf, 0), kOk);
  EXPECT_EQ(m->cont->cont, nullptr) << "an empty buffer stays outside";
  // SGetDataRx gives the place to write to and the room there, here 176 octets. SUpdMsg is told
  // afterwards how many were written; 177 is refused, and until a count above 0 is accepted the
  // buffer stays with the test.
  ASSERT_EQ(SGetDataRx(dBuf, 0, &data, &length), kOk);
  EXPECT_EQ(length, 256 - 80) << "the whole block but its header";
  EXPECT_EQ(SUpdMsg(m, dBuf, length + 1), kFailed);
  data[0] = 0x02;
  EXPECT_EQ(SUpdMsg(m, dBuf, 1), kOk);

  std::vector<Octets> parts;
  // SInitNxtDBuf has to come first. SGetNxtDBuf moves the walk on by itself, which is why the loop
  // header has no step. When the loop ends, dBuf is the message's last buffer.
  for (SInitNxtDBuf(m); SChkNxtDBuf(m) == kOk;) {
    SGetNxtDBuf(m, &dBuf);
    SGetDataTx(dBuf, &data, &length);
    parts.emplace_back(data, data + length);
  }
  EXPECT_THAT(parts, ElementsAre(hex("01"), hex("02")));

  const Message sharer = Message::copyOf(m, kDefaultRegion, kDefaultPool);
  // The last buffer's data is shared since the copy was made, so it is no longer given out for
  // writing.
  EXPECT_EQ(SGetDataRx(dBuf, 0, &data, &length), kFailed);
  EXPECT_EQ(SJoinMsgHead(m), kOk);
  EXPECT_THAT(leadingOctets(m), ElementsAre(1, 2));
}

TEST_F(MessageTest, AligningMovesTheOctetsDownOrElseUp) {
  const Message message = messageOf(hex("ff 01 02 03"));
  Buffer* const dBuf = message.get()->cont;  // its data area begins 16 past a multiple of 64
  // Dropping ff frees an octet in front, which gives the remaining three room to move down.
  dropOctets(message.get(), 1);
  // The temporary copy makes the data shared for this one call, and moving shared octets would
  // change them for the other message. The copy is gone at the end of the statement, so the next
  // call succeeds.
  EXPECT_EQ(SAlignDBufEven(Message::copyOf(message.get(), 0, 0).get()->cont), kFailed);
  EXPECT_EQ(SAlignDBufEven(dBuf), kOk);
  EXPECT_EQ(dBuf->rptr, dBuf->datap->base);
  EXPECT_EQ(SAlignDBuf(dBuf, 64), kOk);
  // The next multiple of 64 below lies 16 octets before the data area, out of reach, so the octets
  // move up: 16 + 48 = 64.
  EXPECT_EQ(dBuf->rptr, dBuf->datap->base + 48);
  EXPECT_EQ(octetsOf(message.get()), hex("01 02 03"));
  EXPECT_EQ(SAlignDBuf(messageOf(Octets(128)).get()->cont, 64), kFailed);
}

TEST_F(MessageTest, IntegersLieLowOctetFirst) {
  const Message message = messageOf({});
  Buffer* const m = message.get();
  // Each integer goes in front of the one before, so the last packed is read first. The S32 -3 is
  // fd ff ff ff, the S16 -2 is fe ff, and 0x01020304 is 04 03 02 01.
  EXPECT_THAT((Results{SPkS32(-3, m), SPkS16(-2, m), SPkU32(0x01020304, m), SPkU8(5, m)}),
              Each(kOk));
  EXPECT_EQ(octetsOf(m), hex("05 04 03 02 01 fe ff fd ff ff ff"));

  U8 u8 = 0;
  U16 u16 = 0;
  U32 u32 = 0;
  S16 s16 = 0;
  S8 s8 = 0;
  // The last call takes one octet of the four that hold -3. Its low octet fd is -3 as an S8 as
  // well, and ff ff ff is left over for the checks below.
  EXPECT_THAT((Results{SUnpkU8(&u8, m), SUnpkU32(&u32, m), SUnpkS16(&s16, m), SUnpkS8(&s8, m)}),
              Each(kOk));
  EXPECT_EQ(std::tuple(u8, u32, s16, s8), std::tuple(5, 0x01020304U, -2, -3));

  // Three octets are too few for a U32. The output is set to 0 and the octets stay in the message,
  // as the U16 read from them below shows.
  EXPECT_EQ(SUnpkU32(&u32, m), kNothingThere);
  EXPECT_EQ(u32, 0U);
  EXPECT_EQ(SUnpkU8(nullptr, m), kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(261, 252));
  EXPECT_EQ(SUnpkU16(&u16, m), kOk);
  EXPECT_EQ(u16, 0xffff);
}

TEST_F(MessageTest, ADumpShowsSixteenOctetsToALine) {
  const Message message = messageOf(hex("32 33 34 35 36 37 38 39 61 62 63 64 65 66 00 7e 7f 20"));
  prependOctets(message.get(), hex("30 31"));
  LogCapture log;
  SDumpMsg(message.get(), ENT_LD, ENT_IN);
  // The line break falls after 16 octets, wherever the buffers end: the two prepended octets and
  // 14 of the message fill the first line, and four are left for the second. On the right 00 and
  // 7f appear as dots, while 7e and 20 appear as themselves.
  EXPECT_EQ(log.take(),
            "\nmsg: qlen: 0002 mlen: 0020   04-->10 region: 00\n"
            "dat: 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 0123456789abcdef\n"
            "     00 7e 7f 20                                     .~. \n     ");
}

}  // namespace
}  // namespace qvl::test
