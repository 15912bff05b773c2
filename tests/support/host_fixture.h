// The GoogleTest fixture of the whole stack; see host/test_host.h for what it can do, and
// host/stack_config.h for the configuration. Link qvl_host_fixture.
//
//   TEST_F(HostTest, RejectsACall) {
//     config.addSpan({.side = Side::User}).interface.t303 = timer(5);
//     bringUp();
//     receive("08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 02 81 31");  // SETUP
//     callOf(expectIndication(Cc::ConInd)).release(QVL_CAUSE_USER_BUSY);
//     expectSent({"08 02 80 01 5A 08 02 80 91"});  // RELEASE COMPLETE
//   }
//
// At its end the layers are shut down, and the test fails if a B channel is held by a call that
// does not name it back or shares it, if memory of the region is missing or if a critical error has
// not been taken. The error blocks that it has not taken are printed if it fails.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <source_location>

#include "support/error_capture.h"
#include "support/host/test_host.h"

namespace qvl::test {

// Octets in hexadecimal, where ".." stands for any one octet and a closing "*" for any number.
using Patterns = std::vector<std::string>;
bool matchesPattern(const Octets& octets, std::string_view pattern);

// "08 02 00 01"
std::string toHex(const Octets& octets);

// What a Q.931 change of status is about: the octets of its dgn (kind, id, value).
struct AlarmAbout {
  bool operator==(const AlarmAbout&) const = default;
  int kind;
  int id;
  int value;
};
struct Alarm {
  bool operator==(const Alarm&) const = default;
  int category;
  int event;
  int cause;
  // Compared only where the expected alarm gives it.
  std::optional<AlarmAbout> about = std::nullopt;
};
std::ostream& operator<<(std::ostream& out, const Alarm& alarm);

// Each `expect` takes what it looks at, and wants exactly what it is given, in that order: an empty
// list says that nothing happened.
class HostTest : public ::testing::Test, public TestHost {
 protected:
  using Where = std::source_location;

  // Layer-3 messages to one endpoint.
  void expectSent(const Patterns& expected, Endpoint to = {}, Where where = Where::current());
  // Whole frames on one span.
  void expectFrames(const Patterns& expected, S16 span = 0, Where where = Where::current());

  // These two end the test if they fail, so their results are safe to use.
  std::vector<Indication> expectIndications(const std::vector<Cc>& expected,
                                            Where where = Where::current());
  Indication expectIndication(Cc expected, Where where = Where::current());

  // A request of call control's refused: a status confirm, the only callback, checked whole. It is
  // for `call`, in the `state` that the call stays in (where that is Null, the call has ended and
  // the confirm has no spInstId), with one Cause, of value `cause`, whose diagnostic is `element`,
  // the identifier of the element at fault (none without one), and no other element.
  void expectRefusal(const TestCall& call, U8 state, U8 cause, std::optional<U8> element,
                     Where where = Where::current());
  // The same for a request outside any call, such as a RESTART, on `sap`: neither call id, and
  // the Null state.
  void expectRefusal(U8 cause, std::optional<U8> element, U16 sap = 0,
                     Where where = Where::current());

  void expectLapdAlarms(const std::vector<Alarm>& expected, Where where = Where::current());
  void expectQ931Alarms(const std::vector<Alarm>& expected, Where where = Where::current());

  // The codes of the error blocks.
  void expectErrors(const std::vector<int>& expected, Where where = Where::current());
  // No more memory is in use than at the end of the bring-up: no call is left.
  void expectNothingHeld(Where where = Where::current());

  // Before each case of a table: the layers of the case before, if there was one, are shut down
  // with nothing of theirs left behind, and the configuration starts afresh.
  void startAfresh(Where where = Where::current());

  void TearDown() override;
};

}  // namespace qvl::test
