#include "motion/simulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "motion/motion_figures.h"
#include "tests/support/extended_compare.h"

namespace kelvor::motion {
namespace {

// The default design's force-constant table over +-2 mm (33 points), made once for all the tests here.
class MotionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetCalculationFloatingPointMode();
    table_ = new ForceTable(*MakeForceTable(DefaultDesign(), 0.002L, 33, ForceSource::Rules).table);
  }
  static void TearDownTestSuite() {
    delete table_;
    table_ = nullptr;
  }
  void SetUp() override { SetCalculationFloatingPointMode(); }

  // The default design at U volts and f hertz.
  static DriveParameters Design(long double U, long double f = 0) {
    DriveParameters p = DefaultDesign();
    p.U = U;
    p.f = f;
    return p;
  }

  // A run of `design` with `inputs` through the whole front door: rules, inputs, figures and the series.
  static MotionOutcome Run(const DriveParameters& design, const MotionInputs& inputs) {
    MotionOutcome outcome = RunMotion(design, inputs, *table_, ForceSource::Rules, true);
    EXPECT_EQ(outcome.kind, MotionOutcome::Kind::Done) << outcome.message;
    return outcome;
  }

  // A run with the force constants `k` in place of the design's: the model straight, with R and L the
  // design's.
  static MotionRun RunWithTable(const DriveParameters& design, const MotionInputs& inputs,
                                const ForceTable& k) {
    const DriveResults r = EvaluateDesign(design).results;
    const MotionModel model = ResolveModel(design, inputs, r.R, r.L);
    const MotionRunOutcome outcome =
        Simulate(k, model, Supply(inputs, design.U, design.f, inputs.duration), true);
    EXPECT_EQ(outcome.kind, MotionRunOutcome::Kind::Done) << outcome.message;
    return outcome.run;
  }

  static const ForceTable& Table() { return *table_; }

 private:
  static ForceTable* table_;
};

ForceTable* MotionTest::table_ = nullptr;

ForceTable ZeroTable(long double stroke) {
  return ForceTable(stroke, std::vector<long double>(33, 0));
}

// With the magnet held (no force constant, or a mass no force can move) the coil is R in series with L on a
// step of U volts: i = U/R (1 - e^(-t R/L)), to the solver's tolerance (1e-9 of U/R; allowed: 1e-8).
TEST_F(MotionTest, ClampedMagnetsCurrentRisesAsTheCoilsTimeConstantSays) {
  const DriveParameters design = Design(12);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.duration = 0.002L;  // some fourteen time constants
  inputs.sample_step = 1e-5L;
  MotionInputs heavy = inputs;
  heavy.mass = 1e30L;
  struct Case {
    const char* name;
    MotionRun run;
  };
  const Case cases[] = {{"k = 0", RunWithTable(design, inputs, ZeroTable(inputs.stroke))},
                        {"a mass of 1e30 kg", RunWithTable(design, heavy, Table())}};
  const long double steady = design.U / r.R;
  for (const Case& c : cases) {
    const MotionSeries& s = c.run.series;
    ASSERT_EQ(s.t.size(), 201u) << c.name;
    for (std::size_t j = 0; j < s.t.size(); ++j) {
      const long double expected = steady * (1 - std::exp(static_cast<double>(-s.t[j] * r.R / r.L)));
      EXPECT_TRUE(test::AbsolutelyNear(s.i[j], expected, 1e-8L * steady))
          << c.name << " at t = " << test::Show(s.t[j]);
      EXPECT_TRUE(test::AbsolutelyNear(s.z[j], 0, 1e-20L)) << c.name;
    }
  }
}

// Over whole runs, the energy drawn is the copper loss, the magnetic, kinetic and spring energies gained, the
// damping loss, the work against the load, the stops' losses, friction's loss and the weight's potential
// energy, to within 1e-6 of the energy drawn.
TEST_F(MotionTest, EnergyDrawnIsAccountedFor) {
  struct Case {
    const char* name;
    DriveParameters design;
    MotionInputs inputs;
  };
  MotionInputs step;
  step.restitution = 0.5L;
  step.spring = 20;
  step.damping = 0.05L;
  step.load = 0.02L;
  step.heating = 1;
  step.C_th = 0.05L;
  MotionInputs sine;
  sine.spring = 100;
  sine.spring_rest = 0.0005L;
  sine.damping = 0.02L;
  sine.heating = 1;
  sine.C_th = 0.02L;
  sine.duration = 0.1L;
  MotionInputs square = sine;
  square.waveform = SupplyShape::Square;
  square.restitution = 0.3L;
  MotionInputs ramp;
  ramp.waveform = SupplyShape::Samples;
  ramp.samples = {{0, 0}, {0.01L, 10}, {0.02L, 10}, {0.03L, -6}, {0.04L, 0}};
  ramp.mass = 0.004L;
  ramp.damping = 0.1L;
  MotionInputs vertical = square;  // sticks and slips, held at the stops and between them
  vertical.mounting = static_cast<long double>(Mounting::Up);
  vertical.carrier_mass = 0.001L;
  vertical.friction_sliding = 0.02L;
  vertical.friction_static = 0.03L;
  MotionInputs braked = step;  // an aluminium bobbin tube in the gap
  braked.sleeve = static_cast<long double>(Sleeve::Aluminium);
  braked.sleeve_inner = 0.0047L;
  braked.sleeve_outer = 0.005L;
  braked.sleeve_length = 0.011L;
  const Case cases[] = {{"step into the stop with bounces", Design(12), step},
                        {"the same braked by a sleeve", Design(12), braked},
                        {"square of 8 V at 30 Hz, mounted up, with friction", Design(8, 30), vertical},
                        {"sine of 6 V at 80 Hz, heating", Design(6, 80), sine},
                        {"square of 8 V at 30 Hz between the stops", Design(8, 30), square},
                        {"waveform from samples", Design(1), ramp}};
  for (const Case& c : cases) {
    const MotionOutcome outcome = Run(c.design, c.inputs);
    ASSERT_TRUE(outcome.run) << c.name;
    const EnergyBalance& e = outcome.run->energy;
    EXPECT_GT(e.drawn, 0) << c.name;
    EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn)) << c.name;
  }
}

