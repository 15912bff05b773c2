// What the codec's tests share: some elements in hex, and a short account of a structure.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "q931/codec/descriptor.h"
#include "q931/codec/slot.h"
#include "support/codec_runs.h"

namespace qvl::test {

inline const std::string kHeader = "08 02 00 01 ";
inline const std::string kBearer = " 04 03 80 90 A3 ";
inline const std::string kChannel = " 18 03 A9 83 81 ";
inline const std::string kCalled = " 70 05 81 31 32 33 34 ";
inline const std::string kCause = " 08 02 81 90 ";

// `body` starts with the message type.
inline Decoded decode(const std::string& body, U8 swtch = 14, U32 flags = kAsNetwork) {
  return {hex(kHeader + body), swtch, flags};
}

// The identifiers of the present records, in the order of the structure; "rest" for an IeAnyIe.
inline std::string elementsOf(MfSource source) {
  std::string text;
  for (const MfPlace& place : mfRow(source.idx).elmtLst) {
    if (*recordAt(source.str, place) == QVL_ABSENT) continue;
    const MfElmtDesc& desc = *place.desc;
    char id[8];
    std::snprintf(id, sizeof id, "%02X",
                  desc.kind == MfElmtKind::Variable ? desc.elmtId : desc.elmtId | kBit8);
    if (!text.empty()) text += ' ';
    text += desc.kind == MfElmtKind::Rest ? "rest" : id;
  }
  return text;
}

// As "100 04": the cause and its diagnostic. With a "!" in front when the record is marked present.
inline std::string causeOf(const MfErr& err) {
  const MfCauseDgn& record = err.mfCauseDgn;
  if (record.causeVal.pres == QVL_ABSENT) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", record.eh.pres != QVL_ABSENT ? "!" : "",
                record.causeVal.val);
  if (record.dgnVal.pres == QVL_ABSENT) return text;
  char diagnostic[8];
  std::snprintf(diagnostic, sizeof diagnostic, " %02X", record.dgnVal.val[0]);
  return std::string(text) + diagnostic;
}

// -1 for an absent token.
template <typename Token>
int valueOf(const Token& slot) {
  return slot.pres != QVL_ABSENT ? static_cast<int>(slot.val) : -1;
}

}  // namespace qvl::test
