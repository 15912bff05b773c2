// The GoogleTest fixture of the whole stack.
#include "support/host_fixture.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <type_traits>

#include "host/life_cycle.h"
#include "support/call_inspection.h"

namespace qvl::test {
namespace {

using ::testing::PrintToString;

// Reports a failure at the line of the test.
void failAt(const std::source_location& where, const std::string& text) {
  // The failure is not fatal: the test goes on unless the caller throws.
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << text;
}

template <typename Expected, typename Actual>
void failAt(const std::source_location& where, const Expected& expected, const Actual& actual) {
  failAt(where, "Expected: " + PrintToString(expected) + "\n  Actual: " + PrintToString(actual));
}

void expectOctets(const Patterns& expected, const std::vector<Octets>& actual,
                  const std::source_location& where) {
  // The actual octets come first because matchesPattern() takes them before the pattern. Lists of
  // different lengths are unequal too.
  if (std::ranges::equal(actual, expected, matchesPattern)) return;
  Patterns printed;
  for (const Octets& octets : actual) printed.push_back(toHex(octets));
  failAt(where, expected, printed);
}

// All that a status confirm says, as a refusal reads it.
struct Refusal {
  // Compares every field, so whatever an expectation leaves out must be 0, false or empty in the
  // confirm.
  bool operator==(const Refusal&) const = default;
  U16 sap;
  U32 suInstId;
  U32 spInstId;
  int state;  // -1 without a Call state
  int cause;  // -1 without a Cause
  Octets diagnostic;
  // The expectations do not set this or the two flags below, so a second Cause, a Congestion level
  // or a Display makes a refusal fail.
  int moreCauses;
  bool congestionLevel;
  bool display;
};

// Gives failures a readable text, such as (SAP 0, call 1/0, state 0, cause 17 naming "18", 0 more
// Causes).
std::ostream& operator<<(std::ostream& out, const Refusal& refusal) {
  return out << "(SAP " << refusal.sap << ", call " << refusal.suInstId << '/' << refusal.spInstId
             << ", state " << refusal.state << ", cause " << refusal.cause << " naming \""
             << toHex(refusal.diagnostic) << "\", " << refusal.moreCauses << " more Causes"
             << (refusal.congestionLevel ? ", a Congestion level" : "")
             << (refusal.display ? ", a Display" : "") << ')';
}

Refusal refusalOf(const Indication& confirm) {
  const StaEvnt& status = confirm.as<StaEvnt>();
  // The first Cause is reported in full, so the count starts at the second.
  const auto more =
      std::ranges::count_if(std::span(status.cause).subspan(1),
                            [](const IeCause& cause) { return cause.eh.pres != QVL_ABSENT; });
  // An absent Call state becomes -1, which no expected state can equal, as those are given as a
  // U8.
  return {.sap = confirm.suId,
          .suInstId = confirm.suInstId,
          .spInstId = confirm.spInstId,
          .state = status.callState.eh.pres ? int{status.callState.callState.val} : -1,
          .cause = confirm.cause(),
          .diagnostic = stringOf(status.cause[0].dgnVal),
          .moreCauses = static_cast<int>(more),
          .congestionLevel = status.congLevel.eh.pres != QVL_ABSENT,
          .display = status.display.eh.pres != QVL_ABSENT};
}

// Without an element the diagnostic must be empty, so a confirm that names one anyway fails.
Octets diagnosticNaming(std::optional<U8> element) { return element ? Octets{*element} : Octets{}; }

// Serves LAPD's and Q.931's reports alike: each becomes an Alarm, and the two lists are then
// compared whole, so a missing, extra or misplaced alarm fails.
template <typename Report>
void expectAlarms(const std::vector<Alarm>& expected, const std::vector<Report>& reports,
                  const std::source_location& where) {
  std::vector<Alarm> actual;
  actual.reserve(reports.size());
  for (const Report& report : reports) {
    Alarm& alarm =
        actual.emplace_back(report.alarm.category, report.alarm.event, report.alarm.cause);
    // Only Q.931's report has its `dgn` read; for the other type this branch is not compiled.
    if constexpr (std::is_same_v<Report, InStaInd>) {
      const size_t at = actual.size() - 1;
      // `about` is filled in only where the expected alarm at the same position has one. Elsewhere
      // both sides stay empty and compare equal. The check of the size covers alarms beyond the
      // expected ones.
      if (at < expected.size() && expected[at].about) {
        alarm.about = AlarmAbout{report.dgn[QVL_Q931_DGN_KIND], report.dgn[QVL_Q931_DGN_ID],
                                 report.dgn[QVL_Q931_DGN_VALUE]};
      }
    }
  }
  if (actual != expected) failAt(where, expected, actual);
}

}  // namespace

// Walks the pattern two characters at a time, with `count` as the position in the octets. "08 ..
// 01 *" matches 08 02 01 05: 08 is equal, 02 meets the dots, 01 is equal and the star takes the
// rest.
bool matchesPattern(const Octets& octets, std::string_view pattern) {
  std::size_t count = 0;
  for (auto at = pattern.find_first_not_of(' '); at < pattern.size();
       at = pattern.find_first_not_of(' ', at + 2), ++count) {
    const std::string_view item = pattern.substr(at, 2);
    // The star also matches nothing, so "08 *" accepts 08 alone.
    if (item.front() == '*') return true;
    // The length is tested first, which keeps `octets[count]` within range when the pattern is
    // longer than the message.
    if (count == octets.size() || (item != ".." && hex(item).front() != octets[count]))
      return false;
  }
  // Octets left over without a star are a mismatch, so an empty pattern matches only an empty
  // message.
  return count == octets.size();
}

std::string toHex(const Octets& octets) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const U8 octet : octets) {
    if (!text.empty()) text += ' ';
    // The high half comes first: 0x5A gives 5, then A.
    text += {kDigits[octet >> 4], kDigits[octet & 0x0F]};
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const Alarm& alarm) {
  out << '(' << alarm.category << ", " << alarm.event << ", " << alarm.cause;
  if (alarm.about) {
    out << " about " << alarm.about->kind << ", " << alarm.about->id << ", " << alarm.about->value;
  }
  return out << ')';
}

