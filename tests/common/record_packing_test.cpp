// Field lists, and the packed form of the tokens and common records.
#include <numeric>

#include "common/common_records.h"
#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

// Checks packed records octet by octet. Packing puts a record in front of what the message holds
// and unpacking takes it from the front again, so most tests go through a round trip on one
// message. The last test drives the field walker itself and looks at the code it reports for the
// step that failed.
class RecordPacking : public ServicesTest {
 protected:
  // The record packs to `image` in front of what the message holds, unpacks from it to a record
  // that packs alike, and cannot be unpacked from less.
  template <typename Record>
  static void expectImage(const std::string& image, Result (*pack)(const Record*, Buffer*),
                          Result (*unpack)(Record*, Buffer*), std::type_identity_t<Record> record) {
    SCOPED_TRACE(image);
    // The EE stands for earlier contents: it must stay behind the image and survive the unpacking.
    const Message message = messageOf(hex("EE"));
    EXPECT_EQ(pack(&record, message.get()), kOk);
    EXPECT_EQ(octetsOf(message.get()), hex(image + "EE"));

    // The copy is compared by packing it again, so a value that an absent token does not carry
    // plays no part.
    Record copy{};
    EXPECT_EQ(unpack(&copy, message.get()), kOk);
    EXPECT_EQ(pack(&copy, message.get()), kOk);
    EXPECT_EQ(octetsOf(message.get()), hex(image + "EE"));

    // One octet short is the hardest cut to notice. An image of one octet leaves an empty message.
    Octets cut = hex(image);
    cut.pop_back();
    EXPECT_EQ(unpack(&copy, messageOf(cut).get()), kNothingThere);
  }
};

TEST_F(RecordPacking, TokensCarryTheirValueOnlyWhenPresent) {
  expectImage("02", cmPkElmtHdr, cmUnpkElmtHdr, {.pres = 2});
  expectImage("02 07", cmPkTknU8, cmUnpkTknU8, {.pres = 2, .val = 7});
  // Numbers lie low octet first, so 0x1234 becomes 34 12.
  expectImage("01 34 12", cmPkTknU16, cmUnpkTknU16, {.pres = 1, .val = 0x1234});
  expectImage("00", cmPkTknU16, cmUnpkTknU16, {.pres = 0, .val = 0x1234});
  expectImage("01 04 03 02 F1", cmPkTknU32, cmUnpkTknU32, {.pres = 1, .val = 0xF1020304});
  // The characters of a token lie last to first: "abc" becomes 63 62 61.
  expectImage("01 03 63 62 61", cmPkTknStr24, cmUnpkTknStr24, {.pres = 1, .len = 3, .val = "abc"});
  expectImage("01 00", cmPkTknStr32, cmUnpkTknStr32, {.pres = 1, .len = 0, .val = "abc"});
  // The length of an absent token is not looked at, even though 200 is beyond its 136.
  expectImage("00", cmPkTknStr136, cmUnpkTknStr136, {.pres = 0, .len = 200});
  // 508 digits are 254 zero octets; with the 'a', which is first in the token and so last in the
  // image, they make up the 255.
  expectImage("01 FF" + std::string(508, '0') + "61", cmPkTknStr256, cmUnpkTknStr256,
              {.pres = 1, .len = 255, .val = "a"});
}

