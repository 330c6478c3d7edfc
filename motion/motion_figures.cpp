#include "motion/motion_figures.h"

#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <variant>

#include "calc/extended.h"
#include "calc/fault_check.h"
#include "calc/winding_figures.h"
#include "design/evaluate_design.h"
#include "reference/exact_design.h"
#include "reference/exact_field.h"

namespace kelvor::motion {

std::optional<long double> FigureNamed(const MotionFigures& figures, std::string_view name) {
  for (const MotionFigureRow& row : MotionFigureRows) {
    if (row.name == name) return figures.*row.field;
  }
  return std::nullopt;
}

long double SteadyCoilTemperature(const OperatingValues& op, long double U, long double ambient,
                                  long double Rth, long double alphaCu) {
  const long double X = op.omega * op.L;
  const auto power = [&](long double T) {
    const long double R = op.R * (1 + alphaCu * (T - ReferenceTemperature));
    return U * U * R / (R * R + X * X);
  };
  // Rises from -R_th P(T_ambient) at T_ambient to at least 0 at the top of the bracket, where P(T) can be no
  // more than U^2 / R(T) <= U^2 / R(T_ambient) (alpha_Cu >= 0).
  const auto excess = [&](long double T) { return T - ambient - Rth * power(T); };
  const long double low = ambient;
  const long double resistanceAtAmbient = op.R * (1 + alphaCu * (ambient - ReferenceTemperature));
  const long double high = ambient + Rth * U * U / resistanceAtAmbient;
  const long double excessLow = excess(low);
  const long double excessHigh = excess(high);
  if (excessLow >= 0) return low;
  if (excessHigh <= 0) return high;
  std::uintmax_t iterations = 200;
  const auto bracket = boost::math::tools::toms748_solve(
      excess, low, high, excessLow, excessHigh, boost::math::tools::eps_tolerance<long double>(), iterations);
  return (bracket.first + bracket.second) / 2;
}

std::optional<std::string> RejectedInput(const DriveParameters& design, const MotionInputs& inputs) {
  if (const auto rule = ValidateParameters(design)) return std::string(*rule);
  if (const auto rule = ValidateMotionInputs(inputs, design)) return std::string(*rule);
  return std::nullopt;
}

namespace {

// The operating point of the design, or the fault or unconverged reference that stopped it.
std::optional<std::string> OperatingValuesOf(const DriveParameters& design, ForceSource source,
                                             OperatingValues& op, const std::atomic<bool>* stop) {
  const DesignOutcome outcome = EvaluateDesign(design);
  if (outcome.kind != DesignOutcome::Kind::Calculated) return std::string(outcome.message);
  const DriveResults& r = outcome.results;
  op = {r.R, r.L, r.I, r.P, r.F, TwoPiApprox * design.f};
  if (source == ForceSource::Exact) {
    try {
      const reference::DesignReference exact = reference::ExactOperatingPoint(
          design, r.N, r.R, reference::ReferenceTolerance, {reference::DefaultWorkBudget, stop});
      if (exact.stopped) return std::string();
      if (!exact.converged)
        return std::string("No converged reference: the quadrature did not converge within its limits");
      op = {
          r.R, exact.values.L, exact.values.I, exact.values.P, exact.values.F, 2 * reference::Pi * design.f};
    } catch (const FloatingPointError& error) {
      return std::string(error.what());
    }
  }
  if (!(op.L > 0)) return std::string("the motion needs an inductance L above 0 H");
  return std::nullopt;
}

MotionOutcome Failed(MotionOutcome::Kind kind, std::string message) {
  MotionOutcome outcome;
  outcome.kind = kind;
  outcome.message = std::move(message);
  return outcome;
}

// An empty message is the stop flag's doing.
MotionOutcome FailedOrStopped(const std::string& message) {
  return Failed(message.empty() ? MotionOutcome::Kind::Stopped : MotionOutcome::Kind::Failed, message);
}

void CheckTableFits(const MotionInputs& inputs, const ForceTable& table) {
  if (table.stroke() != inputs.stroke ||
      static_cast<long double>(table.values().size()) != inputs.table_points) {
    throw std::invalid_argument("the force table was made for another stroke or number of points");
  }
}

void FillStrokeFigures(const DriveParameters& design, const MotionInputs& inputs, const ForceTable& table,
                       const OperatingValues& op, MotionFigures& figures) {
  figures.Fmin = op.I * table.Minimum();
  figures.Fmean = op.I * table.Mean();
  figures.Km = op.F / std::sqrt(op.P);
  figures.tau_e = op.L / op.R;
  const long double Rth = inputs.R_th.value_or(SurfaceThermalResistance(design));
  figures.T_steady = SteadyCoilTemperature(op, design.U, inputs.T_ambient, Rth, inputs.alpha_Cu);
}

// What StrokeFigures and RunMotion both begin with: the checks, the operating point `op` and the figures it
// and the table give.
MotionOutcome Begin(const DriveParameters& design, const MotionInputs& inputs, const ForceTable& table,
                    ForceSource source, const std::atomic<bool>* stop, OperatingValues& op) {
  if (auto rejected = RejectedInput(design, inputs)) {
    return Failed(MotionOutcome::Kind::InputRejected, *rejected);
  }
  CheckTableFits(inputs, table);
  if (auto fault = OperatingValuesOf(design, source, op, stop)) return FailedOrStopped(*fault);
  MotionOutcome outcome;
  FillStrokeFigures(design, inputs, table, op, outcome.figures);
  return outcome;
}

}  // namespace

MotionOutcome StrokeFigures(const DriveParameters& design, const MotionInputs& inputs,
                            const ForceTable& table, ForceSource source, const std::atomic<bool>* stop) {
  OperatingValues op;
  return Begin(design, inputs, table, source, stop, op);
}

MotionOutcome RunMotion(const DriveParameters& design, const MotionInputs& inputs, const ForceTable& table,
                        ForceSource source, bool keepSeries, const std::atomic<bool>* stop) {
  OperatingValues op;
  MotionOutcome outcome = Begin(design, inputs, table, source, stop, op);
  if (outcome.kind != MotionOutcome::Kind::Done) return outcome;

  const MotionModel model = ResolveModel(design, inputs, op.R, op.L);
  const Supply supply(inputs, design.U, design.f, model.duration);
  MotionRunOutcome ran = Simulate(table, model, supply, keepSeries, stop);
  if (ran.kind == MotionRunOutcome::Kind::Failed) return Failed(MotionOutcome::Kind::Failed, ran.message);
  if (ran.kind == MotionRunOutcome::Kind::Stopped) return Failed(MotionOutcome::Kind::Stopped, "");
  const MotionSummary& s = ran.run.summary;
  MotionFigures& f = outcome.figures;
  f.t10 = s.t10;
  f.t50 = s.t50;
  f.t90 = s.t90;
  f.t_stop = s.t_stop;
  f.i_peak = s.i_peak;
  f.F_peak = s.F_peak;
  f.E_stroke = s.E_stroke;
  f.T_final = s.T_final;
  f.z_amplitude = s.z_amplitude;
  f.z_phase = s.z_phase;
  outcome.run = std::move(ran.run);
  return outcome;
}

MotionOutcome RunMotion(const DriveParameters& design, const MotionInputs& inputs, ForceSource source,
                        bool keepSeries, const std::atomic<bool>* stop) {
  if (auto rejected = RejectedInput(design, inputs)) {
    return Failed(MotionOutcome::Kind::InputRejected, *rejected);
  }
  const ForceTableOutcome made =
      MakeForceTable(design, inputs.stroke, static_cast<int>(inputs.table_points), source, stop);
  if (made.kind == ForceConstants::Kind::Stopped) return Failed(MotionOutcome::Kind::Stopped, "");
  if (!made.table) return Failed(MotionOutcome::Kind::Failed, made.message);
  return RunMotion(design, inputs, *made.table, source, keepSeries, stop);
}

}  // namespace kelvor::motion
