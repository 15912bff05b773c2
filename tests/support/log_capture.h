// Reads what the stack writes to its log output.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "services/error_log.h"

namespace qvl::test {

// Opens the log output on a temporary file. It stays open to the end of the process.
class LogCapture {
 public:
  LogCapture() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qvl_log_" + std::to_string(getpid()));
    openLogOutput(path.c_str());
    file_.open(path, std::ios::binary);
    std::filesystem::remove(path);
  }

  // The text since the last take.
  std::string take() { return {std::istreambuf_iterator<char>(file_), {}}; }

 private:
  std::ifstream file_;
};

}  // namespace qvl::test
