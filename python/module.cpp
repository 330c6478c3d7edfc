// The extension module kelvor._kelvor: the calculation, its studies and the numeric text, for the Python
// package around it (python/kelvor/). Numbers cross in numpy arrays of long double, never as Python floats,
// so every value keeps its 64 significant bits; the inputs in FormInputs' order, the results in FormResults'.
// Outcomes come back as values (a broken rule, a fault): the package raises its own exceptions from them.
//
// A calculation on the interpreter's thread runs with the GIL released, in the calculation's floating-point
// mode, and gives the caller's floating-point environment back. A study (a sweep, an optimisation, a design's
// references) runs on threads of its own through study::RunWatched while the interpreter's thread checks for
// Ctrl+C and reports progress a few times a second; a KeyboardInterrupt sets the study's stop flag, waits for
// the work under way, and is raised. A design in motion runs the same way: its force-constant table on
// threads of its own, then the run.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calc/drive_parameters.h"
#include "calc/fault_check.h"
#include "design/evaluate_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "motion/motion_figures.h"
#include "motion/motion_inputs.h"
#include "motion/simulate.h"
#include "motion/waveform.h"
#include "study/control.h"
#include "study/exact_results.h"
#include "study/force_tables.h"
#include "study/optimise.h"
#include "study/sweep.h"
#include "study/sweep_rows.h"
#include "study/threads.h"

namespace py = pybind11;

namespace kelvor::python {
namespace {

// An array of extended values as numpy holds them (dtype longdouble): the same 80-bit type on x86-64.
using Extended = py::array_t<long double, py::array::c_style | py::array::forcecast>;

// How often the interpreter's thread looks for Ctrl+C and draws progress while a study runs.
constexpr std::chrono::milliseconds WatchInterval{50};

constexpr long double NotANumber = std::numeric_limits<long double>::quiet_NaN();

// Runs a calculation on the calling thread in the calculation's floating-point mode, and puts the caller's
// floating-point environment (its control words and sticky flags, which numpy reads) back afterwards.
class CalculationMode {
 public:
  CalculationMode() {
    std::fegetenv(&saved_);
    SetCalculationFloatingPointMode();
  }
  ~CalculationMode() { std::fesetenv(&saved_); }
  CalculationMode(const CalculationMode&) = delete;
  CalculationMode& operator=(const CalculationMode&) = delete;

