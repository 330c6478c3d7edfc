#include "motion/simulate.h"

#include <algorithm>
#include <array>
#include <boost/math/constants/constants.hpp>
#include <boost/math/special_functions/cos_pi.hpp>
#include <boost/math/special_functions/sin_pi.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <boost/numeric/odeint/algebra/array_algebra.hpp>
#include <boost/numeric/odeint/algebra/default_operations.hpp>
#include <boost/numeric/odeint/stepper/controlled_runge_kutta.hpp>
#include <boost/numeric/odeint/stepper/dense_output_runge_kutta.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

#include "design/numeric_text.h"
#include "motion/eddy_braking.h"
#include "motion/library_error.h"

namespace kelvor::motion {

namespace odeint = boost::numeric::odeint;

MotionModel ResolveModel(const DriveParameters& design, const MotionInputs& in, long double R,
                         long double L) {
  MotionModel m;
  m.R = R;
  m.L = L;
  m.stroke = in.stroke;
  m.start = design.dz;
  m.mass = in.mass.value_or(MagnetMass(design, in.magnet_density)) + in.carrier_mass;
  m.spring = in.spring;
  m.springRest = in.spring_rest;
  m.damping = in.damping;
  m.load = in.load;
  m.restitution = in.restitution;
  const auto mounting = static_cast<Mounting>(static_cast<int>(in.mounting));
  if (mounting == Mounting::Up) m.weight = -m.mass * StandardGravity;
  if (mounting == Mounting::Down) m.weight = m.mass * StandardGravity;
  m.frictionSliding = in.friction_sliding;
  m.frictionStatic = in.friction_static.value_or(in.friction_sliding);
  m.driver = static_cast<Driver>(static_cast<int>(in.driver));
  m.current = in.current.value_or(design.U / R);
  m.compliance = in.compliance.value_or(std::numeric_limits<long double>::infinity());
  constexpr long double twoPi = boost::math::constants::two_pi<long double>();
  m.loopRate = in.bandwidth ? twoPi * *in.bandwidth : std::numeric_limits<long double>::infinity();
  if (m.driver == Driver::Pwm && in.bandwidth) {
    // A current loop through the bridge, limited by its rail. Averaged, it is a current source of that
    // bandwidth whose compliance is U; switched, the same loop's voltage sets each PWM period's duty.
    m.compliance = design.U;
    if (static_cast<PwmSwitching>(static_cast<int>(in.pwm_switching)) == PwmSwitching::Averaged) {
      m.driver = Driver::Current;
    } else {
      m.bridgeLoopFrequency = in.pwm_frequency;
    }
  }
  m.capacitance = in.capacitance;
  m.V0 = in.V0.value_or(design.U);
  m.Rseries = in.R_series;
  if (SleeveConductivity(in)) {
    m.sleeveDamping.emplace(
        in.stroke, SleeveDamping(design, in, TablePositions(in.stroke, static_cast<int>(in.table_points))));
  }
  m.heating = in.heating == 1;
  m.ambient = in.T_ambient;
  m.startTemperature = in.T_start.value_or(in.T_ambient);
  m.Rth = in.R_th.value_or(SurfaceThermalResistance(design));
  m.Cth = in.C_th.value_or(DefaultHeatCapacity(design, in));
  m.alphaCu = in.alpha_Cu;
  m.alphaBr = in.alpha_Br;
  m.duration = in.duration;
  m.sampleStep = in.sample_step.value_or(in.duration / 1000);
  m.tolerance = in.tolerance;
  return m;
}

namespace {

// The solver's state: position, velocity, current, temperature, and the integrals the summary needs (energy
// drawn, copper loss, damping loss; z against the supply's sine and cosine over the last period; friction's
// loss; the capacitor's voltage and R_series's loss; the sleeve's eddy loss).
// clang-format off
enum Slot : std::size_t {
  Z, V, I, T, Drawn, Copper, Damping, FourierSine, FourierCosine, Friction, CapacitorVoltage, Series, Eddy, Slots
};
// clang-format on
using State = std::array<long double, Slots>;

// Step-size control from square roots alone. Odeint's own controller scales the step by error^(-1/3) after
// a rejection and by error^(-1/5) after an acceptance through pow(), which in extended precision is x87's
// powl, whose last bit differs between processors. A 5th-order step's error grows as dt^5, so scaling by
// 0.9 error^(-1/4) after a rejection (at least 0.2) brings the next try under the tolerance, and by
// 0.9 error^(-1/8) after an acceptance with error < 0.5 (at most 5) grows the step without overshooting it;
// the steps settle at an error of about 0.43 where odeint's would at 0.59: some 6 % shorter.
class SquareRootStepAdjuster {
 public:
  using time_type = long double;
  using value_type = long double;

  time_type decrease_step(time_type dt, value_type error, int /*errorOrder*/) const {
    return dt * std::max(0.9L / std::sqrt(std::sqrt(error)), 0.2L);
  }
  time_type increase_step(time_type dt, value_type error, int /*stepperOrder*/) const {
    if (!(error < 0.5L)) return dt;
    constexpr value_type smallError = 1.1e-6L;  // (0.9 / 5)^8: below it the factor is 5
    if (error < smallError) return dt * 5;
    return dt * std::max(0.9L / std::sqrt(std::sqrt(std::sqrt(error))), 1.0L);
  }
  bool check_step_size_limit(time_type /*dt*/) const { return true; }
  time_type get_max_dt() const { return 0; }
};

// The step's error relative to each state's own tolerance: |error_j| / (absolute_j + relative |x_j|), the
// largest over the states. Odeint's default checker has one absolute tolerance for all, and the states here
// span twenty orders of magnitude in SI units.
class ScaledErrorChecker {
 public:
  using value_type = long double;
  using algebra_type = odeint::array_algebra;
  using operations_type = odeint::default_operations;

