#include "study/front_request.h"

#include <algorithm>

namespace kelvor::study {
namespace {

[[noreturn]] void BadGoals(std::string_view text) {
  throw RequestError("--pareto takes two to four goals max:RESULT or min:RESULT, joined by commas, not " +
                     Quoted(text));
}

// The search a front's goals make: the first goal as its objective, every goal read (the figures among them
// asked for).
SearchRequest SearchOf(const FrontRequest& request) {
  SearchRequest search = request.search;
  if (!request.goals.empty())
    search.objective = ObjectiveRequest{request.goals[0].goal, request.goals[0].result};
  for (const GoalRequest& goal : request.goals) {
    if (goal.result >= FigurePlace &&
        std::ranges::find(search.figures.listed, goal.result - FigurePlace) == search.figures.listed.end()) {
      search.figures.listed.push_back(goal.result - FigurePlace);
    }
  }
  return search;
}

}  // namespace

GoalRequest GoalRequest::Of(Goal goal, std::string_view result) {
  return {goal, ResultPlace(result)};
}

std::vector<GoalRequest> GoalRequest::ListFromText(std::string_view text) {
  std::vector<GoalRequest> goals;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(',', start);
    const std::string_view goal = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (goal.starts_with("max:")) {
      goals.push_back(Of(Goal::Maximize, goal.substr(4)));
    } else if (goal.starts_with("min:")) {
      goals.push_back(Of(Goal::Minimize, goal.substr(4)));
    } else {
      BadGoals(text);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (goals.size() < FewestGoals || goals.size() > MostGoals) BadGoals(text);
  return goals;
}

void FrontRequest::Check() const {
  if (goals.size() < FewestGoals || goals.size() > MostGoals) {
    throw RequestError("--pareto needs two to four goals, not " + std::to_string(goals.size()));
  }
  for (std::size_t g = 0; g < goals.size(); ++g) {
    for (std::size_t h = 0; h < g; ++h) {
      if (goals[h].result == goals[g].result) {
        throw RequestError("--pareto names " + Quoted(ResultName(goals[g].result)) + " twice");
      }
    }
  }
  if (search.varied.empty()) throw RequestError("--pareto needs at least one --vary");
  SearchOf(*this).Check();
}

FrontStudy ReadFront(const FrontRequest& request) {
  request.Check();
  SearchStudy search = ReadSearch(SearchOf(request));
  FrontStudy study;
  study.problem.search = std::move(search.problem);
  study.figures = std::move(search.figures);
  study.rejected = std::move(search.rejected);
  for (const GoalRequest& goal : request.goals) {
    const motion::MotionFigureRow* figure = FigureAt(goal.result);
    study.problem.goals.push_back({goal.goal, figure == nullptr ? FormResults[goal.result].field : nullptr,
                                   figure, ResultName(goal.result)});
  }
  return study;
}

std::string GoalName(const FrontGoal& goal) {
  return std::string(goal.goal == Goal::Maximize ? "max:" : "min:") + std::string(goal.name);
}

}  // namespace kelvor::study