// Small strokes under a sine with a spring are the linear second-order system: with k = k(0),
//   (R + j w L) I + j w k Z = U,   (spring - m w^2 + j w damping) Z = k I,
// so Z / U = k / ((R + j w L)(spring - m w^2 + j w damping) + j w k^2), the peak supply sqrt(2) U along the
// sine's axis. Around the mechanical resonance at 100 Hz: the amplitude to 1e-6, the phase to 1e-4 degrees.
TEST_F(MotionTest, SmallStrokesFollowTheLinearFrequencyResponse) {
  const long double stroke = 0.0001L;
  const ForceTable table = *MakeForceTable(DefaultDesign(), stroke, 9, ForceSource::Rules).table;
  const long double k = table(0);
  for (const long double f : {60.0L, 90.0L, 100.0L, 104.0L, 115.0L, 160.0L}) {
    const DriveParameters design = Design(0.001L, f);
    const DriveResults r = EvaluateDesign(design).results;
    MotionInputs inputs;
    inputs.stroke = stroke;
    inputs.table_points = 9;
    inputs.mass = 0.001L;
    inputs.spring =
        0.001L * (2 * std::numbers::pi_v<long double> * 100) * (2 * std::numbers::pi_v<long double> * 100);
    inputs.damping = 0.2L;
    inputs.duration = 0.12L;  // the slowest transient, 2 m / (damping + k^2 / R) = 7 ms, has died to 4e-8
    const MotionModel model = ResolveModel(design, inputs, r.R, r.L);
    const MotionRunOutcome run =
        Simulate(table, model, Supply(inputs, design.U, design.f, inputs.duration), false);
    ASSERT_EQ(run.kind, MotionRunOutcome::Kind::Done) << run.message;

    using Complex = std::complex<double>;
    const double w = static_cast<double>(2 * std::numbers::pi_v<long double> * f);
    const Complex electrical(static_cast<double>(r.R), w * static_cast<double>(r.L));
    const Complex mechanical(static_cast<double>(inputs.spring - *inputs.mass * w * w),
                             w * static_cast<double>(inputs.damping));
    const Complex z = static_cast<double>(std::sqrt(2.0L) * design.U * k) /
                      (electrical * mechanical + Complex(0, w * static_cast<double>(k * k)));
    const MotionSummary& s = run.run.summary;
    ASSERT_TRUE(s.z_amplitude && s.z_phase);
    EXPECT_TRUE(test::RelativelyNear(*s.z_amplitude, std::abs(z), 1e-6L)) << f << " Hz";
    EXPECT_TRUE(test::AbsolutelyNear(*s.z_phase, std::arg(z) * 180 / std::numbers::pi, 1e-4L)) << f << " Hz";
  }
}

// A step of 12 V drives the magnet from the centre into the +2 mm stop. Without restitution it stays there,
// still, from the moment it arrives (the force holds it); with 0.6 it bounces, never past the stop, and comes
// to rest. The stroke's times come in order, and the energy to the stop is part of all drawn.
TEST_F(MotionTest, EndStopsAreNeverPassedAndHoldTheMagnetWhileTheForcePushes) {
  for (const long double restitution : {0.0L, 0.6L}) {
    MotionInputs inputs;
    inputs.restitution = restitution;
    inputs.sample_step = 1e-5L;
    const MotionOutcome outcome = Run(Design(12), inputs);
    ASSERT_TRUE(outcome.run);
    const MotionSeries& s = outcome.run->series;
    const MotionFigures& f = outcome.figures;
    ASSERT_TRUE(f.t10 && f.t50 && f.t90 && f.t_stop && f.E_stroke);
    EXPECT_LT(*f.t10, *f.t50);
    EXPECT_LT(*f.t50, *f.t90);
    EXPECT_LT(*f.t90, *f.t_stop);
    EXPECT_LT(*f.E_stroke, outcome.run->energy.drawn);
    for (std::size_t j = 0; j < s.t.size(); ++j) {
      EXPECT_LE(std::fabs(s.z[j]), inputs.stroke) << "t = " << test::Show(s.t[j]);
      if (s.z[j] == inputs.stroke && s.v[j] == 0) {
        EXPECT_GE(s.force[j], 0);
      }
    }
    if (restitution == 0) {
      for (std::size_t j = 0; j < s.t.size(); ++j) {
        if (s.t[j] < *f.t_stop) continue;
        EXPECT_EQ(s.z[j], inputs.stroke) << "t = " << test::Show(s.t[j]);
        EXPECT_EQ(s.v[j], 0) << "t = " << test::Show(s.t[j]);
      }
    } else {
      std::size_t reversals = 0;
      for (std::size_t j = 1; j < s.t.size(); ++j) reversals += s.v[j - 1] > 0 && s.v[j] < 0 ? 1 : 0;
      EXPECT_GE(reversals, 3u);
      EXPECT_EQ(s.z.back(), inputs.stroke);
      EXPECT_EQ(s.v.back(), 0);
    }
  }
}

// A square wave of 5 V at 20 Hz: in the first half the magnet reaches +2 mm and rests there while the current
// settles to U/R. At the edge (25 ms) the supply reverses; held still, the coil's current falls as
// U/R (2 e^(-(t - 25 ms) R/L) - 1) and its force reverses when it passes zero, (L/R) ln 2 after the edge: the
// magnet must rest until then and leave right after. Samples 2 us apart bracket that moment.
TEST_F(MotionTest, MagnetLeavesTheStopWhenTheForceReverses) {
  const DriveParameters design = Design(5, 20);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.waveform = SupplyShape::Square;
  inputs.duration = 0.03L;
  inputs.sample_step = 2e-6L;
  const MotionOutcome outcome = Run(design, inputs);
  ASSERT_TRUE(outcome.run);
  const MotionSeries& s = outcome.run->series;
  const long double release = 0.025L + r.L / r.R * std::numbers::ln2_v<long double>;
  long double lastAtStop = 0;
  long double firstAway = 1;
  for (std::size_t j = 0; j < s.t.size(); ++j) {
    if (s.t[j] < 0.02L) continue;
    if (s.z[j] == inputs.stroke) {
      lastAtStop = s.t[j];
      EXPECT_EQ(s.v[j], 0);
      EXPECT_GE(s.force[j], -1e-12L) << "t = " << test::Show(s.t[j]);  // held only while pushed
    } else if (firstAway == 1) {
      firstAway = s.t[j];
    }
  }
  EXPECT_LE(lastAtStop, release);
  EXPECT_GE(firstAway, release);
  EXPECT_LT(firstAway - lastAtStop, 2.5e-6L);
}

