#include "study/optimise.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "calc/fault_check.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "study/search.h"
#include "study/sweep.h"
#include "study/threads.h"

namespace kelvor::study {
namespace {

// The significant digits of the values the search tries: finer than any design needs, and short enough that
// the answer's texts stay readable.
constexpr int ValueDigits = 15;

// How far a result is past its limit, in units of the limit (or absolutely for a limit of 0); a figure
// without a value is past it by the whole limit.
double Violation(const ResultLimit& limit, const DriveResults& results,
                 const motion::MotionFigures* figures) {
  const std::optional<long double> value = ResultValue(limit.field, limit.figure, results, figures);
  if (!value) return 1;
  const long double past = limit.relation == Relation::AtMost ? *value - limit.value : limit.value - *value;
  const long double scale = limit.value != 0 ? std::fabs(limit.value) : 1;
  const long double share = past / scale;
  const long double largest = 1e300L;
  return static_cast<double>(std::fmax(-largest, std::fmin(largest, share)));
}

// The design at `shares` of the varied inputs' ranges, and its motion inputs.
struct TrialDesign {
  DriveParameters parameters;
  motion::MotionInputs motionInputs;
};

TrialDesign DesignAt(const Problem& problem, std::span<const double> shares) {
  TrialDesign design{problem.base, problem.motion ? problem.motion->inputs : motion::MotionInputs{}};
  for (std::size_t v = 0; v < problem.varied.size(); ++v) {
    const VariedInput& input = problem.varied[v];
    const long double value = ValueAt(input, shares[v]).value;
    if (input.motionInput != nullptr) {
      motion::SetMotionInput(design.motionInputs, *input.motionInput, value);
    } else {
      design.parameters.*input.field = value;
    }
  }
  return design;
}

// A design's outcome and, with the problem's motion, its figures.
struct Evaluated {
  DesignOutcome outcome;
  std::optional<motion::MotionOutcome> motion;

