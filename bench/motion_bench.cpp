// The motion of the default design: its force-constant table over +-4 mm (33 points, one thread), and after
// it a 50 ms step response at 12 V into the +2 mm stop, with and without keeping the time series (the table
// made once, outside the timing, as a sweep of mechanical inputs would reuse it).

#include <benchmark/benchmark.h>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "motion/force_table.h"
#include "motion/simulate.h"

namespace kelvor::motion {
namespace {

void ForceTableOverFourMillimetres(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  for (auto _ : state) benchmark::DoNotOptimize(MakeForceTable(design, 0.004L, 33, ForceSource::Rules));
  state.counters["points"] = 33;
}

void StepResponse50ms(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  DriveParameters design = DefaultDesign();
  design.U = 12;
  const MotionInputs inputs;  // 50 ms, +-2 mm, the magnet's own mass
  const ForceTable table = *MakeForceTable(design, inputs.stroke, 33, ForceSource::Rules).table;
  const DriveResults r = CalculateDrive(design);
  const MotionModel model = ResolveModel(design, inputs, r.R, r.L);
  const Supply supply(inputs, design.U, design.f, inputs.duration);
  const bool keepSeries = state.range(0) != 0;
  long long steps = 0;
  for (auto _ : state) {
    const MotionRunOutcome outcome = Simulate(table, model, supply, keepSeries);
    steps = outcome.run.steps;
    benchmark::DoNotOptimize(outcome.run.summary);
  }
  state.counters["steps"] = static_cast<double>(steps);
}

BENCHMARK(ForceTableOverFourMillimetres)->Unit(benchmark::kMillisecond);
BENCHMARK(StepResponse50ms)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor::motion
