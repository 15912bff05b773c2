// The caller-name calls, on a library that has not been started.
#include <gmock/gmock.h>

#include <array>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/host_log.h"
#include "qvl_isdn/facility.h"
#include "support/hex.h"

namespace qvl::test {
namespace {

// Calls the two caller-name exports directly and compares result, output and log text. The helpers
// fill the outputs with marks before each call, which shows whether a refusal wrote to them. The
// log hook is a process-wide pointer that a test sets for itself, first to a recorder and later to
// a function that calls the exports again. The last test runs both calls from several threads at
// once.
const std::string kUndecodable = "2 Failed to decode Facility IE\n";
// The leading 2 is the log level, which recordLine puts in front of the text.
const std::string kNotPresent =
    "2 Failed to retrieve Calling Name from Facility IE because it is not present\n";
const std::string kUntouched = "untouched";

std::string logged;

// Records the format text as it stands and ignores its arguments. It appends, so a second line
// would show.
void recordLine(int level, const char* text, ...) { logged += std::to_string(level) + " " + text; }

std::pair<int, Octets> encode(const std::string& name) {
  Octets contents(QVL_CALLER_NAME_FACILITY_MAX);
  // Not zero, so that the empty contents expected after a refusal prove that the call set the
  // length to 0.
  uint8_t length = 1;
  const int result = qvl_isdn_encode_facility_caller_name(name.c_str(), contents.data(), &length);
  contents.resize(length);
  return {result, contents};
}

std::pair<int, std::string> retrieve(const Octets& contents) {
  std::array<char, QVL_CALLER_NAME_MAX + 1> name{};
  // Copies no terminator; the zeros of the array end the text.
  kUntouched.copy(name.data(), name.size());
  const int result =
      qvl_isdn_retrieve_facility_caller_name(contents.data(), contents.size(), name.data());
  return {result, name.data()};
}

Octets followedBy(Octets front, const std::string& text) {
  front.insert(front.end(), text.begin(), text.end());
  return front;
}

TEST(CallerName, EncodesAndRetrievesNamesOfOneToFiftyOctets) {
  // The invoke's length covers 9 octets in front of the name: 9 + 1 = 0x0A for "x", and 9 + 50 =
  // 0x3B for the longest name, whose own length is 0x32.
  const std::pair<std::string, std::string> cases[] = {
      {"x", "A1 0A 02 02 06 C4 02 01 00 80 01"},
      {"abc", "A1 0C 02 02 06 C4 02 01 00 80 03"},
      {std::string(50, 'n'), "A1 3B 02 02 06 C4 02 01 00 80 32"},
  };
  for (const auto& [name, invoke] : cases) {
    const Octets contents = followedBy(hex("9F AA 06 80 01 00 82 01 00 8B 01 00 " + invoke), name);
    EXPECT_EQ(encode(name), std::pair(0, contents));
    EXPECT_EQ(retrieve(contents), std::pair(0, name));
  }
}

TEST(CallerName, RefusesToEncodeAnEmptyOrOverlongName) {
  // The lengths just outside 1 to 50, and one that does not fit in an octet.
  for (const size_t length : {0, 51, 2000}) {
    EXPECT_EQ(encode(std::string(length, 'n')), std::pair(-1, Octets{})) << length;
  }
}

// As every other export does, they refuse a null pointer from the host.
TEST(CallerName, RefusesNullPointers) {
  Octets contents(QVL_CALLER_NAME_FACILITY_MAX);
  uint8_t length = 1;
  EXPECT_EQ(qvl_isdn_encode_facility_caller_name(nullptr, contents.data(), &length), -1);
  EXPECT_EQ(length, 0);
  // Set again, so that the next zero is the second call's own.
  length = 1;
  EXPECT_EQ(qvl_isdn_encode_facility_caller_name("Anna", nullptr, &length), -1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(qvl_isdn_encode_facility_caller_name("Anna", contents.data(), nullptr), -1);
  // With no length to report through, the call leaves the contents alone too.
  EXPECT_EQ(contents, Octets(QVL_CALLER_NAME_FACILITY_MAX));

  const Octets anna = encode("Anna").second;
  std::array<char, QVL_CALLER_NAME_MAX + 1> name{};
  EXPECT_EQ(qvl_isdn_retrieve_facility_caller_name(nullptr, 9, name.data()), -1);
  EXPECT_EQ(qvl_isdn_retrieve_facility_caller_name(anna.data(), anna.size(), nullptr), -1);
  EXPECT_EQ(name[0], '\0');
}

TEST(CallerName, CutsAnOverlongReceivedName) {
  // Lengths above 127 take the long form: 81 C8 is 200, and 81 D1 is 209, for 9 octets in front of
  // the name and the 200 of the name.
  const Octets contents =
      followedBy(hex("9F 8B 01 00 A1 81 D1 02 01 01 02 01 00 80 81 C8"), std::string(200, 'n'));
  EXPECT_EQ(retrieve(contents), std::pair(0, std::string(50, 'n')));
}

TEST(CallerName, JudgesEveryKindOfContents) {
  const std::string front = "9F 8B 01 00 ";
  // 9 octets follow the length: two integers of 3 octets each, then the one-letter name "a" with
  // its tag and length.
  const std::string invoke = " A1 09 02 01 01 02 01 00 80 01 61";
  // The cases run from accepted contents, through those refused without a log line, to those with
  // one. Damage in front of the invoke is refused silently. The two endless cases close an
  // indefinite length with 00 01, where only 00 00 ends it.
  const struct {
    const char* what;
    std::string contents;
    int result;
    std::string log = {};
    // Stands for a buffer that was not written. An empty name is different: it succeeds and
    // overwrites the mark with an empty text.
    std::string name = kUntouched;
  } cases[] = {
      {"spare bits set", "FF 8B 01 00" + invoke, 0, "", "a"},
      {"addresses and a protocol profile",
       "9F AA 0C 80 01 01 82 01 01 A3 04 80 02 31 32 92 01 12 8B 01 02" + invoke, 0, "", "a"},
      {"name set", front + "A1 10 02 01 01 02 01 00 A1 08 04 03 61 62 63 02 01 01", 0, "", "abc"},
      {"linked, other opcode", front + "A1 0B 02 01 01 81 00 02 01 63 80 01 61", 0, "", "a"},
      {"indefinite length", front + "A1 80 02 01 01 02 01 00 80 01 61 00 00", 0, "", "a"},
      {"empty name", front + "A1 08 02 01 01 02 01 00 80 00", 0, "", ""},
      {"argument tag", front + "A1 09 02 01 01 02 01 00 0A 01 01", 1},

      {"no contents", "", -1},
      {"profile alone", "9F", -1},
      {"other profile", "91 8B 01 00" + invoke, -1},
      {"extension bit clear", "1F 8B 01 00" + invoke, -1},
      {"no interpretation", "9F" + invoke, -1},
      {"truncated interpretation", "9F 8B 02 00", -1},
      {"endless address", "9F AA 80 80 01 00 A1 80 80 01 31 00 01", -1},

      {"not available", front + "A1 08 02 01 01 02 01 00 84 00", -1, kNotPresent},
      {"restricted", front + "A1 09 02 01 01 02 01 00 82 01 61", -1, kNotPresent},
      {"operation tag", front + "A1 09 02 01 01 02 01 00 06 01 2A", -1, kNotPresent},
      {"name sequence", front + "A1 0B 02 01 01 02 01 00 30 03 80 01 61", -1, kNotPresent},
      {"return result", front + "A2 03 02 01 01", -1, kNotPresent},
      {"return error", front + "A3 06 02 01 01 02 01 03", -1, kNotPresent},
      {"reject", front + "A4 05 05 00 81 01 02", -1, kNotPresent},

      {"no operation", front, -1, kUndecodable},
      {"truncated invoke", front + "A1 0B 02 01 01 02 01 00 80 03 61", -1, kUndecodable},
      {"other argument", front + "A1 09 02 01 01 02 01 00 01 01 FF", -1, kUndecodable},
      {"endless linked id", front + "A1 80 02 01 01 A0 80 02 01 07 00 01", -1, kUndecodable},
  };
  hostLog.log_msg = recordLine;
  for (const auto& one : cases) {
    logged.clear();
    EXPECT_EQ(retrieve(hex(one.contents)), std::pair(one.result, one.name)) << one.what;
    EXPECT_EQ(logged, one.log) << one.what;
  }
}

// Runs inside a retrieve that is still logging. Its own round trip uses a valid name and so does
// not log, which keeps it from calling itself without end.
void logByRoundTrip(int, const char*, ...) { logged = retrieve(encode("inner").second).second; }

TEST(CallerName, MayBeUsedFromTheLogCallback) {
  hostLog.log_msg = logByRoundTrip;
  // An interpretation with no operation behind it is refused with a log line, which sets off the
  // callback.
  retrieve(hex("9F 8B 01 00"));
  EXPECT_EQ(logged, "inner");
}

TEST(CallerName, ServesEightThreadsFromItsFirstUse) {
  constexpr int kThreads = 8;
  // Holds each thread until all eight are there, so that their first calls coincide.
  std::latch start(kThreads);
  // Declared after the latch, so the threads are joined before the latch is destroyed.
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread has a name of its own, so a result mixed up between threads would show.
    threads.emplace_back([&start, name = "caller " + std::to_string(i)] {
      start.arrive_and_wait();
      for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(retrieve(encode(name).second), std::pair(0, name));
      }
    });
  }
}

}  // namespace
}  // namespace qvl::test
