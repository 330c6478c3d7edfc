#include "reference/adaptive_quadrature.h"

#include <gtest/gtest.h>

#include <atomic>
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

// A budget ends the quadrature before it is overspent, and the flag ends nested quadratures within the
// interval that reads it: each inner quadrature that starts after it evaluates nothing.
TEST(AdaptiveQuadrature, EndsUnconvergedWhenTheBudgetIsSpentOrTheFlagIsSet) {
  WorkBudget budget(150);
  const QuadratureResult spent =
      Integrate([](long double x) { return 1 / std::sqrt(x); }, 0, 1, {1e-18L, 0, 4000}, {}, {&budget});
  EXPECT_FALSE(spent.converged);
  EXPECT_LE(spent.evaluations, 150);
  EXPECT_GT(spent.evaluations, 150 - 30);  // a halving takes 30
  EXPECT_TRUE(budget.Ended());
  EXPECT_FALSE(budget.Stopped());

  std::atomic<bool> stop = false;
  WorkBudget flagged(1'000'000'000, &stop);
  long long evaluations = 0;
  auto inner = [&](long double y) {
    if (++evaluations == 100) stop = true;
    return 1 / std::sqrt(y);
  };
  const QuadratureResult outer = Integrate(
      [&](long double x) {
        return Integrate(inner, 0, x, {1e-18L, 0, 4000}, {}, {&flagged}).value;
      },
      0, 1, {1e-18L, 0, 4000}, {}, {&flagged, 0});
  EXPECT_FALSE(outer.converged);
  EXPECT_LE(evaluations, 100 + 15);
  EXPECT_TRUE(flagged.Stopped());

  const QuadratureResult afterwards = Integrate(inner, 0, 1, {1e-10L}, {}, {&flagged});
  EXPECT_EQ(afterwards.evaluations, 0);
  EXPECT_FALSE(afterwards.converged);
}

}  // namespace
}  // namespace kelvor::reference
