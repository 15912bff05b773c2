// The decoder's walk: matching the elements of a message against the places of its element list.
//
// Elements are expected in the order of the list, so the walk mostly moves forward through both.
// An element that finds no place ahead sends it round the list again, to the places still empty,
// until it is back at the place that it filled last. Errors are treated as Q.931 5.8 asks: the
// decoder records them, and the layer answers.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "q931/codec/hooks.h"
#include "q931/codec/run.h"
#include "q931/codec/slot.h"
#include "qvl_isdn/element_values.h"

namespace qvl {
namespace {

using enum MfErrCode;

// Every shift has one place, and 0x81 to 0x87 are no shifts.
constexpr VariantSet kHasOneShiftElement{19};
constexpr VariantSet kSurvivesBadNotify{19};
constexpr VariantSet kNeedsVitalElementsInOrder{14};
constexpr VariantSet kReportsBadLengthAside{6};

constexpr U8 kTypeBits = 0xF0;  // of a single-octet element
constexpr U8 kNonLockingBit = 0x08;
constexpr U8 kCodesetBits = 0x07;
constexpr std::size_t kIdAndLength = 2;

constexpr bool isBare(U8 octet) { return (octet & kTypeBits) == QVL_IE_MORE_DATA; }
constexpr bool isShift(U8 octet) { return (octet & kTypeBits) == QVL_IE_SHIFT; }
// C0-C7, E0-E7 and F0-F7: single octets of no type that the decoder knows, which it steps over.
constexpr bool isIgnored(U8 octet) {
  const U8 type = octet & kTypeBits;
  return (octet & kNonLockingBit) == 0 && type > QVL_IE_SHIFT && type != QVL_IE_MORE_DATA &&
         type != QVL_IE_CONGESTION_LEVEL && type != QVL_IE_REPEAT_INDICATOR;
}
// As it stands in an `elmtId`.
constexpr U16 codesetOf(U8 shift) {
  return static_cast<U16>((shift & kCodesetBits) << kCodesetShift);
}
constexpr U8 numberOf(U16 codeset) { return static_cast<U8>(codeset >> kCodesetShift); }
constexpr U16 codesetIn(U16 elmtId) { return static_cast<U16>(numberOf(elmtId) << kCodesetShift); }

// The walk's result once it has one.
using Outcome = std::optional<MfErrCode>;
constexpr Outcome kGoOn = std::nullopt;

class ElementWalk {
 public:
  ElementWalk(MfRun& run, MfElmtLst list, void* structure)
      : run_(run),
        cb_(run.cb),
        in_(run.in),
        list_(list),
        structure_(structure),
        start_(run.in.position()),
        column_(run.column),
        direction_(run.direction()) {}

  MfErrCode walk() {
    Outcome outcome = list_.empty() ? Ok : kGoOn;
    while (!outcome) outcome = step();
    const MfElmtDesc* missing = countMandatory();
    const bool accepted = isClean(*outcome) || (*outcome == Recovered && !mandatoryExcused_);
    return accepted && missing != nullptr ? lacks(*missing) : *outcome;
  }

 private:
  // The first octet of the element that is looking for its place.
  struct Arrival {
    U8 octet;
    MfElmtKind kind;
    U8 id;
  };

  // Where the walk stands in the list.
  struct Position {
    std::size_t current;
    std::size_t origin;
    bool firstPass;
  };

  struct NonLockingShift {
    U8* place;
    U16 codeset;            // the one that it shifts to
    U16 codesetToRestore;   // the one in force when the shift came
    Position before;        // where the shift began to look for its place
    std::size_t elementAt;  // the first octet of the element that it governs
    bool refused;           // the message does not take the shift
    bool elementTaken = false;
  };

  const MfElmtDesc& desc() const { return *list_[current_].desc; }
  U8* record() const { return recordAt(structure_, list_[current_]); }
  U16 idInCodeset() const { return mfCodeset_ | arrival_.id; }
  bool atOrigin() const { return current_ == origin_; }
  Outcome endAtOrigin() const { return atOrigin() ? Outcome{result_} : kGoOn; }
  bool mustBeGood() const { return isMandatory(desc()) || !run_.lenient(); }

  bool inVariant(const MfElmtDesc& element) const { return !element.is(kNotInVariant, column_); }

  bool isMandatory(const MfElmtDesc& element) const {
    const bool marked = element.kind == MfElmtKind::Header ||
                        (element.is(kMandatory, column_) && element.is(direction_, column_));
    return marked || (element.elmtId == QVL_IE_CHANNEL_ID && channelIsMandatory());
  }

