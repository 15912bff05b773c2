// The user side's requests in the Null state, which may first have to ask for the data link.
#include "q931/call/channel/identification.h"
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/user/reactions.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kSetupNamesNoInterface{2, 5, 19};
constexpr VariantSet kCallsOnlyWithEndpointId{5};
constexpr VariantSet kInformsWithoutCall{1, 14};

Message encodeSetup(Call call, const ConEvnt& request, IeCause& refusal) {
  Pdu setup = outgoingPduFrom(Msg::Setup, request, call.swtch());
  IeChnlId& chnlId = setup.body.setup.chnlId;
  if (inLayer.chnlOptions.inChnType11) {
    set(chnlId.intIdentPres, QVL_INT_ID_EXPLICIT);
    set(chnlId.intIdent, chnlId.intIdent.val);
  } else if (call.follows(kSetupNamesNoInterface)) {
    nameNoInterface(chnlId);
  }
  return encode(call, setup, &refusal);
}

Result sendSetup(Call call) {
  InCb& link = call.link;
  if (call.follows(kCallsOnlyWithEndpointId)) {
    // A terminal whose SPID was given up or refused offers it again with its next call, as with
    // its next link: the network may keep this one up for as long as the terminal is there.
    if (link.epState == InEpState::ToDo && link.tmrCfg[LinkDuration::TSpid].val != 0) {
      inInitEndPoint(link, nullptr);
    }
    // The SETUP waits for the identifiers that the SPID outstanding will bring, as one that waited
    // for the link does, rather than being refused as asked for by a terminal without them.
    if (awaitsInitialisation(call)) return kOk;
  }
  countSent(call.interface, Msg::Setup);
  if (call.follows(kCallsOnlyWithEndpointId) && link.epState != InEpState::Done) {
    return inGenRelInd(call, QVL_CAUSE_FACILITY_NOT_SUBSCRIBED);
  }
  if (isBarredTerminal(call)) return inGenRelInd(call, QVL_CAUSE_OUTGOING_CALLS_BARRED);
  sendSetupCopy(call);
  return kOk;
}

// The call's kept message goes out when the link is up. A link that ought to be up by itself is not
// waited for.
Result waitForLink(Call call, bool oughtToBeUp) {
  if (call.link.isRestarting()) return kOk;
  if (oughtToBeUp) return releaseUnserved(call);
  if (call.link.state == InCbState::Down) requestLink(call.link);
  return kOk;
}

}  // namespace

// Connect request: an outgoing call (Q.931 5.1.1).
Result inUsrE27S00(Call call) {
  auto& request = call.request<ConEvnt>();
  const InPcb& interface = call.interface;
  const bool inService = call->ctld != nullptr && call->ctld->state == InCtldState::InService;
  if (interface.dlPerm && !inService) return releaseUnserved(call);

  noteChannelType(request.chnlId);
  if (!selectChannels(call, request, SelectionDirection::ConnectRequest)) {
    return inGenRelInd(call, call->cause);
  }
  noteChannelOffer(call, request.chnlId);
  noteBearerClass(call, request);

  // A SETUP whose elements the codec refuses is refused as a request that fails its check: the
  // call, still in Null, ends with its channel.
  IeCause refusal{};
  call->setupMsg = encodeSetup(call, request, refusal);
  if (!call->setupMsg && isPresent(refusal)) return inGenStaCfm(call, refusal);
  enter(call, CallState::CallInitiated);
  inSaveCallNmbs(call, request);
  // Without the SETUP nothing could tell the network of the call, nor clear it there: the call
  // ends here, as on the network side when its SETUP cannot be had.
  if (!call->setupMsg) return inGenRelInd(call, QVL_CAUSE_INVALID_IE_CONTENTS);
  if (call.link.isUp()) return sendSetup(call);
  return waitForLink(call, !interface.p2mp && interface.dlPerm);
}

// Connection-status request: INFORMATION on a call reference of its own.
Result inUsrE29S00(Call call) {
  if (!takeUpRequest(call)) return kOk;
  if (!call.follows(kInformsWithoutCall) || requestedMessage(call) != Msg::Information) {
    return inNetEVTINV(call);
  }
  Pdu information = requestedPdu(call, Msg::Information);
  call->rxMsg = encode(call, information);
  // An INFORMATION that cannot be built now is not sent later either: the call ends here, as a
  // connect request's does whose SETUP cannot be built.
  if (!call->rxMsg) return inGenRelInd(call, QVL_CAUSE_INVALID_IE_CONTENTS);
  countSent(call.interface, Msg::Information);
  if (!call.link.isUp()) return waitForLink(call, !call.interface.p2mp);
  inSendMsg(call.link, std::move(call->rxMsg));
  return kOk;
}

}  // namespace qvl
