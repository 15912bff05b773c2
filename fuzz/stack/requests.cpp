// The host's side of a script: call requests and management requests.
#include "stack/requests.h"

#include "q931/codec/codec.h"

namespace qvl::test {
namespace {

// Carries out the steps that the host takes in a script. For a call request, Elements decodes the
// octets of the step into a message, and request converts that to the event of the TestCall method
// that fits the message index. For a management request, the step picks an entry of kControls or
// has a whole span configured again. The detail octet chooses in both cases, folded by a remainder
// so that any value is valid; for facility requests its quotient also gives the mode.
U8 messageIndexOf(const Step& step) { return step.detail % (QVL_MSG_REGISTER + 1); }

// Variants whose catalogues have what others lack, such as SERVICE for the D channel.
constexpr std::array<U8, 2> kWideVariants{QVL_Q931_VARIANT_0, QVL_Q931_VARIANT_18};

// Converts to any event, which then has the step's elements. The codec reads them unchecked. A
// request may carry what the variant's own messages never do (the D channel of a service request
// in a variant without SERVICE): then a wider catalogue that reads them whole is taken, and if
// none does, what the variant's own could read.
class Elements {
 public:
  // Tries the step's own variant, then the wider ones in order, and stops at the first that reads
  // the whole message. The final call repeats the first attempt because variant_, decoded_ and
  // message_ must belong together, and the last wide attempt has overwritten them.
  Elements(const Step& step, U8 variant) {
    cb_.chk = false;
    if (decode(step, variant)) return;
    for (const U8 wide : kWideVariants) {
      if (decode(step, wide)) return;
    }
    decode(step, variant);
  }

  template <MfEvntStr Event>
  operator Event() const {
    // Starts out zeroed and stays so if not even the header could be read. A message read only in
    // part is still converted, with the variant it was decoded by.
    Event event{};
    if (decoded_) mfCnvEvnt(event, {message_, cb_.msgIdx}, variant_);
    return event;
  }

 private:
  // Whether the whole message was read.
  bool decode(const Step& step, U8 variant) {
    variant_ = variant;
    // The call reference is a filler of length 1 and value 1, there so that the header has its
    // full form.
    const Octets message = messageOf(step, variant, {1, 1});
    PduHdr header;
    decoded_ = isClean(mfDecHdr(cb_, message, header, variant, kMfNoSide | kMfNoClass));
    if (!decoded_) return false;
    // Another variant may give the same octets to another message.
    return isClean(mfDecMsg(cb_, message, message_)) && raw(cb_.msgIdx) == messageIndexOf(step);
  }

