// The whole stack, measured through the exports of the shared library on real time. An argument
// picks the figures whose names contain it: `stack_bench direct.line_rate`.
//
// The instructions of a call are counted by callgrind, which runs this program on a few calls:
// `stack_bench --counted-calls direct`, or with `standing` after it beside the calls that stand in
// the growth figure, or with `spans` on the growth figure's spans with no call standing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "mailbox.h"
#include "stack/looped_spans.h"

namespace qvl::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kBusySpans = 16;
constexpr int kAllSpans = 128;
constexpr int kCallsAtOnceOnPair = 8;
constexpr int kCallsInFlight = kBusySpans / 2 * kCallsAtOnceOnPair;

struct Coupling {
  const char* name;
  test::Couplings couplings;
  int handOffs;  // from thread to thread, between a connect request and the far side's indication
};

// The host, Q.931, LAPD, the physical layer, LAPD, Q.931, call control.
constexpr Coupling kPosted{"posted", {}, 6};
// The host, the physical layer, LAPD.
constexpr Coupling kDirect{"direct", {true, true, true, true}, 2};
constexpr std::array kCouplings{kPosted, kDirect};

// Of all threads together.
Seconds processorTime() { return Seconds{static_cast<double>(std::clock()) / CLOCKS_PER_SEC}; }

// The times that a thread of the process gave up its processor, waiting or pre-empted.
double contextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
}

double median(std::vector<double> values) {
  const auto middle = values.begin() + std::ssize(values) / 2;
  std::ranges::nth_element(values, middle);
  return *middle;
}

// Threads that do nothing but wake the next.
class BareChain {
 public:
  explicit BareChain(int handOffs) : mailboxes_(handOffs) {
    for (int i = 0; i < handOffs; ++i) threads_.emplace_back([this, i] { relay(i); });
  }
  ~BareChain() { mailboxes_.front().put(false); }

  Seconds timeOnePass() {
    const Clock::time_point start = Clock::now();
    mailboxes_.front().put(true);
    return arrivals_.take() - start;
  }

 private:
  void relay(std::size_t position) {
    for (bool goOn = true; goOn;) {
      goOn = mailboxes_[position].take();
      if (position + 1 < mailboxes_.size()) {
        mailboxes_[position + 1].put(goOn);
      } else {
        arrivals_.put(Clock::now());
      }
    }
  }

  std::vector<Mailbox<bool>> mailboxes_;
  Mailbox<Clock::time_point> arrivals_;
  std::vector<std::jthread> threads_;
};

// Threads in a ring that pass on passes of `handOffs` hand-offs each, `inFlight` at once: the least
// processor time that the hand-offs of so many calls need.
class BareRing {
 public:
  BareRing(int threads, int handOffs) : handOffs_(handOffs), mailboxes_(threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { relay(i); });
  }
  ~BareRing() { mailboxes_.front().put(kStop); }

  Seconds processorTimeOfPass(int inFlight, Seconds duration) {
    const Seconds start = processorTime();
    passes_ = 0;
    running_ = true;
    for (int pass = 0; pass < inFlight; ++pass) mailboxes_.front().put(handOffs_);
    std::this_thread::sleep_for(duration);
    running_ = false;
    for (int pass = 0; pass < inFlight; ++pass) finished_.take();
    return (processorTime() - start) / passes_.load();
  }

 private:
  static constexpr int kStop = -1;

  void relay(std::size_t position) {
    Mailbox<int>& next = mailboxes_[(position + 1) % mailboxes_.size()];
    for (;;) {
      int handOffsLeft = mailboxes_[position].take();
      if (handOffsLeft == kStop) {
        if (position + 1 < mailboxes_.size()) next.put(kStop);
        return;
      }
      if (--handOffsLeft > 0) {
        next.put(handOffsLeft);
        continue;
      }
      ++passes_;
      if (running_) {
        next.put(handOffs_);
      } else {
        finished_.put(true);
      }
    }
  }

  const int handOffs_;
  std::vector<Mailbox<int>> mailboxes_;
  Mailbox<bool> finished_;
  std::atomic<bool> running_;
  std::atomic<U64> passes_;
  std::vector<std::jthread> threads_;
};

// What callgrind counts of a few calls, one after the other.
struct CallCounts {
  double instructions;
  double handOffs;  // messages put on the queue of a thread
};

