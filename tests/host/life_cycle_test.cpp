// Start-up and shut-down.
#include "host/callbacks.h"
#include "services/task/task.h"
#include "support/allocation_faults.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;
using ::testing::MatchesRegex;
using Lines = std::vector<LogLine>;
using LifeCycle = HostTest;

// What a shut-down that goes well logs.
Lines cleanShutDown() {
  // The tasks end from the top of the stack downwards and the Stack Manager goes last, whereas
  // start-up registers it first. Five tasks with three steps each and the closing line make 16
  // lines, and a test that compares the whole list also fails on a repeated or misplaced one.
  Lines lines;
  for (const std::string task :
       {"Call Control", "Q.930/Q.931", "LAPD", "Physical Layer", "Stack Manager"}) {
    for (const std::string step : {"detached ", "de-registered ", "destroyed "}) {
      lines.push_back({1, "Successfully " + step + task + " Task\n"});
    }
  }
  lines.push_back({1, "Successfully shut-down LibQvl_isdn\n"});
  return lines;
}

// What a start-up that goes well logs, with `afterBanner` between the banner and the launch.
Lines cleanStartUp(const Lines& afterBanner = {}) {
  // The banner alone has level 3. With nothing after it, a start-up gives 18 lines: the banner,
  // the launch, three for each of five tasks, and the ready line.
  Lines lines{{3,
               "\n\n===========================================\n"
               "=       Quorvel Pelknor ISDN Library      =\n"
               "=          Version:2.0.0               =\n"
               "===========================================\n\n"}};
  lines.insert(lines.end(), afterBanner.begin(), afterBanner.end());
  lines.push_back({1, "Launching main thread\n"});
  for (const std::string task :
       {"Stack Manager", "Call Control", "Q.930/Q.931", "LAPD", "Physical Layer"}) {
    lines.push_back({1, "Successfully registered " + task + "\n"});
    lines.push_back({1, "Successfully started a task for " + task + "\n"});
    lines.push_back({1, "Successfully attached " + task + " to it's task\n"});
  }
  lines.push_back({1, "Stack is ready\n"});
  return lines;
}

TEST_F(LifeCycle, LogsEachStepOfStartUpAndShutDownOnce) {
  EXPECT_EQ(qvl_isdn_init(nullptr), 0);
  EXPECT_EQ(logLines.take(), cleanStartUp());

  EXPECT_EQ(qvl_isdn_free(), 0);
  // The second call must return 0 as well and log nothing, since the lines taken next have to
  // match a single shut-down.
  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(logLines.take(), cleanShutDown());
  expectErrors({});
}

// A host that frees the library because memory ran out: ending the tasks takes none.
TEST_F(LifeCycle, ShutsDownCleanlyWithNoMemoryLeft) {
  bringUp();
  settle();
  clearRecords();
  const AllocationFaults noMemory(1, AllocationFaults::kAllLater);

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(logLines.take(), cleanShutDown());
  EXPECT_THAT(criticalErrors.take(), IsEmpty());
  expectErrors({});
  // The expected lines were built on the heap while `noMemory` was in force, so this 0 leaves out
  // the test's own strings and speaks for the library.
  EXPECT_EQ(noMemory.allocations(), 0U);
}

TEST_F(LifeCycle, ExportsDoNothingAfterFree) {
  configurePhysical();
  configureCallControl();
  qvl_isdn_free();
  // The shut-down's own lines and errors are dropped here, so that whatever turns up below comes
  // from the calls made after it.
  clearRecords();
  takeErrors();

  EXPECT_EQ(configure(L1SpanCfg{}), kUnconfirmed);
  EXPECT_EQ(control(QVL_ELMNT_SAP, CcCntrl{}), kUnconfirmed);
  EXPECT_EQ(newCall().setup(), QVL_ISDN_NOT_SENT);
  receiveFrame("02 01");
  setAlarm(true);
  EXPECT_THAT(logLines.take(), IsEmpty());
  expectErrors({});
}

TEST_F(LifeCycle, ShutDownGoesOnAfterAFailedStep) {
  // Both tasks are taken away beforehand, so the library's own steps for them fail. The critical
  // errors then follow the shut-down order: the first is Q.931's de-registration, the other two
  // are LAPD's detach and de-registration.
  SDeregOvraTsk(ENT_IN, 0);
  SDeregOvraTsk(ENT_LD, 0);
  settle();

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_THAT(logLines.take(), IsSupersetOf(Lines{{6, "Failed to detached Q.930/Q.931 Task\n"},
                                                  {6, "Failed to de-registered LAPD Task\n"},
                                                  {1, "Successfully shut-down LibQvl_isdn\n"}}));
  // A failed detach of Q.931 is only logged.
  EXPECT_THAT(criticalErrors.take(),
              ElementsAre("Failed to de-register task\n", "Failed to detach task\n",
                          "Failed to de-register task\n"));
}

// These start the library themselves.
class StartUp : public ::testing::Test, public Recorder {
 protected:
  StartUp() {
    useVirtualTime();
    captureErrors();
  }
  // This also runs after a test that has already freed the library, which relies on a repeated
  // free being harmless.
  ~StartUp() override { qvl_isdn_free(); }

