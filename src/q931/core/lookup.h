// Finding blocks by the ids that come from the host, from LAPD or from the wire.
#pragma once

#include <array>

#include "q931/core/layer.h"

namespace qvl {

// The checked accessor of each table: null for an id outside it, or for an empty entry.
InTSap* findSap(int spId);
InPcb* findInterface(int id);
InCtldPcb* findCtld(int id);
InCb* findLink(const InPcb& interface, int ces);
InBChan* findChannel(const InCtldPcb& ctld, int number);
InBearProf* findBearerProfile(int number);

// Null also for an interface that has no fixed upper SAP.
inline InTSap* findFixedSap(const InPcb& interface) {
  return interface.fixTSap ? findSap(interface.fixSpId) : nullptr;
}

// These log what they do not find.
InTSap* inGetSapPtr(S16 spId);
InCb* inGetCBPtr(S16 suId, U8 ces);  // the broadcast CES means CES 0

// And these answer with a reason for a management confirm.

// The interface `id`, and the signalling interface whose D channel serves it.
U16 inGetPcb(S16 id, InCtldPcb*& ctld, InPcb*& interface);
// An interface that another's D channel controls has no data link: success, and null.
U16 InGetCb(const InCtldPcb& ctld, const InPcb& interface, U8 ces, InCb*& link);
// The data link of the group's other D channel. Without a backup it fails, but logs nothing.
U16 inGetBkup(const InPcb& interface, InCb*& link);

// The data link that carries the signalling of the interface's group, or null if none does.
InCb* inGetSigCb(const InPcb& interface);

// The signalling interface of a controlled one; for NFAS, the primary.
InPcb* findSignallingInterface(const InCtldPcb& ctld);

// The interfaces of a D channel: its own without NFAS, otherwise the members of its group.
class InterfaceList {
 public:
  explicit InterfaceList(const InPcb& interface);

  InCtldPcb* const* begin() const { return members_.data(); }
  InCtldPcb* const* end() const { return members_.data() + size_; }

 private:
  void add(int id);

  std::array<InCtldPcb*, UINT8_MAX> members_;  // none of the first `size_` is null
  std::size_t size_ = 0;
};

inline InterfaceList interfacesOf(const InPcb& interface) { return InterfaceList(interface); }

// Visits every configured upper SAP of the interface's variant.
template <typename Visit>
void forEachSapOfVariant(const InPcb& interface, Visit visit) {
  for (InTSap* sap : inLayer.inTSapLst) {
    if (sap != nullptr && sap->swtch == interface.swtch) visit(*sap);
  }
}

// Visits the upper SAPs that hear of what belongs to no call: the interface's fixed one, or without
// one all of its variant. False if the fixed SAP is not configured.
template <typename Visit>
bool forEachListeningSap(const InPcb& interface, Visit visit) {
  if (!interface.fixTSap) {
    forEachSapOfVariant(interface, visit);
    return true;
  }
  InTSap* sap = findSap(interface.fixSpId);
  if (sap != nullptr) visit(*sap);
  return sap != nullptr;
}

}  // namespace qvl