  U8 variant_ = 0;
  // Tells only that the header was read, so that cb_.msgIdx can be used; decode returns the
  // stricter answer about the whole message.
  bool decoded_ = false;
  MfCb cb_;
  MfMsgStr message_;
};

// Detail holds two values, mode * (QVL_MSG_REGISTER + 1) + message index. Taking the quotient here
// leaves the index that messageIndexOf reads untouched.
U16 requestFacility(const TestCall& call, const Step& step, FacEvnt event) {
  const U8 mode = step.detail / (QVL_MSG_REGISTER + 1) % (QVL_FAC_MODE_D_CHANNEL_CALL + 1);
  // Mode 0 keeps whatever facility mode the elements gave.
  if (mode != 0) event.facMode = {kPresent, token(mode)};
  // A call-independent request gets fixed numbers, which replace those decoded from the step.
  if (mode == QVL_FAC_MODE_CALL_INDEPENDENT) {
    event.calledNmb = calledNumber("12");
    event.callingNmb = {kPresent, token(QVL_PLAN_ISDN), token(QVL_NUMBER_UNKNOWN)};
    setString(event.callingNmb.nmbDigits, hex("33 34"));
  }
  return call.facility(messageIndexOf(step), event);
}

U16 requestService(const TestCall& call, SrvEvnt event) {
  return qvl_isdn_service_request(call.sap, &event, 0, call.dChan, call.ces);
}

U16 requestRestart(const TestCall& call, RstEvnt event, U8 type) {
  return qvl_isdn_restart_request(call.sap, &event, call.dChan, call.ces, type);
}

// Elements converts to the event type that the chosen method takes, so the conversion happens in
// the branch taken. Messages without a case, such as ALERTING or NOTIFY, go out as progress
// requests under their own index.
U16 request(const TestCall& call, const Step& step, const Elements& elements) {
  switch (const U8 message = messageIndexOf(step)) {
    case QVL_MSG_SETUP: return call.setup(elements);
    case QVL_MSG_CONNECT: return call.answer(elements);
    case QVL_MSG_CONNECT_ACK: return call.complete(elements);
    case QVL_MSG_DISCONNECT: return call.disconnect(DiscEvnt(elements));
    case QVL_MSG_RELEASE:
    case QVL_MSG_RELEASE_COMPLETE: return call.release(RelEvnt(elements));
    case QVL_MSG_USER_INFORMATION: return call.information(elements);
    case QVL_MSG_SUSPEND: return call.suspend(QVL_CALL_ACTION_SUSPEND, elements);
    case QVL_MSG_HOLD: return call.suspend(QVL_CALL_ACTION_HOLD, elements);
    case QVL_MSG_SUSPEND_ACK:
    case QVL_MSG_SUSPEND_REJECT: return call.suspendResponse(QVL_CALL_ACTION_SUSPEND, elements);
    case QVL_MSG_HOLD_ACK:
    case QVL_MSG_HOLD_REJECT: return call.suspendResponse(QVL_CALL_ACTION_HOLD, elements);
    case QVL_MSG_RESUME: return call.resume(QVL_CALL_ACTION_RESUME, elements);
    case QVL_MSG_RETRIEVE: return call.resume(QVL_CALL_ACTION_RETRIEVE, elements);
    case QVL_MSG_RESUME_ACK:
    case QVL_MSG_RESUME_REJECT: return call.resumeResponse(QVL_CALL_ACTION_RESUME, elements);
    case QVL_MSG_RETRIEVE_ACK:
    case QVL_MSG_RETRIEVE_REJECT: return call.resumeResponse(QVL_CALL_ACTION_RETRIEVE, elements);
    case QVL_MSG_STATUS:
    case QVL_MSG_STATUS_ENQUIRY:
    case QVL_MSG_CONGESTION_CONTROL: return call.status(message, elements);
    case QVL_MSG_FACILITY:
    case QVL_MSG_FACILITY_ACK:
    case QVL_MSG_FACILITY_REJECT:
    case QVL_MSG_REGISTER: return requestFacility(call, step, elements);
    case QVL_MSG_SERVICE:
    case QVL_MSG_SERVICE_ACK: return requestService(call, elements);
    case QVL_MSG_RESTART: return requestRestart(call, elements, QVL_RESTART_REQ_SEND);
    case QVL_MSG_RESTART_ACK:
      // The acknowledgement index is used for the two local forms of the restart request: the
      // step's other form unmarks, the usual one marks.
      return requestRestart(call, elements,
                            step.otherForm() ? QVL_RESTART_REQ_UNMARK : QVL_RESTART_REQ_MARK);
    default: return call.progress(message, elements);
  }
}

struct ControlRequest {
  S16 element;
  U8 action;
  U8 subAction = QVL_SUBACTION_ELEMENT;
};

// Steps choose by position, so inserting, removing or moving an entry changes what existing
// scripts do.
constexpr auto kControls = std::to_array<ControlRequest>({
    {QVL_ELMNT_DLSAP, QVL_ACTION_ENABLE},
    {QVL_ELMNT_DLSAP, QVL_ACTION_DISABLE},
    {QVL_ELMNT_DLSAP, QVL_ACTION_BIND},
    {QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND},
    {QVL_ELMNT_DLSAP, QVL_ACTION_DELETE},
    {QVL_ELMNT_DLSAP, QVL_Q931_ACTION_DISABLE_UNBIND},
    {QVL_ELMNT_DLSAP, QVL_Q931_ACTION_SWITCH_OVER},
    {QVL_ELMNT_DLSAP, QVL_Q931_ACTION_RESTART},
    {QVL_ELMNT_DLSAP, QVL_Q931_ACTION_SET_OPTION},
    {QVL_ELMNT_DLSAP, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE},
    {QVL_Q931_ELMNT_B_CHANNEL, QVL_ACTION_ENABLE},
    {QVL_Q931_ELMNT_B_CHANNEL, QVL_ACTION_DISABLE},
    {QVL_Q931_ELMNT_B_CHANNEL, QVL_Q931_ACTION_ADD_CHANNEL},
    {QVL_Q931_ELMNT_B_CHANNEL, QVL_Q931_ACTION_DELETE_CHANNEL},
    {QVL_Q931_ELMNT_B_CHANNEL, QVL_Q931_ACTION_RESTART},
    {QVL_ELMNT_SAP, QVL_ACTION_UNBIND},
    {QVL_ELMNT_SAP, QVL_ACTION_DELETE},
    {QVL_Q931_ELMNT_SAP_GROUP, QVL_ACTION_UNBIND, QVL_SUBACTION_GROUP_BY_PROC},
    {QVL_Q931_ELMNT_DLSAP_GROUP, QVL_ACTION_BIND, QVL_SUBACTION_GROUP_BY_PROC},
    {QVL_Q931_ELMNT_DLSAP_GROUP, QVL_ACTION_UNBIND, QVL_SUBACTION_GROUP_BY_PROC},
    {QVL_Q931_ELMNT_ALL_SAPS, QVL_ACTION_BIND},
    {QVL_Q931_ELMNT_ALL_SAPS, QVL_ACTION_UNBIND},
    {QVL_Q931_ELMNT_ALL_SAPS, QVL_Q931_ACTION_RESTART},
    {QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, QVL_Q931_SUBACTION_ACCOUNTING},
});

// What a host does to get a span back, whatever has become of it. Any part may be refused.
void configureAgain(TestHost& host, const SpanConfig& span) {
  // The SAPs and the interface come before the data links, and both binds come last, when
  // everything they refer to has been configured again. No result is looked at, so a refusal does
  // not stop the rest.
  host.configure(span.lapdSap);
  host.configure(span.upperSap);
  host.configure(span.interface);
  for (const InDlcCfg& link : span.dataLinks) host.configure(link);
  host.control(QVL_ELMNT_SAP, CcCntrl{.action = QVL_ACTION_BIND,
                                      .subAction = QVL_SUBACTION_ELEMENT,
                                      .sapId = static_cast<U8>(span.ccSap.suId)});
  host.control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_BIND,
                                        .subAction = QVL_SUBACTION_ELEMENT,
                                        .sapId = span.interface.suId});
}

}  // namespace

