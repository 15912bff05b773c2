// The GoogleTest fixture for code that needs the system services but no layer task.
// Link qvl_services_fixture.
#pragma once

#include <gtest/gtest.h>

#include "support/bare_services.h"
#include "support/error_capture.h"
#include "support/leak_check.h"
#include "support/virtual_time.h"

namespace qvl::test {

// Runs on virtual time and collects the error blocks. A test fails if it leaks region memory; the
// blocks that it has not taken are printed if it fails.
class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() = default;

  ~ServicesTest() override {
    waitUntilIdle();
    EXPECT_EQ(memory.leaked(), 0) << "octets of the region were not given back";
    for (const ErrorBlock& block : takeErrors()) {
      if (HasFailure()) std::fputs(block.printed.c_str(), stdout);
    }
  }

  LeakCheck memory = start();

 private:
  static LeakCheck start() {
    useVirtualTime();
    captureErrors();
    startServices();
    waitUntilIdle();
    return {};
  }
};

}  // namespace qvl::test
