#pragma once
// A front as a request (kelvor-calc --pareto, kelvor.pareto): two to four goals, from the text
// max:F,min:P,... or from values, over a search's varied inputs and limits; checked and read into the
// FrontProblem study/ solves, and each design of the front as the NAME=TEXT arguments that reproduce it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "study/front.h"
#include "study/search_request.h"

namespace kelvor::study {

// The most goals a front weighs against each other, and the fewest.
inline constexpr std::size_t FewestGoals = 2;
inline constexpr std::size_t MostGoals = 4;

// max:RESULT or min:RESULT: a goal of a front.
struct GoalRequest {
  Goal goal = Goal::Maximize;
  std::size_t result = 0;  // its place (study/request.h)

  static GoalRequest Of(Goal goal, std::string_view result);
  // GOAL,GOAL,...: each max:RESULT or min:RESULT.
  static std::vector<GoalRequest> ListFromText(std::string_view text);
};

struct FrontRequest {
  // The inputs not varied, the varied inputs, the limits and the figures shown with each design, as for a
  // search; its objective is the first goal.
  SearchRequest search;
  std::vector<GoalRequest> goals;

  // The search's usage, and two to four goals, each result or figure once.
  void Check() const;
};

struct FrontStudy {
  FrontProblem problem;
  std::vector<const motion::MotionFigureRow*> figures;  // the figures read or shown, in their table's order
  std::optional<std::string> rejected;                  // as SweepStudy's
};

// Checks the request, then reads it as ReadSearch reads a search.
FrontStudy ReadFront(const FrontRequest& request);

// The goals as the front's columns name them: "max:F", "min:P".
std::string GoalName(const FrontGoal& goal);

}  // namespace kelvor::study
