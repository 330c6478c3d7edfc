#pragma once
// A deterministic derivative-free search of a box for the least cost under limits, with NLopt: a global phase
// (DIRECT-L, which samples the box by dividing it, with no random numbers), then local refinements (COBYLA,
// which follows the limits as constraints) from the best distinct designs the global phase found, run in
// parallel. Every trial is numbered by when it ran within its phase, so the answer and the count of trials
// are the same for any number of jobs and on every run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "study/control.h"

namespace kelvor::study {

// What one point of the unit box gives.
struct Trial {
  bool usable = false;    // a cost and limits to speak of: the design kept the rules and did not fault
  bool feasible = false;  // usable, and every limit held exactly
  long double cost = 0;   // what the search minimises
  std::vector<double> violations;  // one per limit: above 0 when broken, in units of the limit's size
};

// The trial at a point of the unit box [0, 1]^n, which may use up to `threads` threads of its own (the global
// phase runs its trials one after another, each with every thread the search has; the refinements run side by
// side, and their trials share the threads). Called from several threads at once. Its outcome may not depend
// on `threads`.
using TrialFunction = std::function<Trial(std::span<const double> unit, unsigned threads)>;

struct SearchBudget {
  std::size_t globalTrials = 0;  // DIRECT-L's trials
  std::size_t starts = 0;        // local refinements, each from one of the best distinct global trials
  std::size_t localTrials = 0;   // the most trials of each refinement
};

// The budget for a box of `dimension` inputs: trials grow with the dimension.
SearchBudget DefaultBudget(std::size_t dimension);

struct SearchResult {
  bool found = false;        // some trial was feasible
  std::vector<double> best;  // the feasible trial of least cost, the first such in the order of the trials
  long double cost = 0;
  std::uint64_t trials = 0;  // every trial run
  bool stopped = false;      // a stop ended the search early
  // Where none was feasible: the usable trial that broke its limits least (the least sum of its positive
  // violations), the first such in the order of the trials; empty where no trial was usable.
  std::vector<double> closest;
};

// Searches [0, 1]^dimension for the feasible trial of least cost, with `limits` violations per trial; the
// refinements run on up to `control.jobs` threads, each in the calculation's floating-point mode. `onTrial`
// is told the count of trials after each (from any thread). When a stop is requested, the search ends after
// the trials under way, with the best found so far. An exception from `trial` or `onTrial`, or from NLopt
// (out of memory), ends the search on every thread and is thrown again here once they have all ended.
SearchResult Search(std::size_t dimension, std::size_t limits, const TrialFunction& trial,
                    const SearchBudget& budget, const RunControl& control,
                    const std::function<void(std::uint64_t)>& onTrial = {});

}  // namespace kelvor::study
