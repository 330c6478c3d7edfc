// kelvor-calc's studies: a 2-input grid of the default design through study/'s sweep, rows formatted as
// kelvor-calc prints them, on one thread and on every core (points per second); for reference the same
// designs calculated one after another in a loop, whole (CalculateDrive) and the force alone (CoilForce); a
// grid whose points share their geometry against a sweep of as many geometries; and the optimiser on the
// README's worked example (its evaluations and wall-clock time).

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "calc/coil_force.h"
#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "cli/command_line.h"
#include "cli/report.h"
#include "design/default_design.h"
#include "design/numeric_text.h"
#include "study/optimise.h"
#include "study/sweep.h"
#include "study/sweep_rows.h"
#include "study/threads.h"

namespace kelvor {
namespace {

// dz from -5 mm to 5 mm by 11, times U from 1 V to 24 V by 11: 121 points, every one calculated.
std::vector<study::SweepAxis> Grid() {
  auto read = [](const char* text) { return ParseNumber(text, '.'); };
  return {{&DriveParameters::dz, "dz", study::Spacing::Linear, read("-0.005"), read("0.005"), 11, {}},
          {&DriveParameters::U, "U", study::Spacing::Linear, read("1"), read("24"), 11, {}}};
}

std::vector<DriveParameters> GridDesigns() {
  const std::vector<study::SweepAxis> axes = Grid();
  std::vector<DriveParameters> designs;
  for (std::uint64_t i = 0; i < study::GridSize(axes); ++i) {
    designs.push_back(study::AtPoint(DefaultDesign(), axes, study::GridPoint(axes, i)));
  }
  return designs;
}

void CalculateDriveLoop(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const std::vector<DriveParameters> designs = GridDesigns();
  for (auto _ : state) {
    for (const DriveParameters& p : designs) benchmark::DoNotOptimize(CalculateDrive(p));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * designs.size()));
}

void CoilForceLoop(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const std::vector<DriveParameters> designs = GridDesigns();
  const DriveResults results = CalculateDrive(DefaultDesign());
  for (auto _ : state) {
    for (const DriveParameters& p : designs) benchmark::DoNotOptimize(CoilForce(p, results.N, results.I));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * designs.size()));
}

// items_per_second is the grid's points per second.
void GridSweep(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  study::SweepPlan plan;
  plan.base = DefaultDesign();
  plan.axes = Grid();
  plan.points = {0, study::GridSize(plan.axes)};
  const auto jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    std::string csv = cli::SweepHeader(std::vector<std::string_view>{"dz", "U"});
    const cli::PointCells cells(plan.axes, plan.points.end);
    study::RunSweep<std::string>(
        plan, {jobs, {}},
        [&](study::SweepRow&& row) {
          return cli::SweepRowText(cells.Of(row.index, row.point), row.outcome, cli::Notation::Rounded);
        },
        [&](std::span<std::string> rows, std::uint64_t) {
          for (const std::string& row : rows) csv += row;
        });
    benchmark::DoNotOptimize(csv);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * plan.points.end));
  state.counters["jobs"] = static_cast<double>(jobs);
}

// Rows as kelvor-calc writes them, on every core: the plan's points per second.
void SweepAsText(benchmark::State& state, study::SweepPlan plan) {
  SetCalculationFloatingPointMode();
  std::vector<std::string_view> names;
  for (const study::SweepAxis& axis : plan.axes) names.push_back(axis.name);
  for (auto _ : state) {
    std::string csv = cli::SweepHeader(names);
    const cli::PointCells cells(plan.axes, plan.points.end - plan.points.begin);
    study::RunSweep<std::string>(
        plan, {0, {}},
        [&](study::SweepRow&& row) {
          return cli::SweepRowText(cells.Of(row.index, row.point), row.outcome, cli::Notation::Rounded);
        },
        [&](std::span<std::string> rows, std::uint64_t) {
          for (const std::string& row : rows) csv += row;
        });
    benchmark::DoNotOptimize(csv);
  }
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * (plan.points.end - plan.points.begin)));
  state.counters["jobs"] = static_cast<double>(study::DefaultJobs());
}

study::SweepAxis R2Axis(std::size_t count) {
  return {&DriveParameters::R2,
          "R2",
          study::Spacing::Linear,
          ParseNumber("0.006", '.'),
          ParseNumber("0.03", '.'),
          count,
          {}};
}

// 200 x 200 points over R2 and D at 24 V: 200 geometries, each computed once for its 200 wires.
void GridOverR2AndD(benchmark::State& state) {
  study::SweepPlan plan;
  plan.base = DefaultDesign();
  plan.base.U = 24;
  plan.axes = {R2Axis(200),
               {&DriveParameters::D,
                "D",
                study::Spacing::Log,
                ParseNumber("2e-5", '.'),
                ParseNumber("1e-3", '.'),
                200,
                {}}};
  plan.points = {0, study::GridSize(plan.axes)};
  SweepAsText(state, plan);
}

// As many points over R2 alone, every one its own geometry: the first `state.range(0)` of the 40,000 points
// (each costs the same: one force integral of a fixed number of field samples, and its row), and the seconds
// all 40,000 would take at that rate.
void SweepOverR2Alone(benchmark::State& state) {
  study::SweepPlan plan;
  plan.base = DefaultDesign();
  plan.base.U = 24;
  plan.axes = {R2Axis(40000)};
  plan.points = {0, static_cast<std::uint64_t>(state.range(0))};
  SweepAsText(state, plan);
  state.counters["s_for_40000"] =
      benchmark::Counter(static_cast<double>(state.range(0)) / 40000.0,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The README's example: the coil (R2, H, D) of the default magnet with the most force at 24 V DC and at most
// 1 W.
void ReadmeOptimiser(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const std::vector<std::string_view> arguments = {
      "U=24",         "f=0",    "--maximize",      "F",       "--vary", "R2=0.006:0.03", "--vary",
      "H=0.001:0.03", "--vary", "D=0.00002:0.001", "--limit", "P<=1"};
  const study::Problem problem = study::ReadSearch(cli::ParseCommandLine(arguments).Search()).problem;
  std::uint64_t evaluations = 0;
  for (auto _ : state) {
    const study::OptimiseAnswer answer = study::Optimise(problem, {});
    evaluations = answer.evaluations;
    benchmark::DoNotOptimize(answer.results);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["jobs"] = static_cast<double>(study::DefaultJobs());
}

BENCHMARK(CalculateDriveLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CoilForceLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GridSweep)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(static_cast<int>(study::DefaultJobs()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(GridOverR2AndD)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SweepOverR2Alone)
    ->ArgName("points")
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(ReadmeOptimiser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace kelvor