TEST_F(RecordPacking, CommonRecordsLieInTheirFixedOrders) {
  expectImage("0201 01 00 0403 04 00 0600 0100 0200 0300 0D0C0B0A 01 02 00 00 01", cmPkMngmtHdr,
              cmUnpkMngmtHdr,
              {0x0102, 1, 0, 0x0304, {4, 0}, {6, 1, 2, 3}, 0x0A0B0C0D, {1, 2, 0, {0, 1}}});
  expectImage("01 02 03 04 05 06 07 0800 0900 0A01", cmPkCmAlarm, cmUnpkCmAlarm,
              {{1, 2, 3, 4, 5, 6, 7}, 8, 9, 0x10A});
  // A negative number is packed in two's complement: -2 is FFFE, low octet first.
  expectImage("FEFF 0100 0200 0300", cmPkElmntId, cmUnpkElmntId, {-2, 1, 2, 3});
  expectImage("0100 0201", cmPkCmStatus, cmUnpkCmStatus, {1, 0x102});
  expectImage("01 02 03 04 05", cmPkDuration, cmUnpkDuration, {1, 2, 3, 4, 5});
  expectImage("01 0302", cmPkTmrCfg, cmUnpkTmrCfg, {1, 0x203});
  // The twelve values all differ, so the image shows where each field goes: the order is not that
  // of the struct, and only 1 and 2 take two octets.
  expectImage("0C 0A 0B 07 08 0100 03 04 0200 05 06 09", cmPkPst, cmUnpkPst,
              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

TEST_F(RecordPacking, AStringNeverGoesBeyondItsToken) {
  const Message message = messageOf({});
  TknStr24 token{.pres = 1, .len = 25};
  EXPECT_EQ(cmPkTknStr24(&token, message.get()), kFailed);
  // The length is checked before anything is packed, or is undone: no part of the token stays in
  // the message.
  EXPECT_EQ(message.length(), 0);

  token.len = 24;
  std::iota(token.val, token.val + 24, 1);
  ASSERT_EQ(cmPkTknStr24(&token, message.get()), kOk);
  token = {};
  EXPECT_EQ(cmUnpkTknStr24(&token, message.get()), kOk);
  EXPECT_EQ(token.val[23], 24);

  // 0x19 is 25 and all 25 octets are there, so it is the length that is refused and not a short
  // message. The token keeps its earlier contents.
  EXPECT_EQ(cmUnpkTknStr24(&token, messageOf(hex("01 19" + std::string(50, 'F'))).get()), kFailed);
  EXPECT_EQ(token.len, 24);
  EXPECT_EQ(token.val[23], 24);

  // Unpacking an absent token resets the length left from before.
  EXPECT_EQ(cmUnpkTknStr24(&token, messageOf(hex("00")).get()), kOk);
  EXPECT_EQ(token.len, 0);
}

TEST_F(RecordPacking, APartNumberIsCutToItsBuffer) {
  const Message message = messageOf({});
  SystemId id{1, 2, 3, 4, "ab"};
  ASSERT_EQ(cmPkSystemId(&id, message.get()), kOk);
  // Unlike a token's characters, the part number lies in reading order and ends with a zero octet.
  EXPECT_EQ(octetsOf(message.get()), hex("0100 0200 0300 0400 61 62 00"));

  // The record holds only a pointer to its part number, so the caller provides the buffer for the
  // text and must keep it as long as the record is read.
  PartNumber text;
  id = {};
  EXPECT_EQ(cmUnpkSystemId(&id, text, message.get()), kOk);
  EXPECT_EQ(id.bRev, 4);
  EXPECT_STREQ(id.ptNmb, "ab");

  const std::string tooLong(100, 'x');
  id.ptNmb = tooLong.c_str();
  ASSERT_EQ(cmPkSystemId(&id, message.get()), kOk);
  EXPECT_EQ(cmUnpkSystemId(&id, text, message.get()), kOk);
  EXPECT_EQ(id.ptNmb, std::string(39, 'x'));
  // The characters that were cut off, 61 of the 100, have been taken from the message too, so a
  // following field would be read from the right place.
  EXPECT_EQ(message.length(), 0);
}

TEST_F(RecordPacking, TheStepThatFailsIsNamedByItsCode) {
  CmStatus record{};
  U8 array[2]{};
  U8 octet = 0;
  // Each argument is a step of its own, while step() joins its two octets into one. setCodes gives
  // the codes for the step that follows.
  const auto fields = [&](Walker& w) {
    w(record, reversed(array));
    w.step([&] { w(octet, octet); });
    w.setCodes({10, 90});
    w(octet);
  };
  constexpr StepCodes kFirst{30, 50};
  // One pair for each octet: four of the record, two of the array, two of the joined step and the
  // last one. From step to step the first code goes down by one and the second up by one, until
  // setCodes replaces both.
  constexpr StepCodes kByOctet[] = {{30, 50}, {30, 50}, {30, 50}, {30, 50}, {29, 51},
                                    {29, 51}, {28, 52}, {28, 52}, {10, 90}};
  constexpr std::size_t kSize = std::size(kByOctet);
  for (std::size_t at = 0; at < kSize; ++at) {
    SCOPED_TRACE(at);
    // With `at` octets in the message, the octet with that index is the first one missing.
    EXPECT_EQ(unpackFields(fields, messageOf(Octets(at)).get(), kFirst).code, kByOctet[at].unpack);

    // There is room for the octets behind this one only.
    const S16 length = kMaxMessageLength - (kSize - 1 - at);
    // Packing begins with the last field. For `at` = 0 there is room for 8 octets, so octets 8 to
    // 1 fit and the record's first one fails.
    const Message nearlyFull = messageOf(Octets(length));
    const WalkOutcome outcome = packFields(fields, nearlyFull.get(), kFirst);
    EXPECT_EQ(outcome.result, kNoResources);
    EXPECT_EQ(outcome.code, kByOctet[at].pack);
    // What was packed before the failure has been taken out again.
    EXPECT_EQ(nearlyFull.length(), length);
  }
}

}  // namespace
}  // namespace qvl::test
