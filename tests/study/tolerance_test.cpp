// Designs under tolerances and their sensitivities, against cases whose answers are known in closed form.

#include "study/tolerance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/numeric_text.h"
#include "study/tolerance_request.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

TolerancePlan VoltageOnly(Spread spread, std::uint64_t samples) {
  TolerancePlan plan;
  plan.design = DefaultDesign();
  plan.design.U = 24;
  plan.inputs = {{&DriveParameters::U, nullptr, "U", 2.4L, spread}};  // +-10 %
  plan.results = ResultsAndFigures({});
  plan.samples = samples;
  return plan;
}

// At direct voltage F is proportional to U: with U uniform over 24 V +- 10 %, F's mean is F(24 V) and its
// deviation F(24 V) 0.1 / sqrt(3); with U normal with 2.4 V as three deviations, F(24 V) 0.1 / 3. N does not
// move at all. The Monte Carlo error of a mean is the deviation over sqrt(n): the estimates lie within four
// of them.
TEST(Tolerances, AResultProportionalToAnInputHasItsAnalyticSpread) {
  SetCalculationFloatingPointMode();
  DriveParameters nominal = DefaultDesign();
  nominal.U = 24;
  const long double F0 = EvaluateDesign(nominal).results.F;
  const std::uint64_t n = 4000;
  for (const auto& [spread, relativeDeviation] :
       {std::pair{Spread::Uniform, 0.1L / std::sqrt(3.0L)}, std::pair{Spread::Normal, 0.1L / 3}}) {
    const ToleranceAnswer answer = Tolerances(VoltageOnly(spread, n), {2, {}});
    ASSERT_EQ(answer.samples, n);
    EXPECT_EQ(answer.calculated, n);
    const Spread1D& F = answer.spreads[5];
    const long double sigma = F0 * relativeDeviation;
    EXPECT_EQ(F.count, n);
    EXPECT_LT(std::fabs(F.mean - F0), 4 * sigma / std::sqrt(static_cast<long double>(n)))
        << test::Show(F.mean);
    EXPECT_LT(std::fabs(F.deviation / sigma - 1), 0.05L) << test::Show(F.deviation);
    EXPECT_LT(std::fabs(F.p50 / F0 - 1), 0.01L);
    EXPECT_LT(F.p1, F.p50);
    EXPECT_LT(F.p50, F.p99);
    const Spread1D& N = answer.spreads[0];
    EXPECT_LT(N.deviation / N.mean, 1e-15L);  // the mean's own rounding alone
    EXPECT_TRUE(test::SameBits(N.p1, N.p99));
  }
}

// The yield of F >= 1.05 F(24 V) is the share of U above 25.2 V: a quarter of the uniform spread. Its 95 %
// interval covers it, and the same samples come on any number of threads.
TEST(Tolerances, TheYieldsIntervalCoversTheTrueYieldOnAnyNumberOfThreads) {
  SetCalculationFloatingPointMode();
  TolerancePlan plan = VoltageOnly(Spread::Uniform, 2000);
  const long double F0 = EvaluateDesign(plan.design).results.F;
  plan.limits = {{&DriveResults::F, "F", Relation::AtLeast, 1.05L * F0}};
  const ToleranceAnswer one = Tolerances(plan, {1, {}});
  ASSERT_TRUE(one.yield);
  EXPECT_LE(one.yield->low, 0.25L);
  EXPECT_GE(one.yield->high, 0.25L);
  EXPECT_LT(one.yield->high - one.yield->low, 0.05L);
  const ToleranceAnswer four = Tolerances(plan, {4, {}});
  EXPECT_EQ(four.yield->within, one.yield->within);
  EXPECT_TRUE(test::SameBits(four.spreads[5].mean, one.spreads[5].mean));
  EXPECT_TRUE(test::SameBits(four.spreads[5].p99, one.spreads[5].p99));
}

TEST(Tolerances, TheWilsonIntervalHasItsTextbookValues) {
  // 0 of 10: [0, 0.2775]; 5 of 10: [0.2366, 0.7634] (Wilson, JASA 22 (1927) 209; Newcombe's table).
  const Yield none = WilsonInterval(0, 10), half = WilsonInterval(5, 10);
  EXPECT_EQ(none.low, 0);
  EXPECT_NEAR(static_cast<double>(none.high), 0.2775, 5e-5);
  EXPECT_NEAR(static_cast<double>(half.low), 0.2366, 5e-5);
  EXPECT_NEAR(static_cast<double>(half.high), 0.7634, 5e-5);
}

