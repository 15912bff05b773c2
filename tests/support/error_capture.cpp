// Collects the error blocks that the stack prints to standard output.
#include "support/error_capture.h"

#include <mutex>
#include <ostream>
#include <utility>

#include "platform/immortal.h"
#include "platform/simulation.h"

namespace qvl::test {
namespace {

// Stands in for the simulated console: splits each printed block at its labels and stores it until
// a test takes it. A take empties the store, so the texts and the codes of the same blocks cannot
// be had from two takes in a row; take whole blocks for that.
std::mutex mutex;
Immortal<std::vector<ErrorBlock>> captured;

// The label must occur in the block. The result runs to the block's end, not the field's:
// std::stoi stops by itself behind the number, while the class is cut at its line end.
std::string after(const std::string& block, const std::string& label) {
  return block.substr(block.find(label) + label.size());
}

void capture(const char* text) {
  ErrorBlock block{.printed = text};
  block.ent = std::stoi(after(block.printed, "ent: "));
  block.inst = std::stoi(after(block.printed, "inst: "));
  block.code = std::stoi(after(block.printed, "errcode: "));
  block.value = std::stoi(after(block.printed, "errval: "));
  block.errorClass = after(block.printed, "errcls: ");
  block.errorClass.resize(block.errorClass.find('\n'));
  block.text = after(block.printed, "errdesc: ");
  block.text.pop_back();

  // Locked only now, as the parsing above touches nothing shared.
  const std::lock_guard lock(mutex);
  captured->push_back(std::move(block));
}

template <typename Field>
std::vector<Field> takeField(Field ErrorBlock::* field) {
  std::vector<Field> fields;
  for (const ErrorBlock& block : takeErrors()) fields.push_back(block.*field);
  return fields;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ErrorBlock& block) {
  return out << block.printed;
}

void captureErrors() { platform::simulatedConsole = capture; }

void discardErrors() {
  platform::simulatedConsole = [](const char*) {};
}

std::vector<ErrorBlock> takeErrors() {
  const std::lock_guard lock(mutex);
  return std::exchange(*captured, {});
}

std::vector<std::string> takeErrorTexts() { return takeField(&ErrorBlock::text); }

std::vector<int> takeErrorCodes() { return takeField(&ErrorBlock::code); }

}  // namespace qvl::test
