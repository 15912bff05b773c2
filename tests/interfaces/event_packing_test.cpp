// The images of the event structures, against a model that knows only their layout in memory.
#include "interfaces/int/event_packing.h"

#include <algorithm>
#include <string_view>

#include "interfaces/int/element_packing.h"
#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

// A record's tokens in memory: b, w, d are values of 1, 2 and 4 octets; s, m, l, x are strings of
// 24, 32, 136 and 256. A leading < marks the records whose image has the last token first.
using Shape = std::string_view;
// clang-format off
constexpr Shape
    kSndCmplt = "", kMoreData = "", kRepInd = "b", kCongLevel = "b", kShift = "bb", kAnyIe = "l",
    kCause = "bbbbl", kCallId = "s", kCallState = "bb", kChgStatus = "bb", kChnlId = "bbbbbwbbbm",
    kProgInd = "bbb", kRestartInd = "b", kNotifInd = "<bx", kDisplay = "l", kDisplayExt = "bbl",
    kDateTime = "<bbbbbb", kKeypad = "l", kInfoReq = "<bbb", kSignal = "b", kSwitchhook = "b",
    kFeatAct = "<bb", kFeatInd = "<bbb", kSpid = "l", kEndPointId = "<bbb", kCs0Id24 = "bb",
    kCallingNmb = "bbbbm", kCalledNmb = "bbm", kConnNmb = "bbbbs", kRedirNmb = "bbbbbs",
    kOrigCalledNmb = "bbbbbbbs", kSubAdr = "bbs", kTransitNetSel = "bbl", kNetFac = "bbbll",
    kNetFacExt = "bbblbbbl", kCug = "<bs", kRevChrgInd = "b",
    kBearCap = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", kLlc = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    kHlc = "bbbbb", kUserUser = "bl", kUserUserLong = "bx", kInfoRate = "<bbbb",
    kTransitDly = "www", kTransitDlySel = "w", kPktBinParm = "<bbbb", kPktWinSize = "<bb",
    kPktSize = "<bb", kFacility = "bl", kFacilityExt = "bbbbbbl", kFacilityShort = "<bbs",
    kFacilityStr = "x", kFacData = "l", kFacMode = "b", kCs5Id1D = "<bb", kCs5Id31 = "b",
    kCs5Id32 = "b", kCs6Id01 = "<bl", kCs6Id03 = "bbbwbbbm", kFacCs6Id01 = "<bbdbl",
    kFacCs6Id02 = "<bbdbl", kFacCs6Id09 = "b", kFacCs6Id0A = "b", kFacCs6Id1C = "<bbx";
// clang-format on

constexpr std::size_t kSlot = 8;  // a header, a value token, or a string token without its octets
// Names the third value of a Member in the lists below.
constexpr bool kUnrolled = true;

// One member of an event structure, listed in memory order. `count` is its number of array
// elements, and `unrolled` says that they are packed from the first to the last.
struct Member {
  Shape shape;
  int count = 1;
  bool unrolled = false;
};

// One record of a structure, with arrays split into their elements. `tokens` is the shape without
// its mark, and `offset` counts octets from the start of the structure to the record's header.
struct Record {
  Shape tokens;
  bool lastTokenFirst;
  std::size_t offset;
};

// Octets reserved for a string token; 0 tells the callers that the token is a value, which fits in
// its slot.
std::size_t capacity(char token) {
  switch (token) {
    case 's': return 24;
    case 'm': return 32;
    case 'l': return 136;
    case 'x': return 256;
    default: return 0;
  }
}

// Members are packed first to last; an array from its end, unless it is unrolled.
std::vector<Record> packingOrder(std::initializer_list<Member> members) {
  std::vector<Record> records;
  std::size_t offset = 0;
  for (const auto& [shape, count, unrolled] : members) {
    const bool marked = shape.starts_with('<');
    for (int i = 0; i < count; ++i) {
      // `marked` counts as 0 or 1 here, so substr() drops the mark if there is one.
      records.push_back({shape.substr(marked), marked, offset});
      offset += kSlot;
      // A value takes one slot, a string one slot plus its capacity. The shape "bbbbl" thus takes
      // 8 + 4 * 8 + 8 + 136 = 184 octets with its header.
      for (const char token : records.back().tokens) offset += kSlot + capacity(token);
    }
    // Only the order in the list is turned round; each record keeps its offset. Four records of
    // 184 octets at the start of a structure are listed with offsets 552, 368, 184 and 0.
    if (!unrolled) std::reverse(records.end() - count, records.end());
  }
  return records;
}

