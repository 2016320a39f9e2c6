#pragma once
// A folder of its own for one test: made empty when the test starts, removed
// with everything in it when the test ends. Its name holds the process number
// and the test's names, so that tests run side by side never share one.

#include <filesystem>
#include <string>
#include <string_view>

namespace tervok_test {

class scratch_folder : public std::filesystem::path {
 public:
  explicit scratch_folder(std::string_view prefix);
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  // The path of a file in the folder.
  std::string file(std::string_view name) const;
};

}  // namespace tervok_test
