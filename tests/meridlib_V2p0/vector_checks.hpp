#pragma once
// Vectors of the frame tests: their length and a component-wise comparison.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace frame_checks {

using vec = std::array<float, 3>;

inline double length(const vec& v) {
  const double x = v[0];
  const double y = v[1];
  const double z = v[2];
  return std::sqrt(x * x + y * y + z * z);
}

inline void expect_near(const vec& got, const vec& want, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

}  // namespace frame_checks