 private:
  std::fenv_t saved_;
};

Extended NewArray(std::vector<py::ssize_t> shape) {
  return Extended(std::move(shape));
}

Extended ArrayOf(std::span<const long double> values) {
  Extended array = NewArray({static_cast<py::ssize_t>(values.size())});
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// A numpy.longdouble scalar holding `value` exactly.
py::object Scalar(long double value) {
  Extended array = NewArray({});
  *array.mutable_data() = value;
  return array[py::tuple()];
}

std::span<const long double> Values(const Extended& array, std::size_t expected, const char* what) {
  if (static_cast<std::size_t>(array.size()) != expected) {
    throw py::value_error(std::string(what) + " needs " + std::to_string(expected) + " values, not " +
                          std::to_string(array.size()));
  }
  return {array.data(), expected};
}

DriveParameters ParametersOf(const Extended& inputs) {
  const std::span<const long double> values = Values(inputs, FormInputs.size(), "a design");
  DriveParameters p;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) p.*FormInputs[i].field = values[i];
  return p;
}

Extended InputsOf(const DriveParameters& p) {
  std::vector<long double> values;
  for (const FormInput& input : FormInputs) values.push_back(p.*input.field);
  return ArrayOf(values);
}

Extended ResultsOf(const DriveResults& results) {
  std::vector<long double> values;
  for (const FormResult& result : FormResults) values.push_back(results.*result.field);
  return ArrayOf(values);
}

// The eight results as the window shows them: four significant digits, with the full stop.
py::tuple TextsOf(const DriveResults& results) {
  py::tuple texts(FormResults.size());
  for (std::size_t i = 0; i < FormResults.size(); ++i)
    texts[i] = FormatResult(results.*FormResults[i].field, '.');
  return texts;
}

const char* KindName(DesignOutcome::Kind kind) {
  switch (kind) {
    case DesignOutcome::Kind::BrokenRule:
      return "rule";
    case DesignOutcome::Kind::FloatingPointFault:
      return "fault";
    case DesignOutcome::Kind::Calculated:
      break;
  }
  return "calculated";
}

const char* FaultName(FloatingPointFault fault) {
  switch (fault) {
    case FloatingPointFault::DivisionByZero:
      return "division by zero";
    case FloatingPointFault::Overflow:
      return "overflow";
    case FloatingPointFault::InvalidOperation:
      break;
  }
  return "invalid operation";
}

// (kind, results, texts, message, fault): kind "calculated" with the eight results and their texts, or "rule"
// or "fault" with the message (and the fault's kind).
py::tuple OutcomeTuple(const DesignOutcome& outcome) {
  const bool calculated = outcome.kind == DesignOutcome::Kind::Calculated;
  return py::make_tuple(
      KindName(outcome.kind), calculated ? py::object(ResultsOf(outcome.results)) : py::none(),
      calculated ? py::object(TextsOf(outcome.results)) : py::none(),
      py::str(outcome.message.data(), outcome.message.size()),
      outcome.kind == DesignOutcome::Kind::FloatingPointFault ? py::object(py::str(FaultName(outcome.fault)))
                                                              : py::none());
}

// Runs `work` on a thread of its own with the GIL released, while this thread checks for signals (Ctrl+C)
// and calls `report` with the GIL held. A Python exception there (KeyboardInterrupt, or one from `report`)
// sets `stop`, and is raised once the work under way has ended.
void RunWatched(const std::function<void()>& work, std::atomic<bool>& stop,
                const std::function<void()>& report) {
  py::gil_scoped_release release;
  study::RunWatched(
      work,
      [&] {
        py::gil_scoped_acquire acquire;
        try {
          if (PyErr_CheckSignals() != 0) throw py::error_already_set();
          if (report) report();
        } catch (...) {
          stop = true;
          throw;
        }
      },
      WatchInterval);
}

// A progress callback's call with the count done so far; nothing for None.
std::function<void()> Reporter(const py::object& progress, const std::atomic<std::uint64_t>& done) {
  if (progress.is_none()) return {};
  return [&progress, &done] { progress(done.load()); };
}

py::tuple Evaluate(const Extended& inputs) {
  const DriveParameters p = ParametersOf(inputs);
  DesignOutcome outcome;
  {
    py::gil_scoped_release release;
    const CalculationMode mode;
    outcome = EvaluateDesign(p);
  }
  return OutcomeTuple(outcome);
}

// (outcome as Evaluate gives it, the six converged values or None, converged): the references of a design the
// rules calculated, as kelvor-calc --exact gives them.
py::tuple Exact(const Extended& inputs) {
  const DriveParameters p = ParametersOf(inputs);
  DesignOutcome outcome;
  std::optional<reference::DesignReference> reference;
  std::atomic<bool> stop{false};
  RunWatched(
      [&] {
        SetCalculationFloatingPointMode();
        outcome = EvaluateDesign(p);
        reference = study::ExactReference(p, outcome, study::StopToken(stop));
      },
      stop, {});
  py::object exact = py::none();
  if (reference) {
    std::vector<long double> values;
    for (const study::ExactResult& result : study::ExactResults)
      values.push_back(reference->values.*result.exact);
    exact = ArrayOf(values);
  }
  return py::make_tuple(OutcomeTuple(outcome), exact, reference && reference->converged);
}

// The points of a swept input: (spacing, [from, to], count, values), spacing "linear", "log" or "list".
study::SweepAxis PointsOf(const py::tuple& layout) {
  study::SweepAxis axis;
  const auto spacing = layout[0].cast<std::string>();
  if (spacing == "list") {
    const auto values = layout[3].cast<Extended>();
    axis.spacing = study::Spacing::List;
    axis.values.assign(values.data(), values.data() + values.size());
    axis.count = axis.values.size();
  } else {
    const auto range = layout[1].cast<Extended>();  // kept while its values are read
    const std::span<const long double> ends = Values(range, 2, "a range");
    axis.spacing = spacing == "log" ? study::Spacing::Log : study::Spacing::Linear;
    axis.from = ends[0];
    axis.to = ends[1];
    axis.count = layout[2].cast<std::size_t>();
  }
  if (axis.count == 0) throw py::value_error("an axis needs at least one point");
  return axis;
}

study::SweepAxis AxisOf(std::size_t input, const py::tuple& layout) {
  if (input >= FormInputs.size()) throw py::value_error("no input " + std::to_string(input));
  study::SweepAxis axis = PointsOf(layout);
  axis.field = FormInputs[input].field;
  axis.name = FormInputs[input].name;
  return axis;
}

Extended Points(const py::tuple& layout) {
  const study::SweepAxis axis = PointsOf(layout);
  std::vector<long double> points;
  points.reserve(axis.count);
  const CalculationMode mode;
  for (std::size_t j = 0; j < axis.count; ++j) points.push_back(axis.Point(j));
  return ArrayOf(points);
}

// The grid of `axes` (each (input, spacing layout)) over `base`, every point evaluated on `jobs` threads (0:
// every CPU the process may use), with references when `exact`. Returns (points, results, statuses,
// exact values, converged): the points, results and exact values as one row per axis or result and one column
// per grid point in the grid's order, so that each axis's or result's values lie together; the results, and
// the converged values where a point has none, are NaN; a status is "ok" or the rule's or fault's message, as
// kelvor-calc writes it.
py::tuple Sweep(const Extended& base, const std::vector<std::pair<std::size_t, py::tuple>>& axes,
                unsigned jobs, bool exact, const py::object& progress) {
  study::SweepPlan plan;
  plan.base = ParametersOf(base);
  for (const auto& [input, layout] : axes) plan.axes.push_back(AxisOf(input, layout));
  plan.exact = exact;
  const std::uint64_t total = study::GridSize(plan.axes);
  plan.points = {0, total};
  const auto rows = static_cast<py::ssize_t>(total);
  const auto width = static_cast<py::ssize_t>(plan.axes.size());

  Extended points = NewArray({width, rows});
  Extended results = NewArray({static_cast<py::ssize_t>(FormResults.size()), rows});
  Extended references = NewArray({static_cast<py::ssize_t>(study::ExactResults.size()), exact ? rows : 0});
  py::array_t<bool> converged(exact ? rows : 0);
  std::vector<std::string_view> statuses(total);
  long double* const pointCells = points.mutable_data();
  long double* const resultCells = results.mutable_data();
  long double* const referenceCells = references.mutable_data();
  bool* const convergedCells = converged.mutable_data();

  // Each row is stored on the thread that computed it, in cells of its own.
  auto store = [&](const study::SweepRow& row) {
    const std::uint64_t i = row.index;
    for (std::size_t a = 0; a < row.point.size(); ++a) pointCells[a * total + i] = row.point[a];
    const bool calculated = row.outcome.kind == DesignOutcome::Kind::Calculated;
    statuses[i] = calculated ? std::string_view("ok") : row.outcome.message;
    for (std::size_t r = 0; r < FormResults.size(); ++r) {
      resultCells[r * total + i] = calculated ? row.outcome.results.*FormResults[r].field : NotANumber;
    }
    if (!exact) return;
    const bool good = row.reference && row.reference->converged;
    convergedCells[i] = good;
    for (std::size_t r = 0; r < study::ExactResults.size(); ++r) {
      referenceCells[r * total + i] = good ? row.reference->values.*study::ExactResults[r].exact : NotANumber;
    }
  };

  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0};
  RunWatched(
      [&] {
        study::RunSweep<std::uint64_t>(
            plan, {jobs, study::StopToken(stop)},
            [&](study::SweepRow&& row) {
              store(row);
              return row.index;
            },
            [&](std::span<std::uint64_t>, std::uint64_t handedOn) { done = handedOn; });
      },
      stop, Reporter(progress, done));
  if (done != total) throw std::runtime_error("the sweep ended after " + std::to_string(done) + " points");

