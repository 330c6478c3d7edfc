// Time of a 101-point dz sweep of the default design through kelvor-calc's sweep engine, rows formatted as it
// prints them, on one thread and on every core; and, for reference, the same 101 designs calculated one after
// another in a loop, whole (CalculateDrive) and the force alone (CoilForce). Wall-clock milliseconds per
// sweep.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/coil_force.h"
#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "cli/report.h"
#include "cli/sweep.h"
#include "design/default_design.h"
#include "design/numeric_text.h"

namespace kelvor {
namespace {

constexpr std::size_t Points = 101;

std::vector<long double> DzPoints() {
  return cli::SweepPoints(ParseNumber("-0.005", '.'), ParseNumber("0.005", '.'), Points);
}

void CalculateDriveLoop(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters base = DefaultDesign();
  const std::vector<long double> points = DzPoints();
  for (auto _ : state) {
    for (long double dz : points) {
      DriveParameters p = base;
      p.dz = dz;
      benchmark::DoNotOptimize(CalculateDrive(p));
    }
  }
}

void CoilForceLoop(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters base = DefaultDesign();
  const DriveResults results = CalculateDrive(base);
  const std::vector<long double> points = DzPoints();
  for (auto _ : state) {
    for (long double dz : points) {
      DriveParameters p = base;
      p.dz = dz;
      benchmark::DoNotOptimize(CoilForce(p, results.N, results.I));
    }
  }
}

void SweepEngine(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters base = DefaultDesign();
  const std::vector<long double> points = DzPoints();
  const auto jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    const std::vector<DesignOutcome> outcomes = cli::RunSweep(base, &DriveParameters::dz, points, jobs);
    std::string csv = cli::SweepHeader("dz");
    for (std::size_t i = 0; i < points.size(); ++i) {
      csv += cli::SweepRow(points[i], outcomes[i], cli::Notation::Rounded);
    }
    benchmark::DoNotOptimize(csv);
  }
  state.counters["jobs"] = static_cast<double>(jobs);
}

BENCHMARK(CalculateDriveLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CoilForceLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SweepEngine)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(static_cast<int>(cli::DefaultJobs()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kelvor
