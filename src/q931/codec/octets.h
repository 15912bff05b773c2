// A message as one flat array: what the decoder reads and what the encoder writes.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/types.h"
#include "qvl_isdn/buffer.h"

namespace qvl {

constexpr U8 kBit8 = 0x80;  // the extension bit; in an identifier, the mark of a single octet
constexpr U8 kLow7Bits = 0x7F;
constexpr U32 kOctetBits = 8;
constexpr U32 kGroupBits = 7;  // of a value written in 7-bit groups, bit 8 the extension bit

// Meant for the stack: making an empty one costs nothing.
class MfOctets {
 public:
  // More than a SETUP with every element at its longest, and many times any frame.
  static constexpr std::size_t kCapacity = 4096;

  MfOctets() = default;

  // A copy of the message, which stays the caller's. Octets beyond the capacity are left out.
  explicit MfOctets(const Buffer* mBuf);

  // Appends all the octets to the message. Returns false when it cannot grow.
  bool appendTo(Buffer* mBuf) const;

  std::span<const U8> view() const { return {octets_.data(), size_}; }
  std::size_t size() const { return size_; }

  // Returns false when there is no room.
  bool put(U8 octet) {
    if (size_ == kCapacity) return false;
    octets_[size_++] = octet;
    return true;
  }

  void replace(std::size_t index, U8 octet) {
    if (index < size_) octets_[index] = octet;
  }

  void rollBackTo(std::size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  std::size_t size_ = 0;
  std::array<U8, kCapacity> octets_;
};

}  // namespace qvl
