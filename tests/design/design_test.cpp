#include <gtest/gtest.h>

#include <string_view>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor {
namespace {

// The window's thirteen default texts, as the design states them; every front end starts from these.
TEST(DefaultDesign, IsTheWindowsDefaultTextsReadWithTheFullStop) {
  const std::string_view expected[] = {"0.004", "0.009", "0.003",  "0.9", "0", "0.005", "0.01",
                                       "0.005", "0.001", "0.0001", "0.6", "0", "1"};
  const DriveParameters p = DefaultDesign();
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    EXPECT_EQ(FormInputs[i].defaultText, expected[i]) << FormInputs[i].name;
    EXPECT_TRUE(test::SameBits(p.*FormInputs[i].field, ParseNumber(expected[i], '.'))) << FormInputs[i].name;
  }
}

TEST(EvaluateDesign, GivesTheResultsTheRuleOrTheFault) {
  SetCalculationFloatingPointMode();
  int calculations = 0;
  const auto countCalculation = [&calculations] { ++calculations; };

  DriveParameters p = DefaultDesign();
  const DesignOutcome calculated = EvaluateDesign(p, countCalculation);
  EXPECT_EQ(calculated.kind, DesignOutcome::Kind::Calculated);
  EXPECT_TRUE(test::SameBits(calculated.results.F, CalculateDrive(p).F));
  EXPECT_EQ(calculations, 1);

  // Two rules broken: the first in the fixed order is the one named, and nothing is calculated.
  p.Lambda = 1;
  p.U = 0;
  const DesignOutcome rule = EvaluateDesign(p, countCalculation);
  EXPECT_EQ(rule.kind, DesignOutcome::Kind::BrokenRule);
  EXPECT_EQ(rule.message, "Введите Lambda < 1");
  EXPECT_EQ(calculations, 1);

  p = DefaultDesign();
  p.D = 0;
  const DesignOutcome fault = EvaluateDesign(p, countCalculation);
  EXPECT_EQ(fault.kind, DesignOutcome::Kind::FloatingPointFault);
  EXPECT_EQ(fault.fault, FloatingPointFault::DivisionByZero);
  EXPECT_EQ(fault.message, "Floating point division by zero");
  EXPECT_EQ(calculations, 2);  // the rules held, so the calculation started
}

}  // namespace
}  // namespace kelvor
