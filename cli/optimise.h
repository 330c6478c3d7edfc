#pragma once
// The optimiser: the design within the varied inputs' ranges that maximises or minimises one result, keeping
// the rules and the limits on results, found by Search with every trial evaluated as the window would.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calc/drive_parameters.h"
#include "cli/options.h"

namespace kelvor::cli {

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
  bool stopped = false;            // `stop` ended the search early
};

// Searches the ranges of `design.varied` (the other inputs fixed at `design.parameters`) for the feasible
// design with the largest or smallest `objective` result: a design is feasible when it keeps the rules, does
// not fault, and every one of `design.limits` holds exactly. The same answer for any `jobs`.
OptimiseAnswer Optimise(const Design& design, const Objective& objective, unsigned jobs,
                        const std::function<void(std::uint64_t)>& onEvaluation,
                        const std::atomic<bool>* stop = nullptr);

// The most designs Optimise evaluates for `variedInputs` inputs.
std::uint64_t MostEvaluations(std::size_t variedInputs);

}  // namespace kelvor::cli
