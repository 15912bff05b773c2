// The Q.931 codec: octets to message structures and back, and those to events and back.
//
// The codec has no state of its own. Decoding, encoding and checking report through an MfCb;
// filling and converting need none and cannot fail, so they may come between any two other calls.
#pragma once

#include <bitset>
#include <cstddef>
#include <source_location>
#include <span>

#include "platform/types.h"
#include "q931/codec/messages.h"
#include "q931/codec/octets.h"
#include "q931/codec/variant.h"

namespace qvl {

// From 95 on these are the causes of Q.850.
enum class MfErrCode : U8 {
  Ok = 0,
  EndOfMessage = 2,  // as good as Ok: the decoder read the whole message
  Internal = 4,      // a present flag that is none, or a body without its header
  NoRoom = 5,        // the output is full
  Recovered = 7,     // decoded, but an error is recorded
  InvalidMessage = 95,
  MandatoryMissing = 96,
  UnknownMessage = 97,
  UnknownElement = 99,
  InvalidContents = 100,
};

constexpr bool isClean(MfErrCode code) {
  return code == MfErrCode::Ok || code == MfErrCode::EndOfMessage;
}

// The `flags` of a run. With no side every direction is allowed and no absent element is missed,
// though one that the variant marks mandatory still ends an encode when it cannot be written; with
// no bearer class, every message and element is.
enum MfCbFlag : U32 {
  kMfNoSide = 0x1,  // for the caller's own use
  kMfNetworkSide = 0x2,
  kMfUserSide = 0x4,
  kMfNoClass = 0x8,  // set by the caller, cleared by the codec when it learns the bearer class
  kMfCircuitMode = 0x10,
  kMfPacketMode = 0x20,
  kMfThirdClass = 0x40,  // V.120 with out-of-band negotiation
};

struct MfCb;
struct MfElmtDesc;
struct MfMsgDesc;

enum MfProfFlag : U32 {
  kMfCheckOrder = 0x1,  // an element out of ascending order is recognised as such
  kMfLenient = 0x2,     // a bad optional element is dropped, where otherwise it ends the run
};

struct MfProf {
  U32 flags;
  void (*errFn)(MfCb& cb, void* errArg);  // called after each error that mfMsgRet records, or null
};

// The profile of the Q.931 layer.
inline constexpr MfProf mfProf{kMfCheckOrder | kMfLenient, nullptr};

struct MfCauseDgn {
  ElmtHdr eh;        // present: "a cause is recorded". Some errors set only the two tokens.
  TknU8 causeVal;    // an MfErrCode
  TknStr136 dgnVal;  // one octet: the element's identifier, or for cause 97 the message type
};

struct MfErr {
  static constexpr U8 kNone = 255;
  U16 elmtId = kNone;  // the element in work, with its codeset in the high octet
  U8 elmtIdx = kNone;
  U8 tknIdx = kNone;  // how many of its tokens were done
  MfCauseDgn mfCauseDgn{};
};

// What the last run found. A run is mfDecHdr then mfDecMsg, mfEncHdr then mfEncMsg, or mfChkEvnt;
// the next run on the same block overwrites it all. The caller never has to set a field.
struct MfCb {
  const MfProf* prof = &mfProf;
  void* errArg = nullptr;
  bool chk = true;  // values, lengths, variants and directions are checked

  U8 swtch = 0;
  U32 flags = 0;  // the caller's MfCbFlag bits, and the bearer class that the elements gave
  U8 protDisc = 0;
  U8 msgType = MfErr::kNone;
  MfMsgIdx msgIdx = MfMsgIdx::None;
  const MfMsgDesc* msgDesc = nullptr;  // null unless the header was good
  U16 octIdx = 0;                      // octets read or written; after mfDecHdr, the header's size
  U16 elmtLen = 0;                     // octets left unread of the last element's allowance
  U8 mandExp = 0;                      // mandatory elements that the message needs...
  U8 mandCnt = 0;                      // ...and those of them that were decoded

