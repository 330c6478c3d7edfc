// The motion's force-constant tables for a study: on several threads the same table, bit for bit, and each
// made once for every design that shares it, within the bound on what is kept.

#include "study/force_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

using motion::ForceConstants;
using motion::ForceSource;

void ExpectSameTable(const motion::ForceTableOutcome& table, const motion::ForceTableOutcome& expected) {
  ASSERT_EQ(table.kind, expected.kind);
  EXPECT_EQ(table.message, expected.message);
  ASSERT_EQ(table.table.has_value(), expected.table.has_value());
  if (!table.table) return;
  ASSERT_EQ(table.table->values().size(), expected.table->values().size());
  for (std::size_t j = 0; j < table.table->values().size(); ++j) {
    EXPECT_TRUE(test::SameBits(table.table->values()[j], expected.table->values()[j])) << j;
  }
}

// The default design's table over +-4 mm and one whose every position faults (a wire of diameter 0): on one,
// two and five threads the same as position after position, the fault the first position's.
TEST(MakeForceTableOnThreads, GivesTheTableOfOneThreadForAnyNumberOfThreads) {
  SetCalculationFloatingPointMode();
  DriveParameters faulting = DefaultDesign();
  faulting.D = 0;
  for (const DriveParameters& design : {DefaultDesign(), faulting}) {
    const motion::ForceTableOutcome serial = motion::MakeForceTable(design, 0.004L, 17, ForceSource::Rules);
    for (unsigned jobs : {1u, 2u, 5u}) {
      ExpectSameTable(MakeForceTableOnThreads(design, 0.004L, 17, ForceSource::Rules, {jobs, {}}), serial);
    }
  }
  EXPECT_EQ(motion::MakeForceTable(faulting, 0.004L, 17, ForceSource::Rules).message,
            "k at z = -0.004 m: Floating point division by zero");
  const std::atomic<bool> stop{true};
  EXPECT_EQ(
      MakeForceTableOnThreads(DefaultDesign(), 0.004L, 17, ForceSource::Rules, {2, StopToken(stop)}).kind,
      ForceConstants::Kind::Stopped);
}

// A design that differs only in dz, f or U shares the table; one of another coil height, stroke or number of
// positions does not. Four threads that ask for one table at once get the one made.
TEST(ForceTables, MakeEachTableOnceForEveryDesignThatSharesIt) {
  SetCalculationFloatingPointMode();
  ForceTables tables;
  const DriveParameters design = DefaultDesign();
  const auto first = tables.Get(design, 0.002L, 9, ForceSource::Rules);
  ASSERT_TRUE(first->table);
  DriveParameters moved = design;
  moved.dz = 0.001L;
  moved.f = 50;
  moved.U = 12;
  EXPECT_EQ(tables.Get(moved, 0.002L, 9, ForceSource::Rules), first);
  EXPECT_EQ(tables.Made(), 1u);
  DriveParameters taller = design;
  taller.H = 0.006L;
  EXPECT_NE(tables.Get(taller, 0.002L, 9, ForceSource::Rules), first);
  EXPECT_NE(tables.Get(design, 0.003L, 9, ForceSource::Rules), first);
  EXPECT_NE(tables.Get(design, 0.002L, 11, ForceSource::Rules), first);
  EXPECT_EQ(tables.Made(), 4u);
  ExpectSameTable(*first, motion::MakeForceTable(design, 0.002L, 9, ForceSource::Rules));

  ForceTables shared;
  std::vector<std::shared_ptr<const motion::ForceTableOutcome>> got(4);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < got.size(); ++t) {
      threads.emplace_back([&, t] {
        SetCalculationFloatingPointMode();
        got[t] = shared.Get(design, 0.002L, 9, ForceSource::Rules, {}, 2);
      });
    }
  }
  EXPECT_EQ(shared.Made(), 1u);
  for (const auto& table : got) EXPECT_EQ(table, got[0]);
}

// Room for two tables: a third pushes out the least recently used, which is made again when asked for. A
// stopped table is not kept, and a failed one is.
TEST(ForceTables, KeepWithinTheirBoundAndKeepNoStoppedTable) {
  SetCalculationFloatingPointMode();
  ForceTables tables(2);
  const DriveParameters design = DefaultDesign();
  DriveParameters taller = design, shorter = design;
  taller.H = 0.006L;
  shorter.H = 0.004L;
  tables.Get(design, 0.002L, 9, ForceSource::Rules);
  tables.Get(taller, 0.002L, 9, ForceSource::Rules);
  tables.Get(design, 0.002L, 9, ForceSource::Rules);   // now the most recently used
  tables.Get(shorter, 0.002L, 9, ForceSource::Rules);  // pushes out the taller coil's
  EXPECT_EQ(tables.Kept(), 2u);
  tables.Get(design, 0.002L, 9, ForceSource::Rules);
  EXPECT_EQ(tables.Made(), 3u);
  tables.Get(taller, 0.002L, 9, ForceSource::Rules);
  EXPECT_EQ(tables.Made(), 4u);

  ForceTables kept;
  const std::atomic<bool> stop{true};
  EXPECT_EQ(kept.Get(design, 0.002L, 9, ForceSource::Rules, StopToken(stop))->kind,
            ForceConstants::Kind::Stopped);
  EXPECT_EQ(kept.Get(design, 0.002L, 9, ForceSource::Rules)->kind, ForceConstants::Kind::Complete);
  DriveParameters faulting = design;
  faulting.D = 0;
  EXPECT_EQ(kept.Get(faulting, 0.002L, 9, ForceSource::Rules)->kind, ForceConstants::Kind::Failed);
  EXPECT_EQ(kept.Get(faulting, 0.002L, 9, ForceSource::Rules)->kind, ForceConstants::Kind::Failed);
  EXPECT_EQ(kept.Made(), 3u);
}

// Tables of one geometry with different wires are different tables, but share each position's coil sums:
// nine force integrals for both, and each table the one made without the shared sums, bit for bit.
TEST(ForceTables, TablesOfOneGeometryShareTheirPositionsCoilSums) {
  SetCalculationFloatingPointMode();
  ForceTables tables;
  DriveParameters thin = DefaultDesign(), thick = DefaultDesign();
  thick.D = 0.0002L;
  thick.Lambda = 0.5L;
  for (const DriveParameters& design : {thin, thick}) {
    ExpectSameTable(*tables.Get(design, 0.002L, 9, ForceSource::Rules),
                    motion::MakeForceTable(design, 0.002L, 9, ForceSource::Rules));
  }
  EXPECT_EQ(tables.Made(), 2u);
  EXPECT_EQ(tables.SumsComputed(), 9u);
}

}  // namespace
}  // namespace kelvor::study
