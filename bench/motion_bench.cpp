// The motion of the default design: its force-constant table over +-4 mm (33 points) on one thread and on
// every core (study/'s threads: wall-clock time); after it a 50 ms step response at 12 V into the +2 mm stop,
// with and without keeping the time series (the table made once, outside the timing), and the same with
// friction, gravity, a braking sleeve and a PWM bridge, averaged and switched; kelvor-calc --motion's
// whole work (the table on every core, then the run); and a sweep of the moving mass over 16 points with its
// figures, which makes the table once and reuses it, against the same 16 designs each making its own; and
// Fmin over a sweep of the wire, whose tables share their force integrals, against one of the coil's height.
//
// For a before/after comparison on a loaded machine, run them interleaved:
//   build/bench/kelvor_bench --benchmark_filter='ForceTable|Motion|MassSweep|FminSweep|StepResponse'
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <memory>
#include <span>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "motion/force_table.h"
#include "motion/motion_figures.h"
#include "motion/simulate.h"
#include "study/force_tables.h"
#include "study/sweep_rows.h"
#include "study/threads.h"

namespace kelvor::motion {
namespace {

void ForceTableOverFourMillimetres(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  for (auto _ : state) benchmark::DoNotOptimize(MakeForceTable(design, 0.004L, 33, ForceSource::Rules));
  state.counters["points"] = 33;
}

void ForceTableOverFourMillimetresOnEveryCore(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  for (auto _ : state) {
    benchmark::DoNotOptimize(study::MakeForceTableOnThreads(design, 0.004L, 33, ForceSource::Rules, {}));
  }
  state.counters["points"] = 33;
  state.counters["threads"] = study::DefaultJobs();
}

// Times the run of `inputs` on `design` (its table, model and supply made once, outside the timing).
void TimeTheRun(benchmark::State& state, const DriveParameters& design, const MotionInputs& inputs,
                bool keepSeries) {
  const ForceTable table = *MakeForceTable(design, inputs.stroke, 33, ForceSource::Rules).table;
  const DriveResults r = CalculateDrive(design);
  const MotionModel model = ResolveModel(design, inputs, r.R, r.L);
  const Supply supply(inputs, design.U, design.f, inputs.duration);
  long long steps = 0;
  for (auto _ : state) {
    const MotionRunOutcome outcome = Simulate(table, model, supply, keepSeries);
    steps = outcome.run.steps;
    benchmark::DoNotOptimize(outcome.run.summary);
  }
  state.counters["steps"] = static_cast<double>(steps);
}

void StepResponse50ms(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  DriveParameters design = DefaultDesign();
  design.U = 12;
  const MotionInputs inputs;  // 50 ms, +-2 mm, the magnet's own mass
  TimeTheRun(state, design, inputs, state.range(0) != 0);
}

// The same 50 ms step at 12 V as built: mounted upright with Coulomb friction (breakaway 3 mN, sliding 2 mN),
// braked by an aluminium bobbin tube 0.3 mm thick in the magnet's 0.5 mm gap (its c(z) table made once,
// outside the timing, with the model), through a PWM bridge at 20 kHz and a duty of 0.8: averaged (arg 0)
// or switched edge by edge (arg 1), which restarts the solver 2000 times; or with a current loop of 1 kHz
// holding 25 mA in place of the duty, averaged (arg 2) or switched (arg 3: sampled each PWM period).
void StepResponseAsBuilt50ms(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  DriveParameters design = DefaultDesign();
  design.U = 12;
  MotionInputs inputs;
  inputs.mounting = static_cast<long double>(Mounting::Up);
  inputs.friction_sliding = 0.002L;
  inputs.friction_static = 0.003L;
  inputs.sleeve = static_cast<long double>(Sleeve::Aluminium);
  inputs.sleeve_inner = 0.0047L;
  inputs.sleeve_outer = 0.005L;
  inputs.sleeve_length = 0.011L;
  inputs.driver = static_cast<long double>(Driver::Pwm);
  inputs.duty = 0.8L;
  if (state.range(0) >= 2) {
    inputs.duty = 1;
    inputs.bandwidth = 1000;
    inputs.current = 0.025L;
  }
  inputs.pwm_switching =
      static_cast<long double>(state.range(0) % 2 != 0 ? PwmSwitching::Switched : PwmSwitching::Averaged);
  TimeTheRun(state, design, inputs, false);
}

// What kelvor-calc --motion U=12 computes: the design, its table on every core, the 50 ms run and its
// figures.
void MotionOfTheDefaultDesign(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  DriveParameters design = DefaultDesign();
  design.U = 12;
  const MotionInputs inputs;
  for (auto _ : state) {
    const DesignOutcome outcome = EvaluateDesign(design);
    const ForceTableOutcome table =
        study::MakeForceTableOnThreads(design, inputs.stroke, 33, ForceSource::Rules, {});
    benchmark::DoNotOptimize(
        RunMotion(design, inputs, *table.table, ForceSource::Rules, false, nullptr, &outcome.results));
  }
}

// The mass from 1 g to 4 g in 16 points at 12 V, every figure of every point, on every core: with one table
// kept for the study (as a sweep makes it), or with a table made afresh for each point.
void MassSweep(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const bool reuse = state.range(0) != 0;
  static const MotionInputRow& mass = *MotionInputRowNamed("mass");
  study::SweepPlan plan;
  plan.base = DefaultDesign();
  plan.base.U = 12;
  plan.axes = {{nullptr, "mass", study::Spacing::Linear, 0.001L, 0.004L, 16, {}, &mass}};
  plan.points = {0, 16};
  std::uint64_t tables = 0;
  for (auto _ : state) {
    plan.motion = study::MotionPlan{MotionInputs{}, ForceSource::Rules, FigureNeed::Run};
    if (reuse) {
      study::RunSweep(plan, {}, [](std::span<study::SweepRow>, std::uint64_t) {});
      tables = plan.motion->tables->Made();
    } else {
      tables = 0;
      for (std::uint64_t i = 0; i < 16; ++i) {
        plan.motion->tables = std::make_shared<study::ForceTables>();
        benchmark::DoNotOptimize(study::ComputeRow(plan, i, {}, nullptr, 0));
        tables += plan.motion->tables->Made();
      }
    }
  }
  state.counters["tables"] = static_cast<double>(tables);
  state.counters["points"] = 16;
}

// Fmin over 16 points of the wire diameter D (one geometry: the tables share each position's force integral)
// against 16 points of the coil height H (16 geometries), on every core.
void FminSweep(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const bool wire = state.range(0) != 0;
  study::SweepPlan plan;
  plan.base = DefaultDesign();
  plan.axes = {
      wire ? study::SweepAxis{&DriveParameters::D, "D", study::Spacing::Linear, 0.00005L, 0.0002L, 16, {}}
           : study::SweepAxis{&DriveParameters::H, "H", study::Spacing::Linear, 0.004L, 0.006L, 16, {}}};
  plan.points = {0, 16};
  std::uint64_t sums = 0;
  for (auto _ : state) {
    plan.motion = study::MotionPlan{MotionInputs{}, ForceSource::Rules, FigureNeed::Table};
    study::RunSweep(plan, {}, [](std::span<study::SweepRow>, std::uint64_t) {});
    sums = plan.motion->tables->SumsComputed();
  }
  state.counters["force integrals"] = static_cast<double>(sums);
}

BENCHMARK(ForceTableOverFourMillimetres)->Unit(benchmark::kMillisecond);
BENCHMARK(ForceTableOverFourMillimetresOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StepResponse50ms)->ArgName("series")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StepResponseAsBuilt50ms)->ArgName("drive")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(MotionOfTheDefaultDesign)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MassSweep)->ArgName("reuse")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FminSweep)->ArgName("wire")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kelvor::motion