void HostTest::expectSent(const Patterns& expected, Endpoint to, Where where) {
  expectOctets(expected, takeSent(to), where);
}

void HostTest::expectFrames(const Patterns& expected, S16 span, Where where) {
  expectOctets(expected, takeFrames(span), where);
}

std::vector<Indication> HostTest::expectIndications(const std::vector<Cc>& expected, Where where) {
  // Takes all indications so far, so one that the test did not expect fails here too. Only their
  // kinds and their order are compared.
  std::vector<Indication> actual = indications.take();
  if (std::ranges::equal(actual, expected, {}, &Indication::kind)) return actual;
  failAt(where, expected, actual);
  // Leaving the test body here means that a returned list has the expected length;
  // expectIndication() relies on that when it takes the front.
  throw std::runtime_error("The test cannot go on without the callbacks that it expects.");
}

Indication HostTest::expectIndication(Cc expected, Where where) {
  return expectIndications({expected}, where).front();
}

void HostTest::expectRefusal(const TestCall& call, U8 state, U8 cause, std::optional<U8> element,
                             Where where) {
  // Built before the confirm is taken, as providerId() may have to look up what a callback has
  // said about the call. In the Null state the id must be 0.
  const Refusal expected{.sap = static_cast<U16>(call.sap),
                         .suInstId = call.suInstId,
                         .spInstId = state == QVL_CALL_STATE_NULL ? 0 : call.providerId(),
                         .state = state,
                         .cause = cause,
                         .diagnostic = diagnosticNaming(element)};
  const Refusal actual = refusalOf(expectIndication(Cc::StaCfm, where));
  if (actual != expected) failAt(where, expected, actual);
}

void HostTest::expectRefusal(U8 cause, std::optional<U8> element, U16 sap, Where where) {
  // Both call ids are left out and so are expected to be 0.
  const Refusal expected{.sap = sap,
                         .state = QVL_CALL_STATE_NULL,
                         .cause = cause,
                         .diagnostic = diagnosticNaming(element)};
  const Refusal actual = refusalOf(expectIndication(Cc::StaCfm, where));
  if (actual != expected) failAt(where, expected, actual);
}

void HostTest::expectLapdAlarms(const std::vector<Alarm>& expected, Where where) {
  expectAlarms(expected, lapdAlarms.take(), where);
}

void HostTest::expectQ931Alarms(const std::vector<Alarm>& expected, Where where) {
  expectAlarms(expected, q931Alarms.take(), where);
}

void HostTest::expectErrors(const std::vector<int>& expected, Where where) {
  // Lets work under way finish, so that its error blocks are counted here and not by a later
  // check.
  settle();
  const std::vector<ErrorBlock> actual = takeErrors();
  if (!std::ranges::equal(actual, expected, {}, &ErrorBlock::code)) failAt(where, expected, actual);
}

void HostTest::expectNothingHeld(Where where) {
  settle();
  const S64 held = memory.leaked();
  // A negative count fails as well: something held at the end of the bring-up has since been given
  // back.
  if (held != 0)
    failAt(where, std::to_string(held) + " octets more are in use than after bring-up");
}

void HostTest::startAfresh(Where where) {
  // A bring-up leaves at least one span in `config`, so an empty list means that there is no case
  // before this one.
  if (!config.spans.empty()) {
    const S64 missing = shutDownLayers();
    if (missing != 0) failAt(where, std::to_string(missing) + " octets of the region are missing");
  }
  // Reset only now, since the shutdown requests above are still coupled as the old configuration
  // says.
  config = {};
}

void HostTest::TearDown() {
  // The test body is over, so its hooks must not run during the shutdown below, when locals that
  // they refer to are gone.
  clearHooks();
  EXPECT_THAT(criticalErrors.take(), ::testing::IsEmpty());
  // A test may have freed the library itself, and then there are no layers left to look at or shut
  // down.
  if (!stackIsFreed()) {
    // Checked before the shutdown, while the calls and their channels are still as the test left
    // them.
    EXPECT_TRUE(channelsHaveOneHolder());
    EXPECT_EQ(shutDownLayers(), 0) << "octets of the region were not given back";
  }
  for (const ErrorBlock& block : takeErrors()) {
    // Asked after the checks above, so a failure found during the teardown prints the blocks too.
    if (HasFailure()) std::fputs(block.printed.c_str(), stdout);
  }
}

}  // namespace qvl::test