// Released after a pulse, with no spring, the magnet rests at the stop it was driven into: as the current
// dies away the net force falls to the solver's noise, whose sign flips now and then. Such a flip moves the
// magnet by no more than the noise (1e-12 m allowed) and does not stall the run (the release and the arrival
// again at one instant repeated themselves without end), at either stop.
TEST_F(MotionTest, MagnetReleasedAfterAPulseRestsAtItsStop) {
  for (const long double volts : {12.0L, -12.0L}) {
    MotionInputs inputs;
    inputs.mass = 0.002L;
    inputs.duration = 0.1L;
    inputs.waveform = SupplyShape::Samples;
    inputs.samples = {{0, volts}, {0.04L, volts}, {0.04000001L, 0}, {0.1L, 0}};
    const MotionOutcome outcome = Run(Design(12), inputs);
    ASSERT_TRUE(outcome.run) << volts << " V";
    const MotionSeries& s = outcome.run->series;
    const long double stop = volts > 0 ? inputs.stroke : -inputs.stroke;
    for (std::size_t j = 0; j < s.t.size(); ++j) {
      if (s.t[j] < 0.04L) continue;
      EXPECT_TRUE(test::AbsolutelyNear(s.z[j], stop, 1e-12L)) << volts << " V at t = " << test::Show(s.t[j]);
      EXPECT_TRUE(test::AbsolutelyNear(s.v[j], 0, 1e-9L)) << volts << " V at t = " << test::Show(s.t[j]);
    }
    const EnergyBalance& e = outcome.run->energy;
    EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn)) << volts << " V";
    EXPECT_LT(outcome.run->steps, 20000) << volts << " V";
  }
}

// With no force constant the magnet feels only constant forces: a load of -F pushing it towards +z against
// Coulomb friction, or its weight mounted upright. Below the breakaway it never moves; above it, and in free
// fall, it moves with the constant acceleration a = (F - friction_sliding) / m or -g from rest at 0:
// z = a t^2 / 2, v = a t, which the solver's 5th-order steps follow to rounding (1e-12 of the stroke
// allowed). What the coil draws goes to copper and field alone: the kinetic energy gained is the work of the
// load less friction's loss and the weight's potential energy, to 1e-9 of it.
TEST_F(MotionTest, ConstantForcesAgainstFrictionAndGravityMoveTheMagnetAsNewtonSays) {
  struct Case {
    const char* name;
    long double push, sliding, breakaway;  // N
    Mounting mounting;
    long double acceleration;  // m/s^2
  };
  constexpr long double mass = 0.001L;
  const Case cases[] = {
      {"push below the breakaway", 0.0059L, 0.004L, 0.006L, Mounting::Horizontal, 0},
      {"push at the breakaway", 0.006L, 0.004L, 0.006L, Mounting::Horizontal, 0},
      {"push above the breakaway", 0.01L, 0.004L, 0.006L, Mounting::Horizontal, (0.01L - 0.004L) / mass},
      {"push against the weight, no friction", 0.0198L, 0, 0, Mounting::Up, 0.0198L / mass - StandardGravity},
      {"free fall mounted up", 0, 0, 0, Mounting::Up, -StandardGravity},
      {"free fall mounted down", 0, 0, 0, Mounting::Down, StandardGravity},
      {"free fall held by friction", 0, 0.005L, 0.0099L, Mounting::Up, 0},
  };
  for (const Case& c : cases) {
    MotionInputs inputs;
    inputs.mass = mass;
    inputs.load = -c.push;
    inputs.friction_sliding = c.sliding;
    inputs.friction_static = c.breakaway;
    inputs.mounting = static_cast<long double>(c.mounting);
    inputs.duration = 0.015L;  // the stops, at 2 mm, are reached after 20 ms at g
    inputs.sample_step = 1e-4L;
    const MotionRun run = RunWithTable(Design(1), inputs, ZeroTable(inputs.stroke));
    const MotionSeries& s = run.series;
    ASSERT_EQ(s.t.size(), 151u) << c.name;
    for (std::size_t j = 0; j < s.t.size(); ++j) {
      const long double t = s.t[j];
      EXPECT_TRUE(test::AbsolutelyNear(s.z[j], c.acceleration * t * t / 2, 1e-12L * inputs.stroke))
          << c.name << " at t = " << test::Show(t);
      EXPECT_TRUE(test::AbsolutelyNear(s.v[j], c.acceleration * t, 1e-12L * inputs.stroke / inputs.duration))
          << c.name << " at t = " << test::Show(t);
    }
    const EnergyBalance& e = run.energy;
    const long double travel = s.z.back();
    EXPECT_TRUE(test::RelativelyNear(e.friction, c.sliding * std::fabs(travel), 1e-9L) || c.sliding == 0)
        << c.name;
    const long double mechanical = e.kinetic + e.load + e.friction + e.gravity;
    EXPECT_TRUE(test::AbsolutelyNear(mechanical, 0, 1e-9L * e.kinetic)) << c.name;
    EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn)) << c.name;
  }
}

// An ideal current source holds its current exactly, whatever the magnet does (it strikes the stop here);
// with a compliance of V volts, the clamped coil's current rises as R and L on a step of V,
// i = V/R (1 - e^(-t R/L)), until it reaches `current` at t = -(L/R) ln(1 - current R / V), and is held there
// exactly from then on. The balance holds with the field's energy drawn at once by the ideal source.
TEST_F(MotionTest, CurrentSourceHoldsItsCurrentWithinItsCompliance) {
  const DriveParameters design = Design(12);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs ideal;
  ideal.driver = static_cast<long double>(Driver::Current);
  ideal.current = 0.02L;
  ideal.duration = 0.02L;
  ideal.sample_step = 1e-5L;
  const MotionOutcome moving = Run(design, ideal);
  ASSERT_TRUE(moving.run && moving.figures.t_stop);
  for (const long double i : moving.run->series.i) EXPECT_EQ(i, *ideal.current);
  const EnergyBalance& e = moving.run->energy;
  EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn));

  MotionInputs limited = ideal;
  limited.compliance = 10;
  limited.duration = 0.002L;
  limited.sample_step = 1e-6L;
  const MotionRun clamped = RunWithTable(design, limited, ZeroTable(limited.stroke));
  const long double tau = r.L / r.R;
  const long double reached = -tau * std::log(static_cast<double>(1 - *limited.current * r.R / 10));
  const MotionSeries& s = clamped.series;
  for (std::size_t j = 0; j < s.t.size(); ++j) {
    if (s.t[j] < reached - 1e-9L) {
      const long double expected = 10 / r.R * (1 - std::exp(static_cast<double>(-s.t[j] / tau)));
      EXPECT_TRUE(test::AbsolutelyNear(s.i[j], expected, 1e-8L * *limited.current))
          << "t = " << test::Show(s.t[j]);
      EXPECT_EQ(s.u[j], 10);
    } else if (s.t[j] > reached + 1e-9L) {
      EXPECT_EQ(s.i[j], *limited.current) << "t = " << test::Show(s.t[j]);
    }
  }
  EXPECT_TRUE(test::AbsolutelyNear(clamped.energy.Unaccounted(), 0, 1e-6L * clamped.energy.drawn));

  // A current loop of 2 kHz follows its current as a first-order lag: i = current (1 - e^(-2 pi 2000 t)).
  MotionInputs loop = ideal;
  loop.bandwidth = 2000;
  loop.duration = 0.001L;
  loop.sample_step = 1e-6L;
  const MotionRun lagging = RunWithTable(design, loop, ZeroTable(loop.stroke));
  const long double rate = 2 * std::numbers::pi_v<long double> * 2000;
  for (std::size_t j = 0; j < lagging.series.t.size(); ++j) {
    const long double expected =
        *loop.current * (1 - std::exp(static_cast<double>(-rate * lagging.series.t[j])));
    EXPECT_TRUE(test::AbsolutelyNear(lagging.series.i[j], expected, 1e-8L * *loop.current))
        << "t = " << test::Show(lagging.series.t[j]);
  }
  EXPECT_TRUE(test::AbsolutelyNear(lagging.energy.Unaccounted(), 0, 1e-6L * lagging.energy.drawn));
}

// A capacitor of C charged to V0 discharged into the clamped coil through R_series is the series RLC circuit
// from i = 0, L di/dt = V0: underdamped here, i = V0 / (L w_d) e^(-a t) sin(w_d t) with a = (R + R_series) /
// (2 L), w_d = sqrt(1 / (L C) - a^2); to 1e-8 of its peak. What it draws is the capacitor's energy given up,
// C (V0^2 - u_C^2) / 2 (u_C, the series' u, at the end), to 1e-9, and it is all accounted for.
TEST_F(MotionTest, CapacitorDischargeIsTheSeriesRlcCircuit) {
  const DriveParameters design = Design(12);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.driver = static_cast<long double>(Driver::Capacitor);
  inputs.capacitance = 1e-6L;
  inputs.V0 = 20;
  inputs.R_series = 50;
  inputs.duration = 0.003L;
  inputs.sample_step = 1e-6L;
  const MotionRun run = RunWithTable(design, inputs, ZeroTable(inputs.stroke));
  const long double a = (r.R + inputs.R_series) / (2 * r.L);
  const long double squared = 1 / (r.L * inputs.capacitance) - a * a;
  ASSERT_GT(squared, 0);
  const long double wd = std::sqrt(squared);
  const long double scale = *inputs.V0 / (r.L * wd);
  const MotionSeries& s = run.series;
  for (std::size_t j = 0; j < s.t.size(); ++j) {
    const long double expected =
        scale * std::exp(static_cast<double>(-a * s.t[j])) * std::sin(static_cast<double>(wd * s.t[j]));
    EXPECT_TRUE(test::AbsolutelyNear(s.i[j], expected, 1e-8L * scale)) << "t = " << test::Show(s.t[j]);
  }
  const EnergyBalance& e = run.energy;
  const long double uEnd = s.u.back();
  EXPECT_TRUE(
      test::RelativelyNear(e.drawn, inputs.capacitance * (*inputs.V0 * *inputs.V0 - uEnd * uEnd) / 2, 1e-9L));
  EXPECT_GT(e.series, 0);
  EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn));
}

// The fundamental over whole periods counts as settled once it changes by no more than 1e-4 from one period
// to the next. With a spring of 20 N/m the default design at 100 Hz settles (its 21 Hz transient has died
// away by 0.3 s), and runs of 0.3 s and 0.4 s give the same settled amplitude to 1e-4; the last period's
// z_amplitude is the same number. Without a spring it never settles, and the figure says so: nothing holds
// the magnet at the centre, where k(z) is greatest, and off it the swing a(t) = z - mean and the current
// make a mean force k'(mean) <a i> (over a period) that pushes it further out against the back-EMF's
// damping k^2/R of a slow drift. Near 0.2 s the mean creeps by 6.5 micrometres a period at the speed that
// force gives (less the drift's own inertia), to 1 %, and the amplitude, k(mean) i over the mass, keeps
// falling: a drift of the solver's own making would not follow the averaged force.
TEST_F(MotionTest, SettledAmplitudeComesOnlyOnceTheMotionHasSettled) {
  MotionInputs sprung;
  sprung.spring = 20;
  std::vector<long double> settled;
  for (const long double duration : {0.3L, 0.4L}) {
    sprung.duration = duration;
    const MotionOutcome outcome = RunMotion(Design(1, 100), sprung, Table(), ForceSource::Rules, false);
    ASSERT_EQ(outcome.kind, MotionOutcome::Kind::Done) << outcome.message;
    const MotionFigures& f = outcome.figures;
    ASSERT_TRUE(f.z_settled && f.z_settling && f.z_amplitude) << test::Show(duration);
    EXPECT_LE(*f.z_settling, SettledChange);
    EXPECT_TRUE(test::RelativelyNear(*f.z_settled, *f.z_amplitude, 1e-9L));
    settled.push_back(*f.z_settled);
  }
  EXPECT_TRUE(test::RelativelyNear(settled[0], settled[1], 1e-4L))
      << test::Show(settled[0]) << " " << test::Show(settled[1]);

  MotionInputs free;
  free.duration = 0.2L;
  free.sample_step = 1e-5L;
  const MotionOutcome creeping = Run(Design(1, 100), free);
  ASSERT_TRUE(creeping.run);
  EXPECT_FALSE(creeping.figures.z_settled);
  ASSERT_TRUE(creeping.figures.z_settling);
  EXPECT_GT(*creeping.figures.z_settling, SettledChange);
  // z's mean over the period from `from`; the drift's speed and acceleration from three of them; and over
  // the middle one the mean of a i, a being z less its mean drifting at that speed (the ramp, correlated
  // with i, is no swing).
  const MotionSeries& s = creeping.run->series;
  const auto inPeriod = [&](std::size_t j, long double from) {
    return s.t[j] >= from && s.t[j] < from + 0.01L;
  };
  const auto mean = [&](long double from) {
    long double z = 0, n = 0;
    for (std::size_t j = 0; j < s.t.size(); ++j) {
      if (inPeriod(j, from)) {
        z += s.z[j];
        n += 1;
      }
    }
    return z / n;
  };
  const long double before = mean(0.17L), middle = mean(0.18L), after = mean(0.19L);
  const long double speed = (after - before) / 0.02L;
  const long double acceleration = (after - 2 * middle + before) / (0.01L * 0.01L);
  long double ai = 0, n = 0;
  for (std::size_t j = 0; j < s.t.size(); ++j) {
    if (!inPeriod(j, 0.18L)) continue;
    ai += (s.z[j] - middle - speed * (s.t[j] - 0.185L)) * s.i[j];
    n += 1;
  }
  ai /= n;
  const long double R = EvaluateDesign(Design(1, 100)).results.R;
  const long double k = Table()(middle);
  const long double mass = MagnetMass(Design(1, 100), free.magnet_density);
  const long double drift = (Table().Slope(middle) * ai - mass * acceleration) / (k * k / R);
  EXPECT_GT(middle, 0);
  EXPECT_TRUE(test::RelativelyNear(speed, drift, 0.01L))
      << test::Show(speed) << " against " << test::Show(drift);
  // Under two whole periods there is nothing to compare.
  free.duration = 0.019L;
  const MotionOutcome short_ = RunMotion(Design(1, 100), free, Table(), ForceSource::Rules, false);
  EXPECT_FALSE(short_.figures.z_settled || short_.figures.z_settling);
}

