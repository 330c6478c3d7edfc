#include "tests/support/extended_compare.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "design/numeric_text.h"

namespace kelvor::test {

std::string Show(long double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", value);
  return buffer;
}

std::string Digits(long double value, int digits) {
  char buffer[80];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return std::string(buffer, end.ptr);
}

namespace {

int SignificantDigits(std::string_view number) {
  int digits = 0;
  bool leading = true;
  for (char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

std::string Scientific(long double value, int significantDigits) {
  char buffer[80];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                 significantDigits - 1);
  return std::string(buffer, end.ptr);
}

}  // namespace

::testing::AssertionResult RoundsTo(long double actual, std::string_view expected) {
  long double expectedValue = 0;
  std::from_chars(expected.data(), expected.data() + expected.size(), expectedValue);
  const int digits = SignificantDigits(expected);
  const std::string shown = Scientific(actual, digits);
  if (shown == Scientific(expectedValue, digits)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << " rounds to " << shown << ", not " << expected;
}

::testing::AssertionResult SameBits(long double actual, long double expected) {
  // The value is the first ten bytes of the object; the rest is padding.
  if (std::memcmp(&actual, &expected, 10) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << " is not bit for bit " << Show(expected);
}

::testing::AssertionResult RelativelyNear(long double actual, long double expected, long double tolerance) {
  if (std::fabs(actual - expected) <= tolerance * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << Show(actual) << " is not within " << Show(tolerance) << " (relative) of " << Show(expected);
}

::testing::AssertionResult ShortestTextReadsBack(long double value) {
  const std::string text = ShortestText(value);
  const std::string full = ToChars(value, std::chars_format::scientific, 20);
  const bool fullReadsBack = ReadsBackTo(full, value);
  if (text == full && !fullReadsBack) return ::testing::AssertionSuccess();
  if (!ReadsBackTo(text, value))
    return ::testing::AssertionFailure() << text << " does not read back to " << Show(value);
  if (fullReadsBack && text.size() > full.size()) {
    return ::testing::AssertionFailure() << text << " is longer than " << full << ", which reads back";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AbsolutelyNear(long double actual, long double expected, long double tolerance) {
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Show(actual) << " is not within " << Show(tolerance) << " of "
                                       << Show(expected) << " (off by " << Show(actual - expected) << ")";
}

}  // namespace kelvor::test
