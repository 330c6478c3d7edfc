#include "study/optimise.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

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

// The evaluations of the feasible trials of least cost so far, by their point of the unit box: the search's
// answer is among them, with its figures as its trial had them. Ties stay few; the rest are let go.
class CheapestTrials {
 public:
  void Offer(std::span<const double> shares, const Trial& trial, const Evaluated& evaluated) {
    if (!trial.feasible || std::isnan(trial.cost)) return;
    const std::lock_guard lock(mutex_);
    if (!kept_.empty() && trial.cost > cost_) return;
    if (kept_.empty() || trial.cost < cost_) kept_.clear();
    cost_ = trial.cost;
    kept_.emplace(std::vector<double>(shares.begin(), shares.end()), evaluated);
  }
  const Evaluated* Find(const std::vector<double>& shares) const {
    const auto found = kept_.find(shares);
    return found == kept_.end() ? nullptr : &found->second;
  }

 private:
  std::mutex mutex_;
  long double cost_ = 0;
  std::map<std::vector<double>, Evaluated> kept_;
};

}  // namespace

std::string ShellWord(std::string_view text) {
  const bool plain = !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("+-.=_/:,").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(text);
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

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

std::string AnswerArguments(std::span<const std::optional<std::string>> givenTexts, const Problem& problem,
                            const OptimiseAnswer& answer,
                            std::span<const std::optional<std::string>> motionTexts) {
  std::string arguments;
  const auto append = [&](std::string_view name, const std::optional<std::string>& text) {
    if (text)
      arguments.append(arguments.empty() ? "" : " ").append(ShellWord(std::string(name) + "=" + *text));
  };
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    std::optional<std::string> text = i < givenTexts.size() ? givenTexts[i] : std::nullopt;
    for (std::size_t v = 0; v < problem.varied.size(); ++v) {
      if (problem.varied[v].motionInput == nullptr && problem.varied[v].field == FormInputs[i].field)
        text = answer.texts[v];
    }
    append(FormInputs[i].name, text);
  }
  for (std::size_t i = 0; i < motion::MotionInputRows.size(); ++i) {
    std::optional<std::string> text = i < motionTexts.size() ? motionTexts[i] : std::nullopt;
    for (std::size_t v = 0; v < problem.varied.size(); ++v) {
      if (problem.varied[v].motionInput == &motion::MotionInputRows[i]) text = answer.texts[v];
    }
    append(motion::MotionInputRows[i].name, text);
  }
  return arguments;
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

  const bool maximize = problem.goal == Goal::Maximize;
  std::atomic<std::uint64_t> mayBeOff = 0;
  CheapestTrials cheapest;
  const TrialFunction trial = [&](std::span<const double> shares) {
    Trial t;
    const TrialDesign design = DesignAt(problem, shares);
    const Evaluated evaluated = EvaluateTrial(problem, evaluate, design, control);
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
    cheapest.Offer(shares, t, evaluated);
    return t;
  };

  const SearchResult search = Search(problem.varied.size(), problem.limits.size(), trial,
                                     DefaultBudget(problem.varied.size()), control, onEvaluation);
  OptimiseAnswer answer;
  answer.evaluations = search.trials;
  answer.stopped = search.stopped;
  answer.mayBeOff = mayBeOff.load();
  if (!search.found) return answer;

  // The best design once more, for its results: the same design gives the same results. A stopped search
  // keeps its trial's: the stop would end the motion run again.
  const TrialDesign best = DesignAt(problem, search.best);
  answer.parameters = best.parameters;
  answer.motionInputs = best.motionInputs;
  const Evaluated* kept = cheapest.Find(search.best);
  Evaluated evaluated;
  if (search.stopped && kept != nullptr) {
    evaluated = *kept;
  } else {
    evaluated = EvaluateTrial(problem, evaluate, best, control);
    ++answer.evaluations;
  }
  answer.found = evaluated.Usable();
  answer.results = evaluated.outcome.results;
  answer.motion = std::move(evaluated.motion);
  if (answer.motion && answer.motion->kind == motion::MotionOutcome::Kind::Stopped) answer.stopped = true;
  if (answer.found) answer.warning = RulesMayBeOff(answer.parameters, answer.results);
  for (std::size_t v = 0; v < problem.varied.size(); ++v) {
    const NamedValue named = ValueAt(problem.varied[v], search.best[v]);
    const std::string shortest = ShortestText(named.value);
    answer.texts.push_back(ReadsBackTo(shortest, named.value) ? shortest : named.text);
  }
  return answer;
}

}  // namespace kelvor::study