// The packers add to the front of a message, so what is packed later comes earlier in the image.
void prepend(Octets& image, const Octets& front) {
  image.insert(image.begin(), front.begin(), front.end());
}

// Makes records present, with running values and full strings, and returns their images.
class Filler {
 public:
  // Writes the record into the structure at `at` and builds its expected image from the same
  // octets, so the two cannot disagree about values, only about places.
  Octets fillRecord(const Record& record, U8* at) {
    const U8 pres = *at = flag();
    at += kSlot;
    Octets image;
    for (const char token : record.tokens) {
      const Octets one = capacity(token) > 0 ? fillString(token, at) : fillValue(token, at);
      // Each token's own image stays whole; the mark changes only the order of the tokens.
      image.insert(record.lastTokenFirst ? image.begin() : image.end(), one.begin(), one.end());
      at += kSlot + capacity(token);
    }
    // The header's flag leads the image, whichever way the tokens run.
    prepend(image, {pres});
    return image;
  }

 private:
  Octets fillValue(char token, U8* at) {
    const int width = token == 'b' ? 1 : token == 'w' ? 2 : 4;
    Octets image{* at = flag()};
    // A value lies at a multiple of its own width behind the flag: at octet 1, 2 or 4 of the slot.
    // Its octets enter the image in memory order.
    for (int i = 0; i < width; ++i) image.push_back(at[width + i] = next());
    return image;
  }

  Octets fillString(char token, U8* at) {
    at[0] = flag();
    // The length is a single octet, so a string of 256 is filled with 255 and its last octet stays
    // zero.
    at[1] = std::min<std::size_t>(capacity(token), UINT8_MAX);
    Octets image{at[0], at[1]};
    // A string's octets lie in the image from last to first, behind the flag and the length.
    for (int i = at[1] - 1; i >= 0; --i) image.push_back(at[kSlot + i] = next());
    return image;
  }

  // Values run from 1 to 250, then 0, and repeat every 251 octets. As that is no multiple of the
  // slot size or of a string's capacity, octets that change places are likely to show.
  U8 next() { return ++count_ % 251; }
  // Mixes both flags that mean present, so a codec that turned one into the other would fail. It
  // does not advance the count.
  U8 flag() { return count_ % 3 == 0 ? QVL_PRESENT_DEFAULT : QVL_PRESENT; }

  int count_ = 0;
};

template <typename Value>
Octets memoryOf(const Value& value) {
  // Takes the whole object, including padding and the unused ends of strings.
  const U8* first = reinterpret_cast<const U8*>(&value);
  return {first, first + sizeof value};
}

template <typename Value>
void expectPacked(Result (*pack)(const Value*, Buffer*), Result (*unpack)(Value*, Buffer*),
                  const Value& value, const Octets& image) {
  const Message message = messageOf({});
  ASSERT_EQ(pack(&value, message.get()), kOk);
  EXPECT_EQ(octetsOf(message.get()), image);

  // Absent tokens have no value in the image, so the target starts out zeroed to match the
  // original.
  Value unpacked{};
  ASSERT_EQ(unpack(&unpacked, message.get()), kOk);
  // Unpacking must use up exactly what packing has added.
  EXPECT_EQ(message.length(), 0);
  // Comparing raw memory also catches an octet written outside the field it belongs to.
  EXPECT_EQ(memoryOf(unpacked), memoryOf(value));
}

