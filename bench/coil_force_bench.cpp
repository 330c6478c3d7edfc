// Time of one force calculation, the bulk of Calculate's work, for a ring and a solid magnet. Besides the
// time per call it reports the time per angle sample of the field (sample_time, in seconds: "7n" is 7 ns):
// each call evaluates the field at 5,000 cell centres, 60 samples for the outer sheet and 60 more for a
// ring's bore.

#include <benchmark/benchmark.h>

#include "calc/coil_force.h"
#include "calc/magnet_field.h"
#include "design/default_design.h"

namespace kelvor {
namespace {

void TimeCoilForce(benchmark::State& state, const DriveParameters& p) {
  const int sheets = p.D1 > 0 ? 2 : 1;
  const double samplesPerCall = 2.0 * ForceGridCells * ForceGridCells * FieldAngleSamples * sheets;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CoilForce(p, 1, 1));
  }
  state.counters["samples"] = samplesPerCall;
  state.counters["sample_time"] = benchmark::Counter(
      samplesPerCall, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RingMagnet(benchmark::State& state) {
  TimeCoilForce(state, DefaultDesign());
}

void SolidMagnet(benchmark::State& state) {
  DriveParameters p = DefaultDesign();
  p.D1 = 0;
  TimeCoilForce(state, p);
}

BENCHMARK(RingMagnet)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidMagnet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor
