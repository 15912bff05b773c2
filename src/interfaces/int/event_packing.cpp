// The order in which the members of each event structure lie in a posted message: the last first.
#include "interfaces/int/event_packing.h"

#include "interfaces/int/element_packing.h"

namespace qvl {

// The host shares these structures, so their layout is fixed.
static_assert(sizeof(ConEvnt) == 7784);
static_assert(sizeof(CnStEvnt) == 7024);
static_assert(sizeof(DiscEvnt) == 3224);
static_assert(sizeof(RelEvnt) == 2800);
static_assert(sizeof(InfoEvnt) == 464);
static_assert(sizeof(SsHlEvnt) == 1224);
static_assert(sizeof(RmRtEvnt) == 1792);
static_assert(sizeof(StaEvnt) == 928);
static_assert(sizeof(SrvEvnt) == 144);
static_assert(sizeof(RstEvnt) == 288);
static_assert(sizeof(FacEvnt) == 2104);
static_assert(sizeof(ConEvnt) <= kMaxPackedSize, "an image is never longer than its structure");

void walk(Walker& w, ConEvnt& evnt) {
  walkElements(w, evnt.anyIeCs6c, evnt.shiftCs6c);
  walkElements(w, evnt.shiftCs6b,
               evnt.anyIeCs6b);  // the only two that lie in the order of the members
  walkElements(w, evnt.cs5Id32, evnt.cs5Id31, evnt.shiftNonLck, evnt.cs5Id1D, evnt.shiftCs5b,
               evnt.anyIeCs7, evnt.shiftCs7, evnt.anyIeCs6, evnt.shiftCs6, evnt.anyIeCs5,
               evnt.shiftCs5, evnt.userUser, evnt.hlc, evnt.llc, evnt.transitNetSel,
               reversed(evnt.redirNmb), evnt.origCalledNmb, evnt.calledSubAdr, evnt.calledNmb,
               evnt.callingSubAdr, reversed(evnt.callingNmb), evnt.connSubAdr, evnt.revChrgInd,
               evnt.cug, evnt.pktSize, evnt.pktWinSize, evnt.pktBinParm, evnt.transitDlySel,
               evnt.transitDly, evnt.infoRate, evnt.endPointId, evnt.featInd, evnt.featAct,
               evnt.switchhook, evnt.signal, evnt.keypad, evnt.displayExt, evnt.display,
               evnt.notifInd, evnt.cs0Id24, evnt.netFacExt, evnt.netFac, reversed(evnt.progInd),
               evnt.facility, evnt.facilityShort, evnt.facilityStr, reversed(evnt.facilityExt),
               evnt.chnlId, evnt.callId, evnt.bearCap, evnt.repInd, evnt.sndCmplt);
}

void walk(Walker& w, CnStEvnt& evnt) {
  walkElements(
      w, evnt.cs6Id03, evnt.cs6Id01, evnt.shiftCs6c, evnt.anyIeCs6b, evnt.shiftCs6b, evnt.cs5Id32,
      evnt.shiftNonLck, evnt.anyIeCs6, evnt.shiftCs6, evnt.userUser, evnt.llc, evnt.redirectionNmb,
      evnt.redirNmb, evnt.calledNmb, evnt.callingNmb, evnt.connSubAdr, evnt.connNmb, evnt.spid,
      evnt.endPointId, evnt.featInd, evnt.featAct, evnt.switchhook, evnt.signal, evnt.infoReq,
      evnt.keypad, evnt.dateTime, evnt.displayExt, evnt.display, reversed(evnt.notifInd),
      evnt.cs0Id24, reversed(evnt.progInd), evnt.facilityShort, evnt.facility, evnt.facilityStr,
      evnt.facilityExt, evnt.chnlId, evnt.connNmb0C, evnt.cause, evnt.bearCap, evnt.sndCmplt);
}

void walk(Walker& w, DiscEvnt& evnt) {
  walkElements(w, evnt.cs6Id01, evnt.shiftCs6b, evnt.anyIeCs6, evnt.shiftCs6, evnt.userUser,
               evnt.featInd, evnt.switchhook, evnt.signal, evnt.connNmb, evnt.display,
               evnt.notifInd, reversed(evnt.progInd), evnt.facility, evnt.facilityStr,
               evnt.facilityExt, evnt.cause);
}

void walk(Walker& w, RelEvnt& evnt) {
  walkElements(w, evnt.anyIeCs6, evnt.shiftCs6b, evnt.cs6Id01, evnt.shiftCs6, evnt.userUser,
               evnt.connNmb, evnt.featInd, evnt.signal, evnt.display, evnt.facility,
               evnt.facilityStr, evnt.facilityExt, evnt.cause);
}

void walk(Walker& w, InfoEvnt& evnt) {
  walkElements(w, evnt.anyIeCs6, evnt.shiftCs6, evnt.userUserLong, evnt.moreData);
}

void walk(Walker& w, SsHlEvnt& evnt) {
  walkElements(w, evnt.signal, evnt.display, evnt.notifInd, evnt.callId, evnt.cause);
}

void walk(Walker& w, RmRtEvnt& evnt) {
  walkElements(w, evnt.cs6Id01, evnt.shiftCs6, evnt.display, reversed(evnt.notifInd), evnt.chnlId,
               evnt.callId, evnt.cause);
}

void walk(Walker& w, StaEvnt& evnt) {
  walkElements(w, evnt.display, evnt.callState, evnt.cause, evnt.congLevel);
}

void walk(Walker& w, SrvEvnt& evnt) { walkElements(w, evnt.chnlId, evnt.chgStatus); }

void walk(Walker& w, RstEvnt& evnt) { walkElements(w, evnt.restartInd, evnt.display, evnt.chnlId); }

void walk(Walker& w, FacEvnt& evnt) {
  walkElements(w, evnt.facCs6Id1C, evnt.facCs6Id0A, evnt.facCs6Id09, evnt.facCs6Id02,
               evnt.facCs6Id01, evnt.shiftCs6, evnt.facMode, evnt.calledNmb, evnt.callingNmb,
               evnt.notifInd, evnt.facility, evnt.facData);
}

}  // namespace qvl
