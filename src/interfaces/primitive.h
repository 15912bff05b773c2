// A primitive as a posted message: packing and posting it, and unpacking it for its handler.
// A codec describes each primitive once, as a Primitive<>; dat/dat_codec.cpp is the plainest.
#pragma once

#include <array>
#include <cstring>
#include <source_location>
#include <type_traits>

#include "common/common_records.h"
#include "qvl_isdn/services.h"
#include "services/error_log.h"
#include "services/message/bytes.h"

namespace qvl {

inline Reporter senderOf(const Pst& pst) { return {pst.srcEnt, pst.srcInst, pst.srcProcId}; }

// Where the interfaces' codecs differ.
struct CodecRules {
  // A packer that gets no message returns the result of SGetMsg, not kFailed.
  bool passesOnAllocationResult = false;
  // An unpacker returns the handler's result, not kOk.
  bool passesOnHandlerResult = false;
  // For traces: the packer may be given no message, and the handler only borrows the one it gets.
  bool lendsMessage = false;
  // For a host's requests: a string may be no longer than its element carries (Walker).
  bool boundsStrings = false;
};

struct PrimitiveInfo {
  // `first` has the codes of the message's first item: the packer's highest, the unpacker's lowest.
  template <typename Event>
  constexpr PrimitiveInfo(CodecRules codecRules, Event eventCode, StepCodes first = {},
                          std::source_location definition = std::source_location::current())
      : rules(codecRules), event(raw(eventCode)), codes(first), where(definition) {}