// Checks the structure empty, then with every token of every record present.
template <typename Event>
void expectImage(Result (*pack)(const Event*, Buffer*), Result (*unpack)(Event*, Buffer*),
                 const std::vector<Record>& records) {
  SCOPED_TRACE("the structure of " + std::to_string(records.size()) + " records");
  Event event{};
  // An absent record is a single zero octet, so this also checks how many records the structure
  // has.
  expectPacked(pack, unpack, event, Octets(records.size()));

  Filler filler;
  Octets image;
  for (const Record& record : records) {
    // Filling in packing order while adding each image in front leaves the record packed last at
    // the head of the whole image.
    prepend(image, filler.fillRecord(record, reinterpret_cast<U8*>(&event) + record.offset));
  }
  expectPacked(pack, unpack, event, image);

  // The last octet belongs to the record packed first, which is unpacked last, so the unpacker
  // must notice the shortage at its very end. The event is left holding present records for the
  // next step.
  image.pop_back();
  EXPECT_EQ(unpack(&event, messageOf(image).get()), kNothingThere);

  // An absent record clears the flag of a structure that held it present.
  ASSERT_EQ(unpack(&event, messageOf(Octets(records.size())).get()), kOk);
  for (const Record& record : records) {
    EXPECT_EQ(reinterpret_cast<const U8*>(&event)[record.offset], QVL_ABSENT);
  }
}

using EventPacking = ServicesTest;