  static U16 createSpans() {
    Pst post = managementPost(ENT_L1);
    L1Mngmt request = configRequest(L1GenCfg{});
    return qvl_isdn_phy_config(&post, &request);
  }

  const qvl_isdn_callbacks table = callbacks();
};

TEST_F(StartUp, GoesOnAfterAFailedStep) {
  // The hook has to be in place before init. Q.931's attach is the last step before LAPD's
  // registration, so claiming ENT_LD at this line makes the library's own attempt fail with RET=1.
  logLines.hook = [](const LogLine& line) {
    if (line.text != "Successfully attached Q.930/Q.931 to it's task\n") return;
    SRegOvraTsk(ENT_LD, 0, TSK_NORMAL, 0, nullptr,
                [](Pst*, Buffer* mBuf) { return SPutMsg(mBuf); });
  };
  qvl_isdn_init(&table);

  const Lines lines = logLines.take();
  EXPECT_THAT(lines, IsSupersetOf(Lines{{6, "Failed to register LAPD! RET=1\n"},
                                        {1, "Successfully started a task for LAPD\n"},
                                        {1, "Stack is ready\n"}}));
  // The number in the brackets is matched as digits only. The same error also reaches the
  // critical-error callback, there as the bare text.
  EXPECT_THAT(lines, Contains(::testing::FieldsAre(
                         6, MatchesRegex("\nCritical error \\(tst:[0-9]+\\)\n"))));
  EXPECT_THAT(criticalErrors.take(), ElementsAre("Critical error"));
}

TEST_F(StartUp, NeedsNoCallbackAndNoWaitByTheHost) {
  const qvl_isdn_callbacks none{};
  qvl_isdn_init(&none);
  // No wait stands between init and this request, so the request itself has to wait for the stack
  // to become ready.
  EXPECT_EQ(createSpans(), QVL_STATUS_OK);

  qvl_l1_event up{QVL_L1EVENT_ALARM_OFF};
  qvl_isdn_event_ind(0, &up);  // reaches phy_sta_ind
  settle();
  // Callbacks that the host left null can still be called through `hostCallbacks`, and return 1.
  EXPECT_EQ(hostCallbacks.phy_data_req(0, nullptr), 1);
  EXPECT_EQ(hostCallbacks.phy_cntrl(0, nullptr), 1);
}

// Without its line callbacks no link can come up, and start-up says so at once.
TEST_F(StartUp, SaysWhichLineCallbacksTheTableLacks) {
  qvl_isdn_callbacks lacking = table;
  lacking.phy_data_req = nullptr;
  lacking.phy_cntrl = nullptr;
  qvl_isdn_init(&lacking);
  waitUntilIdle();
  // The whole log is compared, so both warnings must come after the banner and before the launch,
  // in this order.
  EXPECT_EQ(logLines.take(),
            cleanStartUp({{6, "No phy_data_req callback: no frame can be transmitted\n"},
                          {6, "No phy_cntrl callback: every line command fails\n"}}));
}

TEST_F(StartUp, IsAwaitedByAnEarlyFree) {
  qvl_isdn_init(&table);
  qvl_isdn_free();
  // The shut-down line can be last only if the start-up thread has logged everything before the
  // free returns.
  EXPECT_EQ(logLines.take().back(), (LogLine{1, "Successfully shut-down LibQvl_isdn\n"}));
  EXPECT_THAT(criticalErrors.take(), IsEmpty());
}

// Here the start-up thread is held before the tasks are set up.
TEST_F(StartUp, ARequestGivesUpOnAStackThatNeverBecomesReady) {
  Gate startUp;
  logLines.hook = [&startUp](const LogLine& line) {
    if (line.text == "Successfully registered Stack Manager\n") startUp.hold();
  };
  qvl_isdn_init(&table);

  EXPECT_EQ(createSpans(), QVL_STATUS_NO_CONFIRM);
  EXPECT_THAT(criticalErrors.take(),
              ElementsAre("Timed-out to get transaction ID because stack is not ready\n"));
  // The fixture's destructor frees the library, and a free waits for start-up to end, so the held
  // thread must be let go first.
  startUp.open();
  // Lines are counted, not compared as a list, because the released start-up thread may be adding
  // its own.
  EXPECT_EQ(std::ranges::count(logLines.take(), LogLine{1, "Waiting for stack to initialize\n"}),
            1001);
}

// Before qvl_isdn_init nothing is starting: the request neither waits nor spoils the start.
TEST_F(StartUp, ARequestBeforeInitReturnsAtOnce) {
  // The recording callbacks are put in place without init, so that the two empty checks below
  // would notice a line or an error.
  adoptCallbacks(table);
  EXPECT_EQ(createSpans(), QVL_STATUS_NO_CONFIRM);
  EXPECT_THAT(logLines.take(), IsEmpty());
  EXPECT_THAT(criticalErrors.take(), IsEmpty());

  qvl_isdn_init(&table);
  EXPECT_EQ(createSpans(), QVL_STATUS_OK);
}

}  // namespace
}  // namespace qvl::test
