// The front of a coil's height and wire at 24 V (the most force for the least power) against the brute-force
// front of a 60 x 60 grid of the same ranges: every grid design that no other grid design beats lies within
// 0.5 % of the front (drawn straight between its designs on logarithmic scales), and no design of the front
// is beaten by a grid design by more than 0.5 % in either goal. Slow: some fourteen thousand designs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "calc/fault_check.h"
#include "design/evaluate_design.h"
#include "design/numeric_text.h"
#include "study/coil_sums_cache.h"
#include "study/front_request.h"
#include "study/sweep.h"

namespace kelvor::study {
namespace {

TEST(Front, MatchesTheBruteForceFrontOfAFineGrid) {
  SetCalculationFloatingPointMode();
  FrontRequest request;
  request.search.inputs.Give(InputPlace("U"), NumberInput::Text("24"));
  request.search.varied = {RangeRequest::FromText("H=0.001:0.03"),
                           RangeRequest::FromText("D=0.00002:0.0005")};
  request.goals = GoalRequest::ListFromText("max:F,min:P");
  const FrontAnswer front = Front(ReadFront(request).problem, {0, {}});
  ASSERT_GT(front.designs.size(), 20u);

  struct Point {
    long double F, P;
  };
  std::vector<Point> grid;
  CoilSumsCache sums(64);
  DriveParameters p = ReadFront(request).problem.search.base;
  constexpr std::size_t Count = 60;
  for (std::size_t i = 0; i < Count; ++i) {
    p.H = LinearPoint(0.001L, 0.03L, i, Count);
    for (std::size_t j = 0; j < Count; ++j) {
      p.D = LinearPoint(0.00002L, 0.0005L, j, Count);
      const DesignOutcome outcome = EvaluateDesign(p, {}, sums.Source());
      if (outcome.kind == DesignOutcome::Kind::Calculated)
        grid.push_back({outcome.results.F, outcome.results.P});
    }
  }
  std::sort(grid.begin(), grid.end(),
            [](const Point& a, const Point& b) { return a.F > b.F || (a.F == b.F && a.P < b.P); });
  std::vector<Point> best;
  for (const Point& point : grid) {
    if (best.empty() || point.P < best.back().P) best.push_back(point);
  }

  std::vector<Point> curve;
  for (const FrontDesign& design : front.designs) curve.push_back({design.goals[0], design.goals[1]});
  std::sort(curve.begin(), curve.end(), [](const Point& a, const Point& b) { return a.P < b.P; });
  for (const Point& g : best) {
    if (g.P < curve.front().P || g.P > curve.back().P) {
      // Beyond the front's ends: a design of the front as good within 0.5 %.
      const bool near = std::ranges::any_of(
          curve, [&](const Point& c) { return c.F >= g.F * (1 - 0.005L) && c.P <= g.P * (1 + 0.005L); });
      EXPECT_TRUE(near) << "F " << static_cast<double>(g.F) << " P " << static_cast<double>(g.P);
      continue;
    }
    const auto above = std::ranges::lower_bound(curve, g.P, {}, &Point::P);
    const Point& hi = *above;
    const Point& lo = above == curve.begin() ? hi : *(above - 1);
    const long double t =
        hi.P == lo.P ? 0 : (std::log(g.P) - std::log(lo.P)) / (std::log(hi.P) - std::log(lo.P));
    const long double F = std::exp(std::log(lo.F) + t * (std::log(hi.F) - std::log(lo.F)));
    EXPECT_GE(F, g.F * (1 - 0.005L)) << "F " << static_cast<double>(g.F) << " P " << static_cast<double>(g.P);
  }
  for (const Point& c : curve) {
    for (const Point& g : best) {
      const bool beaten = g.F >= c.F * (1 + 0.005L) && g.P <= c.P;
      const bool beatenInPower = g.P <= c.P * (1 - 0.005L) && g.F >= c.F;
      EXPECT_FALSE(beaten || beatenInPower)
          << "F " << static_cast<double>(c.F) << " P " << static_cast<double>(c.P);
    }
  }
}

}  // namespace
}  // namespace kelvor::study
