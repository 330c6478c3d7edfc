#include "study/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

long double Read(const char* text) {
  return ParseNumber(text, '.');
}

std::vector<std::string> Texts(const SweepAxis& axis) {
  std::vector<std::string> texts;
  for (std::size_t j = 0; j < axis.count; ++j) texts.push_back(ShortestText(axis.Point(j)));
  return texts;
}

TEST(LinearPoint, IsFromPlusTheStepTimesIInExtendedPrecisionBetweenTheExactEnds) {
  const long double from = Read("-0.004"), to = Read("0.004");
  for (std::size_t i = 1; i < 8; ++i) {
    const long double written = from + (to - from) * static_cast<long double>(i) / 8;
    EXPECT_TRUE(test::SameBits(LinearPoint(from, to, i, 9), written)) << i;
  }
  // 0.008 * 1 / 8 is not quite 0.001: the step is not rounded to what a user would type.
  EXPECT_FALSE(test::SameBits(LinearPoint(from, to, 5, 9), Read("0.001")));

  const long double max = std::numeric_limits<long double>::max();
  const struct {
    long double from, to;
    std::size_t count;
    std::vector<long double> points;
  } ranges[] = {
      {Read("0.3"), 7, 1, {Read("0.3")}},
      {1, 0, 3, {1, 0.5L, 0}},  // TO may lie below FROM
      // The last point is TO even where FROM + (TO - FROM) would round it away, and the first keeps FROM's
      // sign of zero.
      {Read("1e30"), Read("1e-30"), 2, {Read("1e30"), Read("1e-30")}},
      {-0.0L, 1, 3, {-0.0L, 0.5L, 1}},
      // (TO - FROM) i overflows, yet every point is finite: the weighted mean takes over.
      {0, Read("-7e4931"), 3, {0, Read("-3.5e4931"), Read("-7e4931")}},
      {-max, max, 3, {-max, 0, max}},
  };
  for (const auto& range : ranges) {
    for (std::size_t i = 0; i < range.count; ++i) {
      EXPECT_TRUE(test::SameBits(LinearPoint(range.from, range.to, i, range.count), range.points[i]))
          << test::Show(range.from) << " point " << i;
    }
  }
}

TEST(LinearPoint, EveryPointOfTheWidestRangeIsFiniteAndInOrder) {
  const long double max = std::numeric_limits<long double>::max();
  long double before = -max;
  for (std::size_t i = 1; i < 101; ++i) {
    const long double point = LinearPoint(-max, max, i, 101);
    EXPECT_TRUE(std::isfinite(point) && point > before) << i;
    before = point;
  }
  EXPECT_EQ(before, max);
}

TEST(ShortestText, EveryPointOfASweepReadsBack) {
  const struct {
    const char* from;
    const char* to;
    std::size_t count;
  } sweeps[] = {
      {"-0.006", "0.006", 121},   // the stroke of the default design
      {"10", "20", 1001},         // every exponent positive
      {"-3E4", "5E6", 257},       // both signs, values of many decades
      {"1E-4900", "1E4900", 99},  // near both ends of the range
      {"7E4900", "-7E4900", 41},  // downwards, through zero
  };
  for (const auto& sweep : sweeps) {
    for (std::size_t i = 0; i < sweep.count; ++i) {
      const long double point = LinearPoint(Read(sweep.from), Read(sweep.to), i, sweep.count);
      EXPECT_TRUE(test::ShortestTextReadsBack(point)) << sweep.from << ":" << sweep.to << ":" << sweep.count;
      EXPECT_TRUE(test::SameBits(ParseNumber(ShortestText(point), '.'), point)) << ShortestText(point);
    }
  }
}

TEST(SweepAxis, LogAndListPointsHaveTheirExpectedTexts) {
  // The points between are 10^x correctly rounded: 10^-4.5 and 10^-3.5 here.
  SweepAxis wire{nullptr, "D", Spacing::Log, Read("1e-5"), Read("1e-3"), 5, {}};
  EXPECT_EQ(Texts(wire), (std::vector<std::string>{"1e-05", "3.162277660168379332e-05", "0.0001",
                                                   "0.0003162277660168379332", "0.001"}));
  // A whole power of ten is the value its text reads to.
  SweepAxis frequency{nullptr, "f", Spacing::Log, Read("1"), Read("1000"), 7, {}};
  const char* const decades[] = {"1", "10", "100", "1000"};
  for (std::size_t j = 0; j < 4; ++j) EXPECT_TRUE(test::SameBits(frequency.Point(2 * j), Read(decades[j])));
  // 10^0.5 correctly rounded is the square root of 10 correctly rounded.
  EXPECT_TRUE(test::SameBits(frequency.Point(1), std::sqrt(10.0L)));
  SweepAxis downwards{nullptr, "dz", Spacing::Log, Read("-0.01"), Read("-0.0001"), 3, {}};
  EXPECT_EQ(Texts(downwards), (std::vector<std::string>{"-0.01", "-0.001", "-0.0001"}));
  SweepAxis list{nullptr, "U", Spacing::List, 0, 0, 3, {Read("24"), Read("1.5"), Read("-0")}};
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"24", "1.5", "-0"}));
}