  bool mfReported = false;
  U8 vitalUnknown = MfErr::kNone;  // the first unknown element that must be understood (Q.931
                                   // 4.5.1), whatever unknown elements came after it
  // The elements of codeset 0 that were dropped for their contents or length, whatever errors
  // came after them and took the record.
  std::bitset<128> dropped;
  // A request's check failed on an optional element alone, which the lenient profile would have
  // left out of a message: no variant could send it as it is filled.
  bool optionalRefused = false;
  U8 errCnt = 0;
  U16 errLine = 0;
  MfErr err[2];  // err[0] has the cause for the peer; of recovered errors, the last
};

// Makes `cb` a new block. One that was constructed needs no such call; raw memory does.
void mfInitCb(MfCb& cb, const MfProf& prof = mfProf);

// Forgets the message and the errors of the last run.
void mfResetCb(MfCb& cb);

// Prints and records the first error of a run in err[errCnt]. Returns `error`.
MfErrCode mfMsgRet(MfCb& cb, MfErrCode error,
                   std::source_location site = std::source_location::current());

// Writes a cause and its diagnostic into err[errCnt], without marking it present or counting it.
void mfSetErr(MfCb& cb, U8 diagnostic, MfErrCode cause, U8 codeset = 0);

void mfPrntErr(const MfCb& cb);

// The message type of a message row, and its protocol discriminator in a variant.
U8 mfMsgType(MfMsgIdx msgIdx);
U8 mfProtDisc(MfMsgIdx msgIdx, U8 swtch);
// Whether the variant has the message at all, and so the encoder can build it.
bool mfHasMsg(MfMsgIdx msgIdx, U8 swtch);
// Whether the variant has the message for calls of that bearer class (an MfCbFlag class bit).
bool mfHasMsgFor(MfMsgIdx msgIdx, U8 swtch, U32 bearerClass);

// ---- Decoding ----

// Starts a run and decodes the header of `message`. Writes all of `hdr`: after a failure its `eh`
// is absent and it has the tokens before the bad one. Writes cb.swtch, flags, protDisc, msgType
// (also when it is unknown), msgIdx, octIdx and the errors. Returns Ok, 95, 97 or 100.
MfErrCode mfDecHdr(MfCb& cb, std::span<const U8> message, PduHdr& hdr, U8 swtch, U32 flags);

// Decodes the rest of the same `message`, going on from what mfDecHdr left in `cb`. Writes every
// octet of the message's own structure in `msg` (without a good header, all of `msg`), whatever the
// result; adds the bearer class to cb.flags; writes the errors. Returns Ok or
// EndOfMessage (a dropped optional element may have left a cause in cb.err[0] even so), Recovered,
// or a failure. The cause to answer with is that of cb.err[0], not the result.
// `awaitsChnlId` is for variant 19: the message is the first answer to our SETUP, so a bad Channel
// identification in it is reported and not just dropped.
MfErrCode mfDecMsg(MfCb& cb, std::span<const U8> message, MfMsgStr& msg, bool awaitsChnlId = false);

// ---- Encoding ----

// The variants whose interfaces may be configured to write a channel number as given (rawChanNmb).
constexpr VariantSet kMayHaveRawChannelNumbers{6};

// What the layer knows about how a Channel identification is to be written.
struct MfChnlOptions {
  bool inChnType11 = false;  // the request in work has channel type 11
  bool rawChanNmb = false;   // variant 6: the channel number is one octet, written as it is
};

// Whether the variant's channel list goes out raw: then it is one octet, or it cannot go out.
constexpr bool writesRawChannelNumber(const MfChnlOptions& options, U8 swtch) {
  return options.rawChanNmb && kMayHaveRawChannelNumbers.has(swtch);
}

// Starts a run and appends the header to `out`. Writes cb.swtch, flags, protDisc, msgType, msgIdx
// and the errors. After a failure nothing was appended, and there is nothing to send.
MfErrCode mfEncHdr(MfCb& cb, const PduHdr& hdr, MfOctets& out, U8 swtch, U32 flags);

// Appends the elements of the message that mfEncHdr chose; without one it returns Internal.
// Optional elements that are bad, or not allowed, are left out and made absent in `msg`. After any
// other error `out` has the complete elements before it. Writes cb.flags and the errors.
MfErrCode mfEncMsg(MfCb& cb, MfMsgStr& msg, MfOctets& out, MfChnlOptions options = {});

// ---- Events ----

constexpr MfMsgIdx mfIdxOf(const ConEvnt&) { return MfMsgIdx::ConEvnt; }
constexpr MfMsgIdx mfIdxOf(const CnStEvnt&) { return MfMsgIdx::CnStEvnt; }
constexpr MfMsgIdx mfIdxOf(const DiscEvnt&) { return MfMsgIdx::DiscEvnt; }
constexpr MfMsgIdx mfIdxOf(const RelEvnt&) { return MfMsgIdx::RelEvnt; }
constexpr MfMsgIdx mfIdxOf(const InfoEvnt&) { return MfMsgIdx::InfoEvnt; }
constexpr MfMsgIdx mfIdxOf(const SsHlEvnt&) { return MfMsgIdx::SsHlEvnt; }
constexpr MfMsgIdx mfIdxOf(const RmRtEvnt&) { return MfMsgIdx::RmRtEvnt; }
constexpr MfMsgIdx mfIdxOf(const StaEvnt&) { return MfMsgIdx::StaEvnt; }
constexpr MfMsgIdx mfIdxOf(const SrvEvnt&) { return MfMsgIdx::SrvEvnt; }
constexpr MfMsgIdx mfIdxOf(const RstEvnt&) { return MfMsgIdx::RstEvnt; }
constexpr MfMsgIdx mfIdxOf(const FacEvnt&) { return MfMsgIdx::FacEvnt; }

template <typename Evnt>
concept MfEvntStr = requires(const Evnt& evnt) { mfIdxOf(evnt); };

// An event structure to write to, or to check. Pass the structure itself: its type gives the
// layout. A message structure goes as `{msg, msgIdx}`.
struct MfEvnt {
  template <MfEvntStr Evnt>
  MfEvnt(Evnt& evnt) : str(&evnt), idx(mfIdxOf(evnt)) {}
  MfEvnt(MfMsgStr& msg, MfMsgIdx msgIdx) : str(&msg), idx(msgIdx) {}

