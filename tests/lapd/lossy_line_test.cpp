// Two links back to back, over a line that loses and duplicates frames.
#include <random>

#include "lapd/lapd_fixture.h"

namespace qvl::test {
namespace {

struct Line {
  U8 modulus;
  U8 k;
  U8 credit;
  U8 variant;
  unsigned seed;
};

// Each end numbers its messages, and the other checks that it gets them in order without a gap or
// a repeat. Only an establishment or a release, indicated at either end, may break the sequence.
class LossyLine : public LapdTest, public ::testing::WithParamInterface<Line> {
 protected:
  struct End {
    bool up = false;
    bool stopped = false;
    int sent = 0;
    int expected = 0;
    bool mayJump = false;  // this end has had an indication since its last message
    int safeFrom = 0;      // the messages before it may fall to this end's last indication
    int received = 0;
  };

  void SetUp() override {
    for (const Side side : {Side::User, Side::Network}) {
      SpanConfig& each = config.addSpan({.side = side});
      each.lapdSap.modulus = GetParam().modulus;
      each.lapdSap.k = GetParam().k;
      each.lapdSap.t200 = 2;
      each.lapdSap.t203 = 7;
      each.link.maxOutFrms = GetParam().credit;
      each.link.variant = GetParam().variant;
    }
    start();
  }

  void hear(const Told& what) {
    End& end = ends_[what.span];
    if (what.event == DatEvnt::FlcInd) {
      end.stopped = what.rest[0] == raw(DatFlcAction::Stop);
    } else if (what.event == DatEvnt::DatInd) {
      const int number = what.rest.at(0) << 8 | what.rest.at(1);
      const bool excused = number > end.expected && end.expected < ends_[what.span ^ 1].safeFrom;
      if (!std::exchange(end.mayJump, false) && !excused) {
        EXPECT_EQ(number, end.expected);
      }
      end.expected = number + 1;
      ++end.received;
    } else {
      end.up = what.event != DatEvnt::DiscInd;
      end.mayJump = true;
      // A doubled SABM(E) resets only this end, and the other takes up to a window for repeats.
      end.safeFrom = end.sent + GetParam().k;
    }
  }

  // Carries what both ends have sent, once.
  void carry(unsigned faultPercent) {
    for (const Transmission& frame : frames.take()) {
      if (dice_() % 100 < faultPercent) continue;
      const int copies = dice_() % 100 < faultPercent / 2 ? 2 : 1;
      for (int copy = 0; copy < copies; ++copy) receiveFrame(frame.octets, frame.span ^ 1);
    }
    for (const Told& what : told.take()) hear(what);
  }

  void offer(S16 span, unsigned count) {
    End& end = ends_[span];
    for (; count > 0 && end.up && !end.stopped; --count, ++end.sent) {
      send(toHex({static_cast<U8>(end.sent >> 8), static_cast<U8>(end.sent)}), {span});
    }
  }

  void run(int ticks, unsigned faultPercent, unsigned mostMessages) {
    for (int tick = 0; tick < ticks; ++tick) {
      if (!ends_[0].up && tick % 10 == 0) establish({0});
      if (!ends_[1].up && tick % 10 == 5) establish({1});
      for (const S16 span : {0, 1}) offer(span, dice_() % (mostMessages + 1));
      for (int trip = 0; trip < 3; ++trip) carry(faultPercent);
      advanceTicks(1);
    }
  }

  std::array<End, 2> ends_;
  std::minstd_rand dice_{GetParam().seed};
};

TEST_P(LossyLine, KeepsTheSequenceAndNeverStalls) {
  for (const unsigned faultPercent : {10, 35}) {
    run(120, faultPercent, 3);
    run(60, 0, 0);
    const std::array<End, 2> before = ends_;
    for (const S16 span : {0, 1}) offer(span, 5);
    run(6, 0, 0);
    for (const S16 span : {0, 1}) {
      EXPECT_EQ(ends_[span].received, before[span].received + 5);
      EXPECT_EQ(ends_[span].expected, ends_[span ^ 1].sent);
    }
  }
  EXPECT_GT(ends_[0].received, 2 * GetParam().modulus / 3);
  expectNothingHeld();
  expectErrors({});
}

INSTANTIATE_TEST_SUITE_P(Links, LossyLine,
                         ::testing::Values(Line{8, 7, 16, 0, 1}, Line{8, 1, 1, 7, 2},
                                           Line{128, 7, 1, 0, 3}, Line{128, 127, 16, 13, 4}));

}  // namespace
}  // namespace qvl::test