  // A terminal cannot choose a channel for a call that is offered to it.
  bool channelIsMandatory() const { return cb_.msgIdx == MfMsgIdx::Setup && direction_ == kToUser; }

  // Returns whether the list wrapped.
  bool advance() {
    if (++current_ < list_.size()) return false;
    current_ = 0;
    firstPass_ = false;
    return true;
  }

  void consume(std::size_t octets) {
    in_.skip(octets);
    arrived_ = false;
  }

  // The codeset of the element that is looking for its place: the one in force, or the one of a
  // shift that the message does not take.
  U16 arrivalCodeset() const {
    const NonLockingShift* refused = refusedShift();
    return refused != nullptr ? refused->codeset : mfCodeset_;
  }

  void recover(MfErrCode cause) {
    mfSetErr(cb_, arrival_.octet, cause, numberOf(arrivalCodeset()));
    result_ = Recovered;
  }

  MfErrCode endRecovered(MfErrCode cause) {
    recover(cause);
    return Recovered;
  }

  // An optional element that the message goes on without. Its place stays empty as if it had not
  // come, so the run says that it did.
  void noteDropped() {
    if (codesetIn(desc().elmtId) == 0) cb_.dropped.set(desc().elmtId & kLow7Bits);
  }

  MfErrCode failMandatory(MfErrCode cause) {
    mfSetErr(cb_, arrival_.id, cause);
    return inMandIeErr();
  }

  MfErrCode lacks(const MfElmtDesc& element) {
    mfSetErr(cb_, static_cast<U8>(element.elmtId), MandatoryMissing);
    return inMandIeErr();
  }

  // The first place from `at` on that a run may count as mandatory, or the end of the list.
  std::size_t mayCount(std::size_t at) const {
    return at < list_.size() ? at + list_[at].toMandatory : at;
  }

  // Returns the first mandatory element that is absent.
  const MfElmtDesc* countMandatory() {
    const MfElmtDesc* missing = nullptr;
    const bool anyChannel = channelIsMandatory();
    cb_.mandExp = cb_.mandCnt = 0;
    // No run counts the places between, so their descriptors need no look.
    for (std::size_t at = mayCount(0); at < list_.size(); at = mayCount(at + 1)) {
      const MfPlace& place = list_[at];
      if (!place.mayBeMandatory && !anyChannel) continue;
      if (!isMandatory(*place.desc)) continue;
      ++cb_.mandExp;
      if (*recordAt(structure_, place) != QVL_ABSENT) {
        ++cb_.mandCnt;
      } else if (missing == nullptr) {
        missing = place.desc;
      }
    }
    return missing;
  }

  Outcome step() {
    if (nonLockingShiftIsOver() || shiftFollowsNonLockingShift()) endNonLockingShift();
    if (refusedShiftGoverns()) return skipShiftedElement();
    passQuietPlaces();
    run_.elmtDesc = &desc();
    if (firstPass_) {
      if (!inVariant(desc())) {
        advance();
        return kGoOn;
      }
      if (desc().kind == MfElmtKind::Rest) return takeRest();
      if (desc().kind == MfElmtKind::Bare) return lookAheadForBare();
    } else if (restAfterShift()) {
      return takeRest();
    }
    if (!arrived_) {
      const std::optional<U8> octet = in_.peek();
      if (!octet) return result_ == Ok ? EndOfMessage : result_;
      classify(*octet);
      // It began no element and is gone: the next octet tries this place again.
      if (!arrived_) return kGoOn;
    }
    if (*record() != QVL_ABSENT) {
      advance();
      return atOrigin() ? backAtOrigin() : kGoOn;
    }
    return matchesArrival(desc()) ? takeElement() : passOver();
  }

  bool matchesArrival(const MfElmtDesc& element) const {
    return idInCodeset() == element.elmtId && arrival_.kind == element.kind && inVariant(element);
  }

  // Moves on to the first place at which the walk has more to do than go on to the next: past the
  // places that the variant lacks on the first pass and, once an element has arrived, past those
  // filled already and those whose order says nothing against it. What wraps the list or comes
  // back to the search origin is left to the steps, and so is all that a shift governs.
  void passQuietPlaces() {
    if (nonLockingShift_) return;
    if (!arrived_) {
      while (firstPass_ && current_ + 1 < list_.size() && !inVariant(desc())) ++current_;
      return;
    }
    if (seenByLookAhead()) return;
    const bool repeats = repeatsTheLast();
    while (current_ + 1 < list_.size() && current_ + 1 != origin_ &&
           passesQuietly(list_[current_], repeats)) {
      ++current_;
    }
  }

