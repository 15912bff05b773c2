// Integers on a message.
#include "services/message/pack.h"

#include <array>
#include <type_traits>

#include "services/memory/failure.h"
#include "services/message/bytes.h"

namespace qvl {
namespace {

constexpr int kOctetBits = 8;

template <typename Integer>
Result pack(Integer value, Buffer* mBuf, S32 code) {
  const auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
  Result result = kOk;
  if constexpr (sizeof value == 1) {
    result = SAddPreMsg(bits, mBuf);
    if (result != kOk) resourceError(code, "SAddPreMsg() failed", result);
  } else {
    std::array<U8, sizeof value> highFirst{};  // SAddPreMsgMult reverses them
    for (std::size_t i = 0; i < highFirst.size(); ++i) {
      highFirst[highFirst.size() - 1 - i] = static_cast<U8>(bits >> (i * kOctetBits));
    }
    result = SAddPreMsgMult(highFirst.data(), sizeof value, mBuf);
    if (result != kOk) resourceError(code, "SAddPreMsgMult() failed", result);
  }
  return result;
}

// A null value is reported with the code, and a failed removal with the one after it.
template <typename Integer>
Result unpack(Integer* value, Buffer* mBuf, S32 code, const char* nullText, const char* failText) {
  if (value == nullptr) return badArgument(code, nullText);
  std::array<U8, sizeof(Integer)> lowFirst{};
  const Result result = lowFirst.size() == 1
                            ? SRemPreMsg(lowFirst.data(), mBuf)
                            : SRemPreMsgMult(lowFirst.data(), sizeof(Integer), mBuf);
  if (result != kOk) internalError(code + 1, failText, result);
  U32 bits = 0;
  for (std::size_t i = 0; i < lowFirst.size(); ++i) bits |= U32{lowFirst[i]} << (i * kOctetBits);
  *value = static_cast<Integer>(bits);
  return result;
}

}  // namespace

Result SPkS8(S8 value, Buffer* mBuf) { return pack(value, mBuf, 242); }
Result SPkU8(U8 value, Buffer* mBuf) { return pack(value, mBuf, 243); }
Result SPkS16(S16 value, Buffer* mBuf) { return pack(value, mBuf, 244); }
Result SPkU16(U16 value, Buffer* mBuf) { return pack(value, mBuf, 245); }
Result SPkS32(S32 value, Buffer* mBuf) { return pack(value, mBuf, 246); }
Result SPkU32(U32 value, Buffer* mBuf) { return pack(value, mBuf, 247); }

Result SUnpkS8(S8* value, Buffer* mBuf) {
  return unpack(value, mBuf, 250, "SUnpkS8 : Null value", "SRemPreMsg() failed");
}

Result SUnpkU8(U8* value, Buffer* mBuf) {
  return unpack(value, mBuf, 252, "SUnpkU8 : Null value", "SRemPreMsg() failed");
}

Result SUnpkS16(S16* value, Buffer* mBuf) {
  return unpack(value, mBuf, 254, "SUnpkS16 : Null value", "SRemPreMsgMult() failed");
}

Result SUnpkU16(U16* value, Buffer* mBuf) {
  return unpack(value, mBuf, 256, "SUnpkU16 : Null value", "SRemPreMsgMult failed");
}

Result SUnpkS32(S32* value, Buffer* mBuf) {
  return unpack(value, mBuf, 258, "SUnpkS32 : Null value", "SRemPreMsgMult() failed");
}

Result SUnpkU32(U32* value, Buffer* mBuf) {
  return unpack(value, mBuf, 260, "SUnpkU32 : Null value", "SRemPreMsgMult() failed");
}

}  // namespace qvl