  void* str;
  MfMsgIdx idx;
};

// A structure to convert from. Pass an event structure itself, or `{msg, msgIdx}`.
struct MfSource {
  template <MfEvntStr Evnt>
  MfSource(const Evnt& evnt) : str(&evnt), idx(mfIdxOf(evnt)) {}
  MfSource(MfEvnt evnt) : str(evnt.str), idx(evnt.idx) {}
  MfSource(const MfMsgStr& msg, MfMsgIdx msgIdx) : str(&msg), idx(msgIdx) {}

  const void* str;
  MfMsgIdx idx;
};

// A whole run: encodes `evnt` without keeping the octets. Optional elements that are bad, or not
// allowed, are made absent in it. Writes cb.swtch, flags (with the bearer class) and the errors.
// `options` are those that its message will be encoded with, so that an element that they keep
// from being written fails the check as well.
MfErrCode mfChkEvnt(MfCb& cb, MfEvnt evnt, U8 swtch, U32 flags, MfChnlOptions options = {});
// The same for a request whose event goes out as the message `writtenAs` (a message row; any other
// index writes nothing, and nothing is checked). The elements that the conversion into that message
// takes are checked as that message carries them, in the variant and direction, and one that it
// would leave out is made absent in `evnt` too; the others are left as they are, unread, as the
// conversion leaves them. No element is missed, nor mandatory: the procedure that writes the
// message may add what it needs, such as the channel that it settles, and its encoding refuses a
// message that still lacks it, or has it bad.
MfErrCode mfChkEvnt(MfCb& cb, MfEvnt evnt, MfMsgIdx writtenAs, U8 swtch, U32 flags,
                    MfChnlOptions options = {});

// ---- Filling and converting: each writes every octet of `dst`'s own structure (in a message
// union, that of `dstIdx`; the rest of the union stays as it was), unless told to write only the
// present flags of the elements that it leaves absent. `dst` must not be `src` ----

enum class MfMode : U8 {
  Clear = 0,     // everything absent
  Defaults = 2,  // flag 2 and the variant's defaults; in a structure, the mandatory elements only
};

// How much of an element left absent a message conversion writes. The encoder reads nothing of an
// absent record but its present flag, so a message that goes straight to it needs no more; its
// absent records keep what the memory held, and an element is made present only when filled whole.
enum class MfBlank : U8 {
  Whole,     // every octet, as a reader of the structure may expect
  FlagOnly,  // the present flag: the message is only encoded
};

void mfCnvMsg(MfMsgStr& dst, MfMsgIdx dstIdx, MfMode mode, U8 swtch,
              MfBlank blank = MfBlank::Whole);
void mfCnvEvnt(MfEvnt dst, MfMode mode, U8 swtch);

// Copies the elements that both structures have in the variant; the others are absent.
void mfCnvMsg(MfMsgStr& dst, MfMsgIdx dstIdx, MfSource src, U8 swtch,
              MfBlank blank = MfBlank::Whole);
void mfCnvEvnt(MfEvnt dst, MfSource src, U8 swtch);

// The records that can be filled and looked for one at a time. (`= {}` clears any record.)
const MfElmtDesc& mfDescOf(const IeCause*);
const MfElmtDesc& mfDescOf(const IeChnlId*);
const MfElmtDesc& mfDescOf(const IeFacility*);
const MfElmtDesc& mfDescOf(const IeNotifInd*);
const MfElmtDesc& mfDescOf(const IeDisplay*);
const MfElmtDesc& mfDescOf(const IeCallingNmb*);
const MfElmtDesc& mfDescOf(const IeCalledNmb*);
const MfElmtDesc& mfDescOf(const IeRedirNmb*);

void mfFillElmt(const MfElmtDesc& desc, void* dst, MfMode mode, U8 swtch);
// `dst` is `src`, or lies apart from it: two records of one element do not overlap otherwise.
void mfFillElmt(const MfElmtDesc& desc, void* dst, const void* src);
void* mfFindElmt(const MfElmtDesc& desc, MfMsgStr& msg, MfMsgIdx msgIdx);

template <typename Record>
void mfFillElmt(Record& dst, MfMode mode, U8 swtch) {
  mfFillElmt(mfDescOf(&dst), &dst, mode, swtch);
}

// Copies a record, making bad present flags absent and cutting strings to their capacity. Here
// `dst` may be `src`.
template <typename Record>
void mfFillElmt(Record& dst, const Record& src) {
  mfFillElmt(mfDescOf(&dst), &dst, &src);
}

// The first place that the message has for that element, present or not, or null without one.
template <typename Record>
Record* mfFindElmt(MfMsgStr& msg, MfMsgIdx msgIdx) {
  return static_cast<Record*>(mfFindElmt(mfDescOf(static_cast<Record*>(nullptr)), msg, msgIdx));
}

}  // namespace qvl