  // One Python string per distinct status, shared by its rows.
  std::map<std::string_view, py::str> texts;
  py::list statusList(rows);
  for (std::uint64_t i = 0; i < total; ++i) {
    auto [at, added] = texts.try_emplace(statuses[i]);
    if (added) at->second = py::str(statuses[i].data(), statuses[i].size());
    statusList[i] = at->second;
  }
  return py::make_tuple(points, results, statusList, exact ? py::object(references) : py::none(),
                        exact ? py::object(converged) : py::none());
}

// The best design: `varied` as (input, [lo, hi], loText, hiText), `limits` as (result, "<=" or ">=", value),
// `given` the texts of the inputs the caller named (None elsewhere) for the answer's NAME=TEXT line. Returns
// (found, parameters, results, texts, varied texts, evaluations, arguments).
py::tuple Optimize(const Extended& base, const std::vector<py::tuple>& varied, const std::string& goal,
                   std::size_t objective, const std::vector<py::tuple>& limits,
                   const std::vector<std::optional<std::string>>& given, unsigned jobs,
                   const py::object& progress) {
  study::Problem problem;
  problem.base = ParametersOf(base);
  problem.goal = goal == "minimize" ? study::Goal::Minimize : study::Goal::Maximize;
  if (objective >= FormResults.size()) throw py::value_error("no result " + std::to_string(objective));
  problem.objective = FormResults[objective].field;
  for (const py::tuple& layout : varied) {
    const auto input = layout[0].cast<std::size_t>();
    if (input >= FormInputs.size()) throw py::value_error("no input " + std::to_string(input));
    const auto range = layout[1].cast<Extended>();  // kept while its values are read
    const std::span<const long double> bounds = Values(range, 2, "a range");
    problem.varied.push_back({FormInputs[input].field, FormInputs[input].name, bounds[0], bounds[1],
                              layout[2].cast<std::string>(), layout[3].cast<std::string>()});
  }
  for (const py::tuple& layout : limits) {
    const auto result = layout[0].cast<std::size_t>();
    if (result >= FormResults.size()) throw py::value_error("no result " + std::to_string(result));
    const auto limit = layout[2].cast<Extended>();
    const std::span<const long double> value = Values(limit, 1, "a limit");
    problem.limits.push_back(
        {FormResults[result].field, FormResults[result].name,
         layout[1].cast<std::string>() == ">=" ? study::Relation::AtLeast : study::Relation::AtMost,
         value[0]});
  }

  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0};
  study::OptimiseAnswer answer;
  RunWatched(
      [&] {
        answer = study::Optimise(problem, {jobs, study::StopToken(stop)}, [&](std::uint64_t evaluations) {
          std::uint64_t seen = done.load();
          while (seen < evaluations && !done.compare_exchange_weak(seen, evaluations)) {
          }
        });
      },
      stop, Reporter(progress, done));
  if (!answer.found)
    return py::make_tuple(false, py::none(), py::none(), py::none(), py::none(), answer.evaluations, "");
  return py::make_tuple(true, InputsOf(answer.parameters), ResultsOf(answer.results), TextsOf(answer.results),
                        answer.texts, answer.evaluations, study::AnswerArguments(given, problem, answer));
}

