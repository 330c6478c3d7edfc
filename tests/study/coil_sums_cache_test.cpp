// The coil sums' cache: each geometry's sums, or its fault, as computed afresh; one computation of a geometry
// however many threads ask for it; and the bound on what it keeps.

#include "study/coil_sums_cache.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/form_texts.h"
#include "study/threads.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor::study {
namespace {

using test::SameBits;

DriveParameters With(long double DriveParameters::*field, long double value,
                     DriveParameters p = DefaultDesign()) {
  p.*field = value;
  return p;
}

// Designs in the order asked, each with the number of geometries computed once it has been asked: those that
// differ only in the wire, the packing or the supply share their geometry's sums, a fault included; 0 and -0
// are different bits, so different geometries.
TEST(CoilSumsCache, GivesEachGeometrysSumsOrItsFaultAsComputedAfresh) {
  SetCalculationFloatingPointMode();
  const DriveParameters overflowing = With(&DriveParameters::dz, 1e2470L);  // (h/2 - z)^2 overflows
  const struct {
    const char* what;
    DriveParameters p;
    std::uint64_t computed;
  } rows[] = {
      {"the default design", DefaultDesign(), 1},
      {"another wire", With(&DriveParameters::D, 0.0002L), 1},
      {"another packing, frequency and voltage",
       With(&DriveParameters::U, 24, With(&DriveParameters::f, 0, With(&DriveParameters::Lambda, 0.5L))), 1},
      {"the magnet shifted", With(&DriveParameters::dz, 0.001L), 2},
      {"the magnet solid", With(&DriveParameters::D1, 0), 3},
      {"the magnet far off: the sums overflow", overflowing, 4},
      {"far off, with another voltage: the same fault", With(&DriveParameters::U, 2, overflowing), 4},
      {"far off, with a wire of 0: the winding figures fault first",
       With(&DriveParameters::D, 0, overflowing), 4},
      {"the magnet shifted by -0", With(&DriveParameters::dz, -0.0L), 5},
      {"the default design again", DefaultDesign(), 5},
  };
  CoilSumsCache cache(CoilSumsCache::MostEntries);
  for (const auto& row : rows) {
    const DesignOutcome afresh = EvaluateDesign(row.p);
    const DesignOutcome shared = EvaluateDesign(row.p, {}, cache.Source());
    ASSERT_EQ(shared.kind, afresh.kind) << row.what;
    EXPECT_EQ(shared.message, afresh.message) << row.what;
    for (const FormResult& result : FormResults) {
      EXPECT_TRUE(SameBits(shared.results.*result.field, afresh.results.*result.field))
          << row.what << ": " << result.name;
    }
    EXPECT_EQ(cache.counts().computed, row.computed) << row.what;
  }
  EXPECT_EQ(EvaluateDesign(overflowing, {}, cache.Source()).message, "Floating point overflow");
  EXPECT_EQ(test::FaultMessageOf([&] { (void)cache.Sums(overflowing); }), "Floating point overflow");
  EXPECT_EQ(cache.counts().kept, 5u);
}

// Stand-in sums that take a while: each geometry's R2 and a count of the computations.
struct SlowSums {
  std::atomic<int> computations{0};
  CoilSums operator()(const DriveParameters& p) {
    ++computations;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (p.R2 < 0) throw std::runtime_error("no sums");
    return {p.R2, 2 * p.R2};
  }
};

// Eight threads ask for the same four geometries at once, each in its own order: each geometry is computed
// once and the other threads wait for it. An exception that is not a floating-point fault reaches every
// thread that asked, and is not kept.
TEST(CoilSumsCache, ThreadsAskingForOneGeometryComputeItOnce) {
  SlowSums slow;
  CoilSumsCache cache(4, [&](const DriveParameters& p) { return slow(p); });
  std::atomic<int> next{0}, wrong{0};
  RunOnThreads(8, [&] {
    const int thread = next++;
    for (int i = 0; i < 4; ++i) {
      const long double R2 = 1 + (thread + i) % 4;
      const CoilSums sums = cache.Sums(With(&DriveParameters::R2, R2));
      if (sums.first != R2 || sums.second != 2 * R2) ++wrong;
    }
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(slow.computations, 4);
  EXPECT_EQ(cache.counts().computed, 4u);
  EXPECT_EQ(cache.counts().reused, 28u);

  std::atomic<int> thrown{0};
  RunOnThreads(8, [&] {
    try {
      (void)cache.Sums(With(&DriveParameters::R2, -1));
    } catch (const std::runtime_error&) {
      ++thrown;
    }
  });
  EXPECT_EQ(thrown, 8);
  EXPECT_EQ(cache.counts().kept, 4u);
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// A million geometries, each asked once, then the last few and the first again: the cache keeps
// MostEntries of them, the most recently used, and the memory it holds stops growing at that. Stand-in sums
// make this a test of the structure, not of a million force integrals. (Under AddressSanitizer, whose
// allocator glibc's counts do not see, only the counts are checked.)
TEST(CoilSumsCache, KeepsAtMostItsBoundOfTheMostRecentlyUsedOverAMillionGeometries) {
  constexpr std::size_t bound = CoilSumsCache::MostEntries;
  CoilSumsCache cache(std::numeric_limits<std::size_t>::max(), [](const DriveParameters& p) {
    return CoilSums{p.R2, p.R2};
  });
  EXPECT_EQ(cache.capacity(), bound);
  DriveParameters p = DefaultDesign();
  const std::size_t empty = HeapInUse();
  std::size_t full = 0;
  for (std::uint64_t i = 0; i < 1'000'000; ++i) {
    p.R2 = static_cast<long double>(i);
    (void)cache.Sums(p);
    if (i + 1 == bound) full = HeapInUse();
  }
  const std::size_t after = HeapInUse();
  const std::size_t perEntry = (full - empty) / bound;
  std::cout << "bytes per geometry kept: " << perEntry << "\n";
  EXPECT_LE(perEntry, 256u) << "the bound's memory, as coil_sums_cache.h states it";
  EXPECT_LE(after, full + full / 64) << "the memory grew past the bound";
  EXPECT_EQ(cache.counts().kept, bound);
  EXPECT_EQ(cache.counts().computed, 1'000'000u);

  for (std::uint64_t i = 1'000'000 - bound; i < 1'000'000; ++i) {
    p.R2 = static_cast<long double>(i);
    (void)cache.Sums(p);
  }
  EXPECT_EQ(cache.counts().computed, 1'000'000u) << "the last geometries asked are kept";
  p.R2 = 0;
  (void)cache.Sums(p);
  EXPECT_EQ(cache.counts().computed, 1'000'001u) << "the first was forgotten";
}

// At most the product of the swept geometry inputs' counts, and no more than the points.
TEST(GeometriesAmong, TheSweptGeometryInputsCountsWithinThePoints) {
  auto axis = [](long double DriveParameters::*field, std::size_t count) {
    SweepAxis a;
    a.field = field;
    a.count = count;
    return a;
  };
  const SweepAxis R2 = axis(&DriveParameters::R2, 1000), D = axis(&DriveParameters::D, 1000),
                  U = axis(&DriveParameters::U, 5), dz = axis(&DriveParameters::dz, 4),
                  s = axis(&DriveParameters::s, 3), R1 = axis(&DriveParameters::R1, 1'000'000),
                  H = axis(&DriveParameters::H, 1'000'000);
  const struct {
    std::vector<SweepAxis> axes;
    PointRange points;
    std::uint64_t geometries;
  } rows[] = {
      {{R2, D}, {0, 1'000'000}, 1000},
      {{D, R2}, {0, 1'000'000}, 1000},
      {{D, R2}, {250, 750}, 500},  // a shard: no more than its points
      {{U}, {0, 5}, 1},
      {{U}, {0, 0}, 0},
      {{dz, U, s}, {0, 60}, 12},
      {{R1, H, R2}, {0, 1'000'000'000'000}, 1'000'000'000'000},  // 10^15 geometries, fewer points
  };
  for (const auto& row : rows) EXPECT_EQ(GeometriesAmong(row.axes, row.points), row.geometries);
}

}  // namespace
}  // namespace kelvor::study
