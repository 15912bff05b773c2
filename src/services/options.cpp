// The command line of a program that starts the system services itself.
#include "services/options.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "services/error_log.h"

namespace qvl {
namespace {

constexpr char kLogFile = 'o';
constexpr char kStackId = 's';
constexpr char kUsage = '?';  // also the answer to whatever is not understood

struct Option {
  char letter;
  const char* value = nullptr;
};

// Takes the next option, with its value, off the front of `rest`.
std::optional<Option> nsGetOpt(std::span<const char* const>& rest) {
  const auto take = [&rest]() -> const char* {
    if (rest.empty()) return nullptr;
    const char* first = rest.front();
    rest = rest.subspan(1);
    return first;
  };

  const char* argument = take();
  const std::string_view text = argument != nullptr ? argument : "";
  if (text.empty() || text == "--") return std::nullopt;
  if (text.size() < 2 || text[0] != '-') return Option{kUsage};
  const char letter = text[1];
  if (letter != kLogFile && letter != kStackId && letter != kUsage) return Option{kUsage};
  const char* value = text.size() > 2 ? argument + 2 : take();
  return value != nullptr ? Option{letter, value} : Option{kUsage};
}

void nsUsage() {
  SPrint("usage: sstest [-o <log file>] [-s <stack id>] [-?]\n");
  SPrint("       -o <log file> -- ouput log file\n");
  SPrint("       -s <stack id> -- Stack Id\n");
  SPrint("       -?            -- print this menu\n");
}

}  // namespace

Options nsParseOpts(std::span<const char* const> arguments) {
  Options options;
  std::span rest = arguments.subspan(arguments.empty() ? 0 : 1);
  while (const std::optional<Option> option = nsGetOpt(rest)) {
    if (option->letter == kUsage) {
      nsUsage();
    } else if (option->letter == kStackId) {
      options.procId = static_cast<U16>(std::strtol(option->value, nullptr, 0));
    } else if (!openLogOutput(option->value)) {
      break;
    }
  }
  return options;
}

}  // namespace qvl
