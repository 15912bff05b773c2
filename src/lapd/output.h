// Output scheduling: the MAC credit, the order of a connection's frames, and whose turn it is.
#pragma once

#include <span>

#include "lapd/blocks.h"

namespace qvl::lapd {

// A link may have only so many frames at the physical layer; each data confirm returns a credit.
inline bool bdNoMacCrdt(const BdPhyLnkCb& link) { return link.macFrmCnt >= link.maxMacFrms; }

// The output-wait list holds the connections that have something to send, each at most once.
void bdAddOutLst(BdDlcCb& dlc);
void leaveOutputList(BdDlcCb& dlc);
void emptyOutputList(BdPhyLnkCb& link);

bool windowOpen(const BdDlcCb& dlc);
// Whether the next I frame may go now. In timer recovery one may, and it carries P = 1.
bool bdIFrmOk(const BdDlcCb& dlc);

// Sends the first frame of txQ; the rest wait for their turn.
bool sendNextInfo(BdDlcCb& dlc, bool p);
// Sends a complete UI frame, or queues it behind those that wait for credit or for the line.
void sendUnitData(BdDlcCb& dlc, Message frame);
// Drops the UI frames that still wait and whose information begins with `leading`, of at most
// kMaxWithdrawnLeading octets; the others keep their order.
constexpr std::size_t kMaxWithdrawnLeading = 16;
void withdrawUnitData(BdDlcCb& dlc, std::span<const U8> leading);

// Sends the connection's most urgent frame. False when it sent none.
bool bdChkOut(BdDlcCb& dlc);
// Gives the waiting connections turns of one frame while the credit lasts.
void bdOutputScan(BdPhyLnkCb& link);

// Whoever drops or releases I frames calls checkLowWater once the connection is consistent again.
inline void bdDrpTxQueue(BdDlcCb& dlc) { dlc.txQ.clear(); }
inline void bdDrpHDQueue(BdDlcCb& dlc) { dlc.ackQ.clear(); }
// Removes of TEI management that a rebind owes and that wait there are owed again.
void bdDrpUiQueue(BdDlcCb& dlc);
void dropQueues(BdDlcCb& dlc);

// Stop layer 3 when its frames have reached the high-water mark, and start it again below the low.
void checkHighWater(BdDlcCb& dlc);
void checkLowWater(BdDlcCb& dlc);

}  // namespace qvl::lapd
