#pragma once
// Console capture and fixture files for the level-1 reader tests.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "channels.hpp"

namespace kfftest {

inline std::string fixture(const std::string& name) { return std::string(KFF_FIXTURES) + "/" + name; }

// Binds the console to string streams, turns stops into exceptions and
// closes every channel afterwards.
class KffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utilitylib::bind_console(&in_, &out_, &err_);
    utilitylib::set_throw_on_end(true);
  }
  void TearDown() override {
    utilitylib::close_all_channels();
    utilitylib::bind_console(nullptr, nullptr, nullptr);
    utilitylib::set_throw_on_end(false);
  }
  // The console lines written since the last call.
  std::vector<std::string> lines() {
    std::vector<std::string> result;
    std::istringstream s(out_.str());
    for (std::string line; std::getline(s, line);) result.push_back(line);
    out_.str("");
    return result;
  }
  static std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  }

  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace kfftest
