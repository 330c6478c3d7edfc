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

namespace kelvor::study {
namespace {

// The significant digits of the values the search tries: finer than any design needs, and short enough that
// the answer's texts stay readable.
constexpr int ValueDigits = 15;

// How far a result is past its limit, in units of the limit (or absolutely for a limit of 0).
double Violation(const ResultLimit& limit, const DriveResults& results) {
  const long double past = limit.relation == Relation::AtMost ? results.*limit.field - limit.value
                                                              : limit.value - results.*limit.field;
  const long double scale = limit.value != 0 ? std::fabs(limit.value) : 1;
  const long double share = past / scale;
  const long double largest = 1e300L;
  return static_cast<double>(std::fmax(-largest, std::fmin(largest, share)));
}

DriveParameters DesignAt(const Problem& problem, std::span<const double> shares) {
  DriveParameters p = problem.base;
  for (std::size_t v = 0; v < problem.varied.size(); ++v) {
    p.*problem.varied[v].field = ValueAt(problem.varied[v], shares[v]).value;
  }
  return p;
}

// A text as one shell word: as it is when it holds only characters a shell leaves alone, otherwise in single
// quotes with each single quote written '\''.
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

std::string AnswerArguments(std::span<const std::optional<std::string>> givenTexts, const Problem& problem,
                            const OptimiseAnswer& answer) {
  std::string arguments;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    std::optional<std::string> text = i < givenTexts.size() ? givenTexts[i] : std::nullopt;
    for (std::size_t v = 0; v < problem.varied.size(); ++v) {
      if (problem.varied[v].field == FormInputs[i].field) text = answer.texts[v];
    }
    if (text)
      arguments.append(arguments.empty() ? "" : " ")
          .append(ShellWord(std::string(FormInputs[i].name) + "=" + *text));
  }
  return arguments;
}

std::uint64_t MostEvaluations(std::size_t variedInputs) {
  const SearchBudget budget = DefaultBudget(variedInputs);
  return budget.globalTrials + budget.starts * budget.localTrials + 1;
}

bool ResultLimit::HoldsFor(const DriveResults& results) const {
  const long double result = results.*field;
  return relation == Relation::AtMost ? result <= value : result >= value;
}

OptimiseAnswer Optimise(const Problem& problem, const RunControl& control,
                        const std::function<void(std::uint64_t)>& onEvaluation) {
  const bool maximize = problem.goal == Goal::Maximize;
  std::atomic<std::uint64_t> mayBeOff = 0;
  const TrialFunction trial = [&](std::span<const double> shares) {
    Trial t;
    const DriveParameters p = DesignAt(problem, shares);
    const DesignOutcome outcome = Evaluate(problem.evaluate, p);
    if (outcome.kind != DesignOutcome::Kind::Calculated) return t;
    if (RulesMayBeOff(p, outcome.results).Any()) mayBeOff.fetch_add(1, std::memory_order_relaxed);
    t.usable = true;
    const long double value = outcome.results.*problem.objective;
    t.cost = maximize ? -value : value;
    t.feasible = true;
    for (const ResultLimit& limit : problem.limits) {
      t.violations.push_back(Violation(limit, outcome.results));
      t.feasible = t.feasible && limit.HoldsFor(outcome.results);
    }
    return t;
  };

  const SearchResult search = Search(problem.varied.size(), problem.limits.size(), trial,
                                     DefaultBudget(problem.varied.size()), control, onEvaluation);
  OptimiseAnswer answer;
  answer.evaluations = search.trials;
  answer.stopped = search.stopped;
  answer.mayBeOff = mayBeOff.load();
  if (!search.found) return answer;

  // The best design once more, for its results: the same design gives the same results.
  answer.parameters = DesignAt(problem, search.best);
  const DesignOutcome outcome = Evaluate(problem.evaluate, answer.parameters);
  ++answer.evaluations;
  answer.found = outcome.kind == DesignOutcome::Kind::Calculated;
  answer.results = outcome.results;
  if (answer.found) answer.warning = RulesMayBeOff(answer.parameters, answer.results);
  for (std::size_t v = 0; v < problem.varied.size(); ++v) {
    const NamedValue named = ValueAt(problem.varied[v], search.best[v]);
    const std::string shortest = ShortestText(named.value);
    answer.texts.push_back(ReadsBackTo(shortest, named.value) ? shortest : named.text);
  }
  return answer;
}

}  // namespace kelvor::study
