#include "cli/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/report.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::cli {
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

// Rows "i\n" through the engine, recording what it did.
struct Recorder {
  std::string written;
  std::vector<std::uint64_t> counts;  // the rows written after each call of `write`
  std::atomic<std::uint64_t> rowsWritten{0};
  std::atomic<std::uint64_t> started{0};
  std::atomic<std::uint64_t> startedBeforeFirstWrite{0};
  std::atomic<bool> aheadOfWindow{false};

  std::uint64_t Run(std::uint64_t count, unsigned jobs, const std::atomic<bool>* stop = nullptr) {
    const std::size_t window = RowWindow(std::clamp<std::uint64_t>(jobs, 1, count));
    return StreamInOrder(
        count, jobs,
        [&](std::uint64_t i) {
          ++started;
          if (i >= rowsWritten.load() + 2 * window) aheadOfWindow = true;
          return std::to_string(i) + "\n";
        },
        [&](std::string_view rows, std::uint64_t rowsSoFar) {
          if (counts.empty()) startedBeforeFirstWrite = started.load();
          written += rows;
          counts.push_back(rowsSoFar);
          rowsWritten = rowsSoFar;
        },
        stop);
  }
};

std::string Rows(std::uint64_t from, std::uint64_t to) {
  std::string rows;
  for (std::uint64_t i = from; i < to; ++i) rows += std::to_string(i) + "\n";
  return rows;
}

TEST(StreamInOrder, WritesEveryRowInOrderWhileComputingFewRowsAhead) {
  constexpr std::uint64_t Count = 5000;
  for (unsigned jobs : {1u, 2u, 4u, 64u}) {
    Recorder recorder;
    EXPECT_EQ(recorder.Run(Count, jobs), Count);
    EXPECT_EQ(recorder.written, Rows(0, Count)) << jobs;
    EXPECT_TRUE(std::is_sorted(recorder.counts.begin(), recorder.counts.end()));
    EXPECT_EQ(recorder.counts.back(), Count);
    // Bounded buffering: the window's rows wait in their slots and at most a window's more are being
    // written, so no row starts two windows ahead of the rows written, and the first rows are written long
    // before the last point is computed.
    EXPECT_FALSE(recorder.aheadOfWindow) << jobs;
    EXPECT_LE(recorder.startedBeforeFirstWrite, 2 * RowWindow(jobs)) << jobs;
  }
  Recorder none;
  EXPECT_EQ(none.Run(0, 4), 0u);
  EXPECT_EQ(none.written, "");
}

TEST(StreamInOrder, AStopWritesTheRowsDoneInOrderAndNoMore) {
  for (unsigned jobs : {1u, 3u}) {
    std::atomic<bool> stop{false};
    std::uint64_t stopAt = 0;
    std::string written;
    const std::uint64_t count = StreamInOrder(
        100000, jobs, [](std::uint64_t i) { return std::to_string(i) + "\n"; },
        [&](std::string_view rows, std::uint64_t done) {
          written += rows;
          if (done >= 10 && !stop) {
            stop = true;
            stopAt = done;
          }
        },
        &stop);
    EXPECT_GE(count, stopAt);
    EXPECT_LE(count, stopAt + RowWindow(jobs));
    EXPECT_EQ(written, Rows(0, count)) << jobs;
  }
}

TEST(StreamInOrder, ARowsErrorEndsTheRunAndIsThrownAgain) {
  std::string written;
  EXPECT_THROW(StreamInOrder(
                   1000, 4,
                   [](std::uint64_t i) -> std::string {
                     if (i == 500) throw std::length_error("row 500");
                     return std::to_string(i) + "\n";
                   },
                   [&](std::string_view rows, std::uint64_t) { written += rows; }),
               std::length_error);
  EXPECT_TRUE(written.size() <= Rows(0, 500).size() && Rows(0, 500).starts_with(written));
}

TEST(DefaultJobs, IsAtLeastOne) {
  EXPECT_GE(DefaultJobs(), 1u);
}

}  // namespace
}  // namespace kelvor::cli
