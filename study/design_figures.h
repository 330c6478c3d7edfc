#pragma once
// A design's figures beyond the window's eight, for the studies: the motion's (motion/motion_figures.h), from
// the operating point, the force-constant table or a run as the figures asked for need, with the tables
// shared between the designs of a study.

#include <memory>
#include <optional>
#include <span>

#include "calc/drive_parameters.h"
#include "design/evaluate_design.h"
#include "motion/motion_figures.h"
#include "motion/motion_inputs.h"
#include "study/control.h"
#include "study/force_tables.h"

namespace kelvor::study {

// What a study computes of each design's motion.
struct MotionPlan {
  motion::MotionInputs inputs;  // the motion's inputs not swept or varied
  motion::ForceSource source = motion::ForceSource::Rules;
  // How much each design needs: the largest need of the figures asked for (NeedOf). The figures of a smaller
  // need come with it.
  motion::FigureNeed need = motion::FigureNeed::OperatingPoint;
  std::shared_ptr<ForceTables> tables = std::make_shared<ForceTables>();  // shared by the study's threads
};

// The largest need of `figures`; OperatingPoint for none.
motion::FigureNeed NeedOf(std::span<const motion::MotionFigureRow* const> figures);

// The figures of `design` (whose rules' outcome is `outcome`) with the motion inputs `inputs`, as far as
// `plan.need` goes: nothing more is computed, not even the table. A table is taken from `plan.tables`, or
// made there on up to `jobs` threads (0: one per CPU). Without a run the magnet's start (dz) is no matter;
// with one, the run keeps no time series. Stopped when `stop` is requested while a table, a reference or a
// run is under way.
motion::MotionOutcome FiguresOf(const MotionPlan& plan, const DriveParameters& design,
                                const DesignOutcome& outcome, const motion::MotionInputs& inputs,
                                const StopToken& stop = {}, unsigned jobs = 1);

// A named result of a design: one of the window's eight (`field`), or a figure of the motion (`figure`, not
// null) from `figures`; nothing when the motion gave none (a time the magnet never reached, say).
std::optional<long double> ResultValue(long double DriveResults::*field,
                                       const motion::MotionFigureRow* figure, const DriveResults& results,
                                       const motion::MotionFigures* figures);

}  // namespace kelvor::study
