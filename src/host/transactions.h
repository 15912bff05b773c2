// Transaction ids, and the slots in which a management request's confirm meets its waiting caller.
#pragma once

#include <array>
#include <atomic>

#include "platform/types.h"
#include "qvl_isdn/management.h"

namespace qvl {

constexpr U32 kNoTransId = 0;
constexpr U32 kLastTransId = 254;

struct TransIdEntry {
  std::atomic<U16> status;  // QVL_STATUS_NO_CONFIRM while the request is outstanding
  std::atomic<U16> reason;  // of the last confirm from Q.931 or LAPD; stored before `status`
  std::atomic<bool> taken;  // a caller has yet to read the slot
};
extern std::array<TransIdEntry, kLastTransId + 1> transIdTbl;

void initTransactions();

// The next id that is not taken, with its slot marked outstanding. Waits for the stack to be ready,
// and gives kNoTransId if it never is or has been freed, or if every id is taken.
U32 qvl_get_transId();
// The caller has read the slot, and the id may be handed out again.
void releaseTransId(U32 transId);

// Fill the slot of a confirm. An id that names no slot is ignored.
void completeTransaction(U32 transId, U16 status);
void completeTransaction(U32 transId, const CmStatus& cfm);

}  // namespace qvl
