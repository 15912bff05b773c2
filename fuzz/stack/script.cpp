// Reading, writing and mutating the input of the stack fuzzer.
#include "stack/script.h"

#include <algorithm>
#include <random>

#include "qvl_isdn/call_control.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace qvl::test {
namespace {

constexpr std::size_t kStepHeader = 4;
constexpr std::size_t kMaxOctets = 255;
constexpr std::size_t kMaxSteps = 40;

// Well-formed elements, in the order in which a message has them.
constexpr std::array kElements{
    "A1",                                // Sending complete
    "A0",                                // More data
    "B0",                                // Congestion level
    "01 01 C0",                          // Change status: a channel in service
    "01 01 C1",                          //   in maintenance
    "01 01 C2",                          //   out of service
    "01 01 80",                          //   the interface in service
    "01 01 82",                          //   out of service
    "04 03 80 90 A3",                    // Bearer capability: speech, A-law
    "04 03 80 90 A2",                    //   mu-law
    "04 02 88 90",                       //   64 kbit/s
    "04 02 88 93",                       //   384 kbit/s
    "04 02 88 95",                       //   1536 kbit/s
    "04 03 88 98 82",                    //   twice 64 kbit/s
    "04 04 88 C0 C2 E6",                 //   packet mode
    "04 02 A8 80",                       //   signalling only
    "08 02 80 90",                       // Cause: normal clearing
    "08 02 80 91",                       //   user busy
    "08 02 80 9E",                       //   answer to STATUS ENQUIRY
    "08 02 82 AC",                       //   channel not available
    "08 02 80 E5",                       //   wrong state
    "10 02 31 32",                       // Call identity
    "14 01 00",                          // Call state: null
    "14 01 01",                          //   call initiated
    "14 01 07",                          //   call received
    "14 01 0A",                          //   active
    "14 01 13",                          //   release request
    "14 01 3D",                          //   restart request
    "18 03 A9 83 81",                    // Channel identification: 1, exclusive
    "18 03 A9 83 82",                    //   2
    "18 03 A1 83 81",                    //   1, preferred
    "18 04 A9 83 01 82",                 //   1 and 2
    "18 04 E9 80 83 81",                 //   1 of interface 0
    "18 04 E9 81 83 81",                 //   1 of interface 1
    "18 04 E1 82 83 81",                 //   1 of interface 2, preferred
    "18 02 E8 81",                       //   all of interface 1
    "18 05 A9 93 00 00 3F",              //   a map of a T1
    "18 06 A9 93 00 00 00 06",           //   a map of an E1
    "18 03 A9 86 81",                    //   an H0 channel
    "18 01 A3",                          //   any
    "18 01 AC",                          //   the D channel
    "18 01 89",                          //   B1
    "18 01 82",                          //   B2, preferred
    "18 01 83",                          //   any of basic rate
    "18 01 80",                          //   none
    "18 01 8C",                          //   the D channel of basic rate
    "1C 09 91 A1 06 02 01 01 02 01 00",  // Facility
    "1E 02 80 88",                       // Progress indicator: in-band information
    "1E 02 80 81",                       //   not end to end
    "27 01 80",                          // Notification indicator
    "28 02 48 69",                       // Display
    "2C 02 31 32",                       // Keypad facility
    "32 01 C3",                          // Information request
    "34 01 40",                          // Signal
    "3A 04 31 32 33 34",                 // Service profile identification
    "3B 02 81 81",                       // Endpoint identifier
    "6C 04 00 80 35 36",                 // Calling party number
    "70 05 81 31 32 33 34",              // Called party number
    "78 04 A1 32 38 38",                 // Transit network selection
    "79 01 80",                          // Restart indicator: channels
    "79 01 86",                          //   the interface
    "79 01 87",                          //   all interfaces
    "7C 02 88 90",                       // Low layer compatibility
    "7D 02 91 81",                       // High layer compatibility
    "7E 03 04 48 69",                    // User-user
};

class Mutator {
 public:
  Mutator(Script& script, unsigned seed) : script_(script), steps_(script.steps), dice_(seed) {}

  void mutate() {
    do {
      mutateOnce();
    } while (oneIn(2));
    if (steps_.size() > kMaxSteps) steps_.resize(kMaxSteps);
  }

 private:
  unsigned below(std::size_t limit) { return dice_() % limit; }
  bool oneIn(unsigned count) { return below(count) == 0; }
  U8 anyOctet() { return below(256); }
  auto anyPlace() { return oneIn(2) ? steps_.end() : steps_.begin() + below(steps_.size() + 1); }

  void mutateOnce() {
    if (oneIn(6)) return mutatePlan();
    if (steps_.empty() || oneIn(2)) {
      steps_.insert(anyPlace(), newStep());
      return;
    }
    const auto step = steps_.begin() + below(steps_.size());
    switch (below(8)) {
      case 0: steps_.erase(step); break;
      case 1: steps_.insert(anyPlace(), Step(*step)); break;
      case 2: step->target ^= 1 << below(8); break;
      case 3: step->detail = anyOctet(); break;
      case 4: step->octets = elementsOf(step->detail); break;
      case 5: addElement(step->octets, hex(kElements[below(kElements.size())])); break;
      default: scramble(step->octets);
    }
  }

