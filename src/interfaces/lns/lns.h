// The management interface between the stack manager and the system services (ENT_NS): status,
// statistics and the switch for unsolicited status. No host call leads here.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/management.h"

namespace qvl {

enum class LnsEvnt : U8 { StaReq = 64, StsReq = 68, CntrlReq = 76 };

// What a status or statistics record is about, and what its instance numbers mean.
enum class NsElement : S16 {
  SystemId = QVL_ELMNT_SYSTEM_ID,
  Dispatcher = 20,   // inst1 is a system task
  DynamicPool = 22,  // inst1 is a region and inst2 a pool
  StaticPool = 23,   // likewise
  TaskQueue = 24,    // inst1 is a system task
  Entity = 25,       // inst1 is an entity and, for statistics, inst2 an instance
};

// The actions of a statistics request.
constexpr S16 kNsResetCounters = 0;
constexpr S16 kNsKeepCounters = 1;

struct NsEntityStatus {
  S16 instances;
  S16 maxInstances;
};

struct NsControl {
  U8 action;      // QVL_ACTION_ENABLE or QVL_ACTION_DISABLE
  S32 subAction;  // QVL_SUBACTION_ALARMS
  Pst pst;        // where unsolicited status is to go
};

struct NsAlarm {
  U16 event;
  U8 parm[8];
};

struct NsMngmt {
  MngmtHdr hdr;
  DateTime dt;
  union {
    SystemId sysId;
    U32 dynamicPool[3];  // of either pool: its type, its size, then zeros
    U32 staticPool[4];
    U32 queued;
    NsEntityStatus entity;
    S32 dispatcher[5];  // DispatchCounters, in their order
    S32 taskQueue[2];   // QueueCounters, in their order
    S32 activations;
    NsControl cntrl;
    NsAlarm usta;
  } body;
};

inline NsElement elementOf(const NsMngmt& rec) { return NsElement{rec.hdr.elmId.elmnt}; }

// The system services' side. The requests answer into the record they are given.
Result NsMiLnsStaReq(Pst* pst, NsMngmt* rec);
Result NsMiLnsStsReq(Pst* pst, S16 action, NsMngmt* rec);
Result NsMiLnsCntrlReq(Pst* pst, NsMngmt* rec);
Result nsGetSysId(SystemId* id);

// Selector 1 calls the stack manager; selector 0 leads to the three Pt functions, which only
// report.
Result NsMiLnsStaCfm(Pst* pst, NsMngmt* rec);
Result NsMiLnsStsCfm(Pst* pst, S16 action, NsMngmt* rec);
Result NsMiLnsStaInd(Pst* pst, NsMngmt* rec);
Result PtMiLnsStaCfm(Pst* pst, NsMngmt* rec);
Result PtMiLnsStsCfm(Pst* pst, S16 action, NsMngmt* rec);
Result PtMiLnsStaInd(Pst* pst, NsMngmt* rec);

// The stack manager's side. An unpacker frees the message and calls the handler.
Result smPkMiLnsStaReq(Pst* pst, NsMngmt* rec);
Result smPkMiLnsStsReq(Pst* pst, S16 action, NsMngmt* rec);
Result smPkMiLnsCntrlReq(Pst* pst, NsMngmt* rec);
Result smUnpkMiLnsStaCfm(Pst* pst, Buffer* mBuf);
Result smUnplMiLnsStsCfm(Pst* pst, Buffer* mBuf);
Result smUnpkMiLnsStaInd(Pst* pst, Buffer* mBuf);
Result SmMiLnsStaCfm(Pst* pst, NsMngmt* rec);
Result SmMiLnsStsCfm(Pst* pst, S16 action, NsMngmt* rec);
Result SmMiLnsStaInd(Pst* pst, NsMngmt* rec);

}  // namespace qvl
