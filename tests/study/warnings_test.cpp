// Designs the rules let through that cannot be built, found on real designs answered as a front end asks:
// each row names what the design has and what it must be warned of, and the plausible neighbours beside them
// are not warned of at all.

#include "study/warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/design_file.h"
#include "study/design_request.h"

namespace kelvor::study {
namespace {

DesignAnswer Answer(std::string_view arguments, bool steadyTemperature) {
  DesignRequest request;
  GiveAll(request.inputs, ReadArgumentsText(arguments));
  if (steadyTemperature) request.figures.listed = FigurePlaces("T_steady");
  return AnswerDesign(ReadDesignRequest(request), {});
}

std::string Flags(const Implausible& i) {
  return std::string(i.negativeWire ? "negative " : "") + (i.thickWire ? "thick " : "") +
         (i.underOneTurn ? "under-one-turn " : "") + (i.tooHot ? "hot " : "");
}

TEST(Implausible, FlagsWhatTheRulesLetThroughAndNothingElse) {
  const struct {
    const char* arguments;
    bool steadyTemperature;
    const char* flags;
  } rows[] = {
      {"", true, ""},                          // the window's default design, 20 C or so
      {"D=-0.0001", false, "negative "},       // passes both wire rules, computed as +0.1 mm
      {"D=0.002 R2=0.007 H=0.02", false, ""},  // as thick as the winding is deep: the rule's own edge
      {"D=-0.006", false, "negative thick under-one-turn "},     // deeper than R2 - R1 = 5 mm: N = 0.53
      {"D=0.004 R1=0.0049 R2=0.009", false, "under-one-turn "},  // N = 0.98
      {"U=24 D=0.001", true, "hot "},  // 24 V across a few ohms: T_steady = 14,700 C
      {"U=24 D=0.001", false, ""},     // no temperature computed, no word of it
  };
  for (const auto& row : rows) {
    const DesignAnswer answer = Answer(row.arguments, row.steadyTemperature);
    ASSERT_EQ(answer.outcome.kind, DesignOutcome::Kind::Calculated)
        << row.arguments << answer.outcome.message;
    EXPECT_EQ(Flags(answer.implausible), row.flags) << row.arguments;
  }
  EXPECT_EQ(ImplausibleText({true, false, true, false}),
            "the design cannot be built: the wire's diameter D is negative (the results are those of -D); a "
            "coil has fewer than one turn (N < 1)");
}

}  // namespace
}  // namespace kelvor::study