  ScaledErrorChecker(const State& absolute, long double relative)
      : absolute_(absolute), relative_(relative) {}

  template <class StateIn, class Deriv, class Error, class Time>
  value_type error(algebra_type& /*algebra*/, const StateIn& x, const Deriv& /*dxdt*/, Error& stepError,
                   Time /*dt*/) const {
    value_type largest = 0;
    for (std::size_t j = 0; j < Slots; ++j) {
      largest = std::max(largest, std::fabs(stepError[j]) / (absolute_[j] + relative_ * std::fabs(x[j])));
    }
    return largest;
  }

 private:
  State absolute_;
  long double relative_;
};

using Stepper = odeint::runge_kutta_dopri5<State, long double, State, long double, odeint::array_algebra,
                                           odeint::default_operations>;
using ControlledStepper = odeint::controlled_runge_kutta<Stepper, ScaledErrorChecker, SquareRootStepAdjuster>;
using DenseStepper = odeint::dense_output_runge_kutta<ControlledStepper>;

// Where the magnet is: free between the stops (sliding, with friction), resting against one, or stuck by
// friction between them.
enum class Contact { Free, AtTop, AtBottom, Stuck };

// What an event is: the magnet reaching a stop, leaving one or leaving where it stuck, a slide ending,
// or a current source reaching its current or its compliance.
enum class EventKind { Stop, Leave, SlideEnd, Driver };
struct Event {
  long double t = 0;
  EventKind kind = EventKind::Stop;
};

// One point of the solution inside a step: its time and state, with what the checks read from it.
struct Probe {
  long double t = 0;
  State x{};
  State rate{};        // dx/dt
  long double kT = 0;  // k_T(z), N/A
  long double F = 0;   // the magnetic force k_T(z) i
  long double Frate = 0;
};

class MotionRunner {
 public:
  MotionRunner(const ForceTable& k, const MotionModel& m, const Supply& supply, bool keepSeries,
               const std::atomic<bool>* stop)
      : k_(k), m_(m), supply_(supply), keepSeries_(keepSeries), stop_(stop) {}

  MotionRunOutcome Run();

 private:
  // The model's right-hand side for the current piece of the supply and contact, with k = k(z).
  void Derivative(const State& x, State& d, long double t, long double k) const;
  long double TemperatureFactor(long double T) const { return 1 + m_.alphaBr * (T - ReferenceTemperature); }
  long double Resistance(long double T) const { return m_.R * (1 + m_.alphaCu * (T - ReferenceTemperature)); }
  // k_T(z) i - spring (z - rest) - damping v - load + weight: all but friction, positive towards +z.
  long double NetForce(const State& x, long double kT) const;
  long double NetForce(const State& x) const { return NetForce(x, k_(x[Z]) * TemperatureFactor(x[T])); }
  // The sleeve's c_T(z) at `x`: its table's c(z) times the remanence's temperature factor squared.
  long double SleeveDampingAt(const State& x) const {
    const long double factor = TemperatureFactor(x[T]);
    return (*m_.sleeveDamping)(x[Z]) * factor * factor;
  }
  Probe ProbeAt(long double t, const State& x) const;
  Probe ProbeInStep(const DenseStepper& dense, long double t) const;

  // The event of the current contact between two probes: the time at which the magnet reaches a stop, or
  // leaves the one it rests on; nothing when there is none.
  long double EventValue(const Probe& p) const;
  std::optional<Event> EventBetween(const DenseStepper& dense, const Probe& a, const Probe& b) const;
  std::optional<long double> StopOrLeaveBetween(const DenseStepper& dense, const Probe& a,
                                                const Probe& b) const;
  // A current source reaching its current (while it gives its compliance) or its compliance (while it
  // holds its current).
  long double DriverValue(const Probe& p) const;
  // driver=current holding its current: di/dt (0 for an ideal source), and the voltage that takes.
  long double LoopRate(const State& x) const;
  long double RegulatingVoltage(const State& x, long double kT) const;
  std::optional<long double> DriverEventBetween(const DenseStepper& dense, const Probe& a,
                                                const Probe& b) const;
  // The voltage across the coil (and R_series) at `x`, with k_T = kT.
  long double SourceVoltage(const State& x, long double t, long double kT) const;
  // driver=pwm's current loop, switched: the start of PWM period n, the loop's breaks (the next period's
  // start and this period's switching off) after `t`, and what the bridge does at the break `t` reached with
  // the state `x`: at a period's start the loop sets its share from `x`, at the switching off the bridge
  // gives 0 V.
  bool BridgeLoop() const { return m_.bridgeLoopFrequency > 0; }
  long double BridgePeriodStart(long double n) const { return n / m_.bridgeLoopFrequency; }
  long double BridgeBreakAfter(long double t) const;
  void SwitchBridge(long double t, const State& x);
  // The end of a slide: the velocity through 0.
  std::optional<long double> SlideEndBetween(const DenseStepper& dense, const Probe& a, const Probe& b) const;
  // Whether the magnet at `p`, touching a stop, rests there with no net force pushing it into the stop.
  bool RestsWithoutPush(const Probe& p) const;
  void ApplyEvent(State& x, const Event& event);
  // Where the magnet at rest at `x` goes: it sticks while the net force is no more than the breakaway,
  // else it slides the force's way.
  void StickOrSlide(const State& x);
  void Watch(const DenseStepper& dense, const Probe& a, const Probe& b);
  // Adds z's Fourier integrals over the part of [a, b] inside each of the last two periods.
  void AddSettlingIntegrals(const DenseStepper& dense, long double a, long double b);
  // Records the samples due up to `until` (at it too when `atUntil`) from the step's dense output.
  void RecordSamples(const DenseStepper& dense, long double until, bool atUntil);
  void Record(const Probe& p);
  State AbsoluteTolerances() const;

