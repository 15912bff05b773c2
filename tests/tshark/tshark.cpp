// Hands D-channel frames to tshark, in a capture file.
#include "tshark/tshark.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scope_exit.h"

namespace qvl::test {
namespace {

const std::string kMalformed = "_ws.malformed";
const std::string kWarning = "_ws.expert.message";

// Writes the raw octets of each value, so the argument's type sets the field's width: U16{2} takes
// two octets.
template <typename... Values>
void write(std::ofstream& file, Values... values) {
  (file.write(reinterpret_cast<const char*>(&values), sizeof values), ...);
}

// The pcap format, in this machine's byte order; the magic number tells the reader which.
void writeCapture(const std::filesystem::path& path, std::span<const Octets> frames) {
  constexpr U32 kMagic = 0xA1B2C3D4;
  constexpr U32 kSnapLength = 0xFFFF;
  constexpr U32 kLinkTypeLapd = 203;
  std::ofstream file(path, std::ios::binary);
  write(file, kMagic, U16{2}, U16{4}, U32{0}, U32{0}, kSnapLength, kLinkTypeLapd);
  U32 seconds = 0;
  for (const Octets& frame : frames) {
    const auto length = static_cast<U32>(frame.size());
    // The record header: seconds, microseconds, octets captured, octets on the line. Each frame
    // gets a second of its own, from 1 on.
    write(file, ++seconds, U32{0}, length, length);
    for (const U8 octet : frame) write(file, octet);
  }
}

std::string outputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  for (int next = std::fgetc(pipe); next != EOF; next = std::fgetc(pipe)) {
    output += static_cast<char>(next);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return output;
}

}  // namespace

std::vector<Dissection> dissect(std::span<const Octets> frames,
                                const std::set<std::string>& fields) {
  const std::filesystem::path capture =
      std::filesystem::temp_directory_path() / ("qvl_capture_" + std::to_string(getpid()));
  // Set up before the file is written, so that the file is removed on each way out of the
  // function.
  const ScopeExit removeCapture([&] { std::filesystem::remove(capture); });
  writeCapture(capture, frames);

  std::set<std::string> columns = fields;
  columns.insert({kMalformed, kWarning});
  std::string command = "tshark -n -T fields -r '" + capture.string() + "'";
  // The set's sorted order fixes the order of the -e options; the loop that reads the values walks
  // the same set and relies on it.
  for (const std::string& column : columns) command += " -e " + column;

  std::istringstream lines(outputOf(command));
  std::vector<Dissection> dissections(frames.size());
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    std::string line;
    EXPECT_TRUE(std::getline(lines, line)) << "no output for frame " << frame;
    std::istringstream values(line);
    // An absent field leaves nothing between its tabs and becomes an empty string.
    for (const std::string& column : columns)
      std::getline(values, dissections[frame][column], '\t');
    for (const std::string& complaint : {kMalformed, kWarning}) {
      // Takes the column out, so that the caller gets only the fields asked for. The key is there
      // because the loop above entered each column, even for a missing line.
      EXPECT_EQ(dissections[frame].extract(complaint).mapped(), "") << "frame " << frame;
    }
  }
  return dissections;
}

Octets inIFrame(const Octets& message) {
  // Address 00 01 is SAPI 0 and TEI 0 with the end bit; control 00 00 has both sequence numbers at
  // 0.
  Octets frame = hex("00 01 00 00");
  frame.insert(frame.end(), message.begin(), message.end());
  return frame;
}

}  // namespace qvl::test
