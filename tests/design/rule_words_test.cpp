// The rules in words against the rules themselves: each row's message is the one ValidateParameters gives for
// a design that breaks that rule alone, in the table's order, so a rule added, moved or reworded in the
// calculation without its words fails here.

#include "design/rule_words.h"

#include <gtest/gtest.h>

#include <functional>

#include "calc/drive_parameters.h"
#include "design/default_design.h"

namespace kelvor {
namespace {

TEST(RulesInWords, EachRowIsTheRuleItNamesInTheOrderTheyAreChecked) {
  // A change of the default design that breaks rule i + 1 and no earlier one.
  const std::function<void(DriveParameters&)> breaks[] = {
      [](DriveParameters& p) { p.D1 = -0.001L; },
      [](DriveParameters& p) { p.D2 = p.D1; },
      [](DriveParameters& p) { p.h = 0; },
      [](DriveParameters& p) { p.Br = -1; },
      [](DriveParameters& p) { p.R2 = p.R1; },
      [](DriveParameters& p) { p.D = 1; },
      [](DriveParameters& p) { p.H = 0; },
      [](DriveParameters& p) { p.s = 0; },
      [](DriveParameters& p) { p.Lambda = 0; },
      [](DriveParameters& p) { p.Lambda = 1; },
      [](DriveParameters& p) { p.R1 = 0.5L * p.D2; },
      [](DriveParameters& p) { p.f = -1; },
      [](DriveParameters& p) { p.U = 0; },
  };
  ASSERT_EQ(std::size(breaks), RulesInWords.size());
  for (std::size_t i = 0; i < RulesInWords.size(); ++i) {
    const RuleWords& rule = RulesInWords[i];
    EXPECT_EQ(rule.number, static_cast<int>(i + 1));
    DriveParameters p = DefaultDesign();
    breaks[i](p);
    const std::optional<std::string_view> message = ValidateParameters(p);
    ASSERT_TRUE(message.has_value()) << rule.condition;
    EXPECT_EQ(*message, rule.message) << rule.condition;
    EXPECT_EQ(RuleOfMessage(*message), &rule);
    EXPECT_TRUE(rule.explanation.starts_with("Enter ")) << rule.explanation;
  }
  EXPECT_EQ(RuleOfMessage("Floating point division by zero"), nullptr);
}

}  // namespace
}  // namespace kelvor
