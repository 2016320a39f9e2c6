/*
 * Redirects the library's console to string streams while a console object lives, and turns the
 * end of a run into a value that assertions can compare. Consoles nest: each keeps the one bound
 * before it and puts it back, so they must be destroyed in reverse order of construction. The
 * checks run a call, catch process_end and judge its status; the one for stops also reads the
 * error stream of the current console.
 */
#include "support/console.hpp"

#include "utilitylib/channels.hpp"

namespace tervok_test {

namespace {
console* bound = nullptr;
}  // namespace

console::console(const std::string& input) : in(input), previous_(bound) {
  utilitylib::bind_console(&in, &out, &err);
  utilitylib::set_throw_on_end(true);
  bound = this;
}

console::~console() {
  try {
    // Channels close while this console is still bound, and a process_end is caught here because
    // an exception leaving the destructor would terminate the whole test process.
    utilitylib::close_all_channels();
  } catch (const utilitylib::process_end& e) {
    ADD_FAILURE() << "closing the channels ended the run with status " << e.status << ":\n"
                  << err.str();
  }
  bound = previous_;
  if (previous_ != nullptr) {
    utilitylib::bind_console(&previous_->in, &previous_->out, &previous_->err);
  } else {
    utilitylib::bind_console(nullptr, nullptr, nullptr);
    utilitylib::set_throw_on_end(false);
  }
}

void console::input(const std::string& text) {
  in.str(text);
  // str() leaves the state flags alone, so an end of file reached earlier would keep the new text
  // from being read.
  in.clear();
}

console* console::current() { return bound; }

int end_status(const std::function<void()>& call) {
  try {
    call();
  } catch (const utilitylib::process_end& e) {
    return e.status;
  }
  return -1;
}

::testing::AssertionResult ends_with_status(const std::function<void()>& call, int status) {
  const int got = end_status(call);
  if (got == status) return ::testing::AssertionSuccess();
  if (got == -1) return ::testing::AssertionFailure() << "the statement returned normally";
  return ::testing::AssertionFailure() << "the run ended with status " << got << ", not " << status;
}

::testing::AssertionResult ends_by_stop(const std::function<void()>& call, std::string_view text) {
  console* c = console::current();
  if (c == nullptr) return ::testing::AssertionFailure() << "no console is bound";
  const std::size_t before = c->err.str().size();
  const int got = end_status(call);
  if (got == -1) return ::testing::AssertionFailure() << "the statement returned normally";
  const std::string written = c->err.str().substr(before);
  const std::string want = "STOP " + std::string(text) + "\n";
  if (got != 0 || written != want) {
    return ::testing::AssertionFailure()
           << "the run ended with status " << got << " and the error stream\n  \"" << written
           << "\"\nnot with status 0 and\n  \"" << want << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tervok_test