  // A design with results (and figures) to speak of.
  bool Usable() const {
    return outcome.kind == DesignOutcome::Kind::Calculated &&
           (!motion || motion->kind == motion::MotionOutcome::Kind::Done);
  }
  const motion::MotionFigures* Figures() const { return motion ? &motion->figures : nullptr; }
};

Evaluated EvaluateTrial(const Problem& problem, const Evaluator& evaluate, const TrialDesign& design,
                        const RunControl& control) {
  Evaluated evaluated{Evaluate(evaluate, design.parameters), std::nullopt};
  if (problem.motion && evaluated.outcome.kind == DesignOutcome::Kind::Calculated) {
    evaluated.motion = FiguresOf(*problem.motion, design.parameters, evaluated.outcome, design.motionInputs,
                                 control.stop, JobsOf(control));
  }
  return evaluated;
}

// A design's sums with its two coils on two threads: for a trial that may use a thread more.
DesignOutcome EvaluateOnTwoThreads(const DriveParameters& p, CoilSumsCache* sums) {
  if (sums != nullptr) {
    return EvaluateDesign(p, {},
                          [sums](const DriveParameters& q) { return sums->Sums(q, CoilsOnTwoThreads); });
  }
  return EvaluateDesign(p, {}, [](const DriveParameters& q) { return CoilForceSums(q, CoilsOnTwoThreads); });
}

}  // namespace

NamedValue ValueAt(const VariedInput& input, double share) {
  if (!(share > 0)) return {input.lo, input.loText};
  if (share >= 1) return {input.hi, input.hiText};
  auto t = static_cast<long double>(share);
  long double lo = input.lo, hi = input.hi;
  ClearFaultsBefore(lo, hi, t);
  long double value = lo + (hi - lo) * t;
  if (FaultRaised(value)) value = WeightedMean(lo, hi, t);  // HI - LO overflowed
  std::string text = ToChars(value, std::chars_format::scientific, ValueDigits - 1);
  const long double read = ParseNumber(text, '.');
  if (read <= input.lo) return {input.lo, input.loText};
  if (read >= input.hi) return {input.hi, input.hiText};
  return {read, std::move(text)};
}

std::uint64_t MostEvaluations(std::size_t variedInputs) {
  const SearchBudget budget = DefaultBudget(variedInputs);
  return budget.globalTrials + budget.starts * budget.localTrials + 1;
}

bool ResultLimit::HoldsFor(const DriveResults& results, const motion::MotionFigures* figures) const {
  const std::optional<long double> result = ResultValue(field, figure, results, figures);
  if (!result) return false;
  return relation == Relation::AtMost ? *result <= value : *result >= value;
}

OptimiseAnswer Optimise(const Problem& problem, const RunControl& control,
                        const std::function<void(std::uint64_t)>& onEvaluation) {
  // The search's designs share a geometry when no varied input is one of the sums' inputs.
  const bool variesGeometry = std::ranges::any_of(problem.varied, [](const VariedInput& input) {
    return std::ranges::find(CoilSumsInputs, input.field) != CoilSumsInputs.end();
  });
  std::optional<CoilSumsCache> own;
  if (problem.reuse && !problem.evaluate && problem.sums == nullptr) {
    own.emplace(variesGeometry ? static_cast<std::size_t>(MostEvaluations(problem.varied.size())) : 1);
  }
  CoilSumsCache* const sums = !problem.reuse || problem.evaluate ? nullptr : own ? &*own : problem.sums;
  const Evaluator evaluate =
      sums != nullptr
          ? Evaluator([sums](const DriveParameters& p) { return EvaluateDesign(p, {}, sums->Source()); })
          : problem.evaluate;

  // A trial that may use two threads or more makes its two coils' sums side by side: the same bits.
  const Evaluator onTwoThreads =
      problem.evaluate
          ? problem.evaluate
          : Evaluator([sums](const DriveParameters& p) { return EvaluateOnTwoThreads(p, sums); });

  const bool maximize = problem.goal == Goal::Maximize;
  std::atomic<std::uint64_t> mayBeOff = 0;
  const TrialFunction trial = [&](std::span<const double> shares, unsigned threads) {
    Trial t;
    const TrialDesign design = DesignAt(problem, shares);
    const Evaluated evaluated =
        EvaluateTrial(problem, threads >= 2 ? onTwoThreads : evaluate, design, control);
    if (evaluated.outcome.kind == DesignOutcome::Kind::Calculated &&
        RulesMayBeOff(design.parameters, evaluated.outcome.results).Any()) {
      mayBeOff.fetch_add(1, std::memory_order_relaxed);
    }
    if (!evaluated.Usable()) return t;
    const DriveResults& results = evaluated.outcome.results;
    const std::optional<long double> value =
        ResultValue(problem.objective, problem.objectiveFigure, results, evaluated.Figures());
    if (!value) return t;
    t.usable = true;
    t.cost = maximize ? -*value : *value;
    t.feasible = true;
    for (const ResultLimit& limit : problem.limits) {
      t.violations.push_back(Violation(limit, results, evaluated.Figures()));
      t.feasible = t.feasible && limit.HoldsFor(results, evaluated.Figures());
    }
    return t;
  };

  const SearchResult search = Search(problem.varied.size(), problem.limits.size(), trial,
                                     DefaultBudget(problem.varied.size()), control, onEvaluation);
  OptimiseAnswer answer;
  answer.evaluations = search.trials;
  answer.stopped = search.stopped;
  answer.mayBeOff = mayBeOff.load();
  const std::vector<double>& shares = search.found ? search.best : search.closest;
  if (shares.empty()) return answer;

  // The best design (or, where none was feasible, the closest) once more, for its results: the same design
  // gives the same results. Its figures are computed whole even after a stop, which ended the search alone.
  const TrialDesign best = DesignAt(problem, shares);
  answer.parameters = best.parameters;
  answer.motionInputs = best.motionInputs;
  Evaluated evaluated = EvaluateTrial(problem, evaluate, best, {control.jobs, {}});
  ++answer.evaluations;
  answer.found = search.found && evaluated.Usable();
  answer.closest = !search.found && evaluated.Usable();
  if (!evaluated.Usable()) return answer;
  answer.results = evaluated.outcome.results;
  answer.motion = std::move(evaluated.motion);
  answer.warning = RulesMayBeOff(answer.parameters, answer.results);
  for (const ResultLimit& limit : problem.limits) {
    answer.limitValues.push_back(ResultValue(limit.field, limit.figure, answer.results, evaluated.Figures()));
  }
  for (std::size_t v = 0; v < problem.varied.size(); ++v) {
    const NamedValue named = ValueAt(problem.varied[v], shares[v]);
    const std::string shortest = ShortestText(named.value);
    answer.texts.push_back(ReadsBackTo(shortest, named.value) ? shortest : named.text);
  }
  return answer;
}

}  // namespace kelvor::study