// Falling from the centre onto the bottom stop with no current, mounted up, the magnet strikes it at
// sqrt(2 g stroke) with the energy m g stroke; rebounding with half its speed, it strikes it again slower,
// so the largest impact is the first.
TEST_F(MotionTest, ImpactSpeedAndEnergyAreThoseOfTheFall) {
  MotionInputs inputs;
  inputs.mass = 0.001L;
  inputs.mounting = static_cast<long double>(Mounting::Up);
  inputs.restitution = 0.5L;
  inputs.duration = 0.05L;
  const MotionRun run = RunWithTable(Design(1), inputs, ZeroTable(inputs.stroke));
  const MotionSummary& s = run.summary;
  ASSERT_TRUE(s.v_impact && s.E_impact && s.v_impact_max && s.E_impact_max);
  EXPECT_TRUE(test::RelativelyNear(*s.v_impact, std::sqrt(2 * StandardGravity * inputs.stroke), 1e-9L));
  EXPECT_TRUE(test::RelativelyNear(*s.E_impact, *inputs.mass * StandardGravity * inputs.stroke, 1e-9L));
  EXPECT_EQ(*s.v_impact_max, *s.v_impact);
  EXPECT_EQ(*s.E_impact_max, *s.E_impact);
  // The first impact takes 3/4 of that energy, the later ones more of the rest, never more than all of it.
  EXPECT_GT(run.energy.impacts, 0.75L * *s.E_impact * (1 + 1e-9L));
  EXPECT_LE(run.energy.impacts, *s.E_impact * (1 + 1e-9L));
}

// Under a constant push F against a constant eddy damping c, from rest: m dv/dt = F - c v, so
// v = (F/c)(1 - e^(-c t/m)) and z = (F/c)(t - (m/c)(1 - e^(-c t/m))), to 1e-9 of the terminal speed and of
// the stroke; the sleeve takes c v^2, and the balance holds.
TEST_F(MotionTest, ConstantEddyDampingApproachesTheTerminalSpeedExponentially) {
  const DriveParameters design = Design(1);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.mass = 0.001L;
  inputs.load = -0.01L;
  inputs.duration = 0.02L;
  inputs.sample_step = 1e-4L;
  MotionModel model = ResolveModel(design, inputs, r.R, r.L);
  const long double c = 0.2L;
  model.sleeveDamping.emplace(inputs.stroke, std::vector<long double>(33, c));
  const MotionRunOutcome outcome =
      Simulate(ZeroTable(inputs.stroke), model, Supply(inputs, design.U, design.f, inputs.duration), true);
  ASSERT_EQ(outcome.kind, MotionRunOutcome::Kind::Done) << outcome.message;
  const MotionSeries& s = outcome.run.series;
  const long double terminal = 0.01L / c;
  const long double tau = *inputs.mass / c;
  for (std::size_t j = 0; j < s.t.size(); ++j) {
    const long double decay = std::exp(static_cast<double>(-s.t[j] / tau));
    EXPECT_TRUE(test::AbsolutelyNear(s.v[j], terminal * (1 - decay), 1e-9L * terminal))
        << "t = " << test::Show(s.t[j]);
    EXPECT_TRUE(test::AbsolutelyNear(s.z[j], terminal * (s.t[j] - tau * (1 - decay)), 1e-9L * inputs.stroke))
        << "t = " << test::Show(s.t[j]);
  }
  const EnergyBalance& e = outcome.run.energy;
  EXPECT_GT(e.eddy, 0);
  EXPECT_TRUE(test::AbsolutelyNear(e.kinetic + e.load + e.eddy, 0, 1e-9L * e.eddy));
  EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn));
}

// A PWM bridge averaged passes duty times the supply: at 12 V with a duty of 0.5 the run is the 6 V run's to
// the last bit. Switched, the current ripples about that; at 20 kHz, 70 times faster than the coil's time
// constant, the stroke's times are the averaged ones to 0.5 %, nearer than at 2 kHz, and the balance holds
// over the thousands of edges.
TEST_F(MotionTest, PwmAveragedIsTheScaledSupplyAndSwitchedRipplesAboutIt) {
  MotionInputs pwm;
  pwm.driver = static_cast<long double>(Driver::Pwm);
  pwm.duty = 0.5L;
  const MotionOutcome averaged = Run(Design(12), pwm);
  const MotionOutcome half = Run(Design(6), MotionInputs{});
  ASSERT_TRUE(averaged.figures.t_stop && half.figures.t_stop);
  for (const MotionFigureRow& row : MotionFigureRows) {
    if (row.need != FigureNeed::Run) continue;
    const std::optional<long double>& a = averaged.figures.*row.field;
    const std::optional<long double>& b = half.figures.*row.field;
    ASSERT_EQ(a.has_value(), b.has_value()) << row.name;
    if (a) {
      EXPECT_TRUE(test::SameBits(*a, *b)) << row.name;
    }
  }
  pwm.pwm_switching = static_cast<long double>(PwmSwitching::Switched);
  std::vector<long double> offs;
  for (const long double frequency : {2000.0L, 20000.0L}) {
    pwm.pwm_frequency = frequency;
    const MotionOutcome switched = Run(Design(12), pwm);
    ASSERT_TRUE(switched.run && switched.figures.t_stop);
    offs.push_back(std::fabs(*switched.figures.t_stop / *averaged.figures.t_stop - 1));
    const EnergyBalance& e = switched.run->energy;
    EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn)) << frequency << " Hz";
  }
  EXPECT_LT(offs[1], 0.005L);
  EXPECT_LT(offs[1], offs[0]);
}

// A current loop through the bridge. Averaged, it is the current source of that bandwidth whose compliance is
// the bridge's U, to the last bit. Switched, it samples the current at each PWM period's start and gives +U
// (-U for a share below 0) for the averaged loop's voltage over U of the period, clamped to 1, then 0 V. With
// the magnet held the coil is R and L: on, i relaxes towards +-U/R, off, towards 0, each as e^(-t R/L), so
// the current at one period's start gives the next's; the run's currents at the starts follow that to 1e-8
// of the current asked, from the first periods' full shares to the loop's fixed point just short of it.
// Moving, with a loop of 1 kHz switched at 20 kHz, the stroke's times are the averaged loop's to 0.5 %, and
// the balance holds.
TEST_F(MotionTest, PwmCurrentLoopIsTheLoopSourceAveragedAndSampledEachPeriodSwitched) {
  const DriveParameters design = Design(12);
  MotionInputs loop;
  loop.driver = static_cast<long double>(Driver::Pwm);
  loop.current = 0.02L;
  loop.bandwidth = 1000;
  MotionInputs source = loop;
  source.driver = static_cast<long double>(Driver::Current);
  source.compliance = 12;
  const MotionOutcome averaged = Run(design, loop);
  const MotionOutcome sourced = Run(design, source);
  ASSERT_TRUE(averaged.figures.t_stop);
  for (const MotionFigureRow& row : MotionFigureRows) {
    if (row.need != FigureNeed::Run) continue;
    const std::optional<long double>& a = averaged.figures.*row.field;
    const std::optional<long double>& b = sourced.figures.*row.field;
    ASSERT_EQ(a.has_value(), b.has_value()) << row.name;
    if (a) {
      EXPECT_TRUE(test::SameBits(*a, *b)) << row.name;
    }
  }

  loop.pwm_switching = static_cast<long double>(PwmSwitching::Switched);
  const MotionOutcome switched = Run(design, loop);
  ASSERT_TRUE(switched.run && switched.figures.t_stop);
  EXPECT_TRUE(test::RelativelyNear(*switched.figures.t_stop, *averaged.figures.t_stop, 0.005L));
  const EnergyBalance& e = switched.run->energy;
  EXPECT_TRUE(test::AbsolutelyNear(e.Unaccounted(), 0, 1e-6L * e.drawn));

  const DriveResults r = EvaluateDesign(design).results;
  loop.bandwidth = 2000;  // fast enough to ask for more than U at first
  const long double period = 1 / loop.pwm_frequency;
  const long double rate = 2 * std::numbers::pi_v<long double> * *loop.bandwidth;
  for (const long double current : {0.02L, -0.02L}) {
    loop.current = current;
    loop.duration = 0.001L;
    loop.sample_step = period;
    const MotionRun held = RunWithTable(design, loop, ZeroTable(loop.stroke));
    const MotionSeries& s = held.series;
    long double i = 0;
    bool clamped = false;
    for (std::size_t n = 0; n + 1 < s.t.size(); ++n) {
      EXPECT_TRUE(test::AbsolutelyNear(s.i[n], i, 1e-8L * 0.02L)) << "period " << n;
      const long double share = std::clamp((r.R * i + r.L * rate * (current - i)) / 12, -1.0L, 1.0L);
      clamped = clamped || std::fabs(share) == 1;
      const long double towards = share < 0 ? -12 / r.R : 12 / r.R;
      const long double on = std::exp(static_cast<double>(-std::fabs(share) * period * r.R / r.L));
      const long double off = std::exp(static_cast<double>(-(1 - std::fabs(share)) * period * r.R / r.L));
      i = (towards + (i - towards) * on) * off;
    }
    EXPECT_TRUE(clamped);
    EXPECT_TRUE(test::RelativelyNear(s.i.back(), current, 0.1L)) << test::Show(s.i.back());
    for (const long double u : s.u) EXPECT_TRUE(u == 0 || u == (current < 0 ? -12 : 12)) << test::Show(u);
  }
}

// Pulses of 12 V for 3 ms every 10 ms, a damped spring returning the magnet between them (so that the motion
// settles to one period's; a lightly damped one beats, and no single period stands for the rest): once the
// coil has warmed
// for ten of its thermal time constants (R_th C_th = 57 ms here) its temperature averaged over a period is
// T_ambient + R_th times the mean copper loss (C_th dT/dt averages to 0 over a period of the periodic state),
// which is T_duty, worked out from the last period alone; alpha_Cu = 0 keeps R fixed. To 1e-3 of the rise.
TEST_F(MotionTest, DutyTemperatureIsThePeriodicThermalSteadyState) {
  MotionInputs inputs;
  inputs.waveform = SupplyShape::Pulse;
  inputs.on_time = 0.003L;
  inputs.period = 0.01L;
  inputs.spring = 20;
  inputs.damping = 0.5L;
  inputs.heating = 1;
  inputs.alpha_Cu = 0;
  inputs.C_th = 0.001L;
  inputs.duration = 0.6L;
  inputs.sample_step = 1e-5L;
  const MotionOutcome outcome = Run(Design(12), inputs);
  ASSERT_TRUE(outcome.run && outcome.figures.T_duty && outcome.figures.z_settled);
  const MotionSeries& s = outcome.run->series;
  long double area = 0;
  for (std::size_t j = 1; j < s.t.size(); ++j) {
    if (s.t[j] <= inputs.duration - inputs.period + 1e-12L) continue;
    area += (s.T[j] + s.T[j - 1]) / 2 * (s.t[j] - s.t[j - 1]);
  }
  const long double mean = area / inputs.period;
  const long double rise = *outcome.figures.T_duty - inputs.T_ambient;
  EXPECT_GT(rise, 1);
  EXPECT_TRUE(test::AbsolutelyNear(mean, *outcome.figures.T_duty, 1e-3L * rise))
      << test::Show(mean) << " " << test::Show(*outcome.figures.T_duty);
}

