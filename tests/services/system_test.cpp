// Start-up, shut-down, logging and the small services.
#include "services/system.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/clock.h"
#include "platform/scope_exit.h"
#include "services/error_log.h"
#include "services/options.h"
#include "services/task/task_table.h"
#include "services/task_fixture.h"
#include "services/thread.h"
#include "services/timer/timer.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using SystemTest = TaskTest;

TEST(ErrorLog, PrintsTheBlockToStandardOutput) {
  ::testing::internal::CaptureStdout();
  const S32 printed = SLogError(4, 0, 0, "lapd/tick.cpp", 37, 3, 4001, 0, "100% wrong");
  const std::string block = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(block,
            "\nss: sw error:  ent: 004  inst: 000  proc id: 000 \n"
            "                file: lapd/tick.cpp line: 037 errcode: 04001 errcls: INVALID ERROR "
            "CLASS !\n"
            "                errval: 00000  errdesc: 100% wrong\n");
  EXPECT_EQ(printed, std::ssize(block));
}

TEST_F(SystemTest, ServicesAndPortReportUnderTheirOwnNames) {
  SSetProcId(12);
  SPostTsk(nullptr, nullptr);
  SError(77, 0);
  SSetProcId(0);
  const std::vector<ErrorBlock> blocks = takeErrors();
  ASSERT_EQ(blocks.size(), 2U);
  EXPECT_THAT(blocks[0].printed, HasSubstr("ent: 001  inst: 000  proc id: 012"));
  EXPECT_THAT(blocks[0].printed, HasSubstr(" file: services/task/post.cpp line: "));
  EXPECT_THAT(blocks[1].printed, HasSubstr("ent: 001  inst: 255  proc id: 000"));
  EXPECT_THAT(blocks[1].printed, HasSubstr("errcode: 00014 errcls: ERRCLS_DEBUG"));
  EXPECT_EQ(blocks[1].value, 77);
}

TEST(Options, ReadTheProcessorIdUpToTheEndOfTheOptions) {
  const struct {
    std::vector<const char*> arguments;
    U16 procId;
  } cases[] = {
      {{"-s9"}, 0},
      {{"test", "-s", "0x10"}, 16},
      {{"test", "stray", "-", "-x", "-s010"}, 8},
      {{"test", "-s1", "-s"}, 1},
      {{"test", "-?", "-s2"}, 0},
      {{"test", "--", "-s2"}, 0},
      {{"test", "", "-s2"}, 0},
      {{"test", "-o", "/no/such/folder/log", "-s2"}, 0},
  };
  for (const auto& [arguments, procId] : cases) {
    EXPECT_EQ(nsParseOpts(arguments).procId, procId) << ::testing::PrintToString(arguments);
  }
  EXPECT_FALSE(hasLogOutput());
}

TEST(Options, StartTheServicesWithALogFile) {
  const std::string path = ::testing::TempDir() + "qvl_log_" + std::to_string(getpid());
  std::string arguments[] = {"test", "-o" + path, "-s7", "-z"};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                  arguments[3].data()};
  captureErrors();
  nsMain(std::size(argv), argv);
  EXPECT_EQ(SFndProcId(), 7);
  SError(0, 0);
  printTrace("LD", {4, 10, 0}, std::source_location::current(), "spId=%d\n", 3);
  EXPECT_EQ(SDeInit(), kOk);

  std::ifstream file(path);
  const std::string log(std::istreambuf_iterator<char>(file), {});
  std::filesystem::remove(path);
  EXPECT_THAT(log, ContainsRegex("-- print this menu\n"
                                 "\n\ndate: ../../20.. time: ..:..:..\n"
                                 "\\[LD 0x4:a\\] .*system_test.cpp:[0-9]+ spId=3\n$"));
}

TEST_F(SystemTest, ShutDownJoinsEveryThreadAndThenRefuses) {
  static std::atomic<int> threadsEnded;
  ASSERT_EQ(SRegOvraActv(kAlice, 0, TSK_NORMAL, 0,
                         [](Pst* pst, Buffer* mBuf) {
                           thread_local const ScopeExit end([] {
                             std::this_thread::sleep_for(20ms);
                             ++threadsEnded;
                           });
                           return record(pst, mBuf);
                         }),
            kOk);
  send(postTo(kAlice, 'A'));
  EXPECT_EQ(received(), "A");
  {
    const AllocationFaults faults(1);
    EXPECT_EQ(SDeInit(), kOk);
    EXPECT_FALSE(faults.struck()) << "shut-down must work without memory";
    EXPECT_THAT(takeErrors(), IsEmpty());
  }
  EXPECT_EQ(threadsEnded, 1);

  U8 id = 0;
  EXPECT_EQ(SCreateSysTsk(0, &id), kFailed);
  EXPECT_EQ(SRegTmr(kAlice, 0, 1, 100, SExitTsk), kFailed);
  EXPECT_EQ(SDeInit(), kFailed);
}