  void mutatePlan() {
    U8& octet = script_.plan[oneIn(3) ? 0 : below(script_.plan.size())];
    octet = oneIn(2) ? anyOctet() : octet ^ 1 << below(8);
  }

  Step newStep() {
    const Act act = Act(below(oneIn(3) ? raw(Act::Count) : raw(Act::Ticks)));
    // Most steps concern a link and call that the script already deals with.
    const U8 target =
        steps_.empty() || oneIn(4) ? anyOctet() & anyOctet() : steps_[below(steps_.size())].target;
    if (act > Act::Request) return {act, target, anyOctet(), {U8(below(4))}};
    const U8 message = oneIn(8) ? QVL_MSG_SETUP : below(QVL_MSG_REGISTER + 1);
    return {act, target, message, elementsOf(message)};
  }

  // Usually the elements that the message needs, and sometimes one more.
  Octets elementsOf(U8 message) {
    Octets octets;
    for (const U8 id : usualElements(message)) {
      if (oneIn(8)) continue;
      Octets element;
      while (element.empty() || element[0] != id) element = hex(kElements[below(kElements.size())]);
      addElement(octets, element);
    }
    if (oneIn(3)) addElement(octets, hex(kElements[below(kElements.size())]));
    return octets;
  }

  static Octets usualElements(U8 message) {
    switch (message % (QVL_MSG_REGISTER + 1)) {
      case QVL_MSG_SETUP: return hex("04 18 70");
      case QVL_MSG_ALERTING:
      case QVL_MSG_CALL_PROCEEDING:
      case QVL_MSG_CONNECT:
      case QVL_MSG_SETUP_ACK:
      case QVL_MSG_RESUME_ACK:
      case QVL_MSG_RETRIEVE:
      case QVL_MSG_RETRIEVE_ACK: return hex("18");
      case QVL_MSG_PROGRESS: return hex("1E");
      case QVL_MSG_SUSPEND:
      case QVL_MSG_RESUME: return hex("10");
      case QVL_MSG_USER_INFORMATION: return hex("7E");
      case QVL_MSG_CONGESTION_CONTROL: return hex("B0 08");
      case QVL_MSG_INFORMATION: return hex("70");
      case QVL_MSG_NOTIFY: return hex("27");
      case QVL_MSG_STATUS: return hex("08 14");
      case QVL_MSG_FACILITY:
      case QVL_MSG_FACILITY_ACK:
      case QVL_MSG_REGISTER: return hex("1C");
      case QVL_MSG_SERVICE:
      case QVL_MSG_SERVICE_ACK: return hex("01 18");
      case QVL_MSG_RESTART:
      case QVL_MSG_RESTART_ACK: return hex("18 79");
      case QVL_MSG_DISCONNECT:
      case QVL_MSG_RELEASE:
      case QVL_MSG_RELEASE_COMPLETE:
      case QVL_MSG_SUSPEND_REJECT:
      case QVL_MSG_RESUME_REJECT:
      case QVL_MSG_HOLD_REJECT:
      case QVL_MSG_RETRIEVE_REJECT: return hex("08");
      default: return {};
    }
  }

  // In its place by identifier; an element of one octet goes first.
  static void addElement(Octets& octets, const Octets& element) {
    std::size_t at = 0;
    while (element.size() > 1 && at + 1 < octets.size()) {
      const bool single = (octets[at] & 0x80) != 0;
      if (!single && octets[at] > element[0]) break;
      at += single ? 1 : 2 + octets[at + 1];
    }
    octets.insert(octets.begin() + std::min(at, octets.size()), element.begin(), element.end());
  }

  static void scramble(Octets& octets) {
    const std::size_t size = std::clamp<std::size_t>(octets.size(), 1, kMaxOctets);
    octets.resize(kMaxOctets);
    octets.resize(LLVMFuzzerMutate(octets.data(), size, kMaxOctets));
  }

  Script& script_;
  std::vector<Step>& steps_;
  std::mt19937 dice_;
};

}  // namespace

Script::Script(std::span<const U8> input) {
  const auto take = [&input](std::size_t count) {
    const std::span<const U8> taken = input.first(std::min(count, input.size()));
    input = input.subspan(taken.size());
    return taken;
  };
  std::ranges::copy(take(plan.size()), plan.begin());
  while (input.size() >= kStepHeader) {
    const std::span<const U8> header = take(kStepHeader);
    const std::span<const U8> rest = take(header[3]);
    steps.push_back(
        {Act(header[0] % raw(Act::Count)), header[1], header[2], {rest.begin(), rest.end()}});
  }
}

Octets Script::octets() const {
  Octets all(plan.begin(), plan.end());
  for (const Step& step : steps) {
    const U8 length = std::min(step.octets.size(), kMaxOctets);
    all.insert(all.end(), {raw(step.act), step.target, step.detail, length});
    all.insert(all.end(), step.octets.begin(), step.octets.begin() + length);
  }
  return all;
}

void Script::mutate(unsigned seed) { Mutator(*this, seed).mutate(); }

}  // namespace qvl::test
