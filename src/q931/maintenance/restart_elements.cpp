// The Channel identification of an outgoing RESTART or RESTART ACKNOWLEDGE.
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

// Fits the class and Channel identification of an outgoing restart message to the switch variant.
// interfaceChnlId builds an element that names a whole interface explicitly. inAdjRstChnlId edits
// a message in place: it may change the class, rewrite how the interface is named, or drop the
// element.
constexpr VariantSet kNamesInterfaceOnlyWithNfas{18};
constexpr VariantSet kDoesNotNameOwnInterface{14};
constexpr VariantSet kRestartsAllWithoutChnlId{1, 14, 18};

void nameInterfaceOnlyWithNfas(const InCtldPcb& ctld, IeRestartInd& restart, IeChnlId& chnlId) {
  if (restart.rstClass.val == QVL_RESTART_CLASS_INTERFACE) {
    if (!ctld.nfas) {
      set(restart.rstClass, QVL_RESTART_CLASS_ALL_INTERFACES);
      return;
    }
    set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
    set(chnlId.infoChanSel, QVL_CHAN_SEL_INDICATED);
  } else if (restart.rstClass.val == QVL_RESTART_CLASS_CHANNELS) {
    set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
    if (ctld.nfas) {
      set(chnlId.intIdentPres, QVL_INT_ID_EXPLICIT);
      set(chnlId.intIdent, ctld.intfId);
    } else {
      set(chnlId.intIdentPres, QVL_INT_ID_IMPLICIT);
      omit(chnlId.intIdent);
    }
  }
}

}  // namespace

IeChnlId interfaceChnlId(const InCtldPcb& ctld) {
  IeChnlId chnlId{};
  include(chnlId);
  set(chnlId.infoChanSel, QVL_CHAN_SEL_NONE);
  set(chnlId.dChanInd, QVL_CHAN_NOT_D_CHANNEL);
  set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
  set(chnlId.intType, ctld.isBasicRate() ? QVL_INT_TYPE_BASIC : QVL_INT_TYPE_PRIMARY);
  set(chnlId.intIdentPres, QVL_INT_ID_EXPLICIT);
  set(chnlId.intIdent, ctld.intfId);
  return chnlId;
}

void inAdjRstChnlId(const InPcb& interface, const InCtldPcb& ctld, IeRestartInd& restart,
                    IeChnlId& chnlId) {
  const U8 swtch = interface.swtch;
  if (kNamesInterfaceOnlyWithNfas.has(swtch)) nameInterfaceOnlyWithNfas(ctld, restart, chnlId);

  // Read only now, because the step above may have changed the class: on variant 18 without NFAS,
  // class INTERFACE becomes ALL_INTERFACES, and the last test then omits the element.
  const U8 rstClass = restart.rstClass.val;
  // An absent identifier counts as the interface's own, so variant 14 drops the element then, just
  // as for one equal to intfId.
  const bool namesAnother = isPresent(chnlId.intIdent) && chnlId.intIdent.val != ctld.intfId;
  if (rstClass == QVL_RESTART_CLASS_INTERFACE && kDoesNotNameOwnInterface.has(swtch) &&
      !namesAnother) {
    omit(chnlId);
  }
  if (rstClass == QVL_RESTART_CLASS_ALL_INTERFACES && kRestartsAllWithoutChnlId.has(swtch)) {
    omit(chnlId);
  }
}

}  // namespace qvl
