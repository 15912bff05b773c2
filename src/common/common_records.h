// The field lists, packers and unpackers of the tokens and of the records that all layers share.
#pragma once

#include <array>

#include "common/record_packing.h"
#include "qvl_isdn/management.h"
#include "qvl_isdn/tokens.h"

namespace qvl {

// A token is its flag and, only when that is not 0, its value; the value of an absent token is not
// written. A string is its length and then its octets, the last of them first. A length beyond the
// token's capacity fails with kFailed, and an absent string unpacks with length 0.
void walk(Walker& w, ElmtHdr& record);
void walk(Walker& w, TknU8& token);
void walk(Walker& w, TknU16& token);
void walk(Walker& w, TknU32& token);
void walk(Walker& w, TknStr24& token);
void walk(Walker& w, TknStr32& token);
void walk(Walker& w, TknStr136& token);
void walk(Walker& w, TknStr256& token);

void walk(Walker& w, EntityId& record);
void walk(Walker& w, ElmntId& record);
void walk(Walker& w, MemoryId& record);
void walk(Walker& w, MngmtHdr& record);
void walk(Walker& w, CmStatus& record);
void walk(Walker& w, CmAlarm& record);
void walk(Walker& w, DateTime& record);
void walk(Walker& w, Duration& record);
void walk(Walker& w, TmrCfg& record);
void walk(Walker& w, Pst& record);

// The part of a post that says how and where it goes, as a configuration record carries it.
void walkDestination(Walker& w, Pst& pst);

// A packer adds its record to the front of the message and an unpacker takes it from there.
Result cmPkElmtHdr(const ElmtHdr* record, Buffer* mBuf);
Result cmPkTknU8(const TknU8* record, Buffer* mBuf);
Result cmPkTknU16(const TknU16* record, Buffer* mBuf);
Result cmPkTknU32(const TknU32* record, Buffer* mBuf);
Result cmPkTknStr24(const TknStr24* record, Buffer* mBuf);
Result cmPkTknStr32(const TknStr32* record, Buffer* mBuf);
Result cmPkTknStr136(const TknStr136* record, Buffer* mBuf);
Result cmPkTknStr256(const TknStr256* record, Buffer* mBuf);
Result cmPkEntityId(const EntityId* record, Buffer* mBuf);
Result cmPkElmntId(const ElmntId* record, Buffer* mBuf);
Result cmPkMemoryId(const MemoryId* record, Buffer* mBuf);
Result cmPkMngmtHdr(const MngmtHdr* record, Buffer* mBuf);
Result cmPkCmStatus(const CmStatus* record, Buffer* mBuf);
Result cmPkCmAlarm(const CmAlarm* record, Buffer* mBuf);
Result cmPkDateTime(const DateTime* record, Buffer* mBuf);
Result cmPkDuration(const Duration* record, Buffer* mBuf);
Result cmPkTmrCfg(const TmrCfg* record, Buffer* mBuf);
Result cmPkPst(const Pst* record, Buffer* mBuf);
Result cmPkSystemId(const SystemId* record, Buffer* mBuf);

Result cmUnpkElmtHdr(ElmtHdr* record, Buffer* mBuf);
Result cmUnpkTknU8(TknU8* record, Buffer* mBuf);
Result cmUnpkTknU16(TknU16* record, Buffer* mBuf);
Result cmUnpkTknU32(TknU32* record, Buffer* mBuf);
Result cmUnpkTknStr24(TknStr24* record, Buffer* mBuf);
Result cmUnpkTknStr32(TknStr32* record, Buffer* mBuf);
Result cmUnpkTknStr136(TknStr136* record, Buffer* mBuf);
Result cmUnpkTknStr256(TknStr256* record, Buffer* mBuf);
Result cmUnpkEntityId(EntityId* record, Buffer* mBuf);
Result cmUnpkElmntId(ElmntId* record, Buffer* mBuf);
Result cmUnpkMemoryId(MemoryId* record, Buffer* mBuf);
Result cmUnpkMngmtHdr(MngmtHdr* record, Buffer* mBuf);
Result cmUnpkCmStatus(CmStatus* record, Buffer* mBuf);
Result cmUnpkCmAlarm(CmAlarm* record, Buffer* mBuf);
Result cmUnpkDateTime(DateTime* record, Buffer* mBuf);
Result cmUnpkDuration(Duration* record, Buffer* mBuf);
Result cmUnpkTmrCfg(TmrCfg* record, Buffer* mBuf);
Result cmUnpkPst(Pst* record, Buffer* mBuf);

// The part number is all the rest of the message. As much of it as fits is put into `text`, always
// terminated, and the record is made to point there.
using PartNumber = std::array<char, 40>;
void readSystemId(Walker& w, SystemId& record, PartNumber& text);
Result cmUnpkSystemId(SystemId* record, PartNumber& text, Buffer* mBuf);

}  // namespace qvl