  // What `step` and `passOver` would decide at this place, with no shift pending.
  bool passesQuietly(const MfPlace& place, bool repeatsTheLast) const {
    const MfElmtDesc& element = *place.desc;
    if (firstPass_) {
      if (!inVariant(element)) return true;
      if (element.kind == MfElmtKind::Rest || element.kind == MfElmtKind::Bare) return false;
    }
    if (*recordAt(structure_, place) != QVL_ABSENT) return true;
    if (matchesArrival(element)) return false;
    if (!checksOrder(element) || repeatsTheLast) return true;
    const U16 expected = mfCodeset_ != 0 ? element.elmtId : static_cast<U8>(element.elmtId);
    if (idInCodeset() > expected) return !isMandatory(element);
    return idInCodeset() == expected;
  }

  // ---- Places that no identifier leads to ----

  // A rest that is passed over was never in work: the record still names the element before it,
  // with that element's count of tokens.
  Outcome takeRest() {
    if (mfCodeset_ == 0 && !lockingShiftSeen_) return passOverRest();
    if (arrived_ && !restMayHoldArrival()) return passOverRest();
    noteElement(cb_, desc(), desc().elmtId);
    currentErr(cb_).tknIdx = 0;
    const bool mandatory = isMandatory(desc());
    if (in_.left() > desc().maxLen) return mandatory ? mfMsgRet(cb_, InvalidMessage) : endQuietly();

    cb_.elmtLen = static_cast<U16>(in_.left());
    if (const MfErrCode refusal = inChkMsgElmt(run_); refusal != Ok) {
      if (mustBeGood()) return mfMsgRet(cb_, refusal);
      advance();
      return kGoOn;
    }
    if (const MfErrCode error = mfDecTkns(run_, desc().tknLst, record()); error != Ok) {
      return mandatory ? error : endQuietly();
    }
    *record() = QVL_PRESENT;
    arrived_ = false;
    return advance() ? Outcome{result_} : kGoOn;
  }

  // The walk stops in an optional rest that it cannot read. It read no further, yet the errors
  // recovered before still stand.
  MfErrCode endQuietly() const { return result_ == Ok ? EndOfMessage : result_; }

  // The walk has come round the list, and its next place is a rest after the shift just taken.
  bool restAfterShift() const {
    return desc().kind == MfElmtKind::Rest && !arrived_ && *record() == QVL_ABSENT &&
           (mfCodeset_ != 0 || lockingShiftSeen_) && inVariant(desc());
  }

  // A rest is the rest of the message after the locking shift placed before it, and holds what
  // that shift's codeset has beyond its known elements.
  U16 restCodeset() const {
    return current_ > 0 ? codesetOf(static_cast<U8>(list_[current_ - 1].desc->elmtId)) : 0;
  }

  // An element that has arrived is the rest's if it stands in the rest's codeset. A locking shift
  // stands in the codeset that it leaves, and one that leaves codeset 0, with nothing locked before
  // it, may begin a rest with its octets. Either way it must lead above the rest's codeset (Q.931
  // 4.5.3): a shift to a codeset not above it, an octet only read as a shift, and what follows
  // them could not stand after the rest's own shift.
  bool restMayHoldArrival() const {
    if (!lockingShiftArrived()) return mfCodeset_ == restCodeset();
    const bool standsInIt = savedCodeset_ == 0 || savedCodeset_ == restCodeset();
    return standsInIt && codesetLockedBy(arrival_.octet) > restCodeset();
  }

  // Nothing has shifted, or the element that has come this far is of another codeset than the
  // rest's, as after a shift whose own rest the message refuses: the rest is not its place. It goes
  // on looking round the list, as past any other place, and the rest of the message is read.
  Outcome passOverRest() {
    if (!advance()) return kGoOn;
    if (!arrived_) return result_;
    if (!isRepetition()) recover(UnknownElement);
    return atOrigin() ? backAtOrigin() : kGoOn;
  }

  // Sending complete and More data may stand anywhere in the message (Q.931 4.5.1).
  Outcome lookAheadForBare() {
    const std::optional<std::size_t> ahead = bareAhead();
    const std::optional<U8> octet = ahead ? in_.peek(*ahead) : std::nullopt;
    if (octet && (*octet & kLow7Bits) == desc().elmtId) {
      *record() = QVL_PRESENT;
      if (ahead == 0) consume(1);
    } else if (octet) {
      if (isMandatory(desc())) return mfMsgRet(cb_, MandatoryMissing);
      mfSetErr(cb_, static_cast<U8>(desc().elmtId), InvalidContents);
    }
    advance();
    return kGoOn;
  }

