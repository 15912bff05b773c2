// XID frames that the layer manager sends.
#include "interfaces/lbd/lbd.h"
#include "lapd/lifetime.h"
#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/send.h"
#include "services/message/bytes.h"

namespace qvl {

using namespace lapd;

namespace {

// Sends XID frames for the layer manager through one routine, sendXid. The two entry points differ
// only in the constant XidKind that they pass, which holds the name for the trace, the command
// flag and the faults to log. sendXid finds the link and the SAP, puts the address and control
// octets ahead of the caller's information, and hands the message to bdSend.
struct XidKind {
  const char* name;
  bool isCommand;
  LinkFaults link;
  Fault noMessage;
  Fault badSapi;
  Fault noHeader;
};

constexpr XidKind kCommand{"BdMiLbdXidReq",
                           true,
                           {{4407, "BdMiLbdXidReq(): invalid link number\n", ERRCLS_INT_PAR},
                            {4409, "BdMiLbdXidReq(): invalid physical link control block\n"},
                            {4410, "BdMiLbdXidReq(): physical link control block is not bound\n"}},
                           {4408, "BdMiLbdXidReq(): null pointer to mBuf passed\n", ERRCLS_INT_PAR},
                           {4411, "BdMiLbdXidReq(): data link SAP could not be found\n"},
                           {4412, "BdMiLbdXidReq(): SAddPreMsg failed\n"}};

constexpr XidKind kResponse{
    "BdMiLbdXidRsp",
    false,
    {{4415, "BdMiLbdXidRsp(): invalid link number\n", ERRCLS_INT_PAR},
     {4417, "BdMiLbdXidRsp(): invalid physical link control block\n"},
     {4418, "BdMiLbdXidRsp(): physical link control block is not bound\n"}},
    {4416, "BdMiLbdXidRsp(): null pointer to mBuf passed\n", ERRCLS_INT_PAR},
    {4419, "BdMiLbdXidRsp(): data link SAP could not be found\n"},
    {4420, "BdMiLbdXidRsp(): SAddPreMsg failed\n"}};

// The frame belongs to no connection: it is neither counted nor traced, and waits for no credit.
Result sendXid(const XidKind& kind, S16 lnkNmb, U8 sapi, U8 tei, Message info) {
  const EntryGuard entry;
  if (TraceLine(QVL_TRACE_MANAGEMENT)
          .print("%s(pst, lnkNmb=%d, sapi=%d, tei=%d, mBuf)\n", kind.name, lnkNmb, sapi, tei)) {
    SDumpMsg(info.get(), ENT_SM, ENT_LD);
  }
  // With both the buffer and the link number wrong, this line lets the call through, and
  // findBoundLink below gets the faults for the link.
  if (!info && isLinkNumber(lnkNmb)) return logFault(kind.noMessage);
  const BdDlSapCb* sap = findSap(findBoundLink(lnkNmb, kind.link), sapi, {kind.badSapi, kSilent});
  // Nothing is queued for later here: without MAC credit the request simply fails.
  if (sap == nullptr || bdNoMacCrdt(*sap->lnk)) return kFailed;
  BdPhyLnkCb& link = *sap->lnk;
  // In Q.921 the network sends commands with the C/R bit 1 and responses with 0, and the user side
  // the reverse, so the link supplies the value.
  const Address address{sapi, kind.isCommand ? link.cmdCr() : link.rspCr(), tei};
  const Result result =
      prependOctets(info.get(), encodeHeader(address, {FrameKind::Xid}, sap->modulus).view());
  if (result != kOk) return logFault(kind.noHeader, result);
  // The message is given away here, so info must not be used after this line.
  bdSend(link, std::move(info));
  return kOk;
}

}  // namespace

Result BdMiLbdXidReq(Pst*, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf) {
  return sendXid(kCommand, lnkNmb, sapi, tei, Message(mBuf));
}

Result BdMiLbdXidRsp(Pst*, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf) {
  return sendXid(kResponse, lnkNmb, sapi, tei, Message(mBuf));
}

}  // namespace qvl