// Heating at constant power: with no force constant (the magnet stays put) and copper's coefficient 0, the
// current is U/R (1 - e^(-t/tau_e)), tau_e = L/R, and C_th dT/dt = P (1 - e^(-t/tau_e))^2 - (T - T_amb)/R_th
// with P = U^2/R has the solution, tau = R_th C_th,
//   T = T_amb + (P/C_th) [tau (1 - e^(-t/tau)) - 2 (e^(-t/tau_e) - e^(-t/tau)) / (1/tau - 1/tau_e)
//                         + (e^(-2t/tau_e) - e^(-t/tau)) / (1/tau - 2/tau_e)],
// which soon after the electrical transient is T_amb + P R_th (1 - e^(-t/tau)) less (P/C_th) 1.5 tau_e
// e^(-t/tau). Checked to 1e-6 K over four thermal time constants.
TEST_F(MotionTest, CoilWarmsTowardsAmbientPlusPowerTimesThermalResistance) {
  const DriveParameters design = Design(12);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.heating = 1;
  inputs.alpha_Cu = 0;
  inputs.T_ambient = 25;
  inputs.R_th = 50;
  inputs.C_th = 0.004L;
  inputs.duration = 0.8L;
  inputs.sample_step = 0.01L;
  const MotionRun run = RunWithTable(design, inputs, ZeroTable(inputs.stroke));
  const double P = static_cast<double>(design.U * design.U / r.R);
  const double tau = 50 * 0.004;
  const double tauE = static_cast<double>(r.L / r.R);
  const double C = 0.004;
  for (std::size_t j = 0; j < run.series.t.size(); ++j) {
    const double t = static_cast<double>(run.series.t[j]);
    const double rise = P / C *
                        (tau * (1 - std::exp(-t / tau)) -
                         2 * (std::exp(-t / tauE) - std::exp(-t / tau)) / (1 / tau - 1 / tauE) +
                         (std::exp(-2 * t / tauE) - std::exp(-t / tau)) / (1 / tau - 2 / tauE));
    EXPECT_TRUE(test::AbsolutelyNear(run.series.T[j], 25 + rise, 1e-6L)) << "t = " << t;
  }
  EXPECT_TRUE(test::AbsolutelyNear(run.series.T.back(), 25 + P * 50 * (1 - std::exp(-4.0)), 1e-3L));
}

// With copper's coefficient the coil settles where the power it draws at its own temperature balances what
// R_th carries away: the steady temperature that the figures give without a run (T_steady).
TEST_F(MotionTest, CoilSettlesAtTheSteadyTemperature) {
  const DriveParameters design = Design(12);
  MotionInputs inputs;
  inputs.heating = 1;
  inputs.R_th = 50;
  inputs.C_th = 0.002L;  // tau = 0.1 s
  inputs.duration = 2;   // twenty of them
  inputs.sample_step = 0.1L;
  const MotionOutcome outcome = Run(design, inputs);
  ASSERT_TRUE(outcome.figures.T_steady && outcome.figures.T_final);
  EXPECT_GT(*outcome.figures.T_steady, 35);
  EXPECT_TRUE(test::AbsolutelyNear(*outcome.figures.T_final, *outcome.figures.T_steady, 1e-6L));
}

// A coil 100 K above 20 C, not heating further, holding the magnet against its stop: the current is
// U / (R (1 + alpha_Cu 100)) and the force k(stroke) (1 + alpha_Br 100) times that, to the solver's
// tolerance.
TEST_F(MotionTest, WarmCoilDrawsLessCurrentAndItsMagnetPushesLess) {
  const DriveParameters design = Design(12);
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.T_start = 120;
  const MotionOutcome outcome = Run(design, inputs);
  ASSERT_TRUE(outcome.run);
  const MotionSeries& s = outcome.run->series;
  const long double current = design.U / (r.R * (1 + 0.00393L * 100));
  EXPECT_EQ(s.z.back(), inputs.stroke);
  EXPECT_TRUE(test::RelativelyNear(s.i.back(), current, 1e-8L));
  EXPECT_TRUE(
      test::RelativelyNear(s.force.back(), Table()(inputs.stroke) * (1 - 0.0012L * 100) * current, 1e-8L));
  EXPECT_EQ(*outcome.figures.T_final, 120);
}

// The stroke's times are where the run finds them: cut the run at t50 and it ends half way to the stop.
TEST_F(MotionTest, TimeToHalfTheStrokeIsWhereTheMagnetIsHalfWay) {
  MotionInputs inputs;
  const MotionOutcome whole = Run(Design(12), inputs);
  ASSERT_TRUE(whole.figures.t50);
  inputs.duration = *whole.figures.t50;
  const MotionOutcome cut = Run(Design(12), inputs);
  ASSERT_TRUE(cut.run);
  EXPECT_TRUE(test::AbsolutelyNear(cut.run->series.z.back(), 0.001L, 1e-12L));
  EXPECT_FALSE(cut.figures.t90);
  EXPECT_FALSE(cut.figures.t_stop);
}

// The steady amplitude and phase need a periodic supply and a whole period to take them over.
TEST_F(MotionTest, AmplitudeAndPhaseComeWithAPeriodOfAlternatingSupply) {
  MotionInputs inputs;
  inputs.duration = 0.01L;
  EXPECT_FALSE(Run(Design(1), inputs).figures.z_amplitude);      // a step
  EXPECT_FALSE(Run(Design(1, 50), inputs).figures.z_amplitude);  // half a period
  EXPECT_TRUE(Run(Design(1, 100), inputs).figures.z_amplitude);  // one period
  inputs.waveform = SupplyShape::Square;
  EXPECT_TRUE(Run(Design(1, 100), inputs).figures.z_phase);
}

