// Time of one design's converged references, as kelvor-calc --exact computes them on one thread: both
// inductances and the force, each converged to the references' tolerance. The aim is at most 1 s per design.

#include <benchmark/benchmark.h>

#include "calc/drive_calculation.h"
#include "design/default_design.h"
#include "reference/exact_design.h"
#include "reference/exact_force.h"
#include "reference/exact_inductance.h"

namespace kelvor::reference {
namespace {

DriveParameters Changed(long double DriveParameters::*field, long double value) {
  DriveParameters p = DefaultDesign();
  p.*field = value;
  return p;
}

void TimeDesign(benchmark::State& state, const DriveParameters& p) {
  const DriveResults rules = CalculateDrive(p);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExactOperatingPoint(p, rules.N, rules.R));
  }
}

void TimeForce(benchmark::State& state, const DriveParameters& p) {
  long long evaluations = 0;
  for (auto _ : state) {
    const ForceReference force = ExactCoilForce(p, 1, 1);
    evaluations = force.evaluations;
    benchmark::DoNotOptimize(force);
  }
  state.counters["field_evaluations"] = static_cast<double>(evaluations);
}

void ExactDefaultDesign(benchmark::State& state) {
  TimeDesign(state, DefaultDesign());
}
void ExactSolidMagnet(benchmark::State& state) {
  TimeDesign(state, Changed(&DriveParameters::D1, 0));
}
void ExactCloseFit(benchmark::State& state) {
  TimeDesign(state, Changed(&DriveParameters::D2, 0.0098L));
}
void ExactShifted4mm(benchmark::State& state) {
  TimeDesign(state, Changed(&DriveParameters::dz, 0.004L));
}
// A gap of 0.1 mm between the coils: the angular integrals of the inductances peak and adaptive quadrature
// takes them over.
void ExactNarrowGap(benchmark::State& state) {
  TimeDesign(state, Changed(&DriveParameters::s, 0.0001L));
}
void ExactForceDefault(benchmark::State& state) {
  TimeForce(state, DefaultDesign());
}
void ExactForceCloseFit(benchmark::State& state) {
  TimeForce(state, Changed(&DriveParameters::D2, 0.0098L));
}
void ExactInductances(benchmark::State& state) {
  const DriveParameters p = DefaultDesign();
  const long double N = CalculateDrive(p).N;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExactCoilInductance(p.R1, p.R2, p.H, N));
    benchmark::DoNotOptimize(ExactMutualInductance(p.R1, p.R2, p.H, p.s, N));
  }
}

BENCHMARK(ExactDefaultDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactSolidMagnet)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactCloseFit)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactShifted4mm)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactNarrowGap)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactForceDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactForceCloseFit)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactInductances)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor::reference