  CodecRules rules;
  U8 event;
  StepCodes codes;
  std::source_location where;  // for error reports
};

// The four steps below are for primitives too irregular for Primitive<>. When the fields fail, they
// free the message and, unless the field list refused, report the step's code.

// Both write the event code into the post and return the result of SPostTsk.
Result postInNewMessage(const PrimitiveInfo& info, Pst& pst, FieldList fields);
// kOk if the fields could be packed, which it finds without packing them. Otherwise the failure
// is reported as the packer reports it.
Result checkFields(const PrimitiveInfo& info, const Pst& pst, FieldList fields);
Result postInFrontOf(const PrimitiveInfo& info, Pst& pst, Buffer* mBuf, FieldList fields);

Result unpackAndFree(const PrimitiveInfo& info, const Pst& pst, Buffer* mBuf, FieldList fields);
// Leaves the caller the message behind the fields, which take kMaxPrimitiveHeader octets at most.
Result unpackFront(const PrimitiveInfo& info, const Pst& pst, Buffer* mBuf, FieldList fields);
constexpr std::size_t kMaxPrimitiveHeader = 64;

// Primitives whose arguments are integers, and at most one message, lie as the walk of their
// arguments in call order would lay them, each low octet first. They are packed and unpacked here
// without a walk; a failure takes the walk, which reports it.
Result postImageInNewMessage(const PrimitiveInfo& info, Pst& pst, std::span<U8> image,
                             FieldList fields);
Result postImageInFrontOf(const PrimitiveInfo& info, Pst& pst, Buffer* mBuf, std::span<U8> image,
                          FieldList fields);
// The first `size` octets of the message, when its first data buffer holds them; else none. The
// size is not 0.
std::span<const U8> flatFront(Buffer* mBuf, std::size_t size);

namespace detail {

// An integer takes its size in the image, and a message no room; nothing else is laid flat.
template <typename Arg>
consteval std::size_t flatSizeOf() {
  if constexpr (std::is_integral_v<Arg>) {
    return sizeof(Arg);
  } else {
    return 0;
  }
}

template <typename Arg>
constexpr std::size_t kFlatSize = flatSizeOf<Arg>();

template <typename Arg>
constexpr bool kFlat = std::is_integral_v<Arg> || std::is_same_v<Arg, Buffer*>;

// As Walker::integer; a message takes no room.
template <typename Arg>
U8* putFlat(U8* at, const Arg& value) {
  if constexpr (!std::is_same_v<Arg, Buffer*>) {
    for (std::size_t i = 0; i < sizeof value; ++i) at[i] = static_cast<U8>(value >> (8 * i));
  }
  return at + kFlatSize<Arg>;
}

template <typename Arg>
const U8* getFlat(const U8* at, [[maybe_unused]] Arg& value) {
  if constexpr (!std::is_same_v<Arg, Buffer*>) {
    U64 bits = 0;
    for (std::size_t i = 0; i < sizeof value; ++i) bits |= U64{at[i]} << (8 * i);
    value = static_cast<Arg>(bits);
  }
  return at + kFlatSize<Arg>;
}

template <typename... Args>
using FlatImage = std::array<U8, (kFlatSize<Args> + ... + 0)>;

template <typename... Args>
FlatImage<Args...> flatImageOf(const Args&... args) {
  FlatImage<Args...> image;
  U8* at = image.data();
  ((at = putFlat(at, args)), ...);
  return image;
}

template <typename... Args>
constexpr std::size_t kFlatImageSize = (kFlatSize<Args> + ... + 0);

// Reads the image in place and leaves it on the message. False, and nothing read, unless the
// message's first data buffer holds it all.
template <typename... Args>
bool readFlat(Buffer* mBuf, Args&... values) {
  constexpr std::size_t kSize = kFlatImageSize<Args...>;
  const std::span<const U8> front = flatFront(mBuf, kSize);
  if (front.size() != kSize) return false;
  const U8* at = front.data();
  ((at = getFlat(at, values)), ...);
  return true;
}

// As readFlat, and takes the image off the message, for the octets behind it.
template <typename... Args>
bool takeFlat(Buffer* mBuf, Args&... values) {
  return readFlat(mBuf, values...) && dropOctets(mBuf, kFlatImageSize<Args...>) == kOk;
}

}  // namespace detail

// A value with every octet cleared. Braces would clear only the first member of a union.
template <typename Value>
struct Zeroed {
  Zeroed() {
    const auto octets = std::as_writable_bytes(std::span(&value, 1));
    std::memset(octets.data(), 0, octets.size());
  }
  Value value;
};

// The layout of a configuration or control confirm, on every management interface.
template <typename Record>
void walkConfirm(Walker& w, Record& rec) {
  w(rec.hdr, rec.cfm);
}

namespace detail {

// An argument as a layout sees it: a record in place of the pointer to it, the others as they are.
template <typename Arg>
using Field = std::conditional_t<std::is_same_v<Arg, Buffer*>, Arg, std::remove_pointer_t<Arg>>;

template <typename Arg>
Field<Arg>& toField(Arg& arg) {
  if constexpr (std::is_same_v<Field<Arg>, Arg>) {
    return arg;
  } else {
    return *arg;
  }
}

template <typename Arg>
Arg toArgument(Field<Arg>& field, [[maybe_unused]] Buffer* mBuf) {
  if constexpr (std::is_same_v<Arg, Buffer*>) {
    return mBuf;
  } else if constexpr (std::is_pointer_v<Arg>) {
    return &field;
  } else {
    return field;
  }
}

template <typename Arg>
void walkUnlessMessage([[maybe_unused]] Walker& w, [[maybe_unused]] Arg& field) {
  if constexpr (!std::is_same_v<Arg, Buffer*>) w(field);
}

template <typename... Fields>
void walkInCallOrder(Walker& w, Fields&... fields) {
  (walkUnlessMessage(w, fields), ...);
}

// The codes of a walk's step after `steps` others, as Walker numbers them.
constexpr StepCodes codesAfter(StepCodes first, U16 steps) {
  return {static_cast<U16>(first.pack > steps ? first.pack - steps : 0),
          static_cast<U16>(first.unpack != 0 ? first.unpack + steps : 0)};
}

// As walkInCallOrder for a check, which an integer cannot fail: it walks the records alone, each
// as the step that it is in the call's order. Any other argument, a union or an enumeration, would
// pass unchecked, so there is none.
template <typename... Fields>
void checkInCallOrder(Walker& w, Fields&... fields) {
  static_assert(
      ((std::is_class_v<Fields> || std::is_integral_v<Fields> || std::is_same_v<Fields, Buffer*>) &&
       ...),
      "a check walks records and passes integers by");
  const StepCodes first = w.codes();
  U16 steps = 0;
  const auto one = [&]<typename Field>(Field& field) {
    if constexpr (std::is_class_v<Field>) {
      w.setCodes(codesAfter(first, steps));
      w(field);
    }
    if constexpr (!std::is_same_v<Field, Buffer*>) ++steps;
  };
  (one(fields), ...);
}

inline Buffer* messageAmong() { return nullptr; }

template <typename Arg, typename... Rest>
Buffer* messageAmong([[maybe_unused]] Arg arg, [[maybe_unused]] Rest... rest) {
  if constexpr (std::is_same_v<Arg, Buffer*>) {
    return arg;
  } else {
    return messageAmong(rest...);
  }
}

}  // namespace detail

template <typename Signature>
class Primitive;

// Arguments are integers, pointers to records and at most one message. A primitive with a message
// travels in front of that message's octets; any other gets a message of its own.
template <typename... Args>
class Primitive<Result(Pst*, Args...)> {
 public:
  using Handler = Result(Pst*, Args...);
  // The field list of the message. It is given every argument by reference, and leaves the
  // Buffer* alone. Without one, the arguments lie in the order of the call.
  using Layout = void(Walker&, detail::Field<Args>&...);

