#pragma once
// The optimiser: the design within the varied inputs' ranges that maximises or minimises one result, keeping
// the rules and the limits on results, found by Search with every trial evaluated as the window would.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/drive_parameters.h"
#include "design/rules_accuracy.h"
#include "study/control.h"
#include "study/evaluator.h"

namespace kelvor::study {

enum class Goal { Maximize, Minimize };

enum class Relation { AtMost, AtLeast };  // <=, >=

// An input the search varies, and its bounds: LO below HI.
struct VariedInput {
  long double DriveParameters::*field = nullptr;
  std::string_view name;
  long double lo = 0;
  long double hi = 0;
  std::string loText;  // the texts as given, which read to lo and hi
  std::string hiText;
};

// A limit on a result.
struct ResultLimit {
  long double DriveResults::*field = nullptr;
  std::string_view name;
  Relation relation = Relation::AtMost;
  long double value = 0;

  bool HoldsFor(const DriveResults& results) const;
};

struct Problem {
  DriveParameters base;             // the inputs not varied
  std::vector<VariedInput> varied;  // one or more, each its own input
  Goal goal = Goal::Maximize;
  long double DriveResults::*objective = &DriveResults::F;
  std::vector<ResultLimit> limits;
  Evaluator evaluate;  // empty: EvaluateDesign
};

// A varied input's value at `share` of its range, as a text and the value that text reads to: LO's and HI's
// own texts at the ends and beyond, and otherwise the 15-digit text of LO + (HI - LO) share, whose reading is
// kept within the range. Every design the optimiser evaluates is one that texts can name exactly.
struct NamedValue {
  long double value = 0;
  std::string text;
};
NamedValue ValueAt(const VariedInput& input, double share);

struct OptimiseAnswer {
  bool found = false;              // a feasible design was found
  DriveParameters parameters;      // the best design
  DriveResults results;            // its results
  std::vector<std::string> texts;  // for each varied input, the shortest text that reads back to its value
  std::uint64_t evaluations = 0;   // the designs evaluated
  std::uint64_t mayBeOff = 0;      // of those the rules calculated, the ones RulesMayBeOff flags
  AccuracyWarning warning;         // the best design's
  bool stopped = false;            // a stop ended the search early
};

// Searches the ranges of `problem.varied` (the other inputs fixed at `problem.base`) for the feasible design
// with the largest or smallest objective: a design is feasible when it keeps the rules, does not fault, and
// every one of the limits holds exactly. The same answer for any number of jobs. `onEvaluation` is told the
// count of designs evaluated after each, from any thread. When a stop is requested, the search ends after the
// designs under way, with the best found so far.
OptimiseAnswer Optimise(const Problem& problem, const RunControl& control,
                        const std::function<void(std::uint64_t evaluations)>& onEvaluation = {});

// The answer as NAME=TEXT arguments that reproduce it exactly, as kelvor-calc prints it: the inputs that
// `givenTexts` names (one per input, in FormInputs' order) with their texts and the varied ones with the
// answer's, in the window's order, each one shell word (in single quotes where a shell would read it
// otherwise), separated by blanks.
std::string AnswerArguments(std::span<const std::optional<std::string>> givenTexts, const Problem& problem,
                            const OptimiseAnswer& answer);

// The most designs Optimise evaluates for `variedInputs` inputs.
std::uint64_t MostEvaluations(std::size_t variedInputs);

}  // namespace kelvor::study
