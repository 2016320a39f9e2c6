#pragma once
// Console capture for tests of routines that write lines, read answers or
// end the run: standard input, output and error bound to strings for one
// scope, so that one test can run several cases each on a fresh console.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "channels.hpp"

namespace utilitylib_test {

struct console {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  explicit console(const std::string& input = "") : in(input) {
    utilitylib::bind_console(&in, &out, &err);
    utilitylib::set_throw_on_end(true);
  }
  ~console() {
    utilitylib::close_all_channels();
    utilitylib::bind_console(nullptr, nullptr, nullptr);
    utilitylib::set_throw_on_end(false);
  }
  console(const console&) = delete;
  console& operator=(const console&) = delete;
};

// Runs a call that must end the run and gives its exit status, or -1 when the
// call returned normally.
inline int end_status(const std::function<void()>& call) {
  try {
    call();
  } catch (const utilitylib::process_end& e) {
    return e.status;
  }
  return -1;
}

// A free-form integer: right-justified in 11 columns.
inline std::string i11(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%11d", v);
  return buf;
}

}  // namespace utilitylib_test