// The figures that need no run. Fmin over +-2 mm is the force at the stops, which kelvor-calc prints as
// 0.008892 N for dz = 2 mm at 1 V; the motor constant F/sqrt(P) = K1/sqrt(R) is the same at any voltage; and
// on direct voltage the steady temperature solves x (1 + alpha x) = R_th U^2 / R for x = T - 20 C, a
// quadratic: x = (sqrt(1 + 4 alpha q) - 1) / (2 alpha).
TEST_F(MotionTest, StrokeFiguresOfTheDefaultDesign) {
  const MotionInputs inputs;
  const MotionOutcome one = StrokeFigures(Design(1), inputs, Table(), ForceSource::Rules);
  const MotionOutcome twelve = StrokeFigures(Design(12), inputs, Table(), ForceSource::Rules);
  ASSERT_EQ(one.kind, MotionOutcome::Kind::Done) << one.message;
  ASSERT_EQ(twelve.kind, MotionOutcome::Kind::Done) << twelve.message;
  EXPECT_TRUE(test::RoundsTo(*one.figures.Fmin, "0.008892"));
  EXPECT_TRUE(test::RelativelyNear(*twelve.figures.Fmin, 12 * *one.figures.Fmin, 1e-15L));
  EXPECT_GT(*one.figures.Fmean, *one.figures.Fmin);
  const DriveResults r = EvaluateDesign(Design(1)).results;
  EXPECT_TRUE(test::RelativelyNear(*one.figures.Km, r.K1 / std::sqrt(r.R), 1e-15L));
  EXPECT_TRUE(test::RelativelyNear(*twelve.figures.Km, *one.figures.Km, 1e-15L));
  EXPECT_TRUE(test::RelativelyNear(*one.figures.tau_e, r.L / r.R, 1e-18L));
  const long double q = SurfaceThermalResistance(DefaultDesign()) * 144 / r.R;
  const long double x = (std::sqrt(1 + 4 * 0.00393L * q) - 1) / (2 * 0.00393L);
  EXPECT_TRUE(test::RelativelyNear(*twelve.figures.T_steady - 20, x, 1e-15L));
  EXPECT_FALSE(one.figures.t90);  // no run
  EXPECT_FALSE(one.run);
}

TEST_F(MotionTest, StopsWhenAsked) {
  const std::atomic<bool> stop{true};
  EXPECT_EQ(RunMotion(Design(12), MotionInputs{}, Table(), ForceSource::Rules, true, &stop).kind,
            MotionOutcome::Kind::Stopped);
}

// The samples are read between the solver's probes, never as probes of their own: a run gives the same
// figures and energy to the last bit whether it keeps its series, with the samples dense or sparse, through
// stops, rebounds and a square wave's edges.
TEST_F(MotionTest, KeepingTheSeriesChangesNoFigure) {
  MotionInputs rebounding;
  rebounding.restitution = 0.5L;
  rebounding.sample_step = 1e-6L;
  MotionInputs square;
  square.waveform = SupplyShape::Square;
  square.spring = 30;
  square.duration = 0.03L;
  for (const auto& [design, inputs] :
       {std::pair{Design(12), rebounding}, std::pair{Design(6, 100), square}}) {
    const MotionOutcome kept = Run(design, inputs);
    const MotionOutcome bare = RunMotion(design, inputs, Table(), ForceSource::Rules, false);
    ASSERT_TRUE(kept.run && bare.run);
    EXPECT_FALSE(kept.run->series.t.empty());
    EXPECT_TRUE(bare.run->series.t.empty());
    for (const MotionFigureRow& row : MotionFigureRows) {
      const std::optional<long double>& a = kept.figures.*row.field;
      const std::optional<long double>& b = bare.figures.*row.field;
      ASSERT_EQ(a.has_value(), b.has_value()) << row.name;
      if (a) {
        EXPECT_TRUE(test::SameBits(*a, *b)) << row.name << ": " << test::Show(*a) << " " << test::Show(*b);
      }
    }
    EXPECT_TRUE(test::SameBits(kept.run->energy.drawn, bare.run->energy.drawn));
    EXPECT_TRUE(test::SameBits(kept.run->energy.Unaccounted(), bare.run->energy.Unaccounted()));
  }
}

TEST(AngleDegrees, IsTheArgumentOfThePointInEveryQuarter) {
  const long double root3 = std::sqrt(3.0L);
  struct Case {
    long double y, x, degrees;
  };
  const Case cases[] = {{0, 1, 0},
                        {1, root3, 30},
                        {1, 1, 45},
                        {1, 0, 90},
                        {root3, -1, 120},
                        {0, -1, 180},
                        {-1, -1, -135},
                        {-1, 0, -90},
                        {-1, root3, -30},
                        {0, 0, 0},
                        {-1e-30L, -1, -180 + 1e-30L * 180 / std::numbers::pi_v<long double>}};
  for (const Case& c : cases) {
    EXPECT_TRUE(test::AbsolutelyNear(AngleDegrees(c.y, c.x), c.degrees, 1e-15L)) << c.y << ", " << c.x;
  }
}

// The supply's breaks over its run, one after another.
std::vector<long double> Breaks(const Supply& supply) {
  std::vector<long double> breaks;
  for (auto next = supply.BreakAfter(0); next; next = supply.BreakAfter(*next)) breaks.push_back(*next);
  return breaks;
}

TEST(Supply, GivesEachShapesVoltageInPieces) {
  MotionInputs inputs;
  const Supply sine(inputs, 2, 50, 0.1L);
  EXPECT_TRUE(Breaks(sine).empty());
  EXPECT_TRUE(
      test::RelativelyNear(sine.Voltage(0, 0.005L), 2 * std::sqrt(2.0L), 1e-18L));  // a quarter period
  EXPECT_EQ(sine.Voltage(0, 0.01L), 0);
  EXPECT_EQ(Supply(inputs, 2, 0, 0.1L).Voltage(0, 0.07L), 2);  // a step

  inputs.waveform = SupplyShape::Square;
  const Supply square(inputs, 3, 100, 0.021L);
  EXPECT_EQ(Breaks(square), (std::vector<long double>{0.005L, 0.01L, 0.015L, 0.02L}));
  EXPECT_EQ(square.Voltage(square.PieceAt(0.004L), 0.004L), 3);
  EXPECT_EQ(square.Voltage(square.PieceAt(0.005L), 0.005L), -3);
  EXPECT_EQ(square.Voltage(square.PieceAt(0.0205L), 0.0205L), 3);

  inputs.waveform = SupplyShape::Samples;
  inputs.samples = {{-1, 5}, {0.5L, 2}, {1, 4}, {3, 0}};
  const Supply samples(inputs, 0, 0, 2);
  EXPECT_EQ(Breaks(samples), (std::vector<long double>{0.5L, 1}));
  EXPECT_TRUE(
      test::RelativelyNear(samples.Voltage(0, 0), 3, 1e-18L));  // on the line from (-1, 5) to (0.5, 2)
  EXPECT_TRUE(test::RelativelyNear(samples.Voltage(1, 0.75L), 3, 1e-18L));
  EXPECT_TRUE(test::RelativelyNear(samples.Voltage(2, 2), 2, 1e-18L));  // on the line to (3, 0)
  EXPECT_EQ(samples.Peak(), 5);
}

}  // namespace
}  // namespace kelvor::motion
