#include "calc/fault_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "calc/rounded_math.h"

namespace kelvor {
namespace {

// Inputs the optimiser cannot see through, so each operation really runs at run time, where GCC would
// otherwise be free to compute it after the flags have been read.
long double Opaque(long double value) {
  volatile long double stored = value;
  return stored;
}

std::optional<FloatingPointFault> FaultOf(const std::function<long double()>& step) {
  ClearFaults();
  try {
    (void)step();
  } catch (const FloatingPointError& error) {
    return error.fault();
  }
  return std::nullopt;
}

TEST(FaultCheck, NamesTheFaultOfEachStep) {
  using F = FloatingPointFault;
  const struct {
    const char* what;
    std::function<long double()> step;
    std::optional<F> fault;
  } rows[] = {
      {"1 / 0", [] { return Checked(Opaque(1) / Opaque(0)); }, F::DivisionByZero},
      {"ln 0", [] { return Checked(std::log(Opaque(0))); }, F::DivisionByZero},
      {"0 / 0", [] { return Checked(Opaque(0) / Opaque(0)); }, F::InvalidOperation},
      {"ln -1", [] { return Checked(std::log(Opaque(-1))); }, F::InvalidOperation},
      {"sqrt -1", [] { return Checked(std::sqrt(Opaque(-1))); }, F::InvalidOperation},
      {"1e4000^2", [] { return Checked(Opaque(1e4000L) * Opaque(1e4000L)); }, F::Overflow},
      {"exp 20000", [] { return Checked(std::exp(Opaque(20000))); }, F::Overflow},
      // The correctly rounded functions the calculation takes its logarithms and exponentials from fault as
      // the x87 instructions do.
      {"rounded ln 0", [] { return Checked(rounded::Ln(Opaque(0))); }, F::DivisionByZero},
      {"rounded ln -1", [] { return Checked(rounded::Ln(Opaque(-1))); }, F::InvalidOperation},
      {"rounded log10 0", [] { return Checked(rounded::Log10(Opaque(0))); }, F::DivisionByZero},
      {"rounded log10 -1", [] { return Checked(rounded::Log10(Opaque(-1))); }, F::InvalidOperation},
      {"rounded exp 20000", [] { return Checked(rounded::Exp(Opaque(20000))); }, F::Overflow},
      {"rounded 10^5000", [] { return Checked(rounded::Exp10(Opaque(5000))); }, F::Overflow},
      // Underflow, denormals and inexact results are not faults.
      {"1e-4000^2", [] { return Checked(Opaque(1e-4000L) * Opaque(1e-4000L)); }, std::nullopt},
      {"denormal / 3", [] { return Checked(Opaque(1e-4940L) / Opaque(3)); }, std::nullopt},
      {"exp -20000", [] { return Checked(std::exp(Opaque(-20000))); }, std::nullopt},
      {"rounded exp -20000", [] { return Checked(rounded::Exp(Opaque(-20000))); }, std::nullopt},
      {"rounded 10^-5000", [] { return Checked(rounded::Exp10(Opaque(-5000))); }, std::nullopt},
      {"rounded exp to a subnormal", [] { return Checked(rounded::Exp(Opaque(-11390))); }, std::nullopt},
      // Within one step the fault that causes the others is the one named.
      {"inf - inf after overflow",
       [] {
         const long double big = Opaque(1e4000L) * Opaque(1e4000L);
         return Checked(big - big);
       },
       F::Overflow},
      {"1 / (1 / inf) after overflow",
       [] {
         const long double big = Opaque(1e4000L) * Opaque(1e4000L);
         return Checked(Opaque(1) / (1 / big));
       },
       F::Overflow},
      {"0 * inf after division by zero",
       [] {
         const long double infinite = Opaque(1) / Opaque(0);
         return Checked(infinite * Opaque(0));
       },
       F::DivisionByZero},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FaultOf(row.step), row.fault) << row.what;
  }
}

TEST(FaultCheck, SeesOnlyFaultsSinceTheLastClear) {
  ClearFaults();
  (void)(Opaque(1) / Opaque(0));
  ClearFaults();
  EXPECT_NO_THROW((void)Checked(Opaque(2) * Opaque(3)));
}

TEST(FaultCheck, MessagesAreTheOnesTheUserSees) {
  EXPECT_STREQ(FloatingPointError(FloatingPointFault::InvalidOperation).what(),
               "Invalid floating point operation");
  EXPECT_STREQ(FloatingPointError(FloatingPointFault::DivisionByZero).what(),
               "Floating point division by zero");
  EXPECT_STREQ(FloatingPointError(FloatingPointFault::Overflow).what(), "Floating point overflow");
}

TEST(FaultCheck, CalculationModeIsExtendedPrecisionRoundToNearestAllMasked) {
  SetCalculationFloatingPointMode();
  EXPECT_EQ(X87ControlWord(), CalculationControlWord);
  // 1 + 2^-63 survives only with a 64-bit significand.
  EXPECT_NE(Opaque(1) + Opaque(0x1p-63L), 1.0L);
}

}  // namespace
}  // namespace kelvor
