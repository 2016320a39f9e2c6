/*
 * Builds a path in the system's temporary directory from the prefix, process number and current
 * test, empties and creates it on construction, and deletes it on destruction.
 */
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

namespace tervok_test {

namespace {
std::filesystem::path folder_name(std::string_view prefix) {
  std::string name(prefix);
  name += "_" + std::to_string(::getpid());
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name += std::string("_") + info->test_suite_name() + "_" + info->name();
  }
  for (char& c : name) {
    // Names of parameterized tests contain '/', which would nest folders: A/B_C/0 becomes A_B_C_0.
    if (c == '/') c = '_';
  }
  return std::filesystem::temp_directory_path() / name;
}
}  // namespace

scratch_folder::scratch_folder(std::string_view prefix) : std::filesystem::path(folder_name(prefix)) {
  std::filesystem::remove_all(*this);
  std::filesystem::create_directories(*this);
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(*this, ignored);
}

std::string scratch_folder::file(std::string_view name) const { return (*this / name).string(); }

}  // namespace tervok_test