// The logarithms and the power round: a point can come out a little past an end, or past the largest value
// when an end is near it. Each one stays between the ends all the same.
TEST(LogPoint, EveryPointLiesBetweenTheEnds) {
  const struct {
    const char* from;
    const char* to;
    std::size_t count;
  } ranges[] = {
      {"1.1897e4932", "1.1897e4932", 3},  // 10^(lg x) rounds above x
      {"1e4000", "1.189731495357231765e4932", 5},
      {"1.189731495357231765e4932", "1.189731495357231765e4932", 4},  // and past the largest value
      {"-7.7e-3", "-7.7e-3", 5},
      {"3.3e-4940", "3.3e-4940", 3},  // denormal ends
      {"0.002", "0.001", 9},
  };
  for (const auto& range : ranges) {
    const long double from = Read(range.from), to = Read(range.to);
    for (std::size_t i = 0; i < range.count; ++i) {
      const long double point = LogPoint(from, to, i, range.count);
      EXPECT_TRUE(point >= std::fmin(from, to) && point <= std::fmax(from, to))
          << range.from << ":" << range.to << " point " << i << " is " << test::Show(point);
    }
  }
}

TEST(LogPoint, BetweenPowersOfTenEveryWholeExponentIsThePowerItsTextReadsTo) {
  const struct {
    const char *from, *to;
    std::size_t count;
    int first, step;  // point i is 1e(first + step i)
  } ranges[] = {
      {"1e-20", "1e20", 41, -20, 1},
      {"1e4900", "1e-4900", 99, 4900, -100},
      {"-1e-4950", "-1e4932", 9883, -4950, 1},  // from a subnormal to near the largest value
  };
  for (const auto& range : ranges) {
    const long double from = Read(range.from), to = Read(range.to);
    for (std::size_t i = 0; i < range.count; ++i) {
      const std::string text = "1e" + std::to_string(range.first + range.step * static_cast<int>(i));
      const long double expected = std::signbit(from) ? -Read(text.c_str()) : Read(text.c_str());
      EXPECT_TRUE(test::SameBits(LogPoint(from, to, i, range.count), expected)) << range.from << " " << text;
    }
  }
  // Between them, decided in whole numbers not to be powers of ten, the point is 10^x correctly rounded, x
  // being 1/3 and 2/3 rounded here (scripts/rounded-math-values exp10 gives the values).
  EXPECT_TRUE(test::SameBits(LogPoint(1, 10, 1, 4), 0x8.9e24209c3827655p-2L));
  EXPECT_TRUE(test::SameBits(LogPoint(1, 10, 2, 4), 0x9.487e54e3b0fbc5cp-1L));
}

TEST(GridPoint, TheFirstAxisVariesSlowest) {
  const SweepAxis axes[] = {{nullptr, "U", Spacing::List, 0, 0, 2, {1, 2}},
                            {nullptr, "dz", Spacing::Linear, 0, 2, 3, {}}};
  EXPECT_EQ(GridSize(axes), 6u);
  const std::vector<std::vector<long double>> expected = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
  for (std::uint64_t i = 0; i < 6; ++i) EXPECT_EQ(GridPoint(axes, i), expected[i]) << i;
}

TEST(ShardRange, PartsFollowOneAnotherAndCoverEveryPointOnce) {
  const struct {
    std::uint64_t total, parts;
  } cases[] = {
      {10, 3}, {10, 1}, {2, 5}, {0, 2}, {1000000000000, 7}, {std::numeric_limits<std::uint64_t>::max(), 3}};
  for (const auto& c : cases) {
    std::uint64_t end = 0, smallest = std::numeric_limits<std::uint64_t>::max(), largest = 0;
    for (std::uint64_t part = 1; part <= c.parts; ++part) {
      const PointRange range = ShardRange(c.total, part, c.parts);
      EXPECT_EQ(range.begin, end) << c.total << " part " << part;
      end = range.end;
      smallest = std::min(smallest, range.end - range.begin);
      largest = std::max(largest, range.end - range.begin);
    }
    EXPECT_EQ(end, c.total);
    EXPECT_LE(largest - smallest, 1u) << c.total;
  }
  EXPECT_EQ(ShardRange(10, 2, 3).begin, 3u);
  EXPECT_EQ(ShardRange(10, 2, 3).end, 6u);
}

}  // namespace
}  // namespace kelvor::study