  const ForceTable& k_;
  const MotionModel& m_;
  const Supply& supply_;
  bool keepSeries_;
  const std::atomic<bool>* stop_;
  mutable std::uint64_t evaluations_ = 0;  // of Derivative: the work done, against m_.workBudget

  Contact contact_ = Contact::Free;
  std::size_t piece_ = 0;
  bool fourier_ = false;
  long double restingSpeed_ = 0;
  bool friction_ = false;      // friction acts
  long double slideSign_ = 1;  // the way the magnet slides, +1 or -1, while free with friction
  bool regulating_ = false;    // driver=current: holding its current (else giving its compliance)
  // driver=pwm's loop, switched: the PWM period the run is in, the bridge's voltage and when it switches off.
  long double bridgePeriod_ = 0;
  long double bridgeVoltage_ = 0;
  long double bridgeOff_ = 0;

  // What the summary gathers.
  MotionRun run_;
  std::vector<long double> outputTimes_;
  std::size_t nextOutput_ = 0;
  std::array<std::optional<long double>, 6> levelTimes_;  // 10, 50, 90 % up, then down
  std::array<long double, 6> levels_{};
  long double highest_ = 0;
  long double lowest_ = 0;
  int firstStopSide_ = 0;
  // The last two periods, [periodStarts_[0], periodStarts_[1]] and [periodStarts_[1], duration], and z's
  // integrals with sin and cos over each.
  std::array<long double, 2> periodStarts_{};
  std::array<std::array<long double, 2>, 2> periodIntegrals_{};
  long double copperBeforeLastPeriod_ = 0;  // J, the copper loss until the last period
};

void MotionRunner::Derivative(const State& x, State& d, long double t, long double k) const {
  ++evaluations_;
  const long double R = Resistance(x[T]);
  const long double kT = k * TemperatureFactor(x[T]);
  const long double u = SourceVoltage(x, t, kT);
  switch (m_.driver) {
    case Driver::Voltage:
    case Driver::Pwm:  // the supply through the bridge (motion/supply.h)
      d[I] = (u - R * x[I] - kT * x[V]) / m_.L;
      break;
    case Driver::Current:
      d[I] = regulating_ ? LoopRate(x) : (u - R * x[I] - kT * x[V]) / m_.L;
      break;
    case Driver::Capacitor:
      d[I] = (u - (R + m_.Rseries) * x[I] - kT * x[V]) / m_.L;
      break;
  }
  d[CapacitorVoltage] = m_.driver == Driver::Capacitor ? -x[I] / m_.capacitance : 0;
  d[Series] = m_.driver == Driver::Capacitor ? m_.Rseries * x[I] * x[I] : 0;
  d[Friction] = 0;
  d[Eddy] = 0;
  if (contact_ == Contact::Free) {
    d[Z] = x[V];
    long double force = kT * x[I] - m_.spring * (x[Z] - m_.springRest) - m_.damping * x[V] - m_.load;
    if (m_.weight != 0) force += m_.weight;
    if (m_.sleeveDamping) {
      const long double c = SleeveDampingAt(x);
      force -= c * x[V];
      d[Eddy] = c * x[V] * x[V];
    }
    if (friction_) {
      force -= m_.frictionSliding * slideSign_;
      d[Friction] = m_.frictionSliding * slideSign_ * x[V];
    }
    d[V] = force / m_.mass;
  } else {
    d[Z] = 0;
    d[V] = 0;
  }
  d[T] = m_.heating ? (x[I] * x[I] * R - (x[T] - m_.ambient) / m_.Rth) / m_.Cth : 0;
  // The sleeve warms with the coil: its eddy loss, worked out above, heats the node too.
  if (m_.heating && m_.sleeveDamping && contact_ == Contact::Free) d[T] += d[Eddy] / m_.Cth;
  d[Drawn] = u * x[I];
  d[Copper] = x[I] * x[I] * R;
  d[Damping] = m_.damping * x[V] * x[V];
  if (fourier_) {
    const long double cycles = 2 * supply_.Frequency() * t;
    d[FourierSine] = x[Z] * boost::math::sin_pi(cycles);
    d[FourierCosine] = x[Z] * boost::math::cos_pi(cycles);
  } else {
    d[FourierSine] = 0;
    d[FourierCosine] = 0;
  }
}

long double MotionRunner::SourceVoltage(const State& x, long double t, long double kT) const {
  switch (m_.driver) {
    case Driver::Voltage:
      break;
    case Driver::Pwm:
      if (BridgeLoop()) return bridgeVoltage_;
      break;
    case Driver::Current:
      if (regulating_) return RegulatingVoltage(x, kT);
      return m_.current < 0 ? -m_.compliance : m_.compliance;
    case Driver::Capacitor:
      return x[CapacitorVoltage];
  }
  return supply_.Voltage(piece_, t);
}

long double MotionRunner::NetForce(const State& x, long double kT) const {
  long double force = kT * x[I] - m_.spring * (x[Z] - m_.springRest) - m_.damping * x[V] - m_.load;
  if (m_.weight != 0) force += m_.weight;
  if (m_.sleeveDamping) force -= SleeveDampingAt(x) * x[V];
  return force;
}

Probe MotionRunner::ProbeAt(long double t, const State& x) const {
  Probe p;
  p.t = t;
  p.x = x;
  const long double k = k_(x[Z]);
  Derivative(x, p.rate, t, k);
  const long double factor = TemperatureFactor(x[T]);
  p.kT = k * factor;
  p.F = p.kT * x[I];
  // d(k(z) factor(T) i)/dt
  p.Frate = (k_.Slope(x[Z]) * p.rate[Z] * factor + k * m_.alphaBr * p.rate[T]) * x[I] + p.kT * p.rate[I];
  return p;
}

Probe MotionRunner::ProbeInStep(const DenseStepper& dense, long double t) const {
  State x;
  if (t == dense.current_time()) {
    x = dense.current_state();
  } else {
    dense.calc_state(t, x);
  }
  return ProbeAt(t, x);
}

long double MotionRunner::EventValue(const Probe& p) const {
  switch (contact_) {
    case Contact::Free:  // reaching either stop: >= 0 at or past one
      return std::max(p.x[Z] - m_.stroke, -m_.stroke - p.x[Z]);
    case Contact::AtTop:  // leaving the top stop: the net force turns towards -z, past the breakaway
      return -NetForce(p.x, p.kT) - m_.frictionStatic;
    case Contact::AtBottom:
      return NetForce(p.x, p.kT) - m_.frictionStatic;
    case Contact::Stuck:
      return std::fabs(NetForce(p.x, p.kT)) - m_.frictionStatic;
  }
  return 0;
}

// Finds the first t in (a.t, b.t] where `value` reaches 0 from below, given value(a) < 0 <= value(b).
long double FirstRoot(const std::function<long double(long double)>& value, long double a, long double b,
                      long double valueA, long double valueB) {
  if (valueB == 0) return b;
  std::uintmax_t iterations = 200;
  const auto bracket = boost::math::tools::toms748_solve(
      value, a, b, valueA, valueB, boost::math::tools::eps_tolerance<long double>(), iterations);
  return bracket.second;
}

// Where `value`, 0 or more at `a` and valueB >= 0 at `b`, comes back to 0 or more having been below it (a
// magnet that touched a stop at `a` and left it, back there by `b`; a slide from rest that ends).
long double BackPastZero(const std::function<long double(long double)>& value, long double a, long double b,
                         long double valueB);

std::optional<Event> MotionRunner::EventBetween(const DenseStepper& dense, const Probe& a,
                                                const Probe& b) const {
  std::optional<Event> first;
  const auto consider = [&](std::optional<long double> t, EventKind kind) {
    if (t && (!first || *t < first->t)) first = Event{*t, kind};
  };
  consider(StopOrLeaveBetween(dense, a, b), contact_ == Contact::Free ? EventKind::Stop : EventKind::Leave);
  if (contact_ == Contact::Free && friction_) consider(SlideEndBetween(dense, a, b), EventKind::SlideEnd);
  if (m_.driver == Driver::Current && std::isfinite(m_.compliance)) {
    consider(DriverEventBetween(dense, a, b), EventKind::Driver);
  }
  return first;
}

long double MotionRunner::LoopRate(const State& x) const {
  return std::isfinite(m_.loopRate) ? m_.loopRate * (m_.current - x[I]) : 0;
}

long double MotionRunner::RegulatingVoltage(const State& x, long double kT) const {
  const long double u = Resistance(x[T]) * x[I] + kT * x[V];
  return std::isfinite(m_.loopRate) ? u + m_.L * LoopRate(x) : u;
}

long double MotionRunner::BridgeBreakAfter(long double t) const {
  const long double next = BridgePeriodStart(bridgePeriod_ + 1);
  return bridgeOff_ > t && bridgeOff_ < next ? bridgeOff_ : next;
}

void MotionRunner::SwitchBridge(long double t, const State& x) {
  if (t == bridgeOff_) bridgeVoltage_ = 0;
  if (t != BridgePeriodStart(bridgePeriod_)) {
    if (t != BridgePeriodStart(bridgePeriod_ + 1)) return;
    ++bridgePeriod_;
  }
  // The loop samples the current at the period's start, as a digital controller does, and asks the bridge
  // for the voltage the averaged loop would give there: on at +-U for that share of the period, then off.
  const long double asked = RegulatingVoltage(x, k_(x[Z]) * TemperatureFactor(x[T]));
  const long double share = std::clamp(asked / m_.compliance, -1.0L, 1.0L);
  const long double start = BridgePeriodStart(bridgePeriod_);
  const long double next = BridgePeriodStart(bridgePeriod_ + 1);
  bridgeOff_ = std::fabs(share) == 1 ? next : start + std::fabs(share) * (next - start);
  // A share too small to move the switching off past the start is no time on at all.
  bridgeVoltage_ = !(bridgeOff_ > start) ? 0 : share < 0 ? -m_.compliance : m_.compliance;
}

long double MotionRunner::DriverValue(const Probe& p) const {
  const long double sense = m_.current < 0 ? -1 : 1;
  if (regulating_) return sense * RegulatingVoltage(p.x, p.kT) - m_.compliance;
  // Giving its compliance: an ideal source until its current is back, a loop until the voltage it would
  // ask for is within the compliance again.
  if (std::isfinite(m_.loopRate)) return m_.compliance - sense * RegulatingVoltage(p.x, p.kT);
  return sense * (p.x[I] - m_.current);
}

std::optional<long double> MotionRunner::DriverEventBetween(const DenseStepper& dense, const Probe& a,
                                                            const Probe& b) const {
  const long double valueB = DriverValue(b);
  if (valueB < 0) return std::nullopt;
  const long double valueA = DriverValue(a);
  const auto value = [&](long double t) { return DriverValue(ProbeInStep(dense, t)); };
  if (valueA < 0) return FirstRoot(value, a.t, b.t, valueA, valueB);
  // There at the start, having just switched the other way: it switches back only once it has been below.
  return BackPastZero(value, a.t, b.t, valueB);
}

std::optional<long double> MotionRunner::SlideEndBetween(const DenseStepper& dense, const Probe& a,
                                                         const Probe& b) const {
  const long double valueB = -slideSign_ * b.x[V];
  if (valueB < 0) return std::nullopt;  // still sliding the same way
  const long double valueA = -slideSign_ * a.x[V];
  const auto value = [&](long double t) { return -slideSign_ * ProbeInStep(dense, t).x[V]; };
  if (valueA < 0) return FirstRoot(value, a.t, b.t, valueA, valueB);
  return BackPastZero(value, a.t, b.t, valueB);  // a slide from rest that had not got going
}

std::optional<long double> MotionRunner::StopOrLeaveBetween(const DenseStepper& dense, const Probe& a,
                                                            const Probe& b) const {
  // Reaching a stop counts from the moment z is there; leaving one, only once the force pulls away.
  const long double valueB = EventValue(b);
  if (contact_ == Contact::Free ? valueB < 0 : valueB <= 0) return std::nullopt;
  const long double valueA = EventValue(a);
  const auto value = [&](long double t) { return EventValue(ProbeInStep(dense, t)); };
  if (valueA < 0) return FirstRoot(value, a.t, b.t, valueA, valueB);
  // Already there at the start of the interval, it arrives now; but for a magnet at rest against a stop that
  // does not push it there. Released so by a net force that is the solver's noise about 0 (the current of a
  // pulse dying away), it moves less in a step than z can tell from the stop: arriving now only released it
  // again, at the same instant, without end. It comes back inside the interval instead.
  if (contact_ != Contact::Free || !RestsWithoutPush(a)) return a.t;
  return BackPastZero(value, a.t, b.t, valueB);
}

bool MotionRunner::RestsWithoutPush(const Probe& p) const {
  const long double side = p.x[Z] >= 0 ? 1 : -1;
  return p.x[V] == 0 && side * NetForce(p.x, p.kT) <= 0;
}

long double BackPastZero(const std::function<long double(long double)>& value, long double a, long double b,
                         long double valueB) {
  // A time at which the magnet is off the stop, by halving towards a, and from there the first where it is
  // back. When it never was off by a distance z can tell, it is back by b: no figure can tell when.
  long double upper = b;
  long double valueUpper = valueB;
  for (int halving = 0; halving < std::numeric_limits<long double>::digits; ++halving) {
    const long double middle = a + (upper - a) / 2;
    if (!(middle > a && middle < upper)) break;
    const long double valueMiddle = value(middle);
    if (valueMiddle < 0) return FirstRoot(value, middle, upper, valueMiddle, valueUpper);
    upper = middle;
    valueUpper = valueMiddle;
  }
  return b;
}

void MotionRunner::StickOrSlide(const State& x) {
  const long double push = NetForce(x);
  if (std::fabs(push) <= m_.frictionStatic) {
    contact_ = Contact::Stuck;
  } else {
    contact_ = Contact::Free;
    slideSign_ = push > 0 ? 1 : -1;
  }
}

void MotionRunner::ApplyEvent(State& x, const Event& event) {
  const long double t = event.t;
  if (event.kind == EventKind::Driver) {  // the current source holds its current, or gives its compliance
    if (!regulating_ && !std::isfinite(m_.loopRate)) x[I] = m_.current;
    regulating_ = !regulating_;
    return;
  }
  if (event.kind == EventKind::Leave) {  // the net force pulls the magnet off its stop, or where it stuck
    if (contact_ == Contact::Stuck) {
      slideSign_ = NetForce(x) > 0 ? 1 : -1;
    } else {
      slideSign_ = contact_ == Contact::AtTop ? -1 : 1;
    }
    contact_ = Contact::Free;
    return;
  }
  if (event.kind == EventKind::SlideEnd) {
    x[V] = 0;
    StickOrSlide(x);
    return;
  }
  const bool top = x[Z] >= 0;
  const long double vIn = x[V];
  x[Z] = top ? m_.stroke : -m_.stroke;
  // Only a magnet moving into the stop rebounds from it.
  const bool intoStop = top ? vIn > 0 : vIn < 0;
  long double vOut = intoStop ? -m_.restitution * vIn : 0;
  if (std::fabs(vOut) <= restingSpeed_) vOut = 0;
  x[V] = vOut;
  run_.energy.impacts += m_.mass * (vIn * vIn - vOut * vOut) / 2;
  MotionSummary& summary = run_.summary;
  if (intoStop) {
    const long double speed = std::fabs(vIn);
    const long double kinetic = m_.mass * vIn * vIn / 2;
    if (!summary.v_impact) {
      summary.v_impact = speed;
      summary.E_impact = kinetic;
    }
    summary.v_impact_max = std::max(summary.v_impact_max.value_or(0), speed);
    summary.E_impact_max = std::max(summary.E_impact_max.value_or(0), kinetic);
  }
  if (firstStopSide_ == 0) {
    firstStopSide_ = top ? 1 : -1;
    summary.t_stop = t;
    summary.E_stroke = x[Drawn];
  }
  slideSign_ = vOut > 0 ? 1 : -1;
  if (vOut == 0) {
    // Held by the stop against a push, and by friction against a pull up to the breakaway.
    const long double push = NetForce(x);
    if (top ? push >= -m_.frictionStatic : push <= m_.frictionStatic) {
      contact_ = top ? Contact::AtTop : Contact::AtBottom;
    } else {
      slideSign_ = top ? -1 : 1;
    }
  }
}

void MotionRunner::AddSettlingIntegrals(const DenseStepper& dense, long double a, long double b) {
  // Three-point Gauss-Legendre on [from, to]: nodes at the middle and +-sqrt(3/5) of the half-width from it,
  // weights 5/9, 8/9, 5/9; exact for polynomials to the 5th degree, the dense output's own order.
  static const long double offset = std::sqrt(0.6L);
  constexpr std::array<long double, 3> weights = {5.0L / 9, 8.0L / 9, 5.0L / 9};
  const long double frequency = supply_.Frequency();
  for (std::size_t w = 0; w < 2; ++w) {
    const long double from = std::max(a, periodStarts_[w]);
    const long double to = std::min(b, w == 0 ? periodStarts_[1] : m_.duration);
    if (!(from < to)) continue;
    const long double middle = (from + to) / 2;
    const long double half = (to - from) / 2;
    const std::array<long double, 3> nodes = {middle - offset * half, middle, middle + offset * half};
    for (std::size_t n = 0; n < 3; ++n) {
      State x;
      dense.calc_state(nodes[n], x);
      const long double cycles = 2 * frequency * nodes[n];
      periodIntegrals_[w][0] += weights[n] * half * x[Z] * boost::math::sin_pi(cycles);
      periodIntegrals_[w][1] += weights[n] * half * x[Z] * boost::math::cos_pi(cycles);
    }
  }
}

void MotionRunner::Watch(const DenseStepper& dense, const Probe& a, const Probe& b) {
  if (b.t > periodStarts_[0]) AddSettlingIntegrals(dense, a.t, b.t);
  highest_ = std::max(highest_, b.x[Z]);
  lowest_ = std::min(lowest_, b.x[Z]);
  // The stroke's levels: the first time z reaches each.
  for (std::size_t j = 0; j < levels_.size(); ++j) {
    if (levelTimes_[j]) continue;
    const long double sense = j < 3 ? 1 : -1;
    const long double level = levels_[j];
    if (level == m_.start) continue;  // no stroke this way: the magnet starts at that stop
    const auto beyond = [&](const Probe& p) { return sense * (p.x[Z] - level); };
    const long double valueB = beyond(b);
    if (valueB < 0) continue;
    const long double valueA = beyond(a);
    levelTimes_[j] = valueA >= 0 ? a.t
                                 : FirstRoot([&](long double t) { return beyond(ProbeInStep(dense, t)); },
                                             a.t, b.t, valueA, valueB);
  }
  // The peaks: at every probe, and where |i| or |F| passes a maximum between two.
  const auto peak = [&](long double& largest, auto magnitude, auto rate) {
    largest = std::max(largest, magnitude(b));
    const long double rateA = rate(a);
    const long double rateB = rate(b);
    if (rateA > 0 && rateB < 0) {
      const long double t =
          FirstRoot([&](long double s) { return -rate(ProbeInStep(dense, s)); }, a.t, b.t, -rateA, -rateB);
      largest = std::max(largest, magnitude(ProbeInStep(dense, t)));
    }
  };
  peak(
      run_.summary.i_peak, [](const Probe& p) { return std::fabs(p.x[I]); },
      [](const Probe& p) { return p.x[I] < 0 ? -p.rate[I] : p.rate[I]; });
  peak(
      run_.summary.F_peak, [](const Probe& p) { return std::fabs(p.F); },
      [](const Probe& p) { return p.F < 0 ? -p.Frate : p.Frate; });
}

void MotionRunner::RecordSamples(const DenseStepper& dense, long double until, bool atUntil) {
  for (; nextOutput_ < outputTimes_.size(); ++nextOutput_) {
    const long double s = outputTimes_[nextOutput_];
    if (s > until || (s == until && !atUntil)) return;
    Record(ProbeInStep(dense, s));
  }
}

void MotionRunner::Record(const Probe& p) {
  MotionSeries& s = run_.series;
  const long double u = SourceVoltage(p.x, p.t, p.kT);
  s.t.push_back(p.t);
  s.z.push_back(p.x[Z]);
  s.v.push_back(p.x[V]);
  s.i.push_back(p.x[I]);
  s.u.push_back(u);
  s.force.push_back(p.F);
  s.emf.push_back(p.kT * p.x[V]);
  s.power.push_back(u * p.x[I]);
  s.T.push_back(p.x[T]);
}

State MotionRunner::AbsoluteTolerances() const {
  // Each state's scale: the stroke; the speed that crosses it once in the whole run; the current the peak
  // voltage drives through R; one kelvin; the energy that current would draw over the run; the Fourier
  // integral of a stroke-sized swing over one period.
  long double peak = supply_.Peak();
  long double current = peak / m_.R;
  if (m_.driver == Driver::Current) {
    current = std::fabs(m_.current);
    peak = std::isfinite(m_.compliance) ? m_.compliance : m_.R * current;
  }
  if (m_.driver == Driver::Capacitor) {
    peak = std::fabs(m_.V0);
    current = peak / m_.R;
  }
  current = std::max(current, std::numeric_limits<long double>::min());
  const long double energy = std::max(peak * current * m_.duration, std::numeric_limits<long double>::min());
  const long double period = supply_.Frequency() > 0 ? 1 / supply_.Frequency() : m_.duration;
  State scale{};
  scale[Z] = m_.stroke;
  scale[V] = m_.stroke / m_.duration;
  scale[I] = current;
  scale[T] = 1;
  scale[Drawn] = energy;
  scale[Copper] = energy;
  scale[Damping] = energy;
  scale[FourierSine] = m_.stroke * period;
  scale[FourierCosine] = m_.stroke * period;
  scale[Friction] = energy;
  scale[CapacitorVoltage] = peak;
  scale[Series] = energy;
  scale[Eddy] = energy;
  State absolute{};
  for (std::size_t j = 0; j < Slots; ++j) absolute[j] = m_.tolerance * scale[j];
  return absolute;
}

MotionRunOutcome MotionRunner::Run() {
  MotionRunOutcome outcome;
  const State absolute = AbsoluteTolerances();
  restingSpeed_ = absolute[V];
  DenseStepper dense(ControlledStepper(ScaledErrorChecker(absolute, m_.tolerance)));

  // Sample times, the stroke's levels, the breaks between the supply's pieces and the Fourier window.
  if (keepSeries_) {
    const auto count = static_cast<std::size_t>(std::floor(m_.duration / m_.sampleStep));
    for (std::size_t n = 1; n <= count; ++n) {
      const long double t = static_cast<long double>(n) * m_.sampleStep;
      if (t < m_.duration) outputTimes_.push_back(t);
    }
    outputTimes_.push_back(m_.duration);
  }
  const long double fractions[3] = {0.1L, 0.5L, 0.9L};
  for (std::size_t j = 0; j < 3; ++j) {
    levels_[j] = m_.start + fractions[j] * (m_.stroke - m_.start);
    levels_[j + 3] = m_.start + fractions[j] * (-m_.stroke - m_.start);
  }
  const long double frequency = supply_.Frequency();
  const long double fourierStart = frequency > 0 ? m_.duration - 1 / frequency : -1;
  // Without two whole periods in the run the windows start past its end, and gather nothing.
  const bool twoPeriods = frequency > 0 && m_.duration * frequency >= 2;
  periodStarts_ = {twoPeriods ? m_.duration - 2 / frequency : 2 * m_.duration,
                   twoPeriods ? fourierStart : 2 * m_.duration};
  // The pieces' ends in turn: the supply's breaks, the start of the last period and the end of the run.
  const auto breakAfter = [&](long double b) {
    long double next = m_.duration;
    if (const std::optional<long double> supplyBreak = supply_.BreakAfter(b)) next = *supplyBreak;
    if (BridgeLoop()) next = std::min(next, BridgeBreakAfter(b));
    if (fourierStart > b && fourierStart < next) next = fourierStart;
    return next;
  };

  State x{};
  x[Z] = m_.start;
  x[T] = m_.startTemperature;
  if (m_.driver == Driver::Capacitor) x[CapacitorVoltage] = m_.V0;
  if (m_.driver == Driver::Current) {
    if (std::isfinite(m_.loopRate)) {
      // A loop starts regulating from no current, unless the voltage that takes is past its compliance.
      regulating_ = std::fabs(RegulatingVoltage(x, k_(x[Z]) * TemperatureFactor(x[T]))) <= m_.compliance;
    } else if (m_.current == 0 || !std::isfinite(m_.compliance)) {
      // An ideal source: its current at once, and the field's energy with it.
      regulating_ = true;
      x[I] = m_.current;
      x[Drawn] = m_.L * m_.current * m_.current / 2;
    }
  }
  long double t = 0;
  if (BridgeLoop()) SwitchBridge(0, x);
  highest_ = lowest_ = m_.start;
  fourier_ = fourierStart == 0;
  friction_ = m_.frictionSliding > 0 || m_.frictionStatic > 0;
  const long double startPush = NetForce(x);
  if (x[Z] == m_.stroke && startPush >= -m_.frictionStatic) contact_ = Contact::AtTop;
  if (x[Z] == -m_.stroke && startPush <= m_.frictionStatic) contact_ = Contact::AtBottom;
  if (contact_ == Contact::Free && friction_) StickOrSlide(x);
  if (keepSeries_) Record(ProbeAt(0, x));

  long double dt = std::min(m_.duration, m_.L / m_.R) / 100;
  long double pieceEnd = breakAfter(0);
  // Where the solver got to: the end of its last step.
  const auto reached = [&] { return std::max(t, dense.current_time()); };
  try {
    while (t < m_.duration) {
      piece_ = supply_.PieceAt(t);
      dense.initialize(x, t, std::min(dt, pieceEnd - t));
      Probe previous = ProbeAt(t, x);
      bool restart = false;
      while (!restart) {
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
          outcome.kind = MotionRunOutcome::Kind::Stopped;
          return outcome;
        }
        if (evaluations_ > m_.workBudget) {
          outcome.kind = MotionRunOutcome::Kind::Failed;
          outcome.message =
              "the solver spent its work budget (" + std::to_string(m_.workBudget) +
              " evaluations of the model) and got no further than t = " + FormatResult(reached(), '.') + " s";
          return outcome;
        }
        ++run_.steps;
        const auto [stepStart, stepEnd] =
            dense.do_step([this](const State& state, State& derivative, long double time) {
              Derivative(state, derivative, time, k_(state[Z]));
            });
        for (const long double value : dense.current_state()) {
          if (!std::isfinite(value)) {
            outcome.kind = MotionRunOutcome::Kind::Failed;
            outcome.message =
                "the solution grew beyond every bound at t = " + FormatResult(stepEnd, '.') + " s";
            return outcome;
          }
        }
        dt = dense.current_time_step();
        const long double end = std::min(stepEnd, pieceEnd);
        // Probe the step at four equal parts. The samples are read from the same dense output between the
        // probes and never probe it themselves, so that keeping the series changes no figure.
        const std::array<long double, 4> times = {stepStart + (end - stepStart) * 1 / 4,
                                                  stepStart + (end - stepStart) * 2 / 4,
                                                  stepStart + (end - stepStart) * 3 / 4, end};
        for (const long double s : times) {
          if (s <= previous.t) continue;
          const Probe probe = ProbeInStep(dense, s);
          if (const std::optional<Event> event = EventBetween(dense, previous, probe)) {
            const Probe at = ProbeInStep(dense, event->t);
            Watch(dense, previous, at);
            RecordSamples(dense, at.t, false);
            x = at.x;
            t = at.t;
            ApplyEvent(x, *event);
            restart = true;
            break;
          }
          Watch(dense, previous, probe);
          RecordSamples(dense, probe.t, true);
          previous = probe;
        }
        if (!restart && stepEnd >= pieceEnd) {
          x = previous.x;
          t = pieceEnd;
          if (BridgeLoop()) SwitchBridge(t, x);
          pieceEnd = breakAfter(t);
          if (t == fourierStart) {
            fourier_ = true;
            copperBeforeLastPeriod_ = x[Copper];
          }
          restart = true;
        }
      }
      // A sample at the very time of an event shows the state after it.
      if (nextOutput_ < outputTimes_.size() && outputTimes_[nextOutput_] == t) {
        Record(ProbeAt(t, x));
        ++nextOutput_;
      }
    }
  } catch (const odeint::odeint_error&) {
    outcome.kind = MotionRunOutcome::Kind::Failed;
    outcome.message =
        "the solver could not hold its tolerance near t = " + FormatResult(reached(), '.') + " s";
    return outcome;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {  // a root finder's or the interpolator's complaint
    outcome.kind = MotionRunOutcome::Kind::Failed;
    outcome.message = Complaint("the solver failed near t = " + FormatResult(reached(), '.') + " s", error);
    return outcome;
  }

  // The summary.
  MotionSummary& summary = run_.summary;
  summary.T_final = x[T];
  int side = firstStopSide_;
  if (side == 0) side = highest_ - m_.start >= m_.start - lowest_ ? 1 : -1;
  if (side == 1 && m_.start == m_.stroke) side = -1;
  if (side == -1 && m_.start == -m_.stroke) side = 1;
  const std::size_t first = side == 1 ? 0 : 3;
  summary.t10 = levelTimes_[first];
  summary.t50 = levelTimes_[first + 1];
  summary.t90 = levelTimes_[first + 2];
  if (fourierStart >= 0) {
    const long double a = 2 * frequency * x[FourierSine];
    const long double b = 2 * frequency * x[FourierCosine];
    summary.z_amplitude = std::sqrt(a * a + b * b);
    summary.z_phase = AngleDegrees(b, a);
    summary.T_duty = m_.ambient + m_.Rth * ((x[Copper] - copperBeforeLastPeriod_) * frequency);
  }
  if (twoPeriods) {
    std::array<long double, 2> amplitudes{};
    for (std::size_t w = 0; w < 2; ++w) {
      const long double a = 2 * frequency * periodIntegrals_[w][0];
      const long double b = 2 * frequency * periodIntegrals_[w][1];
      amplitudes[w] = std::sqrt(a * a + b * b);
    }
    // A motion with no fundamental at all has settled at 0.
    summary.z_settling = amplitudes[1] > 0   ? std::fabs(amplitudes[1] - amplitudes[0]) / amplitudes[1]
                         : amplitudes[0] > 0 ? 1
                                             : 0;
    if (*summary.z_settling <= SettledChange) summary.z_settled = amplitudes[1];
  }
  EnergyBalance& energy = run_.energy;
  energy.drawn = x[Drawn];
  energy.copper = x[Copper];
  energy.damping = x[Damping];
  energy.magnetic = m_.L * x[I] * x[I] / 2;
  energy.kinetic = m_.mass * x[V] * x[V] / 2;
  const long double stretchEnd = x[Z] - m_.springRest;
  const long double stretchStart = m_.start - m_.springRest;
  energy.spring = m_.spring * (stretchEnd * stretchEnd - stretchStart * stretchStart) / 2;
  // Without a spring its rest position is no matter, however far off: no energy, not 0 times an overflow.
  if (m_.spring == 0 && std::isnan(energy.spring)) energy.spring = 0;
  energy.load = m_.load * (x[Z] - m_.start);
  energy.friction = x[Friction];
  energy.series = x[Series];
  energy.eddy = x[Eddy];
  if (m_.weight != 0) energy.gravity = -m_.weight * (x[Z] - m_.start);
  outcome.run = std::move(run_);
  return outcome;
}

}  // namespace

MotionRunOutcome Simulate(const ForceTable& k, const MotionModel& model, const Supply& supply,
                          bool keepSeries, const std::atomic<bool>* stop) {
  try {
    return MotionRunner(k, model, supply, keepSeries, stop).Run();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {  // the summary's root finder
    MotionRunOutcome failed;
    failed.kind = MotionRunOutcome::Kind::Failed;
    failed.message = Complaint("the run's figures could not be worked out", error);
    return failed;
  }
}

long double AngleDegrees(long double y, long double x) {
  if (x == 0 && y == 0) return 0;
  // (x, y) = r (cos a, sin a) makes x sin(phi) - y cos(phi) = r sin(phi - a), which rises through 0 at a
  // across the quarter turn that the signs of x and y name.
  constexpr long double quarter = boost::math::constants::half_pi<long double>();
  constexpr long double pi = boost::math::constants::pi<long double>();
  long double from = 0;
  if (x >= 0 && y >= 0) from = 0;
  if (x < 0 && y >= 0) from = quarter;
  if (x < 0 && y < 0) from = -pi;
  if (x >= 0 && y < 0) from = -quarter;
  const auto difference = [&](long double phi) { return x * std::sin(phi) - y * std::cos(phi); };
  long double angle = from;
  const long double low = difference(from);
  const long double high = difference(from + quarter);
  if (low >= 0) {
    angle = from;
  } else if (high <= 0) {
    angle = from + quarter;
  } else {
    std::uintmax_t iterations = 200;
    const auto bracket =
        boost::math::tools::toms748_solve(difference, from, from + quarter, low, high,
                                          boost::math::tools::eps_tolerance<long double>(), iterations);
    angle = (bracket.first + bracket.second) / 2;
  }
  long double degrees = angle * (180 / pi);
  if (degrees <= -180) degrees += 360;
  return degrees;
}

}  // namespace kelvor::motion
