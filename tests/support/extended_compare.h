#pragma once
// long double comparisons for GoogleTest: its EXPECT_NEAR goes through double and drops the bits we care
// about.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelvor::test {

// "%.21Lg" of a value, for failure messages.
std::string Show(long double value);

// A value written with `digits` significant digits, in the shorter of fixed and scientific notation: with 25,
// the precision at which stored constants are given, "0.1047197533333333333357843".
std::string Digits(long double value, int digits);

// Holds when `actual` rounded to as many significant digits as `expected` has is `expected`
// ("1909.86" asks for six digits, "2.095828e-6" for seven).
::testing::AssertionResult RoundsTo(long double actual, std::string_view expected);

// Holds when the two values are the same 80 bits: equal, with the same sign of zero (or the same NaN).
::testing::AssertionResult SameBits(long double actual, long double expected);

// The promise of ShortestText: its text reads back to `value` bit for bit, and it is no longer than the
// 21-digit text whenever that one reads back too. ParseNumber is not correctly rounded, so for a few values
// the shortest text that reads back is longer, and for a very few none of up to 38 digits does: then the
// 21-digit text stands.
::testing::AssertionResult ShortestTextReadsBack(long double value);

// Holds when |actual - expected| <= tolerance * |expected|.
::testing::AssertionResult RelativelyNear(long double actual, long double expected, long double tolerance);

// Holds when |actual - expected| <= tolerance.
::testing::AssertionResult AbsolutelyNear(long double actual, long double expected, long double tolerance);

}  // namespace kelvor::test