// A task's thread that is still busy when the shut-down comes, after a destroy of its system task,
// leaves unserved what the destroy left: here a message for a task of the least urgent priority
// (queue priority 12, beyond the destroy's 10). The entry has no thread, and the test takes from
// its queue as that thread would once its activation returned.
TEST_F(SystemTest, ShutDownServesNothingThatADestroyLeftBehind) {
  U8 id = 0;
  {
    const LockGuard systemTable(systemTasks.lock);
    SsSysTskEntry* entry = systemTasks.entries.take();
    ASSERT_NE(entry, nullptr);
    ssInitDmndQ(&entry->queue);
    entry->used = true;
    id = systemTasks.entries.indexOf(*entry);
  }
  SsDmndQ& queue = systemTasks.entries[id].queue;
  ASSERT_EQ(SRegOvraTsk(kBob, 0, TSK_NORMAL, kLeastUrgentTaskPriority, nullptr, record), kOk);
  ASSERT_EQ(SAttachOvraTsk(kBob, 0, id), kOk);
  ASSERT_EQ(send(postTo(kBob, 'b')), kOk);
  ASSERT_EQ(SDestroySysTsk(id), kOk);

  endSystemTasks();  // the shut-down's step that ends the threads; the region stays for the end
  Buffer* next = nullptr;
  EXPECT_EQ(ssDmndQGet(&queue, &next, QueueEnd::Head), kNothingThere);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(received(), "");

  ssStopDmndQ(queue);
  while (ssDmndQGet(&queue, &next, QueueEnd::Head) == kOk) SPutMsg(next);
  ssDestroyDmndQ(&queue);
}

// On the real clock: a timer ticks, a task posts to itself and a host thread posts all the while.
TEST(ShutDown, EndsUnderTrafficAndNothingRunsAfterIt) {
  static constexpr Pst kToAlice{.dstEnt = kAlice, .srcEnt = ENT_NS};
  static std::atomic<int> activations;
  static std::atomic<int> ticks;
  const auto post = [] { return SPostTsk(&kToAlice, Message::create(0, 0).release()); };
  const ActvFn passOn = [](Pst* pst, Buffer* mBuf) {
    return ++activations % 100 == 0 ? SPutMsg(mBuf) : SPostTsk(pst, mBuf);
  };
  captureErrors();
  ASSERT_EQ(SInit(), kOk);
  ASSERT_EQ(SRegOvraActv(kAlice, 0, TSK_NORMAL, 0, passOn), kOk);
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, []() -> Result { return ++ticks, kOk; }), kOk);
  std::thread host([post] {
    while (post() == kOk) std::this_thread::sleep_for(100us);
  });
  while (ticks < 3 || activations == 0) std::this_thread::sleep_for(1ms);

  EXPECT_EQ(SDeInit(), kOk);
  const int calls = activations + ticks;
  host.join();
  EXPECT_EQ(post(), kFailed);
  std::this_thread::sleep_for(3 * kTick);
  EXPECT_EQ(activations + ticks, calls);
}

TEST(Exit, NeedsNoShutDown) {
  const auto exitWhileRunning = [] {
    if (SInit() == kOk && SRegTmr(ENT_NS, 0, 1, 100, SExitTsk) == kOk) {
      platform::sleepFor(15ms);
      nsExitProcess();
    }
  };
  EXPECT_EXIT(exitWhileRunning(), ::testing::ExitedWithCode(1), "^$");
}

