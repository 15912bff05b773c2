// The whole stack, measured through the exports of the shared library on real time. An argument
// picks the figures whose names contain it: `stack_bench direct.line_rate`.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "mailbox.h"
#include "stack/looped_spans.h"

namespace qvl::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kBusySpans = 16;
constexpr int kAllSpans = 128;

struct Coupling {
  const char* name;
  test::Couplings couplings;
  int handOffs;  // from thread to thread, between a connect request and the far side's indication
};

// The host, Q.931, LAPD, the physical layer, LAPD, Q.931, call control.
constexpr Coupling kPosted{"posted", {}, 6};
// The host, the physical layer, LAPD.
constexpr Coupling kDirect{"direct", {true, true, true, true}, 2};

// Of all threads together.
Seconds processorTime() { return Seconds{static_cast<double>(std::clock()) / CLOCKS_PER_SEC}; }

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

// Counts the calls on each span, so a looped call counts twice, as it takes two blocks.
double callsHeld(int spans) {
  bringUp(spans, kPosted.couplings);
  const std::vector<Circuit> circuits = circuitsOf(spans, 0, kChannelsOfSpan);
  const auto held = std::ranges::find_if_not(circuits, holdCall) - circuits.begin();
  std::fprintf(stderr, "  %d spans: limited by %s\n", spans,
               held == std::ssize(circuits) ? "their B channels" : "the region");
  return 2 * static_cast<double>(held);
}

// How many D channels of 64 kbit/s the traffic would fill.
double lineRateChannels(const Coupling& coupling) {
  constexpr int kCallsAtOnceOnPair = 8;
  constexpr double kOctetsPerSecondOfChannel = 64'000 / 8.0;
  bringUp(kBusySpans, coupling.couplings);

  const Clock::time_point start = Clock::now();
  const Seconds processorAtStart = processorTime();
  const Traffic traffic = runCalls(circuitsOf(kBusySpans, 0, kCallsAtOnceOnPair), 3s);
  const Seconds elapsed = Clock::now() - start;
  const auto calls = static_cast<double>(traffic.calls);
  std::fprintf(stderr, "  %s: %.0f looped calls a second, each %.0f us of processor time\n",
               coupling.name, calls / elapsed.count(),
               (processorTime() - processorAtStart) / 1us / calls);
  return 2 * static_cast<double>(traffic.octetsOfBusierSide) / elapsed.count() /
         kOctetsPerSecondOfChannel;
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
  for (int round = 0; round < kRounds; ++round) {
    const Seconds whenEmpty = costOfCall();
    if (!std::ranges::all_of(standing, holdCall)) std::_Exit(EXIT_FAILURE);
    ratios.push_back(costOfCall() / whenEmpty);
    std::ranges::for_each(standing, clearHeldCall);
  }
  return median(ratios);
}

double idleCpuPercent(const Coupling& coupling) {
  constexpr auto kWatched = 3s;
  bringUp(kAllSpans, coupling.couplings);
  const Seconds start = processorTime();
  std::this_thread::sleep_for(kWatched);
  return 100 * ((processorTime() - start) / kWatched);
}

// The library starts once in a process, so each figure is taken in a child.
std::optional<double> inOwnProcess(const std::function<double()>& measure) {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return {};
  double value = 0;
  const pid_t child = fork();
  if (child == 0) {
    value = measure();
    std::_Exit(write(ends[1], &value, sizeof value) > 0 ? EXIT_SUCCESS : EXIT_FAILURE);
  }
  close(ends[1]);
  const bool arrived = read(ends[0], &value, sizeof value) == sizeof value;
  close(ends[0]);
  waitpid(child, nullptr, 0);
  return arrived ? std::optional(value) : std::nullopt;
}

struct Figure {
  std::string name;
  int decimals;
  std::function<double()> measure;
  double value = 0;
};

std::vector<Figure> allFigures() {
  std::vector<Figure> figures;
  for (const int spans : {2, kBusySpans, kAllSpans}) {
    figures.push_back(
        {"calls_held." + std::to_string(spans) + "_spans", 0, std::bind(callsHeld, spans)});
  }
  for (const Coupling& coupling : {kPosted, kDirect}) {
    const auto add = [&](const char* name, int decimals, double (*measure)(const Coupling&)) {
      figures.push_back(
          {std::string(coupling.name) + '.' + name, decimals, std::bind(measure, coupling)});
    };
    add("line_rate_channels", 0, lineRateChannels);
    add("latency_ratio", 2, latencyRatio);
    add("growth_ratio", 2, growthRatio);
    add("idle_cpu_percent", 2, idleCpuPercent);
  }
  return figures;
}

int run(std::string_view filter) {
  std::vector<Figure> figures = allFigures();
  std::erase_if(
      figures, [&](const Figure& figure) { return figure.name.find(filter) == std::string::npos; });
  for (Figure& figure : figures) {
    const std::optional<double> value = inOwnProcess(figure.measure);
    if (!value) {
      std::fprintf(stderr, "stack_bench: %s could not be measured\n", figure.name.c_str());
      return EXIT_FAILURE;
    }
    figure.value = *value;
  }
  for (const Figure& figure : figures) {
    std::printf("%s: %.*f\n", figure.name.c_str(), figure.decimals, figure.value);
  }
  return EXIT_SUCCESS;
}

}  // namespace
}  // namespace qvl::bench

int main(int argc, char** argv) { return qvl::bench::run(argc > 1 ? argv[1] : ""); }
