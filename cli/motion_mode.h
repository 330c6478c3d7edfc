#pragma once
// kelvor-calc and the motion: one design set in motion (--motion), and what the other modes need of it: the
// study's plan of the figures asked for, the check of the motion's inputs before anything is computed, and
// the texts and exit status of a motion's outcome.

#include <optional>
#include <string>

#include "cli/options.h"
#include "cli/output.h"
#include "cli/report.h"
#include "motion/motion_figures.h"
#include "study/design_figures.h"

namespace kelvor::cli {

// The motion a command line asks for (CommandLine::UsesMotion), as the study's plan: the motion's inputs, the
// figures' need, the force constants from the references with --exact (but in a search). Nothing when none.
std::optional<study::MotionPlan> MotionPlanOf(const Design& design, const CommandLine& commandLine);

// Where the motion's inputs are the same for every design (none is swept or varied), the first of them that
// breaks its rule, checked before anything is computed; the magnet's start only where a run needs it and dz
// is the same for every design too.
std::optional<std::string> RejectedMotionInput(const Design& design, const CommandLine& commandLine);

// What a motion that was not done means: its message on standard error and the exit status (2 a rejected
// input, 7 a failure, 130 a stop: "stopped; nothing written").
int MotionNotDone(const motion::MotionOutcome& outcome, Output& output);

// One design's usual output (`usual`: plain, or CSV with `csv`) with the figures `which` of `figures` added:
// after the plain lines, or as CSV columns.
std::string WithFigures(const std::string& usual, const motion::MotionFigures& figures,
                        const std::vector<const motion::MotionFigureRow*>& which, bool csv,
                        Notation notation);

// --motion: checks the design's rules (status 1), its calculation (3) and the motion's inputs (2), opens the
// --trace file (5), makes the force-constant table on every thread and runs the motion; prints the figures
// and the energy balance, or with --csv the time series, and writes the series into the --trace file.
int MotionMode(const Design& design, const CommandLine& commandLine, Notation notation, Output& output);

}  // namespace kelvor::cli
