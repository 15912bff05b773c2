// The field list, packer and unpacker of each event structure.
#pragma once

#include "common/record_packing.h"
#include "qvl_isdn/events.h"

namespace qvl {

void walk(Walker& w, ConEvnt& evnt);
void walk(Walker& w, CnStEvnt& evnt);
void walk(Walker& w, DiscEvnt& evnt);
void walk(Walker& w, RelEvnt& evnt);
void walk(Walker& w, InfoEvnt& evnt);
void walk(Walker& w, SsHlEvnt& evnt);
void walk(Walker& w, RmRtEvnt& evnt);
void walk(Walker& w, StaEvnt& evnt);
void walk(Walker& w, SrvEvnt& evnt);
void walk(Walker& w, RstEvnt& evnt);
void walk(Walker& w, FacEvnt& evnt);

// Each takes (structure, mBuf), like the packer and unpacker of a record.
inline constexpr auto& cmPkConEvnt = packRecord<ConEvnt>;
inline constexpr auto& cmPkCnStEvnt = packRecord<CnStEvnt>;
inline constexpr auto& cmPkDiscEvnt = packRecord<DiscEvnt>;
inline constexpr auto& cmPkRelEvnt = packRecord<RelEvnt>;
inline constexpr auto& cmPkInfoEvnt = packRecord<InfoEvnt>;
inline constexpr auto& cmPkSsHlEvnt = packRecord<SsHlEvnt>;
inline constexpr auto& cmPkRmRtEvnt = packRecord<RmRtEvnt>;
inline constexpr auto& cmPkStaEvnt = packRecord<StaEvnt>;
inline constexpr auto& cmPkSrvEvnt = packRecord<SrvEvnt>;
inline constexpr auto& cmPkRstEvnt = packRecord<RstEvnt>;
inline constexpr auto& cmPkFacEvnt = packRecord<FacEvnt>;

inline constexpr auto& cmUnpkConEvnt = unpackRecord<ConEvnt>;
inline constexpr auto& cmUnpkCnStEvnt = unpackRecord<CnStEvnt>;
inline constexpr auto& cmUnpkDiscEvnt = unpackRecord<DiscEvnt>;
inline constexpr auto& cmUnpkRelEvnt = unpackRecord<RelEvnt>;
inline constexpr auto& cmUnpkInfoEvnt = unpackRecord<InfoEvnt>;
inline constexpr auto& cmUnpkSsHlEvnt = unpackRecord<SsHlEvnt>;
inline constexpr auto& cmUnpkRmRtEvnt = unpackRecord<RmRtEvnt>;
inline constexpr auto& cmUnpkStaEvnt = unpackRecord<StaEvnt>;
inline constexpr auto& cmUnpkSrvEvnt = unpackRecord<SrvEvnt>;
inline constexpr auto& cmUnpkRstEvnt = unpackRecord<RstEvnt>;
inline constexpr auto& cmUnpkFacEvnt = unpackRecord<FacEvnt>;

}  // namespace qvl