  // How far ahead the first of them stands. They are elements of codeset 0: after a locking shift,
  // or as the element after a non-locking one, the same octets are another codeset's (Q.931 4.5.2,
  // 4.5.3). So the codesets are followed from the start of the message.
  std::optional<std::size_t> bareAhead() const {
    U16 locked = 0;
    std::optional<U16> next;  // the codeset of the one element after a non-locking shift
    MfReader at = in_;
    at.seek(start_);
    for (std::optional<U8> octet = at.peek(); octet; octet = at.peek()) {
      if (isShift(*octet)) {
        const U16 shifted = codesetOf(*octet);
        if ((*octet & kNonLockingBit) != 0) {
          next = shifted;
        } else {
          next.reset();
          locked = std::max(locked, shifted);
        }
        at.skip(1);
        continue;
      }
      const U16 codeset = std::exchange(next, std::nullopt).value_or(locked);
      if (isBare(*octet) && codeset == 0 && at.position() >= in_.position()) {
        return at.position() - in_.position();
      }
      at.skip((*octet & kBit8) != 0 ? 1 : kIdAndLength + at.peek(1).value_or(0));
    }
    return std::nullopt;
  }

  // ---- The next element of the message ----

  // Sets `arrival_`, or consumes an octet that begins no element.
  void classify(U8 octet) {
    // Passed before it is read as anything, it leaves nothing behind in the walk.
    if (shiftsToTheCodesetInForce(octet)) {
      in_.skip(1);
      return;
    }
    arrivedAt_ = {current_, origin_, firstPass_};
    arrived_ = true;
    arrival_ = {octet, MfElmtKind::Variable, octet};
    if ((octet & kBit8) == 0) return;

    // An ignored octet begins no element: what an element still counts is left as it was.
    if (!isIgnored(octet)) cb_.elmtLen = 1;
    const U8 type = octet & kTypeBits;
    const bool oneShift = kHasOneShiftElement.has(cb_.swtch);
    arrival_ = {octet, MfElmtKind::WithValue, static_cast<U8>(type & kLow7Bits)};
    if (isBare(octet)) {
      arrival_ = {octet, MfElmtKind::Bare, static_cast<U8>(octet & kLow7Bits)};
    } else if (type == QVL_IE_CONGESTION_LEVEL || type == QVL_IE_REPEAT_INDICATOR ||
               (octet & kNonLockingBit) != 0) {
      return;
    } else if (isIgnored(octet)) {
      consume(1);
    } else if (octet == kBit8 || (oneShift && !isShift(octet))) {
      recover(UnknownElement);
      consume(1);
    } else {
      // A locking shift. It is itself an element of codeset 0.
      if (!oneShift) arrival_.id = octet & kLow7Bits;
      savedCodeset_ = std::exchange(mfCodeset_, 0);
      lockingShiftSeen_ = true;
    }
  }

  // ---- A non-locking shift: it governs the one element after it (Q.931 4.5.4) ----

  // One to the codeset in force shifts nothing and is no error (Q.931 4.5.4), in codeset 0 as in a
  // locked codeset: the element after it is read in that codeset, as if the shift were not there.
  bool shiftsToTheCodesetInForce(U8 octet) const {
    return isShift(octet) && (octet & kNonLockingBit) != 0 && codesetOf(octet) == mfCodeset_;
  }

  // `place` is the shift's record, or null when it has none.
  void beginNonLockingShift(U8* place, bool refused) {
    nonLockingShift_ = NonLockingShift{.place = place,
                                       .codeset = codesetOf(arrival_.octet),
                                       .codesetToRestore = mfCodeset_,
                                       .before = arrivedAt_,
                                       .elementAt = in_.position(),
                                       .refused = refused};
  }

  // Whether the element is taken or skipped. A locking shift in its place has ended it already.
  bool nonLockingShiftIsOver() const {
    return nonLockingShift_ && !arrived_ && in_.position() > nonLockingShift_->elementAt;
  }

  // A locking shift directly after a non-locking shift is taken as if it came alone (Q.931 4.5.4),
  // and so is a second non-locking shift: the first governs no element, and leaves its place to the
  // shift after it.
  bool shiftFollowsNonLockingShift() const {
    const bool elementDue =
        nonLockingShift_ && !arrived_ && in_.position() == nonLockingShift_->elementAt;
    const std::optional<U8> octet = in_.peek();
    return elementDue && octet && isShift(*octet);
  }

