#include "cli/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelvor::cli {
namespace {

TEST(ProgressText, SaysDoneOfTotalTheRateAndTheTimeLeft) {
  const struct {
    std::uint64_t done, total;
    const char* unit;
    double seconds;
    const char* text;
  } rows[] = {
      {0, 1000, "points", 0, "0/1000 points"},
      {0, 1000, "points", 3, "0/1000 points"},  // no rate yet
      {250, 1000, "points", 2, "250/1000 points, 125/s, 0:00:06 left"},
      {1, 100000, "designs", 4, "1/100000 designs, 0.2/s, 111:06:36 left"},
      {999999, 1000000, "points", 3599.9, "999999/1000000 points, 278/s, 0:00:00 left"},
      {1000, 1000, "points", 8, "1000/1000 points, 125/s"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ProgressText(row.done, row.total, row.unit, row.seconds), row.text);
  }
}

TEST(ProgressLine, WritesNothingUnlessShownStepsAsideForRowsAndErasesWhatItDrew) {
  std::string hidden;
  {
    ProgressLine line([&](std::string_view text) { hidden += text; }, false, 10, "points");
    line.Update(5);
    line.Aside([&] { hidden += "row\n"; });
  }
  EXPECT_EQ(hidden, "row\n");

  std::string shown;
  {
    ProgressLine line([&](std::string_view text) { shown += text; }, true, 10, "points");
    line.Aside([&] { shown += "row\n"; });
    line.Erase();
    line.Update(10);  // after the erasing: nothing
  }
  EXPECT_EQ(shown, "\r0/10 points\x1b[K\r\x1b[Krow\n\r0/10 points\x1b[K\r\x1b[K");
}

}  // namespace
}  // namespace kelvor::cli