constexpr int kCountedCalls = 20;
constexpr const char* kCountingMode = "--counted-calls";
// After the coupling, the counted calls meet the calls that stand in `growthRatio`, or run on its
// spans alone.
enum class Company : U8 { TwoSpans, BusySpans, StandingCalls };
constexpr std::string_view kWithStandingCalls = "standing";
constexpr std::string_view kOnBusySpans = "spans";
constexpr std::string_view kHandOff = "ssDmndQPut(";

// Everything else, up to the first measured call, is left out of the count.
[[noreturn]] void runCountedCalls(const Coupling& coupling, Company company) {
  Circuit circuit{.pair = 0, .channel = 1};
  if (company != Company::TwoSpans) {
    bringUp(kBusySpans, coupling.couplings);
    circuit = circuitsOf(kBusySpans, kChannelsOfSpan - 1, 1).front();
    const std::vector<Circuit> standing = circuitsOf(kBusySpans, 0, kChannelsOfSpan - 1);
    if (company == Company::StandingCalls && !std::ranges::all_of(standing, holdCall)) {
      std::_Exit(EXIT_FAILURE);
    }
  } else {
    bringUp(2, coupling.couplings);
  }
  runCallsInTurn(circuit, 2);
  CALLGRIND_START_INSTRUMENTATION;
  runCallsInTurn(circuit, kCountedCalls);
  CALLGRIND_STOP_INSTRUMENTATION;
  std::_Exit(EXIT_SUCCESS);
}

// The total of the events and the calls to the hand-off, from callgrind's file.
std::optional<CallCounts> readCallgrindFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::string> names;  // of the functions' compressed ids
  bool callingHandOff = false;
  double handOffs = 0;
  double instructions = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("cfn=") || line.starts_with("fn=")) {
      const std::string function = line.substr(line.find('=') + 1);
      const std::string id = function.substr(0, function.find(' '));
      if (function.size() > id.size()) names[id] = function.substr(id.size() + 1);
      callingHandOff = line.starts_with("cfn=") && names[id].find(kHandOff) != std::string::npos;
    } else if (line.starts_with("calls=")) {
      if (callingHandOff) handOffs += std::stod(line.substr(std::string_view("calls=").size()));
    } else if (line.starts_with("totals:") || line.starts_with("summary:")) {
      instructions = std::stod(line.substr(line.find(':') + 1));
    }
  }
  if (instructions < 0 || handOffs == 0) return {};
  return CallCounts{instructions / kCountedCalls, handOffs / kCountedCalls};
}

