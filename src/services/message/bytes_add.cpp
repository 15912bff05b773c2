// Adding octets to a message, and replacing them.
#include <cstring>

#include "services/memory/failure.h"
#include "services/memory/region_table.h"
#include "services/message/bytes.h"
#include "services/message/chain.h"

namespace qvl {
namespace {

// The callers turn away counts of zero or less first; a negative S16 would become a huge size in
// the cast.
std::span<const U8> run(const U8* source, S16 count) {
  return {source, static_cast<std::size_t>(count)};
}

// Prepends as many of the last octets as fit into the first buffer, and returns those before them.
std::span<const U8> fillHeadroom(Buffer* mBuf, std::span<const U8> octets) {
  // The run is filled from its back, so its order survives a split. With 3 octets of headroom and
  // a run of 5, the last 3 are copied and the first 2 are returned, to go in front of them later.
  const std::size_t count = std::min(headroom(mBuf), octets.size());
  // Headroom is also 0 when the message has no data buffer, and claimHeadroom would then follow a
  // null pointer, so nothing is claimed for a count of 0.
  if (count > 0) std::memcpy(claimHeadroom(mBuf, count), octets.last(count).data(), count);
  return octets.first(octets.size() - count);
}

// Cuts the message at index, appends the run to the front part and hangs the tail back on.
Result insertOctets(Buffer* mBuf, S16 index, std::span<const U8> octets) {
  Message tail;
  if (const Result split = SSegMsg(mBuf, index, tail.out()); split != kOk) return split;
  const Result appended = appendOctets(mBuf, octets);
  // The join comes before the result is looked at. A failed append has already cut the front part
  // back to its old length, so joining the tail restores the message as it was.
  SCatMsg(mBuf, tail.get(), JoinOrder::Behind);  // within a region, joining takes no memory
  return appended;
}

}  // namespace

// Uses the free room of the first buffer and puts whatever is left into one new buffer in front of
// it. The length is checked before anything is written, so the S16 length cannot overflow halfway.
Result prependOctets(Buffer* mBuf, std::span<const U8> octets) {
  if (!canGrowBy(mBuf, octets.size())) return kNoResources;
  const std::span<const U8> rest = fillHeadroom(mBuf, octets);
  if (rest.empty()) return kOk;

  const MsgInfo& info = msgInfo(mBuf);
  // Asking for at least the pool's size, even for a short rest, leaves room in front of it for
  // later prepends. The rest itself must fit whole, because the fill below runs only once.
  const std::size_t room = std::max<std::size_t>(rest.size(), poolSize(info.region, info.pool));
  if (extendFront(mBuf, room) != kOk) {
    // Takes back exactly the octets the first fill placed, which is the size of the run less what
    // was still to come.
    dropOctets(mBuf, octets.size() - rest.size());
    return kNoResources;
  }
  fillHeadroom(mBuf, rest);
  return kOk;
}

// Remembers the old length so that a partial append can be undone: appendSome may stop after
// several buffers, and truncate then gives back the new ones and shortens the old last one.
Result appendOctets(Buffer* mBuf, std::span<const U8> octets) {
  if (!canGrowBy(mBuf, octets.size())) return kNoResources;
  const std::size_t length = lengthOf(mBuf);
  if (appendSome(mBuf, octets) == octets.size()) return kOk;
  truncate(mBuf, length);
  return kNoResources;
}

Result SAddPreMsg(U8 data, Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(64, "SAddPreMsg: Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        65, "SAddPreMsg: Incorrect                                                   buffer type");
  }
  if (!canGrowBy(mBuf, 1)) return kNoResources;
  // No headroom means an empty message, a shared first buffer or one filled to its start. A new
  // pool buffer answers all three, and its room is claimed below at once, so it does not stay
  // empty on the chain.
  if (headroom(mBuf) == 0 && extendFront(mBuf) != kOk) {
    internalError(66, "SAddPreMsg:Failed in                    SGetDBuf");
    return kNoResources;
  }
  *claimHeadroom(mBuf, 1) = data;
  return kOk;
}

Result SAddPstMsg(U8 data, Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(67, "SAddPstMsg: Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        68, "SAddPstMsg: Incorrect                                                   buffer type");
  }
  if (!canGrowBy(mBuf, 1)) return kNoResources;
  // As at the front, zero covers an empty message, a shared last buffer and a full one.
  if (tailroom(mBuf) == 0 && extendBack(mBuf) != kOk) {
    internalError(
        69, "SAddPstMsg: Failed in                                                    SGetDBuf()");
    return kNoResources;
  }
  *claimTailroom(mBuf, 1) = data;
  return kOk;
}

// Putting 1, 2, 3 in front of 9 gives 3, 2, 1, 9, the same as three calls of SAddPreMsg in that
// order.
Result SAddPreMsgMult(const U8* source, S16 count, Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(70, "SAddPreMsgMult:Null Buffer");
  if (source == nullptr) return badArgument(71, "SAddPreMsgMult:Null Buffer");
  if (count <= 0) {
    return badArgument(
        72, "SAddPreMsgMult: Invalid                                                   count");
  }
  if (!isMessage(mBuf)) {
    return badArgument(
        73,
        "SAddPreMsgMult: Incorrect                                                   buffer type");
  }
  const std::span<const U8> octets = run(source, count);
  // Checks the whole run once, so the loop can only fail for want of memory.
  if (!canGrowBy(mBuf, octets.size())) return kNoResources;

  // Each pass reverses one piece into the headroom, and the next piece lands in front of it. With
  // 2 octets of headroom and a source of 1, 2, 3, the first pass writes 2, 1 and the second puts 3
  // into a new buffer before them.
  for (std::size_t done = 0; done < octets.size();) {
    if (headroom(mBuf) == 0 && extendFront(mBuf) != kOk) {
      // The octets added so far lie at the front, possibly over several buffers, and come off
      // again.
      dropOctets(mBuf, done);
      return kNoResources;
    }
    const auto piece = octets.subspan(done, std::min(headroom(mBuf), octets.size() - done));
    std::reverse_copy(piece.begin(), piece.end(), claimHeadroom(mBuf, piece.size()));
    done += piece.size();
  }
  return kOk;
}

Result SAddPstMsgMult(const U8* source, S16 count, Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(74, "SAddPstMsgMult:Null Buffer");
  if (source == nullptr) return badArgument(75, "SAddPstMsgMult:Null Buffer");
  if (count <= 0) {
    return badArgument(
        76, "SAddPstMsgMult:Invalid                                                   count");
  }
  if (!isMessage(mBuf)) {
    return badArgument(
        77,
        "SAddPstMsgMult: Incorrect                                                   buffer type");
  }
  return appendOctets(mBuf, run(source, count));
}

// Unlike prependOctets, this asks for a new buffer of just the remaining size and does not undo
// the first fill when that fails. Its error numbers 70 to 73 are those of SAddPreMsgMult too, so
// only the text tells the two apart.
Result SPkMsgMult(const U8* source, S16 count, Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(70, "SPkMsgMult:Null Buffer");
  if (source == nullptr) return badArgument(71, "SPkMsgMult:Null Buffer");
  if (count <= 0) {
    return badArgument(
        72, "SPkMsgMult: Invalid                                                   count");
  }
  if (!isMessage(mBuf)) {
    return badArgument(
        73, "SPkMsgMult: Incorrect                                                   buffer type");
  }
  if (!canGrowBy(mBuf, count)) return kNoResources;

  const std::span<const U8> rest = fillHeadroom(mBuf, run(source, count));
  if (!rest.empty() && extendFront(mBuf, rest.size()) != kOk) return kNoResources;
  // With an empty rest this does nothing; otherwise the new buffer has room for the whole rest.
  fillHeadroom(mBuf, rest);
  return kOk;
}

Result SPadPstMsg(S16 count, Buffer* mBuf) {
  if (count <= 0 || !isMessage(mBuf)) return kFailed;
  if (!canGrowBy(mBuf, count)) return kNoResources;

  // Taken before the claim below changes the length, so that a failure can cut the message back to
  // it.
  const std::size_t length = lengthOf(mBuf);
  // Padding by 10 with 4 octets free behind the message writes 4 zeros in place and 6 into one new
  // buffer.
  const std::size_t inPlace = std::min<std::size_t>(tailroom(mBuf), count);
  // A message without buffers has no last buffer to claim from, so a count of 0 must not reach
  // claimTailroom.
  if (inPlace > 0) std::memset(claimTailroom(mBuf, inPlace), 0, inPlace);
  const std::size_t rest = count - inPlace;
  if (rest == 0) return kOk;
  if (extendBack(mBuf, rest) != kOk) {
    truncate(mBuf, length);
    return kNoResources;
  }
  std::memset(claimTailroom(mBuf, rest), 0, rest);
  return kOk;
}

Result SRepMsg(U8 data, Buffer* mBuf, S16 index) {
  if (mBuf == nullptr) return badArgument(155, "SRepMsg : Null Buffer");
  if (index < 0) return badArgument(156, "SRepMsg : Invalid index");
  if (!isMessage(mBuf)) {
    return badArgument(
        157, "SRepMsg : Incorrect buffer                                                   type");
  }
  if (index >= messageLength(mBuf)) return kNothingThere;

  Position at = locate(mBuf, index);
  // Other holders of a shared buffer would see the write, so the message gets its own copy first.
  // The call updates the position, and the write below has to go through it afterwards.
  if (makePrivate(mBuf, at) != kOk) {
    return internalError(158, "SRepMsg : ssGetDBufOfSize                    failed");
  }
  at.dBuf->rptr[at.offset] = data;
  return kOk;
}

// Sets *copied to count on success and to 0 when the message would grow too long; the other
// failures leave it as it was.
Result SCpyFixMsg(const U8* source, Buffer* mBuf, S16 index, S16 count, S16* copied) {
  if (source == nullptr) return badArgument(102, "SCpyFixMsg : Null Buffer");
  if (mBuf == nullptr) return badArgument(103, "SCpyFixMsg : Null Buffer");
  if (copied == nullptr) return badArgument(104, "SCpyFixMsg : Null Buffer");
  if (count <= 0) return badArgument(105, "SCpyFixMsg : Invalid count");
  if (!isMessage(mBuf)) {
    return badArgument(
        106,
        "SCpyFixMsg : Incorrect                                                   buffer type");
  }
  // An index equal to the length is allowed and means an append.
  if (index > messageLength(mBuf)) return internalError(107, "SCpyFixMsg : Invalid Index");
  if (!canGrowBy(mBuf, count)) {
    *copied = 0;
    badArgument(108, "SCpyFixMsg : msgLen + cnt > maxS16");
    return kNoResources;
  }

  const std::span<const U8> octets = run(source, count);
  Result result = kOk;
  // The two ends need no split. An empty message with index 0 takes the prepend path, since this
  // test comes first.
  if (index == 0) {
    result = prependOctets(mBuf, octets);
    if (result != kOk) {
      internalError(109,
                    "SCpyFixMsg : Failed in                                                    "
                    "SAddPreMsgMult");
    }
  } else if (index == messageLength(mBuf)) {
    result = appendOctets(mBuf, octets);
  } else {
    result = insertOctets(mBuf, index, octets);
  }
  if (result == kOk) *copied = count;
  return result;
}

}  // namespace qvl