// N = 4 H (R2 - R1) Lambda / (pi D^2) and R = 2 (R2^2 - R1^2) 2.672e-7 Lambda H / (pi D^4): their
// elasticities to H, D and Lambda are the exponents; an input of 0 (dz, f) has elasticity 0; F to U is 1.
TEST(Sensitivities, ElasticitiesOfPowerLawsAreTheirExponents) {
  SetCalculationFloatingPointMode();
  SensitivityRequest request;
  request.inputs.Give(InputPlace("U"), NumberInput::Text("24"));
  const SensitivityStudy study = ReadSensitivity(request);
  const SensitivityAnswer answer = Sensitivities(study.plan, {2, {}});
  const auto elasticity = [&](std::size_t result, std::string_view input) {
    for (std::size_t i = 0; i < study.plan.inputs.size(); ++i) {
      if (study.plan.inputs[i].name == input) return answer.elasticities[result][i].value();
    }
    ADD_FAILURE() << input;
    return 0.0L;
  };
  const struct {
    std::size_t result;
    const char* input;
    long double exponent;
  } rows[] = {{0, "H", 1},      {0, "D", -2}, {0, "Lambda", 1}, {1, "H", 1}, {1, "D", -4},
              {1, "Lambda", 1}, {5, "U", 1},  {5, "dz", 0},     {5, "f", 0}};
  for (const auto& row : rows) {
    EXPECT_NEAR(static_cast<double>(elasticity(row.result, row.input)), static_cast<double>(row.exponent),
                1e-6)
        << study.plan.results[row.result].name << " to " << row.input;
  }
}

// Morris's screening over the tolerances finds that the supply and the magnet's height move F and that
// neither moves N, which reads the winding alone.
TEST(Sensitivities, ScreeningRanksTheInputsThatMoveAResult) {
  SetCalculationFloatingPointMode();
  SensitivityRequest request;
  request.inputs.Give(InputPlace("U"), NumberInput::Text("24"));
  request.tolerances = {ToleranceRequest::FromText("U=+-10%"),
                        ToleranceRequest::FromText("h=\u00b15%:normal")};
  const SensitivityStudy study = ReadSensitivity(request);
  ASSERT_EQ(study.plan.screened.size(), 2u);
  EXPECT_TRUE(test::SameBits(study.plan.screened[0].half, 2.4L));
  EXPECT_EQ(study.plan.screened[1].spread, Spread::Normal);
  const SensitivityAnswer answer = Sensitivities(study.plan, {2, {}});
  // N moves with neither; F with both.
  EXPECT_EQ(answer.muStar[0][0].value(), 0);
  EXPECT_EQ(answer.muStar[0][1].value(), 0);
  EXPECT_GT(answer.muStar[5][0].value(), 0);
  EXPECT_GT(answer.muStar[5][1].value(), 0);
  // F proportional to U: each effect of U is F's change over 4.8 V, the same in every trajectory.
  DriveParameters p = DefaultDesign();
  p.U = 24;
  const long double F0 = EvaluateDesign(p).results.F;
  EXPECT_LT(std::fabs(answer.muStar[5][0].value() / (F0 * 0.2L) - 1), 0.1L);
}

TEST(ToleranceRequest, ReadsEveryFormAndRefusesTheRest) {
  const ToleranceRequest relative = ToleranceRequest::FromText("D=+-5%");
  EXPECT_TRUE(relative.relative);
  EXPECT_EQ(relative.half.text, "5");
  const ToleranceRequest absolute = ToleranceRequest::FromText("dz=\u00b10.0001:normal");
  EXPECT_FALSE(absolute.relative);
  EXPECT_EQ(absolute.spread, Spread::Normal);
  EXPECT_EQ(absolute.half.text, "0.0001");
  for (const char* bad : {"D=5%", "D", "=+-1", "D=+-", "D=+-%", "D=+-1%:gauss"}) {
    try {
      (void)ToleranceRequest::FromText(bad);
      ADD_FAILURE() << bad;
    } catch (const RequestError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("--tolerance takes NAME=+-X% or NAME=+-X")) << bad;
    }
  }
  TolerancesRequest negative;
  negative.tolerances = {ToleranceRequest::FromText("H=+--1%")};
  try {
    (void)ReadTolerances(negative);
    ADD_FAILURE();
  } catch (const RequestError& error) {
    EXPECT_EQ(std::string(error.what()), "a tolerance of 'H' is +-X with X of 0 or more, not '-1'");
  }
  negative.tolerances.push_back(ToleranceRequest::FromText("H=+-1%"));
  EXPECT_THROW(negative.Check(), RequestError);  // two tolerances of H
  EXPECT_THROW((void)ReadSamples("0"), RequestError);
  EXPECT_EQ(ReadSamples("10000000"), 10000000u);
}

}  // namespace
}  // namespace kelvor::study
