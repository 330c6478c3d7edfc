// Time of one design's converged references, as kelvor-calc --exact computes them on one thread: both
// inductances and the force, each converged to the references' tolerance. The aim is at most 1 s per design,
// and the work budget holds every design under about 2 s.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <utility>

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

DriveParameters Changed(
    std::initializer_list<std::pair<long double DriveParameters::*, long double>> changes) {
  DriveParameters p = DefaultDesign();
  for (const auto& [field, value] : changes) p.*field = value;
  return p;
}

void TimeDesign(benchmark::State& state, const DriveParameters& p) {
  const DriveResults rules = CalculateDrive(p);
  bool converged = false;
  for (auto _ : state) {
    const DesignReference exact = ExactOperatingPoint(p, rules.N, rules.R);
    converged = exact.converged;
    benchmark::DoNotOptimize(exact);
  }
  state.counters["converged"] = converged ? 1 : 0;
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
// Designs that once ran for minutes. The magnet far from the windings (1 m, 1 km; a nanometre magnet inside
// the coils, or inside coils of a metre): its multipoles settle the force at once. A coil 1 nm high: the
// quadratures run to the work budget and give no converged reference. A ring of wall 0.5 pm converges.
void ExactFarMagnet1m(benchmark::State& state) {
  TimeDesign(state, Changed(&DriveParameters::dz, 1));
}
void ExactFarMagnet1km(benchmark::State& state) {
  TimeDesign(state, Changed(&DriveParameters::dz, 1e3L));
}
void ExactNanometreMagnet(benchmark::State& state) {
  TimeDesign(
      state,
      Changed({{&DriveParameters::D1, 1e-9L}, {&DriveParameters::D2, 2e-9L}, {&DriveParameters::h, 1e-9L}}));
}
void ExactNanometreMagnetMetreCoils(benchmark::State& state) {
  TimeDesign(state, Changed({{&DriveParameters::D1, 0},
                             {&DriveParameters::D2, 1e-9L},
                             {&DriveParameters::h, 1e-9L},
                             {&DriveParameters::R1, 1},
                             {&DriveParameters::R2, 2},
                             {&DriveParameters::H, 1},
                             {&DriveParameters::s, 1}}));
}
void ExactNanometreCoil(benchmark::State& state) {
  TimeDesign(state, Changed({{&DriveParameters::H, 1e-9L}, {&DriveParameters::D, 1e-10L}}));
}
void ExactThinWallRing(benchmark::State& state) {
  TimeDesign(state, Changed({{&DriveParameters::D1, 0.008999999999L}, {&DriveParameters::D2, 0.009L}}));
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
BENCHMARK(ExactFarMagnet1m)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactFarMagnet1km)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactNanometreMagnet)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactNanometreMagnetMetreCoils)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactNanometreCoil)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactThinWallRing)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactForceDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactForceCloseFit)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactInductances)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvor::reference
