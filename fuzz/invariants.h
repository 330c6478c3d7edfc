#pragma once
// What every fuzz target holds the code to, and how it reports a broken invariant: a message on stderr, then
// abort(), which libFuzzer reports as a crash and keeps the input for. The checks are written here again,
// from the documented behaviour, rather than taken from the code under test.

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "calc/fault_check.h"

namespace kelvor::fuzz {

[[noreturn]] inline void Broken(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "broken invariant: %.*s\n  %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) Broken(what, detail);
}

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The same 80 bits: equal, and the same sign of zero. Only finite values reach it.
inline bool SameBits(long double a, long double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

// The caller's floating-point state, which the code under test must hand back as it found it: a set of
// raised flags chosen by the input, and the x87 control word.
class CallerFlags {
 public:
  explicit CallerFlags(unsigned pattern) {
    constexpr int Flags[] = {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW, FE_UNDERFLOW, FE_INEXACT};
    for (std::size_t i = 0; i < std::size(Flags); ++i) {
      if (pattern & (1u << i)) raised_ |= Flags[i];
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(raised_);  // every fault is masked: this only sets the flags
  }

  void RequireUnchanged(std::string_view where) const {
    const int now = std::fetestexcept(FE_ALL_EXCEPT);
    Require(now == raised_, "the caller's floating-point flags are as they were", where);
    Require(X87ControlWord() == CalculationControlWord, "the x87 control word is as it was", where);
  }

 private:
  int raised_ = 0;
};

// The text with every character of code 32 or less taken off both ends.
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// A rejected text's message is "'<trimmed text>' is not a valid floating point value", the whole text quoted
// with each NUL written as \0, so that what(), a C string, still holds all of it.
// Whether `what` is the conversion error of `text`.
inline bool QuotesConversion(const char* what, std::string_view text) {
  std::string quoted = "'";
  for (const char c : Trimmed(text)) {
    if (c == '\0') {
      quoted += "\\0";
    } else {
      quoted += c;
    }
  }
  quoted += "' is not a valid floating point value";
  return std::string_view(what) == quoted;
}

inline void RequireConversionMessage(const char* what, std::string_view text) {
  Require(QuotesConversion(what, text), "the conversion error quotes the whole text", what);
}

}  // namespace kelvor::fuzz