// The supply's shape as the package hands it on: (kind, text, samples), kind "sine", "square", "file" (the
// file named by text) or "samples" (a 2 x n array of times and volts).
void SetSupplyShape(motion::MotionInputs& inputs, const py::tuple& shape) {
  const auto kind = shape[0].cast<std::string>();
  if (kind == "samples") {
    const auto samples = shape[2].cast<Extended>();  // kept while its values are read
    if (samples.ndim() != 2 || samples.shape(0) != 2) throw py::value_error("samples need 2 rows");
    const auto count = static_cast<std::size_t>(samples.shape(1));
    inputs.waveform = motion::SupplyShape::Samples;
    inputs.samples.clear();
    for (std::size_t j = 0; j < count; ++j)
      inputs.samples.push_back({samples.data()[j], samples.data()[count + j]});
    return;
  }
  motion::SetWaveform(inputs, kind == "file" ? shape[1].cast<std::string>() : kind);
}

// A value, or None where a figure has none.
py::object OptionalScalar(const std::optional<long double>& value) {
  return value ? Scalar(*value) : py::none();
}

// One design in motion, as kelvor-calc --motion: `given` the motion's inputs named (their places in
// MotionInputRows, with their values), `shape` the supply's shape as SetSupplyShape takes it, the force
// constants from the references when `exact`, the table made on `jobs` threads (0: every CPU). Returns
// (outcome as Evaluate gives it, status, message, figures, energy, series, steps): status "done", "input" (a
// motion input or the waveform refused; message says why) or "failed" (the motion could not be followed),
// and nothing more unless the design was calculated. When done: the figures in MotionFigureRows' order
// (None where one has no value), the energy balance (drawn, where it went, unaccounted), the series as one
// row per column of MotionSeriesColumns (None unless `keepSeries`), and the solver's accepted steps.
py::tuple Simulate(const Extended& inputs, const std::vector<std::pair<std::size_t, Extended>>& given,
                   const py::tuple& shape, bool exact, unsigned jobs, bool keepSeries) {
  const DriveParameters p = ParametersOf(inputs);
  motion::MotionInputs motionInputs;
  for (const auto& [place, value] : given) {
    if (place >= motion::MotionInputRows.size())
      throw py::value_error("no motion input " + std::to_string(place));
    motion::SetMotionInput(motionInputs, motion::MotionInputRows[place],
                           Values(value, 1, "a motion input")[0]);
  }
  std::optional<std::string> refused;
  try {
    SetSupplyShape(motionInputs, shape);
  } catch (const motion::WaveformError& error) {
    refused = error.what();
  }
  const motion::ForceSource source = exact ? motion::ForceSource::Exact : motion::ForceSource::Rules;

  DesignOutcome outcome;
  std::optional<motion::ForceTableOutcome> table;
  std::optional<motion::MotionOutcome> ran;
  std::atomic<bool> stop{false};
  if (!refused) {
    RunWatched(
        [&] {
          SetCalculationFloatingPointMode();
          outcome = EvaluateDesign(p);
          if (outcome.kind != DesignOutcome::Kind::Calculated) return;
          if (auto rejected = motion::RejectedInput(p, motionInputs)) {
            refused = std::move(rejected);
            return;
          }
          table = study::MakeForceTableOnThreads(p, motionInputs.stroke,
                                                 static_cast<int>(motionInputs.table_points), source,
                                                 {jobs, study::StopToken(stop)});
          if (!table->table) return;
          ran =
              motion::RunMotion(p, motionInputs, *table->table, source, keepSeries, &stop, &outcome.results);
        },
        stop, {});
  }
  const auto answer = [&](const char* status, const std::string& message) {
    return py::make_tuple(OutcomeTuple(outcome), status, message, py::none(), py::none(), py::none(), 0);
  };
  if (refused) return answer("input", *refused);
  if (outcome.kind != DesignOutcome::Kind::Calculated) return answer("design", "");
  if (stop || table->kind == motion::ForceConstants::Kind::Stopped ||
      (ran && ran->kind == motion::MotionOutcome::Kind::Stopped)) {
    throw std::runtime_error("the motion was stopped");
  }
  if (!ran) return answer("failed", table->message);
  if (ran->kind != motion::MotionOutcome::Kind::Done) return answer("failed", ran->message);

  py::list figures;
  for (const motion::MotionFigureRow& row : motion::MotionFigureRows)
    figures.append(OptionalScalar(ran->figures.*row.field));
  const motion::EnergyBalance& energy = ran->run->energy;
  const std::vector<long double> balance = {energy.drawn,   energy.copper,  energy.magnetic,
                                            energy.kinetic, energy.spring,  energy.damping,
                                            energy.load,    energy.impacts, energy.Unaccounted()};
  py::object series = py::none();
  if (keepSeries) {
    const motion::MotionSeries& values = ran->run->series;
    const std::size_t samples = values.t.size();
    Extended columns = NewArray(
        {static_cast<py::ssize_t>(motion::MotionSeriesColumns.size()), static_cast<py::ssize_t>(samples)});
    long double* cells = columns.mutable_data();
    for (const motion::MotionSeriesColumn& column : motion::MotionSeriesColumns) {
      cells = std::copy((values.*column.values).begin(), (values.*column.values).end(), cells);
    }
    series = columns;
  }
  return py::make_tuple(OutcomeTuple(outcome), "done", "", figures, ArrayOf(balance), series,
                        ran->run->steps);
}

}  // namespace
}  // namespace kelvor::python

