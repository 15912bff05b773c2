// The states of the layer's blocks. Those that a host can see have their public values.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/call_control.h"
#include "qvl_isdn/q931_management.h"

namespace qvl {

enum class InCallState : U8 {
  Null = QVL_CALL_STATE_NULL,
  CallInitiated = QVL_CALL_STATE_CALL_INITIATED,
  OverlapSending = QVL_CALL_STATE_OVERLAP_SENDING,
  OutgoingProceeding = QVL_CALL_STATE_OUTGOING_PROCEEDING,
  CallDelivered = QVL_CALL_STATE_CALL_DELIVERED,
  CallPresent = QVL_CALL_STATE_CALL_PRESENT,
  CallReceived = QVL_CALL_STATE_CALL_RECEIVED,
  ConnectRequest = QVL_CALL_STATE_CONNECT_REQUEST,
  IncomingProceeding = QVL_CALL_STATE_INCOMING_PROCEEDING,
  Active = QVL_CALL_STATE_ACTIVE,
  DisconnectRequest = QVL_CALL_STATE_DISCONNECT_REQUEST,
  DisconnectIndication = QVL_CALL_STATE_DISCONNECT_INDICATION,
  SuspendRequest = QVL_CALL_STATE_SUSPEND_REQUEST,
  ResumeRequest = QVL_CALL_STATE_RESUME_REQUEST,
  InbandDisconnect = QVL_CALL_STATE_INBAND_DISCONNECT,
  ReleaseRequest = QVL_CALL_STATE_RELEASE_REQUEST,
  CallAbort = QVL_CALL_STATE_CALL_ABORT,
  Spare24 = 24,  // has cells in the matrices, but no procedure enters it
  OverlapReceiving = QVL_CALL_STATE_OVERLAP_RECEIVING,
};
using CallState = InCallState;

constexpr U8 kNmbCallStates = raw(CallState::OverlapReceiving) + 1;

enum class InHoldState : U8 { Idle = 0, HoldRequested = 1, Held = 2, RetrieveRequested = 3 };

// How far one terminal has answered a call that was offered to all.
enum class InCesState : U8 {
  None = 0,
  Alerting = 1,
  Connecting = 2,
  Proceeding = 3,
  Releasing = 4,
  Overlap = 5,
};

enum class InTSapState : U8 { Bound = 1, Configured = 3 };

// Of a signalling interface towards LAPD.
enum class InPcbState : U8 { Unbound = 0, Binding = 1, Bound = 2 };

enum class InIntfType : U8 {
  User = QVL_Q931_SIDE_USER,
  Network = QVL_Q931_SIDE_NETWORK,
  Symmetric = QVL_Q931_SIDE_SYMMETRIC,
};

enum class InCtldState : U8 {
  InService = QVL_Q931_INTF_IN_SERVICE,
  Restarting = QVL_Q931_INTF_RESTARTING,
  OutOfService = QVL_Q931_INTF_OUT_OF_SERVICE,
};

enum class InCbState : U8 {
  Establishing = QVL_Q931_LINK_ESTABLISHING,
  Up = QVL_Q931_LINK_UP,
  Restarting = QVL_Q931_LINK_RESTARTING,  // up, and our RESTART is outstanding
  Down = QVL_Q931_LINK_DOWN,
};

// The role of a D channel in its NFAS group. Without NFAS it is always Active.
enum class InDChBkupState : U8 {
  Active = QVL_Q931_BACKUP_ACTIVE,
  Activating = QVL_Q931_BACKUP_ACTIVATING,
  Establishing = QVL_Q931_BACKUP_ESTABLISHING,
  Standby = QVL_Q931_BACKUP_STANDBY,
  Blocked = QVL_Q931_BACKUP_BLOCKED,      // standby, and not to be established
  Releasing = QVL_Q931_BACKUP_RELEASING,  // released for a switch-over
};

// Terminal initialisation.
enum class InEpState : U8 {
  ToDo = 0,
  SpidSent = 1,
  Unused = 2,    // or given up
  Assigned = 3,  // by management information messages
  Done = 4,      // by INFORMATION
};

// Whether a basic-rate terminal may place calls.
enum class InBriSrvState : U8 {
  Unknown = 0,
  InService = 1,
  OutByRequest = 2,
  OutByNetwork = 3,
  ReturningFromRequest = 4,
  ReturningFromNetwork = 5,
};

// "Unsettled": the far end set the status, or our SERVICE to leave it awaits its acknowledgement.
enum class InBChanState : U8 {
  Idle = QVL_Q931_CHAN_IDLE,
  InUse = QVL_Q931_CHAN_IN_USE,
  OutOfService = QVL_Q931_CHAN_OUT_OF_SERVICE,
  OutOfServiceUnsettled = QVL_Q931_CHAN_OUT_OF_SERVICE_UNSETTLED,
  Maintenance = QVL_Q931_CHAN_MAINTENANCE,
  MaintenanceUnsettled = QVL_Q931_CHAN_MAINTENANCE_UNSETTLED,
  Deleted = QVL_Q931_CHAN_DELETED,
};

// The bits of a channel's `rstMark`.
constexpr U8 kChannelRestartReceived = 0x01;    // its acknowledgement waits for the call to clear
constexpr U8 kInterfaceRestartReceived = 0x02;  // likewise, with the other calls of the interface
constexpr U8 kRestartSent = 0x04;
constexpr U8 kTerminalTakenOut = 0x08;  // its call ends with its terminal's service, unacknowledged

}  // namespace qvl
