// Random operations on a few messages that share their data, held against plain vectors.
#include <algorithm>
#include <array>
#include <optional>
#include <random>

#include "services/message/data_buffer.h"
#include "support/allocation_faults.h"
#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

// A message next to the octets it should hold. The helpers below change the vector alone, so each
// operation has to be applied to both, and the two must agree again by the end of a step.
struct Modelled {
  Message message;
  Octets model;

  Buffer* get() const { return message.get(); }
  S16 size() const { return static_cast<S16>(model.size()); }
  // The run from index to index + count must lie within the model; nothing checks it here, so the
  // callers choose their numbers to fit.
  Octets part(S16 index, S16 count) const {
    return {model.begin() + index, model.begin() + index + count};
  }
  void insert(S16 index, const Octets& octets) {
    model.insert(model.begin() + index, octets.begin(), octets.end());
  }
  void erase(S16 index, S16 count) {
    model.erase(model.begin() + index, model.begin() + index + count);
  }
};

Octets reverseOf(const Octets& octets) { return {octets.rbegin(), octets.rend()}; }

// The parameter says whether allocations fail now and then.
class MessageModelTest : public ServicesTest, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr S16 kLongest = 600;

  // Both ends are included, so a switch over upTo(7) has eight cases and its default stands for 7.
  // A most of -1 would divide by zero, which is why callers deal with empty messages first.
  S16 upTo(int most) { return static_cast<S16>(random_() % (most + 1)); }

  Octets someOctets() {
    // Half of the runs have 1 to 4 octets and half 1 to 301. A run is never empty, so o[0] below
    // exists.
    Octets octets(1 + upTo(upTo(1) == 0 ? 3 : 300));
    std::ranges::generate(octets, [this] { return static_cast<U8>(random_()); });
    return octets;
  }

  // An operation may fail only if memory was refused to it.
  bool done(Result result) {
    EXPECT_TRUE(result == kOk || (faults && faults->struck())) << result;
    return result == kOk;
  }

  void add(Modelled& m) {
    const Octets o = someOctets();
    const auto count = static_cast<S16>(o.size());
    const S16 end = m.size();
    const S16 index = upTo(end);
    S16 copied = 0;
    switch (upTo(7)) {
      case 0:
        if (done(SAddPreMsg(o[0], m.get()))) m.insert(0, {o[0]});
        break;
      case 1:
        if (done(SAddPstMsg(o[0], m.get()))) m.insert(end, {o[0]});
        break;
      case 2:
        // The octets are put in front one after another, so the last of them ends up first.
        if (done(SAddPreMsgMult(o.data(), count, m.get()))) m.insert(0, reverseOf(o));
        break;
      case 3:
        if (done(SAddPstMsgMult(o.data(), count, m.get()))) m.insert(end, o);
        break;
      case 4:
        if (done(prependOctets(m.get(), o))) m.insert(0, o);
        break;
      case 5:
        if (done(SPadPstMsg(count, m.get()))) m.insert(end, Octets(count));
        break;
      case 6:
        if (done(SCpyFixMsg(o.data(), m.get(), index, count, &copied))) m.insert(index, o);
        break;
      default: {
        const bool whole = done(SPkMsgMult(o.data(), count, m.get()));
        // Packing begins with the last octet, so when memory runs out the tail of o is already in
        // the message. If five octets are packed and the length grows from 10 to 12, the model
        // gains the last two.
        m.insert(0, whole ? o : Octets(o.end() - (m.message.length() - end), o.end()));
      }
    }
  }

  void removeOrRead(Modelled& m) {
    if (m.size() == 0) return;
    const S16 count = upTo(1) == 0 ? 1 : 1 + upTo(m.size() - 1);
    const S16 rest = m.size() - count;
    // With 10 octets and a count of 4, rest is 6 and index at most 6, so the run ends within the
    // message.
    const S16 index = upTo(rest);
    Octets out(count);
    switch (upTo(4)) {
      case 0:
        done(count == 1 ? SRemPreMsg(out.data(), m.get())
                        : SRemPreMsgMult(out.data(), count, m.get()));
        EXPECT_EQ(out, m.part(0, count));
        return m.erase(0, count);
      case 1:
        done(count == 1 ? SRemPstMsg(out.data(), m.get())
                        : SRemPstMsgMult(out.data(), count, m.get()));
        // Octets taken from the end come out last one first.
        EXPECT_EQ(out, reverseOf(m.part(rest, count)));
        return m.erase(rest, count);
      case 2:
        done(count == 1 ? SExamMsg(out.data(), m.get(), index)
                        : SGetDataFrmMsg(m.get(), out.data(), index, count));
        EXPECT_EQ(out, m.part(index, count));
        return;
      case 3:
        if (done(SRepMsg(static_cast<U8>(~m.model[index]), m.get(), index))) m.model[index] ^= 0xff;
        return;
      default: {
        // In place or not at all: a run beyond the first buffer, or in a shared one, is refused.
        Octets flipped = m.part(index, count);
        for (U8& octet : flipped) octet ^= 0xff;
        if (overwriteLeading(m.get(), index, flipped))
          std::ranges::copy(flipped, m.model.begin() + index);
      }
    }
  }

  void splitOrJoin(Modelled& a, Modelled& b) {
    Buffer* made = nullptr;
    switch (upTo(5)) {
      case 0: {
        const S16 index = upTo(a.size());
        // A split at the very end would leave nothing for the second message, so it is not tried.
        if (index == a.size() || !done(SSegMsg(a.get(), index, &made))) return;
        // The tail is copied into b before a's model is cut below. The assignment also releases
        // b's former message.
        b = {Message(made), a.part(index, a.size() - index)};
        return a.model.resize(index);
      }
      case 1: {
        const auto order = JoinOrder{upTo(1)};
        done(SCatMsg(a.get(), b.get(), order));
        // The joined message stays usable but empty, so its model is emptied in the same step.
        return a.insert(order == JoinOrder::Behind ? a.size() : 0, std::exchange(b.model, {}));
      }
      case 2: done(SCompressMsg(a.get())); return;
      case 3: done(SSwapMsg(a.get(), b.get())); return a.model.swap(b.model);
      default:
        if (done(SAddMsgRef(a.get(), kDefaultRegion, upTo(2), &made))) b = {Message(made), a.model};
    }
  }

  // Out of memory, a copy or a move keeps what it has achieved.
  void transfer(Modelled& a, Modelled& b) {
    if (a.size() == 0) return;
    const S16 index = upTo(a.size() - 1);
    // After a failure, what was achieved is b's real length less its model's size, so this must be
    // worked out before the model of b is changed.
    const auto gained = [&](Result result, int wanted) {
      return static_cast<S16>(done(result) ? wanted : b.message.length() - b.size());
    };
    Buffer* dBuf = nullptr;
    switch (upTo(4)) {
      case 0: {
        // The count may run past the end on purpose: with 10 octets, index 7 and count 6, three
        // are copied, hence the minimum below.
        const S16 count = 1 + upTo(a.size());
        const Result result = SCpyPartMsg(a.get(), index, count, b.get());
        return b.insert(b.size(),
                        a.part(index, gained(result, std::min<int>(count, a.size() - index))));
      }
      case 1: {
        const S16 moved = gained(SMovPartMsg(a.get(), index, b.get()), index);
        b.insert(b.size(), a.part(0, moved));
        return a.erase(0, moved);
      }
      case 2: {
        // This case has no branch for a partial result, so it is left out while allocations may
        // fail. The source must also fit into the target.
        if (faults || a.size() > b.size()) return;
        const S16 place = upTo(b.size() - a.size());
        done(SRepPartMsg(a.get(), place, a.size(), b.get()));
        std::ranges::copy(a.model, b.model.begin() + place);
        return;
      }
      case 3:
        done(SRemDBufPre(a.get(), &dBuf));
        done(SAddDBufPst(b.get(), dBuf));
        // The buffer now belongs to b, but its pointers still tell how many octets have moved.
        b.insert(b.size(), a.part(0, dBuf->wptr - dBuf->rptr));
        return a.erase(0, dBuf->wptr - dBuf->rptr);
      default:
        done(SRemDBufPst(a.get(), &dBuf));
        done(SAddDBufPre(b.get(), dBuf));
        // The message has already lost its last buffer and the model has not, so the difference is
        // what moved: with 7 octets left of 10, the last three go in front of b.
        b.insert(0, a.part(a.message.length(), a.size() - a.message.length()));
        return a.model.resize(a.message.length());
    }
  }

  // Reads the message as a host would, and checks its bookkeeping on the way.
  static void expectMatch(const Modelled& m) {
    Octets octets;
    const Buffer* last = nullptr;
    for (const Buffer* part = m.get()->cont; part != nullptr; part = part->cont) {
      // The second comparison is strict: a linked buffer with no octets in it counts as a fault.
      ASSERT_TRUE(part->datap->base <= part->rptr && part->rptr < part->wptr &&
                  part->wptr <= part->datap->lim);
      octets.insert(octets.end(), part->rptr, part->wptr);
      last = part;
    }
    ASSERT_EQ(octets, m.model);
    ASSERT_EQ(m.message.length(), m.size());
    // An adder at the end relies on this pointer. It must name the last buffer, or be null when
    // there is none.
    ASSERT_EQ(msgInfo(m.get()).endptr, last);
  }

  std::optional<AllocationFaults> faults;

 private:
  // The fixed seed repeats the same sequence on each run, so a failing step number can be reached
  // again.
  std::mt19937 random_{921};
};

