// Time of one force calculation, the bulk of Calculate's work, for a ring and a solid magnet. Besides the
// time per call it reports the time per angle sample of the field (sample_time, in seconds: "7n" is 7 ns):
// each call evaluates the field at 5,000 cell centres, 60 samples for the outer sheet and 60 more for a
// ring's bore.

#include <benchmark/benchmark.h>

#include "calc/coil_force.h"
#include "calc/magnet_field.h"

namespace kelvor {
namespace {

// The fields the force reads, as the window's default texts give them.
DriveParameters DefaultForceDesign() {
  DriveParameters p;
  p.D1 = 0.004L;
  p.D2 = 0.009L;
  p.h = 0.003L;
  p.Br = 0.9L;
  p.dz = 0;
  p.R1 = 0.005L;
  p.R2 = 0.01L;
  p.H = 0.005L;
  p.s = 0.001L;
  return p;
}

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
  TimeCoilForce(state, DefaultForceDesign());
}

void SolidMagnet(benchmark::State& state) {
  DriveParameters p = DefaultForceDesign();
  p.D1 = 0;
  TimeCoilForce(state, p);
}

BENCHMARK(RingMagnet)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidMagnet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor
