#include "reference/adaptive_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

using test::RelativelyNear;

// The 15-point Kronrod rule integrates polynomials up to degree 22 exactly: one wrong digit in a node or a
// weight shows here.
TEST(AdaptiveQuadrature, KronrodRuleIsExactForPolynomialsUpToDegree22) {
  for (int degree = 0; degree <= 22; ++degree) {
    const QuadratureResult result =
        Integrate([degree](long double x) { return std::pow(x, degree); }, 0, 1, {1e-30L, 0, 1});
    EXPECT_TRUE(RelativelyNear(result.value, 1.0L / (degree + 1), 1e-16L)) << "x^" << degree;
  }
}

// Integrands that a single rule cannot take: a logarithmic end singularity, a peak at a split point, a
// function that cancels to nearly nothing (its tolerance is against the integral of |f|).
TEST(AdaptiveQuadrature, ConvergesToTheToleranceOnHardIntegrands) {
  struct Case {
    const char* what;
    long double (*f)(long double);
    long double a, b, split, exact;
  };
  const Case rows[] = {
      {"ln x on 0..1", [](long double x) { return std::log(x); }, 0, 1, 2, -1},
      {"|x - 1/3|^(1/2) split at 1/3", [](long double x) { return std::sqrt(std::fabs(x - 1 / 3.0L)); }, 0, 1,
       1 / 3.0L, 2 / 3.0L * (std::pow(1 / 3.0L, 1.5L) + std::pow(2 / 3.0L, 1.5L))},
      {"x ln x on 0..1", [](long double x) { return x * std::log(x); }, 0, 1, 2, -0.25L},
  };
  for (const Case& row : rows) {
    const QuadratureResult result = Integrate(row.f, row.a, row.b, {1e-10L, 0, 4000}, {row.split});
    EXPECT_TRUE(result.converged) << row.what;
    EXPECT_TRUE(RelativelyNear(result.value, row.exact, 1e-10L)) << row.what;
    EXPECT_LE(std::fabs(result.value - row.exact), result.error)
        << row.what << ": the estimate bounds the error";
  }
  const QuadratureResult cancelling =
      Integrate([](long double x) { return std::sin(x); }, 0, 2 * 3.141592653589793238462643L, {1e-10L});
  EXPECT_TRUE(cancelling.converged);
  EXPECT_LT(std::fabs(cancelling.value), 1e-12L);
}

TEST(AdaptiveQuadrature, StopsAtTheIntervalBudgetAndSaysSo) {
  const QuadratureResult result =
      Integrate([](long double x) { return 1 / std::sqrt(x); }, 0, 1, {1e-18L, 0, 10});
  EXPECT_FALSE(result.converged);
}

}  // namespace
}  // namespace kelvor::reference