TEST_P(MessageModelTest, MessagesBehaveAsVectorsAndNoSharerEverChanges) {
  std::array<Modelled, 4> all;
  for (Modelled& m : all) m.message = Message::create(kDefaultRegion, QVL_POOL_64);

  for (int step = 0; step < 20'000; ++step) {
    const S16 first = upTo(3);
    Modelled& a = all[first];
    // Adding 1 to 3 modulo 4 never gives first again, so a and b are always two different
    // messages.
    Modelled& b = all[(first + 1 + upTo(2)) % all.size()];
    if (GetParam()) faults.emplace(1 + upTo(3));
    // Beyond kLongest octets a message is only read or shortened, which keeps lengths from growing
    // without bound.
    switch (a.size() > kLongest ? 1 : upTo(3)) {
      case 0: add(a); break;
      case 1: removeOrRead(a); break;
      case 2: splitOrJoin(a, b); break;
      default: transfer(a, b);
    }
    // The faults end before the checks, and the reports they caused are thrown away.
    faults.reset();
    takeErrors();
    // Messages that took no part in the step are checked too, since a wrong write to shared data
    // would show up there.
    for (const Modelled& m : all) expectMatch(m);
    ASSERT_FALSE(HasFailure()) << "in step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(AllocationFaults, MessageModelTest, ::testing::Bool());

}  // namespace
}  // namespace qvl::test
