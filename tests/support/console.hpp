#pragma once
// The console of the tests: standard input, output and the error stream bound
// to strings, stops and fatal errors thrown as utilitylib::process_end, so
// that every line written and every end of the run can be compared exactly.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace tervok_test {

// Binds the console to its three streams for its lifetime. On teardown every
// file channel is closed and the console written out, then the binding in
// force before it is restored (none: the process's own streams).
class console {
 public:
  explicit console(const std::string& input = "");
  ~console();
  console(const console&) = delete;
  console& operator=(const console&) = delete;

  // Replaces what standard input has left to read.
  void input(const std::string& text);

  // The binding in force, or null.
  static console* current();

  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;

 private:
  console* previous_;
};

// Runs a call that must end the run and gives its exit status, or -1 when the
// call returned normally.
int end_status(const std::function<void()>& call);

// Success when the call ends the run through a stop (exit status 0) whose
// lines on the error stream are exactly "STOP " and the text.
::testing::AssertionResult ends_by_stop(const std::function<void()>& call, std::string_view text);

// Success when the call ends the run with the exit status.
::testing::AssertionResult ends_with_status(const std::function<void()>& call, int status);

// A fixture whose every test runs on a console of its own.
class ConsoleTest : public ::testing::Test {
 protected:
  static int end_status(const std::function<void()>& call) { return tervok_test::end_status(call); }

  console console_;
  std::istringstream& in_ = console_.in;
  std::ostringstream& out_ = console_.out;
  std::ostringstream& err_ = console_.err;
};

}  // namespace tervok_test

// The statement must end the run through a stop that writes "STOP " and the
// text on the error stream, and nothing else there.
#define EXPECT_STOP(statement, text) \
  EXPECT_TRUE(::tervok_test::ends_by_stop([&] { statement; }, (text)))

// The statement must end the run with the exit status (2 for a fatal error).
#define EXPECT_FATAL(statement, status) \
  EXPECT_TRUE(::tervok_test::ends_with_status([&] { statement; }, (status)))
