#pragma once
// A test fixture whose console is bound to string streams and whose stops
// throw, so that a test reads the exact lines of a run.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "channels.hpp"
#include "time_state.hpp"

namespace meridlib_test {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utilitylib::bind_console(&in_, &out_, &err_);
    utilitylib::set_throw_on_end(true);
    // Every test starts as a fresh run: no time state, no dipole warning yet.
    meridlib::reset_time_state();
  }
  void TearDown() override {
    utilitylib::set_throw_on_end(false);
    utilitylib::bind_console(nullptr, nullptr, nullptr);
  }

  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  void clear() {
    out_.str("");
    err_.str("");
  }

  // Runs a call that must end the run; the exit status, or -1 when it returned.
  static int status_of(const std::function<void()>& call) {
    try {
      call();
    } catch (const utilitylib::process_end& end) {
      return end.status;
    }
    return -1;
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace meridlib_test
