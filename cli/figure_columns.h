#pragma once
// kelvor-calc's texts of the motion: its figures after one design's results (one a line), as columns of a
// CSV line or a sweep's row with the motion's status, the energy balance of a run, and a run's time series as
// CSV.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "cli/report.h"
#include "motion/motion_figures.h"
#include "motion/simulate.h"

namespace kelvor::cli {

using FigureList = std::span<const motion::MotionFigureRow* const>;

// One line per figure: "t90: 0.003456 s (time to 90 % of the stroke)", or "t90: none (...)" where it has no
// value.
std::string FigureLines(const motion::MotionFigures& figures, FigureList which, Notation notation);

// ",NAME,..." for the figures, then ",motion_status" with `status`; and the matching cells: each value (empty
// where it has none), and "ok" or the message of what stopped the motion (every cell empty where nothing was
// computed, as for a point that broke a rule).
std::string FigureHeaderCells(FigureList which, bool status);
std::string FigureCells(const std::optional<motion::MotionOutcome>& outcome, FigureList which,
                        Notation notation, bool status);

// "energy drawn over the run: 0.1234 J, of which 1.2e-13 J (1e-12 of it) unaccounted for" and a line break.
std::string EnergyLine(const motion::EnergyBalance& energy, Notation notation);

// "t,z,v,i,u,force,emf,power,T" and a line break, and the lines of samples [begin, end): t as the shortest
// text that reads back to it, the others in `notation`.
std::string SeriesHeader();
std::string SeriesLines(const motion::MotionSeries& series, std::size_t begin, std::size_t end,
                        Notation notation);

}  // namespace kelvor::cli