  // The codeset in force before the shift returns, and codeset 0 and its order go on from where
  // the shift found them (Q.931 4.5.3). A shift whose element was not taken shifted nothing, and
  // leaves its place to a later shift.
  void endNonLockingShift() {
    const std::optional shift = std::exchange(nonLockingShift_, std::nullopt);
    if (!shift) return;
    mfCodeset_ = shift->codesetToRestore;
    if (shift->place != nullptr && !shift->elementTaken) *shift->place = QVL_ABSENT;
    current_ = shift->before.current;
    origin_ = shift->before.origin;
    firstPass_ = shift->before.firstPass;
  }

  // A shift that the message does not take still says that the element after it belongs to another
  // codeset, and there it is unknown (Q.931 5.8.7.1).
  void refuseNonLockingShift() { beginNonLockingShift(nullptr, true); }

  // Each non-locking shift governs the element after it, and a message may hold several (Q.931
  // 4.5.3): one that finds its place taken by an earlier shift shifts as that one did, and its
  // element looks for its place from where the earlier one's was found.
  void shiftAgain() {
    beginNonLockingShift(nullptr, false);
    current_ = origin_ = shiftedAt_.value_or(firstPlaceForArrival());
    mfCodeset_ = codesetOf(arrival_.octet);
  }

  std::size_t firstPlaceForArrival() const {
    const auto found =
        std::ranges::find_if(list_, [&](const MfPlace& place) { return isPlaceFor(place); });
    return static_cast<std::size_t>(found - list_.begin());
  }

  // A shift that the message does not take, until the element that it governs is skipped.
  const NonLockingShift* refusedShift() const {
    return nonLockingShift_ && nonLockingShift_->refused ? &*nonLockingShift_ : nullptr;
  }
  bool refusedShiftGoverns() const { return refusedShift() != nullptr && !arrived_; }

  // The element after a refused shift is skipped as unknown.
  Outcome skipShiftedElement() {
    const std::optional<U8> octet = in_.peek();
    if (!octet) {
      endNonLockingShift();
      return kGoOn;
    }
    classify(*octet);
    if (!arrived_) return kGoOn;
    if (!seenByLookAhead()) return skipUnknown();
    consume(1);
    return kGoOn;
  }

  // ---- It does not belong in the current place ----

  Outcome passOver() {
    if (checksOrder() && !repeatsTheLast() && !shiftedFrom(desc())) {
      const U16 expected = mfCodeset_ != 0 ? desc().elmtId : static_cast<U8>(desc().elmtId);
      if (idInCodeset() > expected && isMandatory(desc())) return lacks(desc());
      if (idInCodeset() < expected) return skipOutOfSequence();
    }
    if (seenByLookAhead()) {
      consume(1);
      return kGoOn;
    }
    if (advance() && !isRepetition()) recover(UnknownElement);
    return atOrigin() ? backAtOrigin() : kGoOn;
  }

  // The walk has come round to the place that matched last. A locking shift whose own place that
  // is, left empty as the message refused the shift before it, is read there again at the next
  // step, and so held to the rule that it leads upwards (Q.931 4.5.3), as a second and a third
  // shift to codeset 5 alike.
  Outcome backAtOrigin() {
    const bool ownPlace =
        lockingShiftArrived() && *record() == QVL_ABSENT && matchesArrival(desc());
    return ownPlace ? kGoOn : skipWithoutPlace();
  }

  // Round the list without finding its place: one that the message has a place for is ignored, as
  // a repetition beyond its places (Q.931 5.8.5.2) or as one more of an element that the message
  // refused there; any other is unknown (Q.931 5.8.7.1). Either way the rest of the message is
  // read.
  Outcome skipWithoutPlace() { return hasPlace() ? skipRepetition() : skipUnknown(); }

  // A bare element of codeset 0 that the message has a place for: the look-ahead took it, or
  // ignores it as a repetition (Q.931 5.8.5.2). Any other bare element is an unknown one of its
  // codeset.
  bool seenByLookAhead() const {
    if (arrival_.kind != MfElmtKind::Bare || arrivalCodeset() != 0) return false;
    return std::ranges::any_of(list_, [&](const MfPlace& place) {
      return place.desc->kind == MfElmtKind::Bare && place.desc->elmtId == arrival_.id &&
             inVariant(*place.desc);
    });
  }

  // Whether the message has a place, filled or not, for the element that is looking for one.
  bool hasPlace() const {
    return std::ranges::any_of(list_, [&](const MfPlace& place) { return isPlaceFor(place); });
  }

  bool isPlaceFor(const MfPlace& place) const {
    return place.desc->elmtId == idInCodeset() && place.desc->kind == arrival_.kind &&
           inVariant(*place.desc);
  }

  // Whether every place that the message has for it is taken already.
  bool isRepetition() const {
    return hasPlace() && std::ranges::none_of(list_, [&](const MfPlace& place) {
             return isPlaceFor(place) && *recordAt(structure_, place) == QVL_ABSENT;
           });
  }

  // An element the same as the one before it is no element out of sequence, which would have to
  // be lower (Q.931 5.8.5.1), but one more of its kind.
  bool repeatsTheLast() const {
    return isPlaceFor(list_[origin_]) && *recordAt(structure_, list_[origin_]) != QVL_ABSENT;
  }

  // An element that a non-locking shift governs says nothing of the order of another codeset, whose
  // elements may still follow it (Q.931 4.5.4): passing their places, it leaves them due.
  bool shiftedFrom(const MfElmtDesc& element) const {
    return nonLockingShift_ && codesetIn(element.elmtId) != mfCodeset_;
  }

  bool checksOrder() const { return checksOrder(desc()); }
  bool checksOrder(const MfElmtDesc& element) const {
    return (cb_.prof->flags & kMfCheckOrder) != 0 && arrival_.kind == MfElmtKind::Variable &&
           element.kind == MfElmtKind::Variable && element.is(direction_, column_);
  }

  // An element lower than the one before it is out of sequence (Q.931 5.8.5). In codeset 0 an
  // empty place ahead shows it; a shifted codeset may have none ahead, and its element would come
  // round the list to an earlier place of its own. The one before it is the place filled last.
  bool followsAHigherOneOfItsCodeset() const {
    const MfPlace& last = list_[origin_];
    const MfElmtDesc& element = *last.desc;
    return mfCodeset_ != 0 && codesetIn(element.elmtId) == mfCodeset_ &&
           idInCodeset() < element.elmtId && checksOrder(element) &&
           *recordAt(structure_, last) != QVL_ABSENT;
  }

  Outcome skipOutOfSequence() {
    const bool networkSide = run_.direction() == kToNetwork;
    const std::optional<U8> length = in_.peek(1);
    if (!length) {
      return endRecovered(!networkSide && cb_.elmtLen > 0 ? InvalidMessage : UnknownElement);
    }
    // Bearer capability, Cause and 00 are elements of codeset 0 (Q.931 4.5.1): another codeset's
    // element with the same identifier is skipped as any other.
    if (networkSide && kNeedsVitalElementsInOrder.has(cb_.swtch) && mfCodeset_ == 0 &&
        !inChkNonMandIe(arrival_.id)) {
      return endRecovered(MandatoryMissing);
    }
    recover(UnknownElement);
    consume(kIdAndLength + *length);
    return kGoOn;
  }

  Outcome skipUnknown() {
    if (!run_.lenient()) return refuseUnknown();
    return skipArrival(UnknownElement);
  }

  // The run ends with cause 99 for the element, which the record names as the element in work: it
  // has no descriptor and no tokens. So the diagnostic is its identifier, as when it is skipped.
  MfErrCode refuseUnknown() {
    MfErr& err = currentErr(cb_);
    err.elmtId = arrivalCodeset() | arrival_.octet;
    err.elmtIdx = err.tknIdx = MfErr::kNone;
    return mfMsgRet(cb_, UnknownElement);
  }

  // The message is handled as if it were not there, whatever the profile.
  Outcome skipRepetition() { return skipArrival(std::nullopt); }

  // Steps over the element, noting `cause` for it.
  Outcome skipArrival(std::optional<MfErrCode> cause) {
    if (arrival_.kind == MfElmtKind::Variable) {
      const std::optional<U8> length = in_.peek(1);
      if (!length) return endRecovered(InvalidMessage);
      consume(kIdAndLength + *length);
    } else {
      consume(1);
    }
    if (cause) recover(*cause);
    // A shift that finds no place, as a second one or one inside a locked codeset, still governs
    // the element after it, or the elements after it.
    if (nonLockingShiftArrived()) {
      if (!cause && isRepetition()) {
        shiftAgain();
      } else {
        refuseNonLockingShift();
      }
    }
    if (lockingShiftArrived()) lockWithoutPlace();
    return kGoOn;
  }

