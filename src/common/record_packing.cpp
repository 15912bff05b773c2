// Walking a field list over a flat image, and moving that image to or from a message in one piece.
#include "common/record_packing.h"

#include <algorithm>
#include <array>

#include "services/message/bytes.h"

namespace qvl {
namespace {

using Image = std::array<U8, kMaxPackedSize>;

WalkOutcome outcomeOf(const Walker& w) { return {w.result(), w.failedCode(), w.refused()}; }

// A message is filled from its end, so the step to blame is the one that holds the last octet of
// the image for which there was no room. An image that stops short of that octet makes it fail.
U16 stepWithoutRoom(FieldList fields, std::span<U8> image, StepCodes first, std::size_t room) {
  Walker w(Walker::Direction::Pack, image.first(image.size() - room - 1), first);
  fields(w);
  return w.failedCode();
}

}  // namespace

void Walker::fail(Result result) {
  if (!ok()) return;
  result_ = result;
  failedCode_ = packing() ? codes_.pack : codes_.unpack;
}

void Walker::refuse() {
  if (!ok()) return;
  fail(kFailed);
  refused_ = true;
}

void Walker::reversedOctets(std::span<U8> octets) {
  const std::span<U8> place = take(octets.size());
  if (!ok() || place.size() < octets.size()) return;  // a check moves nothing
  if (packing()) {
    std::reverse_copy(octets.begin(), octets.end(), place.begin());
  } else {
    std::reverse_copy(place.begin(), place.end(), octets.begin());
  }
}

WalkOutcome packFields(FieldList fields, Buffer* mBuf, StepCodes first, bool boundsStrings) {
  Image buffer;
  Walker w(Walker::Direction::Pack, buffer, first, boundsStrings);
  fields(w);
  if (!w.ok()) return outcomeOf(w);
  return prependImage(fields, w.walked(), mBuf, first);
}

WalkOutcome prependImage(FieldList fields, std::span<U8> image, Buffer* mBuf, StepCodes first) {
  constexpr WalkOutcome kPacked{kOk, 0, false};
  if (image.empty()) return kPacked;
  if (!isMessage(mBuf)) return {kFailed, stepWithoutRoom(fields, image, first, 0), false};
  const Result result = prependOctets(mBuf, image);
  if (result == kOk) return kPacked;

  // Either the message reached its greatest length, or there was no memory for any of the image.
  const std::size_t room = kMaxMessageLength - messageLength(mBuf);
  return {result, stepWithoutRoom(fields, image, first, room < image.size() ? room : 0), false};
}

WalkOutcome unpackFields(FieldList fields, Buffer* mBuf, StepCodes first, std::size_t limit) {
  if (!isMessage(mBuf)) return {kFailed, first.unpack, false};
  const std::size_t size =
      std::min({limit, kMaxPackedSize, static_cast<std::size_t>(messageLength(mBuf))});
  // Most messages lie in one data buffer, which is read in place: an unpacker writes no octet of
  // its image.
  Image buffer;
  std::span<const U8> image = leadingOctets(mBuf);
  if (image.size() < size)
    image = std::span(buffer).first(copyOctets(mBuf, std::span(buffer).first(size)));
  Walker w(Walker::Direction::Unpack, {const_cast<U8*>(image.data()), size}, first);
  fields(w);
  dropOctets(mBuf, w.walked().size());
  return outcomeOf(w);
}

}  // namespace qvl
