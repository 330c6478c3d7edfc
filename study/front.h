#pragma once
// The trade-off between goals: the designs within the varied inputs' ranges that keep the rules and the
// limits and that no other design beats in every goal at once (the Pareto front), found by a multi-objective
// genetic search (pagmo2's NSGA-II) with every design it tries kept and the non-dominated ones among them
// returned, and the front's hypervolume against a stated reference point.
//
// NSGA-II (Deb et al., IEEE Trans. Evol. Comput. 6 (2002) 182) is pagmo2's well-kept, widely used
// multi-objective algorithm that needs no gradient and tolerates designs that fail (a broken rule, a fault):
// its population is evaluated a generation at a time, so each generation's designs run side by side on the
// run's threads, and its random numbers come from a fixed seed, so the front is the same on every run and for
// any number of threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "motion/motion_figures.h"
#include "study/control.h"
#include "study/optimise.h"

namespace kelvor::study {

// One goal of a front: a result or a figure, to be made as large or as small as it can be.
struct FrontGoal {
  Goal goal = Goal::Maximize;
  long double DriveResults::*field = nullptr;       // one of the eight, or
  const motion::MotionFigureRow* figure = nullptr;  // a figure of the motion
  std::string_view name;
};

struct FrontProblem {
  // The inputs not varied, the varied ones, the limits, the motion's plan and the shared sums, as for the
  // optimiser; its objective is not read.
  Problem search;
  std::vector<FrontGoal> goals;  // two to four
  std::size_t population = 0;    // designs a generation, a multiple of 4; 0: by the number of inputs
  std::size_t generations = 0;   // 0: by the number of inputs
  std::size_t polishTrials = 0;  // designs each stage of a polish may try; 0: by the number of inputs
  unsigned seed = 20261217;      // NSGA-II's and the first population's random numbers
};

// A design on the front.
struct FrontDesign {
  DriveParameters parameters;
  motion::MotionInputs motionInputs;
  DriveResults results;
  std::optional<motion::MotionOutcome> motion;  // with the problem's motion
  std::vector<long double> goals;               // each goal's value, in the goals' order
  std::vector<std::string> texts;               // each varied input's value as the shortest text naming it
};

struct FrontAnswer {
  std::vector<FrontDesign> designs;  // the front, in order of the first goal's value, least first
  std::uint64_t evaluations = 0;     // the designs evaluated
  std::uint64_t mayBeOff = 0;        // of those the rules calculated, the ones RulesMayBeOff flags
  // The front's hypervolume: the measure of the goal space the front dominates up to `reference`, a point
  // each of whose goals is the worst on the front moved a tenth of the front's span further (by 1 where the
  // span is 0), in the goals' own units (products of them).
  long double hypervolume = 0;
  std::vector<long double> reference;
  bool stopped = false;  // a stop ended the search early: the front of the designs evaluated so far
};

// The budget's defaults for `dimension` varied inputs and `goals` goals.
std::size_t DefaultPopulation(std::size_t dimension, std::size_t goals);
std::size_t DefaultGenerations(std::size_t dimension);

// The most designs Front evaluates for a problem.
std::uint64_t MostFrontEvaluations(const FrontProblem& problem);

// The front of `problem`: every design the search evaluated that is feasible (it keeps the rules, does not
// fault, every limit holds and every goal has a value) and that no other such design dominates (as good in
// every goal and better in one), the first of equal designs kept. `onEvaluation` is told the count of designs
// evaluated a few times a generation, from any thread. When a stop is requested, the generation under way is
// finished and the front of what was evaluated is returned.
FrontAnswer Front(const FrontProblem& problem, const RunControl& control,
                  const std::function<void(std::uint64_t evaluations)>& onEvaluation = {});

}  // namespace kelvor::study