// Two devices of this library that start together must not send the same Ri in their identity
// requests (Q.921 5.3.2), so each start draws a sequence of its own. Both processes here start on
// the same virtual clock, and each seeds the C library's rand as a host may for its own use; the
// draws are made on a thread of their own, as the layers' are. The two draw the same only where
// their seeds of 32 bits are the same, so the test fails at random with a chance of 2^-32.
TEST(SmallServices, EachStartDrawsItsOwnRandomNumbers) {
  const auto drawnByAFreshStart = [] {
    int ends[2];
    if (pipe(ends) != 0) return U64{0};
    const pid_t child = fork();
    if (child == 0) {
      useVirtualTime();
      U64 draws = 0;
      if (SInit() != kOk) _exit(1);
      std::srand(1);
      std::thread layer([&draws] {
        for (int i = 0; i < 4; ++i) {
          U16 value = 0;
          SRandom(&value);
          draws = draws << 16 | value;
        }
      });
      layer.join();
      _exit(write(ends[1], &draws, sizeof draws) == sizeof draws ? 0 : 1);
    }
    close(ends[1]);
    U64 draws = 0;
    if (read(ends[0], &draws, sizeof draws) != sizeof draws) draws = 0;
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return draws;
  };
  const U64 first = drawnByAFreshStart();
  const U64 second = drawnByAFreshStart();
  ASSERT_NE(first, 0U);
  ASSERT_NE(second, 0U);
  EXPECT_NE(first, second);

  captureErrors();
  EXPECT_EQ(SRandom(nullptr), kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(24));
}

TEST_F(SystemTest, SystemTimeCountsTenthsUpToThirtyOneBits) {
  const auto tenths = [] {
    U32 time = 0;
    EXPECT_EQ(SGetSysTime(&time), kOk);
    return time;
  };
  const U32 start = tenths();
  advanceTime(12345ms);
  EXPECT_EQ(tenths(), start + 123);
  advanceTime((0x7fffffffLL - tenths()) * 100ms);
  EXPECT_EQ(tenths(), 0x7fffffffU);
  advanceTime(100ms);
  EXPECT_EQ(tenths(), 0U);
}

TEST_F(SystemTest, TheCalendarAgreesWithTheCLibrary) {
  DateTime dt{};
  U32 secs = 0;
  U32 usecs = 0;
  const std::time_t now = std::time(nullptr);
  ASSERT_EQ(SGetDateTime(&dt), kOk);
  std::tm local{dt.sec, dt.min, dt.hour, dt.day, dt.month - 1, dt.year, 0, 0, -1};
  EXPECT_NEAR(std::mktime(&local) - now, 0, 30);
  EXPECT_LT(dt.tenths, 10);

  ASSERT_EQ(SGetElapsedSecs(now - 1000, &secs, &usecs), kOk);
  EXPECT_NEAR(secs, 1000, 30);
  EXPECT_LT(usecs, 1000000U);
  EXPECT_EQ(SGetElapsedSecs(now + 1000, &secs, &usecs), kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(23));
}

TEST_F(SystemTest, AThreadTakesOnlyTheDefaultPolicy) {
  static SsThread thread;
  ASSERT_EQ(sspthreadCreate(&thread, nullptr, [](void*) { note('T'); }, nullptr), kOk);
  const ThreadAttributes& attributes = **thread.attributes;
  EXPECT_EQ(attributes.priority, 13);

  const S32 highest = 0;
  const S32 beyond = 32;
  EXPECT_EQ(sspthreadSetPrio(nullptr, SchedulingPolicy::Default, &highest), 3);
  EXPECT_EQ(sspthreadSetPrio(&thread, SchedulingPolicy::Default, &beyond), 22);
  EXPECT_EQ(sspthreadSetPrio(&thread, SchedulingPolicy::None, &highest), 22);
  EXPECT_EQ(sspthreadSetPrio(&thread, SchedulingPolicy::Fifo, &highest), 129);
  EXPECT_EQ(sspthreadSetPrio(&thread, SchedulingPolicy::Default, &highest), kOk);
  EXPECT_EQ(attributes.priority, 0);

  thread.handle.join();
  EXPECT_EQ(received(), "T");
  EXPECT_EQ(memory.leaked(), 128) << "the attribute variable and its object are kept for good";
  memory.rebase();
}

// What the host layer's polling loops rely on.
TEST_F(SystemTest, AVirtualSleepWaitsForTheOtherTasksAndLeavesTheClock) {
  const ScopedTask bob(kBob, [](Pst* pst, Buffer* mBuf) {
    std::this_thread::sleep_for(20ms);
    return record(pst, mBuf);
  });
  const ScopedTask alice(kAlice, [](Pst* pst, Buffer* mBuf) {
    send(postTo(kBob, 'B'));
    platform::sleepFor(1h);
    return record(pst, mBuf);
  });
  const platform::Instant start = platform::now();
  send(postTo(kAlice, 'A'));
  EXPECT_EQ(received(), "BA");
  EXPECT_EQ(platform::now(), start);
}

}  // namespace
}  // namespace qvl::test
