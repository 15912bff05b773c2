// Packing and unpacking a record by one list of its fields.
//
// A field list names the fields in the order in which they lie on the message:
//
//   void walk(Walker& w, CmAlarm& alarm) { w(alarm.dt, alarm.category, alarm.event, alarm.cause); }
//
// The same function runs in both directions, so it may branch on any field that it has walked, but
// should have no other effect. A record with an overload of `walk` can itself be a field; the
// overload must be directly in namespace qvl (static, not in an unnamed namespace) to be found.
#pragma once

#include <concepts>
#include <cstddef>
#include <span>

#include "platform/types.h"
#include "qvl_isdn/buffer.h"

namespace qvl {

// More than the largest record, which is the event structure of a SETUP.
constexpr std::size_t kMaxPackedSize = 8192;

// The error codes of one step of a field list. A packer's steps are numbered from the end of the
// message and an unpacker's from its front, so along the list `pack` falls and `unpack` rises.
// A code of 0 stays 0.
struct StepCodes {
  U16 pack = 0;
  U16 unpack = 0;
};

template <typename Element>
struct Reversed {
  std::span<Element> elements;
};

// Moves fields to or from a flat image. After the first failure it does nothing more. A check
// reads the fields as packing does but moves nothing: it only finds whether they have a packed
// form. A walk that bounds strings, as every check does, refuses a string longer than what its
// field list allows it (see element_packing.cpp).
class Walker {
 public:
  enum class Direction : U8 { Pack, Unpack, Check };

  Walker(Direction direction, std::span<U8> image, StepCodes first = {}, bool boundsStrings = false)
      : image_(image), codes_(first), direction_(direction), boundsStrings_(boundsStrings) {}

  // Each field is one step, also when it is a record or an array. To number a record's fields one
  // by one, call its field list directly.
  template <typename... Fields>
  void operator()(Fields&&... fields) {
    ((++depth_, walk(*this, fields), endStep()), ...);
  }

  // Whatever `fields()` walks is one step.
  template <typename Fields>
  void step(Fields&& fields) {
    ++depth_;
    fields();
    endStep();
  }

  // A run of records, each one step as with operator(), whose walk is only their flag when that is
  // 0: `flagOf(record)` gives it. Arrays and reversed(array) are taken record by record. An absent
  // record is moved here, without a call: events are mostly absent elements. It is always inline
  // in the walk of the record that holds them, which then finds each at its place, where an
  // outlined copy is handed each by reference: the compiler outlined it for some events.
  template <typename FlagOf, typename... Records>
  [[gnu::always_inline]] void optionalRecords(FlagOf flagOf, Records&&... records) {
    if (depth_ == 0) return (*this)(records...);  // each record changes the codes
    if (checking()) [[unlikely]]
      return presentRecords(flagOf, records...);
    U8* const image = image_.data();
    std::size_t used = used_;
    std::size_t end = ok() ? image_.size() : 0;  // 0 once failed: the full walk does nothing
    const bool pack = packing();
    const auto one = [&](auto& record) {
      U8& flag = flagOf(record);
      if (used < end && (pack ? flag : image[used]) == 0) {
        (pack ? image[used] : flag) = 0;
        ++used;
        return;
      }
      used_ = used;
      (*this)(record);
      used = used_;
      if (!ok()) end = 0;
    };
    (eachRecord(records, one), ...);
    used_ = used;
  }

  // A check passes absent records by, out of the way of packing and unpacking. A failed check moves
  // nothing and keeps its first failure, so the records after it need no test of that.
  template <typename FlagOf, typename... Records>
  [[gnu::noinline]] void presentRecords(FlagOf flagOf, Records&... records) {
    const auto present = [&](auto& record) {
      if (flagOf(record) != 0) (*this)(record);
    };
    (eachRecord(records, present), ...);
  }

  // The codes of the next step. Set them where the numbering has a gap or branches.
  StepCodes codes() const { return codes_; }
  void setCodes(StepCodes next) { codes_ = next; }

  // Fails the current step.
  void fail(Result result);
  // Ends the walk with kFailed and no error report: the record has no packed form.
  void refuse();

  template <std::integral Integer>
  void integer(Integer& value) {
    const std::span<U8> place = take(sizeof value);
    if (place.empty()) return;
    if (packing()) {
      for (std::size_t i = 0; i < sizeof value; ++i) place[i] = static_cast<U8>(value >> (8 * i));
      return;
    }
    U64 bits = 0;
    for (std::size_t i = 0; i < sizeof value; ++i) bits |= U64{place[i]} << (8 * i);
    value = static_cast<Integer>(bits);
  }

  // A run of octets, the last of them first.
  void reversedOctets(std::span<U8> octets);

