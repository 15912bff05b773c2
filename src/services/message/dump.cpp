// A message in hexadecimal, for the log output.
#include <array>

#include "services/error_log.h"
#include "services/message/bytes.h"

namespace qvl {
namespace {

constexpr std::size_t kOctetsPerLine = 16;

void printLine(std::span<const U8> octets) {
  for (const U8 octet : octets) printLog("%02x ", octet);
  // A short line is padded by three blanks, the width of one octet in hexadecimal, for each octet
  // it lacks: with 4 octets, 12 times, so its text column stays in line.
  for (std::size_t i = octets.size(); i < kOctetsPerLine; ++i) SPrint("   ");
  for (const U8 octet : octets) printLog("%c", octet >= ' ' && octet <= '~' ? octet : '.');
  // The five blanks match the width of "dat: ", which precedes the first line's octets.
  SPrint("\n     ");
}

}  // namespace

Result SDumpMsg(const Buffer* mBuf, S16 fromEntity, S16 toEntity) {
  if (!hasLogOutput()) return kOk;
  if (mBuf == nullptr) return SPrint("\nmsg: empty\n\n\n");

  int dataBuffers = 0;
  for (const Buffer* dBuf = mBuf->cont; dBuf != nullptr; dBuf = dBuf->cont) ++dataBuffers;
  const MsgInfo& info = msgInfo(mBuf);
  printLog("\nmsg: qlen: %04d mlen: %04d   %02d-->%02d region: %02d\ndat: ", dataBuffers, info.len,
           fromEntity, toEntity, info.region);
  if (info.len == 0) return SPrint(" empty\n\n\n");

  std::array<U8, kOctetsPerLine> line{};
  std::size_t index = 0;
  // A count of zero ends the walk: 20 octets print as 16 and 4, then index 20 yields none.
  while (const std::size_t count = copyOctets(mBuf, line, index)) {
    printLine(std::span(line).first(count));
    index += count;
  }
  return kOk;
}

}  // namespace qvl