// Each list gives the members in memory order, and packingOrder() derives both offsets and packing
// order from it. A member missing from a list moves all later offsets, so the image no longer
// matches.
TEST_F(EventPacking, EveryTokenOfEveryStructureHasItsPlace) {
  std::vector<Record> records;
  // clang-format off
  records = packingOrder({
      {kSndCmplt}, {kRepInd}, {kBearCap, 2}, {kCallId}, {kChnlId}, {kFacilityExt, 2, kUnrolled},
      {kFacilityStr}, {kFacilityShort}, {kFacility, 5}, {kProgInd, 4, kUnrolled}, {kNetFac},
      {kNetFacExt, 4}, {kCs0Id24}, {kNotifInd}, {kDisplay}, {kDisplayExt, 3}, {kKeypad}, {kSignal},
      {kSwitchhook}, {kFeatAct}, {kFeatInd}, {kEndPointId}, {kInfoRate}, {kTransitDly},
      {kTransitDlySel}, {kPktBinParm}, {kPktWinSize}, {kPktSize}, {kCug}, {kRevChrgInd}, {kSubAdr},
      {kCallingNmb, 2, kUnrolled}, {kSubAdr}, {kCalledNmb}, {kSubAdr}, {kOrigCalledNmb},
      {kRedirNmb, 2, kUnrolled}, {kTransitNetSel}, {kLlc}, {kHlc}, {kUserUser}, {kShift}, {kAnyIe},
      {kShift}, {kAnyIe}, {kShift}, {kAnyIe}, {kShift}, {kCs5Id1D}, {kShift}, {kCs5Id31},
      {kCs5Id32}, {kShift}, {kAnyIe}, {kShift}, {kAnyIe}
  });
  // The swapped records keep their offsets, so only the packing order changes. The indexes count
  // every array element, and a record added earlier in the list would shift them.
  std::swap(records[68], records[69]);  // anyIeCs6b is packed before shiftCs6b
  expectImage(cmPkConEvnt, cmUnpkConEvnt, records);

  records = packingOrder({
      {kSndCmplt}, {kBearCap, 2}, {kCause, 4}, {kConnNmb}, {kChnlId}, {kFacilityExt},
      {kFacilityStr}, {kFacility, 5}, {kFacilityShort}, {kProgInd, 4, kUnrolled}, {kCs0Id24},
      {kNotifInd, 5, kUnrolled}, {kDisplay}, {kDisplayExt, 3}, {kDateTime}, {kKeypad}, {kInfoReq},
      {kSignal}, {kSwitchhook}, {kFeatAct}, {kFeatInd}, {kEndPointId}, {kSpid}, {kConnNmb},
      {kSubAdr}, {kCallingNmb}, {kCalledNmb}, {kRedirNmb}, {kRedirNmb}, {kLlc}, {kUserUser},
      {kShift}, {kAnyIe}, {kShift}, {kCs5Id32}, {kShift}, {kAnyIe}, {kShift}, {kCs6Id01}, {kCs6Id03}
  });
  expectImage(cmPkCnStEvnt, cmUnpkCnStEvnt, records);

  records = packingOrder({
      {kCause, 4}, {kFacilityExt}, {kFacilityStr}, {kFacility, 5}, {kProgInd, 4, kUnrolled},
      {kNotifInd}, {kDisplay}, {kConnNmb}, {kSignal}, {kSwitchhook}, {kFeatInd}, {kUserUser},
      {kShift}, {kAnyIe}, {kShift}, {kCs6Id01}
  });
  expectImage(cmPkDiscEvnt, cmUnpkDiscEvnt, records);

  records = packingOrder({
      {kCause, 4}, {kFacilityExt}, {kFacilityStr}, {kFacility, 5}, {kDisplay}, {kSignal},
      {kFeatInd}, {kConnNmb}, {kUserUser}, {kShift}, {kCs6Id01}, {kShift}, {kAnyIe}
  });
  expectImage(cmPkRelEvnt, cmUnpkRelEvnt, records);

  records = packingOrder({
      {kMoreData}, {kUserUserLong}, {kShift}, {kAnyIe}
  });
  // The offsets here are 0, 8, 288 and 312, since "bx" takes 8 + 8 + 264 octets. The first record
  // has no tokens, so the shortened image lacks its flag altogether.
  expectImage(cmPkInfoEvnt, cmUnpkInfoEvnt, records);

  records = packingOrder({
      {kCause, 4}, {kCallId}, {kNotifInd}, {kDisplay}, {kSignal}
  });
  expectImage(cmPkSsHlEvnt, cmUnpkSsHlEvnt, records);

  records = packingOrder({
      {kCause, 4}, {kCallId}, {kChnlId}, {kNotifInd, 2, kUnrolled}, {kDisplay}, {kShift}, {kCs6Id01}
  });
  expectImage(cmPkRmRtEvnt, cmUnpkRmRtEvnt, records);

  records = packingOrder({
      {kCongLevel}, {kCause, 4}, {kCallState}, {kDisplay}
  });
  expectImage(cmPkStaEvnt, cmUnpkStaEvnt, records);

  records = packingOrder({
      {kChgStatus}, {kChnlId}
  });
  // The image starts with the second record, which takes 120 octets in memory but 54 when packed
  // full, as slots and padding are not sent.
  expectImage(cmPkSrvEvnt, cmUnpkSrvEvnt, records);

  records = packingOrder({
      {kChnlId}, {kDisplay}, {kRestartInd}
  });
  expectImage(cmPkRstEvnt, cmUnpkRstEvnt, records);

  records = packingOrder({
      {kFacData}, {kFacility, 5}, {kNotifInd}, {kCallingNmb}, {kCalledNmb}, {kFacMode}, {kShift},
      {kFacCs6Id01}, {kFacCs6Id02}, {kFacCs6Id09}, {kFacCs6Id0A}, {kFacCs6Id1C}
  });
  expectImage(cmPkFacEvnt, cmUnpkFacEvnt, records);
  // clang-format on
}

// These images are written out by hand, so they also hold the model above to account.
TEST_F(EventPacking, RecordsHaveTheirKnownImages) {
  const IeCalledNmb called{
      .eh{1}, .nmbPlanId{1, 1}, .typeNmb{1, 0}, .nmbDigits{.pres = 1, .len = 2, .val{'1', '2'}}};
  // Behind the header come two values as flag and octet, 01 01 and 01 00, then the string as flag,
  // length 2 and the digits reversed, 32 31.
  expectPacked(cmPkIeCalledNmb, cmUnpkIeCalledNmb, called, hex("01 01 01 01 00 01 02 32 31"));
  // The shape is "<bx": the absent string comes first as a lone 00, then the value as 01 01.
  expectPacked(cmPkIeNotifInd, cmUnpkIeNotifInd, {.eh{1}, .notifDesc{1, 1}}, hex("01 00 01 01"));
  // Without the mark the order is that of memory: the value 10 as 01 0A, then 00 for the absent
  // second token.
  expectPacked(cmPkIeCallState, cmUnpkIeCallState, {.eh{1}, .callState{1, 10}}, hex("01 01 0A 00"));
}

}  // namespace
}  // namespace qvl::test