  template <typename Event>
  constexpr Primitive(CodecRules rules, Event event, StepCodes first = {},
                      std::source_location definition = std::source_location::current())
      : info_(rules, event, first, definition),
        layout_(detail::walkInCallOrder<detail::Field<Args>...>),
        inCallOrder_(true) {}

  template <typename Event>
  constexpr Primitive(CodecRules rules, Event event, StepCodes first, Layout* layout,
                      std::source_location definition = std::source_location::current())
      : info_(rules, event, first, definition), layout_(layout) {}

  Result post(Pst* pst, Args... args) const {
    const auto fields = [&](Walker& w) { layout_(w, detail::toField(args)...); };
    Buffer* const mBuf = detail::messageAmong(args...);
    const bool inNewMessage = !kCarriesMessage || (mBuf == nullptr && info_.rules.lendsMessage);
    if constexpr (kFlat) {
      if (inCallOrder_) {
        auto image = detail::flatImageOf(args...);
        return inNewMessage ? postImageInNewMessage(info_, *pst, image, fields)
                            : postImageInFrontOf(info_, *pst, mBuf, image, fields);
      }
    }
    if (inNewMessage) return postInNewMessage(info_, *pst, fields);
    return postInFrontOf(info_, *pst, mBuf, fields);
  }

  // What post() would return for these arguments if it had memory and a route, with its report,
  // for a primitive that is called directly and so never packed.
  Result check(const Pst* pst, Args... args) const {
    if (inCallOrder_) {
      const auto records = [&](Walker& w) {
        detail::checkInCallOrder(w, detail::toField(args)...);
      };
      return checkFields(info_, *pst, records);
    }
    const auto fields = [&](Walker& w) { layout_(w, detail::toField(args)...); };
    return checkFields(info_, *pst, fields);
  }

  // Takes the message. The handler's records are zeroed but for what the message carries, and live
  // until it returns. It is not called if the message cannot be unpacked.
  Result deliver(Handler* handler, Pst* pst, Buffer* mBuf) const {
    return unpackAndCall(handler, pst, mBuf, Zeroed<detail::Field<Args>>()...);
  }

 private:
  static constexpr bool kCarriesMessage = (std::is_same_v<Args, Buffer*> || ...);
  static constexpr bool kFlat =
      (detail::kFlat<Args> && ...) && (detail::kFlatSize<Args> + ... + 0) > 0;

  Result unpackAndCall(Handler* handler, Pst* pst, Buffer* mBuf,
                       Zeroed<detail::Field<Args>>&&... storage) const {
    const auto fields = [&](Walker& w) { layout_(w, storage.value...); };
    bool taken = false;
    // Without a message for the handler, the image is read in place and the message goes back
    // whole: taking the image off would first empty its buffer and give that back alone.
    if constexpr (kFlat && kCarriesMessage) {
      taken = inCallOrder_ && detail::takeFlat(mBuf, storage.value...);
    } else if constexpr (kFlat) {
      taken = inCallOrder_ && detail::readFlat(mBuf, storage.value...);
    }
    if (!taken) {
      const Result unpacked = kCarriesMessage ? unpackFront(info_, *pst, mBuf, fields)
                                              : unpackAndFree(info_, *pst, mBuf, fields);
      if (unpacked != kOk) return unpacked;
    } else if (!kCarriesMessage) {
      SPutMsg(mBuf);
    }
    const Result handled = handler(pst, detail::toArgument<Args>(storage.value, mBuf)...);
    if (kCarriesMessage && info_.rules.lendsMessage) SPutMsg(mBuf);
    return info_.rules.passesOnHandlerResult ? handled : kOk;
  }

  PrimitiveInfo info_;
  Layout* layout_;
  bool inCallOrder_ = false;  // the layout is walkInCallOrder
};

}  // namespace qvl
