#pragma once
// Fields of the free-form records that the tests expect.

#include <cstdio>
#include <string>

namespace tervok_test {

// A free-form integer: right-justified in 11 columns.
inline std::string i11(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%11d", v);
  return buf;
}

}  // namespace tervok_test
