// The indications and confirms that a connection gives to layer 3.
#include "lapd/indications.h"

#include <utility>

#include "lapd/ports.h"

namespace qvl::lapd {
namespace {

template <typename Sender, typename... Arguments>
void tell(BdDlcCb& dlc, Sender sender, Arguments... arguments) {
  BdDlSapCb& sap = *dlc.sap;
  // The management DLSAP is bound to TEI management, which is no layer 3.
  if (sap.state != BdSapState::Bound || sap.isManagement()) return;
  sender(&sap.pst, sap.suId, dlc.ces, std::move(arguments)...);
}

}  // namespace

void bdConCfm(BdDlcCb& dlc) {
  dlc.l3EstReq = false;
  tell(dlc, LdUiDatConCfm);
}

void bdConInd(BdDlcCb& dlc) { tell(dlc, LdUiDatConInd); }

void bdRstInd(BdDlcCb& dlc, DatRstReason reason) { tell(dlc, LdUiDatRstInd, raw(reason)); }

void bdDatInd(BdDlcCb& dlc, Message info) { tell(dlc, LdUiDatDatInd, std::move(info)); }

void bdUDatInd(BdDlcCb& dlc, Message info) { tell(dlc, LdUiDatUDatInd, std::move(info)); }

void bdFlcInd(BdDlcCb& dlc, DatFlcAction action) { tell(dlc, LdUiDatFlcInd, raw(action)); }

void bdDiscCfm(BdDlcCb& dlc) {
  dlc.l3RelReq = false;
  tell(dlc, LdUiDatDiscCfm);
}

void bdDiscInd(BdDlcCb& dlc, BdRelReason reason) {
  // Layer 3 hears that the connection that it asked for has ended or failed: the line's return is
  // to start it no more.
  dlc.l3EstReq = false;
  dlc.lnkUpAct = LinkUpAction::Nothing;
  dlc.discIndOwed.reset();
  tell(dlc, [&](Pst* pst, S16 suId, U8 ces) {
    if (LdUiDatDiscInd(pst, suId, ces, raw(reason)) != kOk) dlc.discIndOwed = reason;
  });
}

bool repeatLostDiscInd(BdDlcCb& dlc) {
  if (!dlc.discIndOwed) return false;
  const std::optional<BdRelReason> owed = std::exchange(dlc.discIndOwed, std::nullopt);
  if (owed && dlc.isReleased()) bdDiscInd(dlc, *owed);
  return true;
}

}  // namespace qvl::lapd
