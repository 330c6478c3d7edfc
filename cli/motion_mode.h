#pragma once
// kelvor-calc and the motion: one design set in motion (--motion), and what the other modes need of it: the
// texts and exit status of a motion's outcome, and the figures after one design's results.

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output.h"
#include "cli/report.h"
#include "motion/motion_figures.h"
#include "study/motion_request.h"

namespace kelvor::cli {

// What a motion that was not done means: its message on standard error and the exit status (2 a rejected
// input, 7 a failure, 130 a stop: "stopped; nothing written").
int MotionNotDone(const motion::MotionOutcome& outcome, Output& output);

// One design's usual output (`usual`: plain, or CSV with `csv`) with the figures `which` of `figures` added:
// after the plain lines, or as CSV columns.
std::string WithFigures(const std::string& usual, const motion::MotionFigures& figures,
                        const std::vector<const motion::MotionFigureRow*>& which, bool csv,
                        Notation notation);

// --motion: checks the design's rules (status 1), its calculation (3), the supply's shape and the motion's
// inputs (2), opens the --trace file (5), makes the force-constant table on every thread and runs the motion;
// prints the figures and the energy balance, or with --csv the time series, and writes the series into the
// --trace file.
int MotionMode(const study::MotionStudy& study, const CommandLine& commandLine, Notation notation,
               Output& output);

}  // namespace kelvor::cli
