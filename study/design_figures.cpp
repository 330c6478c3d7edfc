#include "study/design_figures.h"

#include <algorithm>

namespace kelvor::study {

motion::FigureNeed NeedOf(std::span<const motion::MotionFigureRow* const> figures) {
  motion::FigureNeed need = motion::FigureNeed::OperatingPoint;
  for (const motion::MotionFigureRow* figure : figures) need = std::max(need, figure->need);
  return need;
}

motion::MotionOutcome FiguresOf(const MotionPlan& plan, const DriveParameters& design,
                                const DesignOutcome& outcome, const motion::MotionInputs& inputs,
                                const StopToken& stop, unsigned jobs) {
  using motion::FigureNeed;
  if (outcome.kind != DesignOutcome::Kind::Calculated) {  // as the rules' outcome says, without more
    motion::MotionOutcome failed;
    failed.kind = outcome.kind == DesignOutcome::Kind::BrokenRule ? motion::MotionOutcome::Kind::InputRejected
                                                                  : motion::MotionOutcome::Kind::Failed;
    failed.message = std::string(outcome.message);
    return failed;
  }
  if (plan.need == FigureNeed::OperatingPoint) {
    return motion::OperatingFigures(design, inputs, plan.source, stop.Flag(), &outcome.results);
  }
  const bool run = plan.need == FigureNeed::Run;
  // The checks first: no table for inputs that are broken.
  if (auto rejected = motion::RejectedInput(design, inputs, run)) {
    motion::MotionOutcome broken;
    broken.kind = motion::MotionOutcome::Kind::InputRejected;
    broken.message = std::move(*rejected);
    return broken;
  }
  const auto table =
      plan.tables->Get(design, inputs.stroke, static_cast<int>(inputs.table_points), plan.source, stop, jobs);
  if (!table->table) {
    motion::MotionOutcome failed;
    failed.kind = table->kind == motion::ForceConstants::Kind::Stopped ? motion::MotionOutcome::Kind::Stopped
                                                                       : motion::MotionOutcome::Kind::Failed;
    failed.message = table->message;
    return failed;
  }
  if (!run) {
    return motion::StrokeFigures(design, inputs, *table->table, plan.source, stop.Flag(), &outcome.results);
  }
  return motion::RunMotion(design, inputs, *table->table, plan.source, false, stop.Flag(), &outcome.results);
}

std::optional<long double> ResultValue(long double DriveResults::*field,
                                       const motion::MotionFigureRow* figure, const DriveResults& results,
                                       const motion::MotionFigures* figures) {
  if (figure == nullptr) return results.*field;
  if (figures == nullptr) return std::nullopt;
  return figures->*figure->field;
}

}  // namespace kelvor::study