  // A locking shift that the message has no place for, or one to a codeset that the variant does
  // not take, still shifts (Q.931 4.5.2): the elements after it belong to its codeset, where they
  // are unknown ones that need not be understood (Q.931 5.8.7.1), or ones that the message knows
  // there. One that does not lead upwards shifts nothing, nor does an octet that is only read as a
  // shift.
  void lockWithoutPlace() { mfCodeset_ = codesetLockedBy(arrival_.octet); }

  // The codeset in force after a locking shift that has arrived, wherever it is read: its own where
  // it leads upwards, else the one before it.
  U16 codesetLockedBy(U8 octet) const {
    const U16 shifted = codesetOf(octet);
    return isShift(octet) && shifted > savedCodeset_ ? shifted : savedCodeset_;
  }

  // ---- It does ----

  Outcome takeElement() {
    if (followsAHigherOneOfItsCodeset()) return skipOutOfSequence();
    noteElement(cb_, desc(), idInCodeset());
    origin_ = current_;
    if (nonLockingShift_) {
      mfCodeset_ = nonLockingShift_->codesetToRestore;
      nonLockingShift_->elementTaken = true;
      shiftedAt_ = current_;
    }
    if (arrival_.kind == MfElmtKind::WithValue) return takeContents(1);

    consume(1);
    if (arrival_.kind == MfElmtKind::Bare) {
      *record() = QVL_PRESENT;
      advance();
      return kGoOn;
    }
    const std::optional<U8> length = in_.peek();
    if (!length) return endWithoutLength();
    consume(1);
    cb_.elmtLen = *length;
    if (*length == 0) return skipEmpty();
    if (cb_.chk && !desc().fits(*length)) return skipBadLength(*length);
    return takeContents(*length);
  }

  // The walk ends here, and its result is still that of the errors recovered before.
  MfErrCode endWithoutLength() {
    if (isMandatory(desc())) return failMandatory(InvalidContents);
    return inOptIeErr(run_, arrival_.id, 0) == Ok ? result_ : endRecovered(InvalidMessage);
  }

  Outcome skipEmpty() {
    if (isMandatory(desc())) return failMandatory(InvalidMessage);
    inEmptyIeChk(cb_, arrival_.id);
    advance();
    return kGoOn;
  }

  Outcome skipBadLength(U8 length) {
    if (isMandatory(desc())) return failMandatory(InvalidContents);
    noteDropped();
    if (inOptIeErr(run_, arrival_.id, length) == Recovered) {
      if (kReportsBadLengthAside.has(cb_.swtch)) {
        // The message counts as good, and the layer sends the recorded cause in a STATUS.
        mfSetErr(cb_, arrival_.id, InvalidContents);
        currentErr(cb_).mfCauseDgn.eh.pres = QVL_PRESENT;
        result_ = Ok;
      } else {
        recover(InvalidMessage);
      }
    }
    skipContents();
    return endAtOrigin();
  }

  void skipContents() {
    consume(std::exchange(cb_.elmtLen, 0));
    advance();
  }

  Outcome takeContents(U8 length) {
    cb_.elmtLen = length;
    if (result_ == Recovered) reported_ = cb_.err[0].mfCauseDgn;
    MfErrCode error = mfDecTkns(run_, desc().tknLst, record());
    if (error == Ok && cb_.elmtLen > 0) error = InvalidContents;
    if (error != Ok) return skipBadContents(error, length);

    if (const MfErrCode refusal = inChkMsgElmt(run_); refusal == Ok) {
      *record() = QVL_PRESENT;
    } else {
      std::memset(record(), 0, desc().size);
      if (mustBeGood()) return failMandatory(refusal);
      noteDropped();
      if (nonLockingShiftArrived()) return skipRefusedShift();
    }
    if (shiftArrived() && !changeCodeset()) return mfMsgRet(cb_, InvalidContents);
    arrived_ = false;
    advance();
    return kGoOn;
  }

  Outcome skipBadContents(MfErrCode error, U8 length) {
    std::memset(record(), 0, desc().size);
    const bool excused = kSurvivesBadNotify.has(cb_.swtch) && desc().elmtId == QVL_IE_NOTIFICATION;
    const MfErrCode cause = excused ? InvalidContents : error;
    if (mustBeGood()) {
      mandatoryExcused_ = excused && cb_.msgIdx == MfMsgIdx::Notify;
      return mandatoryExcused_ ? endRecovered(cause) : failMandatory(error);
    }
    noteDropped();
    if (inOptIeErr(run_, arrival_.id, length) == Recovered) {
      recover(cause);
    } else if (result_ == Recovered) {
      // Forgiven, its failure does not take the place of the cause that the result reports.
      cb_.err[0].mfCauseDgn = reported_;
    }
    forgiveError(cb_);
    if (nonLockingShiftArrived()) return skipRefusedShift();
    skipContents();
    if (lockingShiftArrived()) lockWithoutPlace();
    return kGoOn;
  }

