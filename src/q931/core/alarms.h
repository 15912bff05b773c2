// What the layer reports to its manager: each combination of category, event and cause.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/q931_management.h"

namespace qvl {

// Gives each condition that can be reported a fixed triple, so that code which raises an alarm
// picks a name and not three separate codes. The category tells the kind of trouble, the event
// where or when it was met, and the cause the detail. No two constants name the same triple,
// though many differ in a single field, and the manager can tell those apart by that field alone.
// The constants are filled by position and the fields share one type, so exchanged values would
// still compile.
struct InAlarm {
  U16 category;
  U16 event;
  U16 cause;
};

namespace alarms {

// What call control asks.
constexpr InAlarm kInvalidRequest{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UPPER_PRIMITIVE,
                                  QVL_Q931_CAUSE_INVALID_MESSAGE};
// From here to the end of this group the category is INTERFACE, where `kInvalidRequest` has
// PROTOCOL; the event is the same for all of them.
constexpr InAlarm kSapUnusable{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE,
                               QVL_Q931_CAUSE_SAP_UNUSABLE};
constexpr InAlarm kInvalidSpId{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE,
                               QVL_Q931_CAUSE_INVALID_SPID};
constexpr InAlarm kInvalidSapState{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE,
                                   QVL_Q931_CAUSE_INVALID_SAP_STATE};
// `kInvalidLinkParameter` and `kInvalidChannel` carry the same category and cause. The event
// separates the three: UPPER_PRIMITIVE here, LOWER_PRIMITIVE for the link and UNEXPECTED for the
// channel.
constexpr InAlarm kInvalidRequestParameter{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE,
                                           QVL_Q931_CAUSE_INVALID_PARAMETER};
constexpr InAlarm kRequestUnsupported{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE,
                                      QVL_Q931_CAUSE_REQUEST_UNSUPPORTED};

// What LAPD and the peer send.
constexpr InAlarm kInvalidMessage{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                  QVL_Q931_CAUSE_INVALID_MESSAGE};
constexpr InAlarm kBroadcastUnsupported{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                        QVL_Q931_CAUSE_BROADCAST_UNSUPPORTED};
// Differs from `kEventIgnored` in its event alone: this one is tied to a primitive from below, the
// other to something unexpected.
constexpr InAlarm kMessageIgnored{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                  QVL_Q931_CAUSE_EVENT_IGNORED};
// Shares category and cause with `kInvalidMessage` and `kInvalidBroadcastContents`, so the event
// must stay UNEXPECTED to keep the three distinct.
constexpr InAlarm kUnexpectedMessage{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UNEXPECTED,
                                     QVL_Q931_CAUSE_INVALID_MESSAGE};
constexpr InAlarm kEventIgnored{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UNEXPECTED,
                                QVL_Q931_CAUSE_EVENT_IGNORED};
constexpr InAlarm kInvalidBroadcastContents{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_MESSAGE_ERROR,
                                            QVL_Q931_CAUSE_INVALID_MESSAGE};
// Has the same event as `kInvalidBroadcastContents`, but a cause of its own: a manager that looks
// only at the event sees both as message errors.
constexpr InAlarm kDecodeError{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_MESSAGE_ERROR,
                               QVL_Q931_CAUSE_DECODE_ERROR};
constexpr InAlarm kMaintenanceIgnored{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_MAINTENANCE_STATE,
                                      QVL_Q931_CAUSE_MAINTENANCE_IGNORED};
constexpr InAlarm kInvalidSuId{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                               QVL_Q931_CAUSE_INVALID_SUID};
// Only the category separates this from `kInvalidMessage`: INTERFACE puts the trouble at the
// boundary with the lower layer, PROTOCOL in what the peer sent.
constexpr InAlarm kUnexpectedPrimitive{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                       QVL_Q931_CAUSE_INVALID_MESSAGE};
constexpr InAlarm kMessageTooShort{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                   QVL_Q931_CAUSE_MESSAGE_TOO_SHORT};
constexpr InAlarm kInvalidLinkParameter{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                        QVL_Q931_CAUSE_INVALID_PARAMETER};
// `kNoInstanceId` reuses this cause under category INTERNAL and event UNEXPECTED, so the cause
// alone does not tell whether the reference came from below.
constexpr InAlarm kInvalidReference{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                    QVL_Q931_CAUSE_INVALID_REFERENCE};
constexpr InAlarm kInvalidChannel{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UNEXPECTED,
                                  QVL_Q931_CAUSE_INVALID_PARAMETER};

// Procedures that were given up.
constexpr InAlarm kServiceGivenUp{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_RETRIES_EXHAUSTED,
                                  QVL_Q931_CAUSE_SERVICE_GIVEN_UP};
// The cause comes back in `kChannelRestartGivenUp`, which reports a channel as down. This one
// reports that the retries ran out, under category INTERNAL.
constexpr InAlarm kRestartGivenUp{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_RETRIES_EXHAUSTED,
                                  QVL_Q931_CAUSE_RESTART_GIVEN_UP};
// Here the event says everything, so the cause is NONE.
constexpr InAlarm kBindFailed{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_BIND_FAILED,
                              QVL_Q931_CAUSE_NONE};
// Has the cause of `kSpidRejected`; the event, UNEXPECTED here and TERMINAL_INIT there, tells the
// two apart.
constexpr InAlarm kEndpointInitFailed{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                                      QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED};
constexpr InAlarm kSpidGivenUp{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                               QVL_Q931_CAUSE_SPID_GIVEN_UP};
constexpr InAlarm kSpidRejected{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_TERMINAL_INIT,
                                QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED};

// Control of all SAPs, or of a group.
constexpr InAlarm kGroupMemberMissing{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_GROUP_CONTROL,
                                      QVL_Q931_CAUSE_NONE};
// The failures of group control share category and event, so the cause names the step that failed.
// `kGroupMemberMissing` is the one among them without a cause.
constexpr InAlarm kEnableFailed{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_GROUP_CONTROL,
                                QVL_Q931_CAUSE_ENABLE_FAILED};
constexpr InAlarm kInterfaceUnbindFailed{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_GROUP_CONTROL,
                                         QVL_Q931_CAUSE_INTERFACE_UNBIND_FAILED};
constexpr InAlarm kSapUnbindFailed{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_GROUP_CONTROL,
                                   QVL_Q931_CAUSE_SAP_UNBIND_FAILED};

// Blocks that are missing, or in the wrong state.
constexpr InAlarm kNoSignallingLink{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                                    QVL_Q931_CAUSE_NO_SIGNALLING_LINK};
constexpr InAlarm kNoInterface{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                               QVL_Q931_CAUSE_NO_INTERFACE};
// The missing link is reported through the cause INVALID_CES, while `kNoSignallingLink` has a
// cause of its own.
constexpr InAlarm kNoPartnerLink{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                                 QVL_Q931_CAUSE_INVALID_CES};
constexpr InAlarm kUnknownChannel{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                                  QVL_Q931_CAUSE_UNKNOWN_CHANNEL};
constexpr InAlarm kNoInstanceId{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED,
                                QVL_Q931_CAUSE_INVALID_REFERENCE};
// This alarm and the next four share category INTERNAL and event INVALID_STATE, so the cause alone
// tells which block was in the wrong state.
constexpr InAlarm kInvalidLinkState{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_INVALID_STATE,
                                    QVL_Q931_CAUSE_INVALID_LINK_STATE};
constexpr InAlarm kEndpointNotReady{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_INVALID_STATE,
                                    QVL_Q931_CAUSE_ENDPOINT_NOT_READY};
constexpr InAlarm kBackupUnavailable{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_INVALID_STATE,
                                     QVL_Q931_CAUSE_BACKUP_UNAVAILABLE};
constexpr InAlarm kRestartPending{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_INVALID_STATE,
                                  QVL_Q931_CAUSE_RESTART_PENDING};
constexpr InAlarm kInvalidCallState{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_INVALID_STATE,
                                    QVL_Q931_CAUSE_INVALID_CALL_STATE};
// Category RESOURCE marks a shortage and not a wrong state. The event separates this from
// `kNoCallBlock`: here a primitive from below needed the block.
constexpr InAlarm kNoCallBlockForMessage{QVL_CATEGORY_RESOURCE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                         QVL_Q931_CAUSE_NONE};
constexpr InAlarm kNoCallBlock{QVL_CATEGORY_RESOURCE, QVL_Q931_EVENT_UNEXPECTED,
                               QVL_Q931_CAUSE_NONE};

// Changes of status, for inGenLmStaInd.
constexpr InAlarm kLinkUp{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE};
// The cause tells what changed: INTERFACE for a link, CHANNEL for a channel. `kLinkUp` and
// `kChannelUp` differ in nothing else.
constexpr InAlarm kLinkDown{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_INTERFACE};
constexpr InAlarm kLinkReleased{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED,
                                QVL_Q931_CAUSE_NONE};
constexpr InAlarm kChannelUp{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_CHANNEL};
// Has the event of `kLinkDown`, so a manager has to read the cause before it takes a DOWN event
// for the loss of a link.
constexpr InAlarm kChannelRestartGivenUp{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN,
                                         QVL_Q931_CAUSE_RESTART_GIVEN_UP};
// Being enabled or disabled has events apart from UP and DOWN, so it can be told from a channel
// that comes up or whose restart is given up.
constexpr InAlarm kChannelEnabled{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_CHANNEL_ENABLED,
                                  QVL_Q931_CAUSE_CHANNEL};
constexpr InAlarm kChannelDisabled{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_CHANNEL_DISABLED,
                                   QVL_Q931_CAUSE_CHANNEL};
constexpr InAlarm kEndpointAssigned{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_ENDPOINT_ASSIGNED,
                                    QVL_Q931_CAUSE_NONE};
// The one status change with category RESOURCE; the others in this group have INTERFACE.
constexpr InAlarm kLowMemory{QVL_CATEGORY_RESOURCE, QVL_Q931_EVENT_RESOURCE_SHORTAGE,
                             QVL_Q931_CAUSE_LOW_MEMORY};

}  // namespace alarms
}  // namespace qvl