PYBIND11_MODULE(_kelvor, m) {
  using namespace kelvor;
  using namespace kelvor::python;
  m.doc() = "Kelvor's calculation and studies for the kelvor package; use kelvor, not this module.";

  py::list inputs;
  for (const FormInput& input : FormInputs) {
    inputs.append(
        py::make_tuple(std::string(input.name), std::string(input.defaultText), std::string(input.label)));
  }
  m.attr("inputs") = py::tuple(inputs);
  py::list results;
  for (const FormResult& result : FormResults) {
    results.append(py::make_tuple(std::string(result.name), std::string(result.label)));
  }
  m.attr("results") = py::tuple(results);
  py::list exactNames;
  for (const study::ExactResult& result : study::ExactResults) exactNames.append(std::string(result.name));
  m.attr("exact_results") = py::tuple(exactNames);
  py::list motionInputs;
  for (const motion::MotionInputRow& row : motion::MotionInputRows) {
    const bool optional =
        std::holds_alternative<std::optional<long double> motion::MotionInputs::*>(row.field);
    motionInputs.append(py::make_tuple(std::string(row.name), std::string(row.defaultText),
                                       std::string(row.unit), std::string(row.meaning), optional));
  }
  m.attr("motion_inputs") = py::tuple(motionInputs);
  m.attr("waveform_input") = py::make_tuple(std::string(motion::WaveformInputRow.name),
                                            std::string(motion::WaveformInputRow.defaultText),
                                            std::string(motion::WaveformInputRow.meaning));
  py::list figureRows;
  for (const motion::MotionFigureRow& row : motion::MotionFigureRows) {
    figureRows.append(py::make_tuple(std::string(row.name), std::string(row.unit), std::string(row.meaning)));
  }
  m.attr("motion_figures") = py::tuple(figureRows);
  py::list seriesColumns;
  for (const motion::MotionSeriesColumn& column : motion::MotionSeriesColumns) {
    seriesColumns.append(py::make_tuple(std::string(column.name), std::string(column.unit)));
  }
  m.attr("series_columns") = py::tuple(seriesColumns);

  m.def(
      "parse_number",
      [](std::string_view text) {
        try {
          return Scalar(ParseNumber(text, '.'));
        } catch (const ConversionError& error) {
          throw py::value_error(error.what());
        }
      },
      "A field's text read as the window reads it (full stop), as numpy.longdouble; ValueError with the "
      "window's message (without its full stop) for a text that is not a number.");
  m.def(
      "shortest_text", [](const Extended& value) { return ShortestText(Values(value, 1, "a value")[0]); },
      "The shortest text that parse_number reads back to exactly this value.");
  m.def(
      "arguments",
      [](const std::vector<std::optional<std::string>>& given) {
        return study::AnswerArguments(given, study::Problem{}, study::OptimiseAnswer{});
      },
      "The NAME=TEXT arguments of kelvor-calc for the inputs given texts (None elsewhere), in the window's "
      "order.");
  m.def("evaluate", &Evaluate, "One design: (kind, results, texts, message, fault).");
  m.def("exact", &Exact, "One design with its references: (outcome, exact values or None, converged).");
  m.def("points", &Points, "An axis's points: (spacing, [from, to], count, values).");
  m.def("sweep", &Sweep, "A grid: (points, results, statuses, exact values, converged).");
  m.def("optimize", &Optimize,
        "The best design: (found, inputs, results, texts, varied texts, evaluations, arguments).");
  m.def("simulate", &Simulate,
        "A design in motion: (outcome, status, message, figures, energy, series, steps).");
  m.def("most_evaluations", &study::MostEvaluations,
        "The most designs the optimiser evaluates for N inputs.");
  m.def("default_jobs", &study::DefaultJobs, "The CPUs this process may run on.");
}
