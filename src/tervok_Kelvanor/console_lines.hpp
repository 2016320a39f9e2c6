#pragma once
// The rule lines and the report format that the driver's console blocks share.

#include <string_view>

namespace tervok {

// The separator of console blocks: 72 '-', written as one free-form text.
inline constexpr std::string_view dashes =
    "------------------------------------------------------------------------";
static_assert(dashes.size() == 72);

// The separator of the windows and of the first step: 72 '='.
inline constexpr std::string_view equals =
    "========================================================================";
static_assert(equals.size() == 72);

// The driver's report format: a text and a value, with room for an integer,
// a text and a second value.
inline constexpr std::string_view report_format = "(a,f10.6,a,i6,a,f10.6)";

}  // namespace tervok
