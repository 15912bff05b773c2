// The packed form of the tokens and of the records that all layers share.
#include "common/common_records.h"

#include <cstddef>

#include "services/message/bytes.h"

namespace qvl {

// The host shares these records, so their layout is fixed.
static_assert(sizeof(ElmtHdr) == 8);
// The offsets are checked beside the sizes because a size alone would not show a moved value: the
// three scalar tokens are all 8 octets, with the value at 1, 2 and 4.
static_assert(sizeof(TknU8) == 8 && offsetof(TknU8, val) == 1);
static_assert(sizeof(TknU16) == 8 && offsetof(TknU16, val) == 2);
static_assert(sizeof(TknU32) == 8 && offsetof(TknU32, val) == 4);
static_assert(sizeof(TknStr24) == 32 && offsetof(TknStr24, val) == 8);
static_assert(sizeof(TknStr32) == 40 && offsetof(TknStr32, val) == 8);
static_assert(sizeof(TknStr136) == 144 && offsetof(TknStr136, val) == 8);
static_assert(sizeof(TknStr256) == 264 && offsetof(TknStr256, val) == 8);
static_assert(sizeof(MngmtHdr) == 28 && offsetof(MngmtHdr, transId) == 16);
static_assert(sizeof(CmStatus) == 4 && sizeof(CmAlarm) == 14 && sizeof(TmrCfg) == 4);
static_assert(sizeof(DateTime) == 7 && sizeof(Duration) == 5 && sizeof(SystemId) == 16);

namespace {

// One function serves both directions. When unpacking, the first call has just filled the flag, so
// the test follows the message; when packing, it follows the record. Unpacking an absent token
// leaves `val` as it was.
template <typename Token>
void walkScalarToken(Walker& w, Token& token) {
  w(token.pres);
  if (token.pres != QVL_ABSENT) w(token.val);
}

// The parts come in separately so that one function serves all four string types; the span carries
// the capacity of each.
void walkStringToken(Walker& w, U8& pres, U8& len, std::span<U8> val) {
  w(pres);
  if (pres == QVL_ABSENT) {
    // Only unpacking writes the length; packing must leave the record unchanged.
    if (!w.packing()) len = 0;
    return;
  }
  // The token never holds a length that has not been checked.
  U8 count = len;
  // `count` brings the length in from the record when packing and from the message when unpacking.
  w(count);
  // Checked in both directions: a count of 25 fails for a TknStr24, while no one-octet count can
  // exceed the 256 of a TknStr256.
  if (count > val.size()) w.fail(kFailed);
  // This covers a failed read of the count as well as a count that is too large. `first` is
  // undefined for a count beyond the span, so none may reach it unchecked.
  if (!w.ok()) return;
  if (!w.packing()) len = count;
  w.reversedOctets(val.first(count));
}

// Shared by the packer and the reader of a SystemId, which has no `walk` of its own because its
// part number is a pointer and needs storage from the caller.
void walkVersion(Walker& w, SystemId& id) { w(id.mVer, id.mRev, id.bVer, id.bRev); }

}  // namespace

void walk(Walker& w, ElmtHdr& record) { w(record.pres); }
void walk(Walker& w, TknU8& token) { walkScalarToken(w, token); }
void walk(Walker& w, TknU16& token) { walkScalarToken(w, token); }
void walk(Walker& w, TknU32& token) { walkScalarToken(w, token); }
void walk(Walker& w, TknStr24& token) { walkStringToken(w, token.pres, token.len, token.val); }
void walk(Walker& w, TknStr32& token) { walkStringToken(w, token.pres, token.len, token.val); }
void walk(Walker& w, TknStr136& token) { walkStringToken(w, token.pres, token.len, token.val); }
void walk(Walker& w, TknStr256& token) { walkStringToken(w, token.pres, token.len, token.val); }

// These field lists fix the order in the message for both directions, so a change of order here
// alters packers and unpackers together.
void walk(Walker& w, EntityId& record) { w(record.ent, record.inst); }
void walk(Walker& w, ElmntId& record) { w(record.elmnt, record.inst1, record.inst2, record.inst3); }
void walk(Walker& w, MemoryId& record) { w(record.region, record.pool); }
void walk(Walker& w, CmStatus& record) { w(record.status, record.reason); }
void walk(Walker& w, TmrCfg& record) { w(record.enb, record.val); }

void walk(Walker& w, MngmtHdr& record) {
  w(record.msgLen, record.msgType, record.version, record.seqNmb, record.entId, record.elmId,
    record.transId);
  w(record.response.selector, record.response.prior, record.response.route, record.response.mem);
}

void walk(Walker& w, CmAlarm& record) { w(record.dt, record.category, record.event, record.cause); }

void walk(Walker& w, DateTime& record) {
  w(record.month, record.day, record.year, record.hour, record.min, record.sec, record.tenths);
}

void walk(Walker& w, Duration& record) {
  w(record.days, record.hours, record.mins, record.secs, record.tenths);
}

void walk(Walker& w, Pst& record) {
  w(record.selector, record.region, record.pool, record.prior, record.route);
  w(record.dstProcId, record.dstEnt, record.dstInst);
  w(record.srcProcId, record.srcEnt, record.srcInst, record.event);
}

// The order is the exact reverse of the same eight fields in the `walk` of a Pst, so what one of
// the two has written cannot be read by the other. The source fields and the event are not
// visited, and unpacking leaves them as they were.
void walkDestination(Walker& w, Pst& pst) {
  w(pst.dstInst, pst.dstEnt, pst.dstProcId, pst.route, pst.prior, pst.pool, pst.region,
    pst.selector);
}

// Each packer only names a type; the `walk` for that type supplies the fields. A new field is
// therefore added there and not here.
Result cmPkElmtHdr(const ElmtHdr* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknU8(const TknU8* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknU16(const TknU16* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknU32(const TknU32* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknStr24(const TknStr24* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknStr32(const TknStr32* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknStr136(const TknStr136* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTknStr256(const TknStr256* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkEntityId(const EntityId* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkElmntId(const ElmntId* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkMemoryId(const MemoryId* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkMngmtHdr(const MngmtHdr* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkCmStatus(const CmStatus* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkCmAlarm(const CmAlarm* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkDateTime(const DateTime* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkDuration(const Duration* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkTmrCfg(const TmrCfg* record, Buffer* mBuf) { return packRecord(record, mBuf); }
Result cmPkPst(const Pst* record, Buffer* mBuf) { return packRecord(record, mBuf); }

// Since packers add at the front, records come out in the opposite order to packing: after
// cmPkDateTime and then cmPkEntityId, cmUnpkEntityId has to be called first.
Result cmUnpkElmtHdr(ElmtHdr* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknU8(TknU8* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknU16(TknU16* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknU32(TknU32* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknStr24(TknStr24* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknStr32(TknStr32* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknStr136(TknStr136* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTknStr256(TknStr256* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkEntityId(EntityId* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkElmntId(ElmntId* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkMemoryId(MemoryId* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkMngmtHdr(MngmtHdr* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkCmStatus(CmStatus* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkCmAlarm(CmAlarm* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkDateTime(DateTime* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkDuration(Duration* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkTmrCfg(TmrCfg* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }
Result cmUnpkPst(Pst* record, Buffer* mBuf) { return unpackRecord(record, mBuf); }

Result cmPkSystemId(const SystemId* record, Buffer* mBuf) {
  // The walker takes fields by non-const reference, so it works on a copy. The copy still points
  // to the caller's part number text.
  SystemId id = *record;
  const auto fields = [&id](Walker& w) {
    walkVersion(w, id);
    // A null part number is packed like an empty one. There is no upper limit here: a text longer
    // than a PartNumber goes into the message whole, and the reader shortens it.
    for (const char* next = id.ptNmb; next != nullptr && *next != '\0'; ++next) w(char{*next});
    w('\0');
  };
  return packFields(fields, mBuf).result;
}

void readSystemId(Walker& w, SystemId& record, PartNumber& text) {
  // All 40 characters are zeroed first, which provides the terminator whatever the loop then
  // reads. The record points into `text`, so `text` must live as long as the part number is used.
  text = {};
  record.ptNmb = text.data();
  walkVersion(w, record);
  // At most 39 characters are read, so the last one stays zero. A shorter message ends the loop
  // through `remaining`.
  for (std::size_t i = 0; i + 1 < text.size() && w.remaining() > 0; ++i) w(text[i]);
}

Result cmUnpkSystemId(SystemId* record, PartNumber& text, Buffer* mBuf) {
  const Result result =
      unpackFields([&](Walker& w) { readSystemId(w, *record, text); }, mBuf).result;
  // The part number owns the rest of the message, so what did not fit is dropped too: of 50
  // characters and their terminator, 39 are kept and 12 octets go.
  return result == kOk ? dropOctets(mBuf, messageLength(mBuf)) : result;
}

}  // namespace qvl
