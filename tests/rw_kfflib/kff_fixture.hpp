#pragma once
// Console capture and fixture files for the level-1 reader tests.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"

namespace kfftest {

inline std::string fixture(const std::string& name) { return std::string(KFF_FIXTURES) + "/" + name; }

// The lines of a fixture, to be damaged and written back as a new file.
inline std::vector<std::string> fixture_lines(const std::string& name) {
  std::vector<std::string> result;
  utilitylib::open_channel(4, fixture(name));
  std::string_view rec;
  while (utilitylib::read_record(4, rec) == utilitylib::read_ok) result.emplace_back(rec);
  utilitylib::close_channel(4);
  return result;
}

// Writes lines as a file of the test's temporary folder; returns its path.
inline std::string write_lines(const std::string& name, const std::vector<std::string>& text) {
  const std::string path = ::testing::TempDir() + "/" + name;
  utilitylib::open_channel(4, path);
  for (const std::string& line : text) utilitylib::write_record(4, line);
  utilitylib::close_channel(4);
  return path;
}

// The console bound to string streams with stops as exceptions, and every
// channel closed afterwards.
class KffTest : public tervok_test::ConsoleTest {
 protected:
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
};

}  // namespace kfftest