  bool packing() const { return direction_ != Direction::Unpack; }
  bool checking() const { return direction_ == Direction::Check; }
  bool boundsStrings() const { return boundsStrings_ || checking(); }
  bool ok() const { return result_ == kOk; }
  bool refused() const { return refused_; }
  Result result() const { return result_; }
  U16 failedCode() const { return failedCode_; }
  std::span<U8> walked() const { return image_.first(used_); }
  std::size_t remaining() const { return image_.size() - used_; }

 private:
  // The next octets of the image; none once the walk has failed. A check has no image, and is
  // given none without failing: it is only asked here once it is out of room.
  std::span<U8> take(std::size_t count) {
    if (count > remaining()) {
      if (checking()) return {};
      fail(packing() ? kNoResources : kNothingThere);
    }
    if (!ok()) return {};
    used_ += count;
    return image_.subspan(used_ - count, count);
  }

  template <typename Record, typename Visit>
  static void eachRecord(Record& record, Visit& visit) {
    visit(record);
  }
  template <typename Element, std::size_t kCount, typename Visit>
  static void eachRecord(Element (&array)[kCount], Visit& visit) {
    for (Element& element : array) visit(element);
  }
  template <typename Element, typename Visit>
  static void eachRecord(Reversed<Element>& array, Visit& visit) {
    for (std::size_t i = array.elements.size(); i-- > 0;) visit(array.elements[i]);
  }

  void endStep() {
    if (--depth_ > 0) return;
    if (codes_.pack != 0) --codes_.pack;
    if (codes_.unpack != 0) ++codes_.unpack;
  }

  std::span<U8> image_;
  std::size_t used_ = 0;
  int depth_ = 0;
  StepCodes codes_;
  U16 failedCode_ = 0;
  Result result_ = kOk;
  Direction direction_;
  bool boundsStrings_;
  bool refused_ = false;
};

// Integers lie low octet first.
template <std::integral Integer>
void walk(Walker& w, Integer& value) {
  w.integer(value);
}

// Arrays lie first element first, unless they are listed as reversed(array).
template <typename Element, std::size_t kCount>
void walk(Walker& w, Element (&array)[kCount]) {
  for (Element& element : array) w(element);
}

template <typename Element, std::size_t kCount>
Reversed<Element> reversed(Element (&array)[kCount]) {
  return {array};
}

template <typename Element>
void walk(Walker& w, Reversed<Element> array) {
  for (std::size_t i = array.elements.size(); i-- > 0;) w(array.elements[i]);
}

// A reference to anything that can be called with a Walker. It is only for passing as an argument.
class FieldList {
 public:
  template <typename Fields>
    requires(!std::same_as<std::remove_cvref_t<Fields>, FieldList>)
  FieldList(Fields&& fields)
      : fields_(const_cast<std::remove_cvref_t<Fields>*>(&fields)),
        call_([](void* target, Walker& w) {
          (*static_cast<std::remove_reference_t<Fields>*>(target))(w);
        }) {}

  void operator()(Walker& w) const { call_(fields_, w); }

 private:
  void* fields_;
  void (*call_)(void* target, Walker& w);
};

// Eight octets, so that it comes back in one register: at six the compiler put it together on the
// stack, a field at a time, and read it back whole.
struct alignas(4) WalkOutcome {
  Result result;
  U16 code;      // of the step that failed
  bool refused;  // see Walker::refuse
};

// Puts the fields in front of the message's octets: all of them, or none.
WalkOutcome packFields(FieldList fields, Buffer* mBuf, StepCodes first = {},
                       bool boundsStrings = false);

// The part of packFields after the walk: puts the image that `fields` gave in front of the message,
// all of it or none. On a failure the fields are walked again, over `image`, to find the step.
WalkOutcome prependImage(FieldList fields, std::span<U8> image, Buffer* mBuf, StepCodes first = {});

// Takes the fields off the front of the message, looking at no more than `limit` of its octets.
// What was read before a failure is gone too.
WalkOutcome unpackFields(FieldList fields, Buffer* mBuf, StepCodes first = {},
                         std::size_t limit = kMaxPackedSize);

// The bodies of a record's named packer and unpacker. Neither frees the message.
template <typename Record>
Result packRecord(const Record* record, Buffer* mBuf) {
  // A field list serves both directions, but only reads while it packs.
  return packFields([record](Walker& w) { w(*const_cast<Record*>(record)); }, mBuf).result;
}

template <typename Record>
Result unpackRecord(Record* record, Buffer* mBuf) {
  return unpackFields([record](Walker& w) { w(*record); }, mBuf).result;
}

}  // namespace qvl
