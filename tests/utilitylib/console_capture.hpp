#pragma once
// A test fixture that binds the console to string streams, so that every
// line written and every end of the process can be compared exactly.

#include <gtest/gtest.h>

#include <sstream>

#include "channels.hpp"

class ConsoleCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    utilitylib::bind_console(&in_, &out_, &err_);
    utilitylib::set_throw_on_end(true);
  }
  void TearDown() override {
    utilitylib::set_throw_on_end(false);
    utilitylib::bind_console(nullptr, nullptr, nullptr);
  }
  // Runs f and returns the exit status it ends the process with, or -1 when
  // it returns normally.
  template <class F>
  static int end_status(F f) {
    try {
      f();
    } catch (const utilitylib::process_end& e) {
      return e.status;
    }
    return -1;
  }
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};