  bool shiftArrived() const {
    return arrival_.kind == MfElmtKind::WithValue && isShift(arrival_.octet);
  }
  bool nonLockingShiftArrived() const {
    return shiftArrived() && (arrival_.octet & kNonLockingBit) != 0;
  }
  // What `classify` reads as a locking shift, which puts codeset 0 in force while it looks for
  // its place.
  bool lockingShiftArrived() const {
    const U8 high = arrival_.octet & (kTypeBits | kNonLockingBit);
    return arrival_.kind == MfElmtKind::WithValue &&
           (high == QVL_IE_SHIFT || (high == kBit8 && arrival_.octet != kBit8));
  }

  Outcome skipRefusedShift() {
    skipContents();
    refuseNonLockingShift();
    return kGoOn;
  }

  // Returns false for a locking shift that does not lead upwards (Q.931 4.5.3).
  bool changeCodeset() {
    const bool locking = !nonLockingShiftArrived();
    if (locking) {
      nonLockingShift_.reset();
    } else {
      beginNonLockingShift(record(), false);
    }
    mfCodeset_ = codesetOf(arrival_.octet);
    return !locking || mfCodeset_ > savedCodeset_;
  }

  MfRun& run_;
  MfCb& cb_;
  MfReader& in_;
  const MfElmtLst list_;
  void* const structure_;
  const std::size_t start_;  // of the elements
  const VariantColumn column_;
  const U16 direction_;

  std::size_t current_ = 0;
  std::size_t origin_ = 0;  // the place that matched last
  bool firstPass_ = true;
  bool arrived_ = false;  // `arrival_` has not been consumed yet
  Arrival arrival_{};
  Position arrivedAt_{};  // where `arrival_` began to look for its place
  MfErrCode result_ = Ok;
  MfCauseDgn reported_;  // err[0]'s, before an element is read while result_ is Recovered
  bool mandatoryExcused_ = false;

  U16 mfCodeset_ = 0;     // as it stands in an `elmtId`
  U16 savedCodeset_ = 0;  // the one before the last locking shift
  bool lockingShiftSeen_ = false;
  std::optional<NonLockingShift> nonLockingShift_;  // while its element is still due
  std::optional<std::size_t> shiftedAt_;  // the place of the element that a shift governed last
};

}  // namespace

MfErrCode mfDecElmts(MfRun& run, MfElmtLst list, void* structure) {
  const MfErrCode result = ElementWalk(run, list, structure).walk();
  run.cb.octIdx = static_cast<U16>(run.in.position());
  return result;
}

// The header is the one place of its list, in every variant, and mandatory, so it needs no walk.
// The tokens before a bad one stay: the layer answers on the call reference that they give.
MfErrCode mfDecHdr(MfCb& cb, std::span<const U8> message, PduHdr& hdr, U8 swtch, U32 flags) {
  beginRun(cb, swtch, flags);
  hdr = {};
  MfRun run{.cb = cb, .in = MfReader(message, 0)};
  const MfPlace& place = mfHdrElmtLst.front();
  run.elmtDesc = place.desc;
  noteElement(cb, *place.desc, place.desc->elmtId);
  cb.elmtLen = place.desc->maxLen;
  const MfErrCode result = mfDecHdrTkns(run, recordAt(&hdr, place));
  cb.mandExp = 1;
  cb.mandCnt = result == Ok ? 1 : 0;
  cb.octIdx = static_cast<U16>(run.in.position());
  if (result != Ok) {
    cb.msgDesc = nullptr;
    return result;
  }
  *recordAt(&hdr, place) = QVL_PRESENT;
  return Ok;
}

MfErrCode mfDecMsg(MfCb& cb, std::span<const U8> message, MfMsgStr& msg, bool awaitsChnlId) {
  if (cb.msgDesc == nullptr) {
    std::memset(&msg, 0, sizeof msg);
    return mfMsgRet(cb, Internal);
  }
  cb.msgDesc->clear(&msg);
  MfRun run{.cb = cb, .in = MfReader(message, cb.octIdx), .awaitsChnlId = awaitsChnlId};
  return mfDecElmts(run, cb.msgDesc->elmtLst, &msg);
}

}  // namespace qvl
