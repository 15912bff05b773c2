// Building a connection's frames and handing them to the physical layer.
#pragma once

#include "lapd/blocks.h"
#include "lapd/report.h"

namespace qvl::lapd {

// Hands a complete frame to the physical layer and takes one credit for it, free or not.
void bdSend(BdPhyLnkCb& link, Message frame);

// A new frame that is all header; an owner of nothing when memory has run out.
Message bdInsAdr(const BdPhyLnkCb& link, const Address& address, const Control& control,
                 U8 modulus);

// Turns a layer-3 or management message into the connection's I or UI frame.
Result addHeader(const BdDlcCb& dlc, FrameKind kind, const Message& info, const Fault& failed);

// Without MAC credit these hold their frame back for the output check. Commands start T200.
void bdSndSabm(BdDlcCb& dlc, bool p);
void bdSndDisc(BdDlcCb& dlc, bool p);
void bdSndRrCmd(BdDlcCb& dlc, bool p);
void bdSndRnrCmd(BdDlcCb& dlc, bool p);
void bdSndRrRsp(BdDlcCb& dlc, bool f);
void bdSndRnrRsp(BdDlcCb& dlc, bool f);
void bdSndRejRsp(BdDlcCb& dlc, bool f);
void bdSndDm(BdDlcCb& dlc, bool f);
enum class Credit : U8 { Respect, Override };
void bdSndUa(BdDlcCb& dlc, bool f, Credit credit = Credit::Respect);

// The rest leave the credit to their caller. One that returns false has run out of memory, and
// has left its frame where it was.
bool sendHeldResponse(BdDlcCb& dlc);
bool sendHeldCommand(BdDlcCb& dlc);
// RR with F = 0, which settles an owed acknowledgement.
bool sendAcknowledgement(BdDlcCb& dlc);
// Numbers and sends the first frame of txQ, and moves it to ackQ.
bool bdSndInfo(BdDlcCb& dlc, bool p);
void bdSndUInfo(BdDlcCb& dlc, Message frame);

}  // namespace qvl::lapd
