// The fixture for the codecs of LAPD's and Q.931's management records.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>

#include "interfaces/codec_fixture.h"
#include "qvl_isdn/management.h"

namespace qvl::test {

// Builds the octets expected of a record while it fills the record, so that no two neighbouring
// octets are alike: a field that is swapped, left out or of the wrong width shows.
class Wire {
 public:
  // These fields come next. They are given new values.
  template <typename... Fields>
  Wire& next(Fields&... fields) {
    (fill(fields), ...);
    return *this;
  }

  // The elements of this array come next, the last of them first.
  template <typename Array>
  Wire& backwards(Array& array) {
    for (std::size_t i = std::size(array); i-- > 0;) fill(array[i]);
    return *this;
  }

  // This octet comes next, with a value that decides what follows.
  Wire& fixed(U8& field, int value) {
    field = static_cast<U8>(value);
    octets.push_back(field);
    return *this;
  }

  Octets octets;

 private:
  template <std::integral Integer>
  void fill(Integer& field) {
    constexpr std::size_t kPeriod = 251;  // a prime, so that no run of fields repeats in step
    U32 value = 0;
    for (std::size_t i = 0; i < sizeof field; ++i) {
      octets.push_back(static_cast<U8>(1 + octets.size() % kPeriod));
      value |= U32{octets.back()} << (8 * i);
    }
    field = static_cast<Integer>(value);
  }

  template <typename Element, std::size_t kCount>
  void fill(Element (&array)[kCount]) {
    for (Element& element : array) fill(element);
  }

  void fill(DateTime& dt) { next(dt.month, dt.day, dt.year, dt.hour, dt.min, dt.sec, dt.tenths); }
  void fill(Duration& dura) { next(dura.days, dura.hours, dura.mins, dura.secs, dura.tenths); }
  void fill(CmAlarm& alarm) { next(alarm.dt, alarm.category, alarm.event, alarm.cause); }
  void fill(CmStatus& cfm) { next(cfm.status, cfm.reason); }
  void fill(TmrCfg& timer) { next(timer.enb, timer.val); }
};

// Runs of error codes, each from its first to its last.
using CodeRuns = std::vector<std::pair<int, int>>;

template <typename Record>
class ManagementCodecTest : public CodecTest {
 protected:
  static constexpr std::size_t kHeaderSize = 25;

  // Starts a record for the element. Returns the builder of what follows its header.
  Wire& begin(int elmnt) {
    std::memset(&rec, 0, sizeof rec);
    rec.hdr.elmId.elmnt = static_cast<S16>(elmnt);
    rec.hdr.transId = 0x0A0B0C0D;
    wire.octets = hex("0000 00 00 0000 00 00 0000 0000 0000 0000 0D0C0B0A 00 00 00 00 00");
    wire.octets[8] = static_cast<U8>(elmnt);
    wire.octets[9] = static_cast<U8>(elmnt >> 8);
    received.reset();
    return wire;
  }

  // The record must travel as the octets built, arrive with everything else cleared, and be
  // reported with the codes given wherever it is cut short. `action` is that of statistics.
  template <typename Handler, typename... Action>
  void expectCarried(int event, std::size_t bodySize, const CodeRuns& codes, Handler* pack,
                     Result (*unpack)(Handler*, Pst*, Buffer*), Action... action) {
    SCOPED_TRACE(testing::Message() << "event " << event << ", element " << rec.hdr.elmId.elmnt);
    EXPECT_EQ(wire.octets.size(), kHeaderSize + bodySize);
    expectPosted({event, wire.octets}, pack, unpack, action..., &rec);
    unpack(keep<Action...>, &pst, messageOf(wire.octets).release());
    expectReceived();
    EXPECT_EQ(runsOf(truncationCodes(wire.octets, pack, unpack)), codes);
  }

  // A trace goes in front of the traced octets, or alone; its handler borrows what is left.
  template <typename Handler>
  void expectTraceCarried(int event, const CodeRuns& codes, Handler* pack,
                          Result (*unpack)(Handler*, Pst*, Buffer*)) {
    for (const Octets& frame : {hex("02 01 7F"), Octets{}}) {
      Octets whole = wire.octets;
      whole.insert(whole.end(), frame.begin(), frame.end());
      EXPECT_EQ(pack(&pst, &rec, frame.empty() ? nullptr : messageOf(frame).release()), kOk);
      EXPECT_EQ(takePosts(), (Posts{{event, whole}}));
      unpack(keepTrace, &pst, messageOf(whole).release());
      expectReceived();
      EXPECT_EQ(traced, frame);
    }
    EXPECT_EQ(runsOf(truncationCodes(wire.octets, pack, unpack)), codes);
  }

  void expectReceived() {
    EXPECT_EQ(std::exchange(received, {}), imageOf(rec)) << "the handler's record";
  }

  // A handler that notes its record, and returns a result of its own.
  template <typename... Action>
  static Result keep(Pst*, Action..., Record* record) {
    received = imageOf(*record);
    return kNoResources;
  }

  Record rec{};
  Wire wire;

 private:
  static Result keepTrace(Pst* post, Record* record, Buffer* mBuf) {
    traced = octetsOf(mBuf);
    return keep<>(post, record);
  }

  static Octets imageOf(const Record& record) {
    const auto* first = reinterpret_cast<const U8*>(&record);
    return {first, first + sizeof record};
  }

  // The codes in the order of their first use.
  static CodeRuns runsOf(const std::vector<int>& codes) {
    CodeRuns runs;
    for (auto code = codes.begin(); code != codes.end(); ++code) {
      if (std::find(codes.begin(), code, *code) != code) continue;
      if (runs.empty() || runs.back().second + 1 != *code) runs.emplace_back(*code, *code);
      runs.back().second = *code;
    }
    return runs;
  }

  static inline std::optional<Octets> received;
  static inline Octets traced;
};

}  // namespace qvl::test