// Runs this program under callgrind in the counting mode.
std::optional<CallCounts> countCalls(const Coupling& coupling) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("stack_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string output = "--callgrind-out-file=" + (folder / "calls").string();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const pid_t child = fork();
  if (child == 0) {
    std::fclose(stdout);
    execlp("valgrind", "valgrind", "--tool=callgrind", "--instr-atstart=no", "--quiet",
           output.c_str(), self.c_str(), kCountingMode, coupling.name, nullptr);
    std::_Exit(EXIT_FAILURE);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::optional<CallCounts> counts;
  if (WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) {
    counts = readCallgrindFile(folder / "calls");
  }
  std::filesystem::remove_all(folder);
  if (!counts)
    std::fprintf(stderr, "stack_bench: callgrind counted nothing of %s\n", coupling.name);
  return counts;
}

// Counts the calls on each span, so a looped call counts twice, as it takes two blocks.
double callsHeld(int spans) {
  bringUp(spans, kPosted.couplings);
  const std::vector<Circuit> circuits = circuitsOf(spans, 0, kChannelsOfSpan);
  const auto held = std::ranges::find_if_not(circuits, holdCall) - circuits.begin();
  std::fprintf(stderr, "  %d spans: limited by %s\n", spans,
               held == std::ssize(circuits) ? "their B channels" : "the region");
  return 2 * static_cast<double>(held);
}

struct Load {
  double lineRateChannels;  // how many D channels of 64 kbit/s the traffic would fill
  double callsPerSecond;
  double processorUsPerCall;
  double switchesPerCall;
  double handOffUsPerCall;  // of a bare ring making the hand-offs of as many calls at once
};

// After the traffic, a bare ring makes as many hand-offs as the calls made.
Load busyLoad(const Coupling& coupling, double handOffsPerCall) {
  constexpr double kOctetsPerSecondOfChannel = 64'000 / 8.0;
  constexpr auto kDuration = 3s;
  bringUp(kBusySpans, coupling.couplings);

  const Clock::time_point start = Clock::now();
  const Seconds processorAtStart = processorTime();
  const double switchesAtStart = contextSwitches();
  const Traffic traffic = runCalls(circuitsOf(kBusySpans, 0, kCallsAtOnceOnPair), kDuration);
  const Seconds elapsed = Clock::now() - start;
  const auto calls = static_cast<double>(traffic.calls);
  const Load load{.lineRateChannels = 2 * static_cast<double>(traffic.octetsOfBusierSide) /
                                      elapsed.count() / kOctetsPerSecondOfChannel,
                  .callsPerSecond = calls / elapsed.count(),
                  .processorUsPerCall = (processorTime() - processorAtStart) / 1us / calls,
                  .switchesPerCall = (contextSwitches() - switchesAtStart) / calls,
                  .handOffUsPerCall =
                      BareRing(coupling.handOffs, static_cast<int>(std::lround(handOffsPerCall)))
                          .processorTimeOfPass(kCallsInFlight, kDuration / 3) /
                      1us};
  std::fprintf(stderr,
               "  %s: %.0f looped calls a second, each %.0f us of processor time and %.1f context "
               "switches; %.0f bare hand-offs %.1f us\n",
               coupling.name, load.callsPerSecond, load.processorUsPerCall, load.switchesPerCall,
               handOffsPerCall, load.handOffUsPerCall);
  return load;
}

// The two take turns, so that both meet the same machine, and each finds its threads asleep.
double latencyRatio(const Coupling& coupling) {
  constexpr int kSamples = 1500;
  constexpr auto kRest = 300us;
  bringUp(2, coupling.couplings);
  BareChain chain(coupling.handOffs);

  std::vector<double> stack;
  std::vector<double> bare;
  for (int sample = 0; sample < kSamples; ++sample) {
    std::this_thread::sleep_for(kRest);
    stack.push_back(timeOneSetup({.pair = 0, .channel = 1}) / 1us);
    std::this_thread::sleep_for(kRest);
    bare.push_back(chain.timeOnePass() / 1us);
  }
  std::fprintf(stderr, "  %s: a SETUP takes %.1f us, %d bare hand-offs %.1f us\n", coupling.name,
               median(stack), coupling.handOffs, median(bare));
  return median(stack) / median(bare);
}

// The last channel of each pair carries the calls that are measured, the others those that stand.
double growthRatio(const Coupling& coupling) {
  constexpr int kRounds = 9;
  bringUp(kBusySpans, coupling.couplings);
  const std::vector<Circuit> standing = circuitsOf(kBusySpans, 0, kChannelsOfSpan - 1);
  const std::vector<Circuit> measured = circuitsOf(kBusySpans, kChannelsOfSpan - 1, 1);
  const auto costOfCall = [&] {
    const Seconds start = processorTime();
    const Traffic traffic = runCalls(measured, 150ms);
    return (processorTime() - start) / traffic.calls;
  };

  std::vector<double> ratios;
  std::vector<double> empty;
  std::vector<double> held;
  for (int round = 0; round < kRounds; ++round) {
    empty.push_back(costOfCall() / 1us);
    if (!std::ranges::all_of(standing, holdCall)) std::_Exit(EXIT_FAILURE);
    held.push_back(costOfCall() / 1us);
    ratios.push_back(held.back() / empty.back());
    std::ranges::for_each(standing, clearHeldCall);
  }
  std::fprintf(
      stderr,
      "  %s: a call takes %.1f us of processor time with no calls standing, %.1f us with %zu\n",
      coupling.name, median(empty), median(held), 2 * standing.size());
  return median(ratios);
}

double idleCpuPercent(const Coupling& coupling) {
  constexpr auto kWatched = 3s;
  bringUp(kAllSpans, coupling.couplings);
  const Seconds start = processorTime();
  std::this_thread::sleep_for(kWatched);
  return 100 * ((processorTime() - start) / kWatched);
}

using Values = std::vector<double>;

// The library starts once in a process, so each measurement is taken in a child.
std::optional<Values> inOwnProcess(const std::function<Values()>& measure, std::size_t count) {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return {};
  Values values(count);
  const auto octets = static_cast<ssize_t>(count * sizeof(double));
  const pid_t child = fork();
  if (child == 0) {
    values = measure();
    std::_Exit(values.size() == count && write(ends[1], values.data(), octets) == octets
                   ? EXIT_SUCCESS
                   : EXIT_FAILURE);
  }
  close(ends[1]);
  const bool arrived = read(ends[0], values.data(), octets) == octets;
  close(ends[0]);
  waitpid(child, nullptr, 0);
  return arrived ? std::optional(values) : std::nullopt;
}

struct Figure {
  std::string name;
  int decimals;
};

// Figures taken together. One that needs another's values comes after it.
struct Measurement {
  std::vector<Figure> figures;
  std::function<Values()> measure;
  std::vector<std::string> needs;  // figures of earlier measurements
};

// The values of the figures measured so far, which the children inherit.
std::map<std::string, double> measured;

std::vector<Measurement> allMeasurements() {
  std::vector<Measurement> all;
  for (const int spans : {2, kBusySpans, kAllSpans}) {
    all.push_back({{{"calls_held." + std::to_string(spans) + "_spans", 0}},
                   [=] { return Values{callsHeld(spans)}; }});
  }
  for (const Coupling& coupling : kCouplings) {
    const std::string prefix = std::string(coupling.name) + '.';
    const auto one = [&](const char* name, int decimals, double (*measure)(const Coupling&)) {
      all.push_back({{{prefix + name, decimals}}, [=] { return Values{measure(coupling)}; }});
    };
    all.push_back({{{prefix + "instructions_per_call", 0}, {prefix + "handoffs_per_call", 1}}, [=] {
                     const std::optional<CallCounts> counts = countCalls(coupling);
                     return counts ? Values{counts->instructions, counts->handOffs} : Values{};
                   }});
    const std::string handOffs = prefix + "handoffs_per_call";
    all.push_back({{{prefix + "line_rate_channels", 0},
                    {prefix + "calls_per_second", 0},
                    {prefix + "cpu_us_per_call", 1},
                    {prefix + "switches_per_call", 1},
                    {prefix + "handoff_us_per_call", 1},
                    {prefix + "cost_over_handoffs", 1}},
                   [=] {
                     const Load load = busyLoad(coupling, measured.at(handOffs));
                     return Values{
                         load.lineRateChannels,   load.callsPerSecond,
                         load.processorUsPerCall, load.switchesPerCall,
                         load.handOffUsPerCall,   load.processorUsPerCall / load.handOffUsPerCall};
                   },
                   {handOffs}});
    one("latency_ratio", 2, latencyRatio);
    one("growth_ratio", 2, growthRatio);
    one("idle_cpu_percent", 2, idleCpuPercent);
  }
  return all;
}

int run(std::string_view filter) {
  std::vector<Measurement> measurements = allMeasurements();
  const auto wanted = [&](const Figure& figure) {
    return figure.name.find(filter) != std::string::npos;
  };
  std::vector<std::string> needed;
  for (const Measurement& measurement : measurements) {
    if (std::ranges::any_of(measurement.figures, wanted)) {
      needed.insert(needed.end(), measurement.needs.begin(), measurement.needs.end());
    }
  }
  std::vector<Figure> shown;
  for (const Measurement& measurement : measurements) {
    const bool isNeeded = std::ranges::any_of(measurement.figures, [&](const Figure& figure) {
      return wanted(figure) || std::ranges::find(needed, figure.name) != needed.end();
    });
    if (!isNeeded) continue;
    const std::optional<Values> values =
        inOwnProcess(measurement.measure, measurement.figures.size());
    if (!values) {
      std::fprintf(stderr, "stack_bench: %s could not be measured\n",
                   measurement.figures.front().name.c_str());
      return EXIT_FAILURE;
    }
    for (std::size_t i = 0; i < values->size(); ++i) {
      const Figure& figure = measurement.figures[i];
      measured[figure.name] = (*values)[i];
      if (wanted(figure)) shown.push_back(figure);
    }
  }
  for (const Figure& figure : shown) {
    std::printf("%s: %.*f\n", figure.name.c_str(), figure.decimals, measured.at(figure.name));
  }
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace qvl::bench

int main(int argc, char** argv) {
  using namespace qvl::bench;
  if (argc > 2 && std::string_view(argv[1]) == kCountingMode) {
    const std::string_view company = argc > 3 ? argv[3] : "";
    const Company counted = company == kWithStandingCalls ? Company::StandingCalls
                            : company == kOnBusySpans     ? Company::BusySpans
                                                          : Company::TwoSpans;
    for (const Coupling& coupling : kCouplings) {
      if (std::string_view(argv[2]) == coupling.name) runCountedCalls(coupling, counted);
    }
    return EXIT_FAILURE;
  }
  return run(argc > 1 ? argv[1] : "");
}