// Puts the parts in the order of a Q.931 message: protocol discriminator, call reference, message
// type, elements. The call reference is copied as given, so the caller must supply a length octet
// that fits its value.
Octets messageOf(const Step& step, U8 variant, const Octets& callRef) {
  const auto index = MfMsgIdx(messageIndexOf(step));
  Octets message{mfProtDisc(index, variant)};
  message.insert(message.end(), callRef.begin(), callRef.end());
  message.push_back(mfMsgType(index));
  message.insert(message.end(), step.octets.begin(), step.octets.end());
  return message;
}

void makeRequest(const TestCall& call, const Step& step, U8 variant) {
  // The result is dropped, since a refused request is a normal outcome for a random step. The
  // temporary Elements lives until request returns.
  request(call, step, Elements(step, variant));
  settle();
}

void makeControlRequest(TestHost& host, const Step& step) {
  // Needs at least one span, which addSpans provides. With three spans, span 1 and call 4 give 5 %
  // 3, index 2.
  const auto span = static_cast<S16>((step.span() + step.call()) % host.config.spans.size());
  // The two extra values stand for configuring again. With 24 entries the remainder is by 26, so
  // details 24 and 25 configure a span and 26 is the first entry again.
  const std::size_t choice = step.detail % (kControls.size() + 2);
  if (choice >= kControls.size()) return configureAgain(host, host.config.spans[span]);

  const ControlRequest& chosen = kControls[choice];
  // The same fields are filled in whatever the element is. The index of the span serves as the SAP
  // id, and the first octet of the step as the channel number, or all channels if the step has
  // none.
  host.control(chosen.element,
               InCntrl{.action = chosen.action,
                       .subAction = chosen.subAction,
                       .sapId = span,
                       .ces = step.ces(),
                       .chnlNmb = step.octets.empty() ? U8{QVL_Q931_ALL_CHANNELS} : step.octets[0],
                       .keepCalls = step.otherForm(),
                       .trcLen = QVL_TRACE_WHOLE});
}

}  // namespace qvl::test
