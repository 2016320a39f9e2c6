/*
 * Checks that a level sets exactly one of eight flags, and that each termination code writes its
 * own line before the run ends.
 */
#include "tervok_Kelvanor/dialogue.hpp"

#include <gtest/gtest.h>

#include "support/console.hpp"

namespace {

TEST(PanelFlag, OnlyTheFlagOfTheAskedLevelIsSet) {
  struct Case {
    int level;
    int step;  // the flag set, from 1
  };
  // Levels outside 1 to 8 count as the nearest step of the chain.
  const Case cases[] = {{1, 1}, {5, 5}, {8, 8}, {9, 8}, {10, 8}, {2147483647, 8},
                        {0, 1}, {-3, 1}, {-2147483647 - 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::array<std::int32_t, 8> iselpa{};
    tervok::set_panel_flag(c.level, iselpa);
    // All eight entries are compared, so a stray second flag fails too: level 9 must set entry 8
    // alone.
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(iselpa[i - 1], i == c.step ? 1 : 0) << i;
  }
}

TEST(Termination, EachCodeWritesItsText) {
  const char* texts[] = {
      "tervok_Kelvanor    NORMAL TERMINATION                      ",
      "tervok_Kelvanor*** ABORTED !  NO N1 FILE                ***",
      "tervok_Kelvanor*** ABORTED ! POSITION BEFORE EPOCH      ***",
      "tervok_Kelvanor*** ABORTED ! POSITION AFTER EPOCH       ***",
  };
  // EXPECT_STOP needs a bound console, whose thrown ends also let one test go through all four
  // codes.
  tervok_test::console con;
  for (int code = 0; code < 4; ++code) {
    SCOPED_TRACE(code);
    con.err.str("");
    EXPECT_STOP(tervok::terminate_run(code), texts[code]);
  }
}

}  // namespace
