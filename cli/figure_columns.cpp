#include "cli/figure_columns.h"

#include <cmath>

#include "design/numeric_text.h"

namespace kelvor::cli {

std::string FigureLines(const motion::MotionFigures& figures, FigureList which, Notation notation) {
  std::string text;
  for (const motion::MotionFigureRow* figure : which) {
    const std::optional<long double>& value = figures.*figure->field;
    text.append(figure->name).append(": ");
    text.append(value ? ResultText(*value, notation) + " " + std::string(figure->unit) : "none");
    text.append(" (").append(figure->meaning).append(")\n");
  }
  return text;
}

std::string FigureHeaderCells(FigureList which, bool status) {
  std::string cells;
  for (const motion::MotionFigureRow* figure : which) cells.append(",").append(figure->name);
  return status ? cells + ",motion_status" : cells;
}

std::string FigureCells(const std::optional<motion::MotionOutcome>& outcome, FigureList which,
                        Notation notation, bool status) {
  const bool done = outcome && outcome->kind == motion::MotionOutcome::Kind::Done;
  std::string cells;
  for (const motion::MotionFigureRow* figure : which) {
    cells.append(",");
    if (!done) continue;
    const std::optional<long double>& value = outcome->figures.*figure->field;
    if (value) cells.append(ResultText(*value, notation));
  }
  if (!status) return cells;
  cells.append(",");
  if (outcome) cells.append(done ? std::string("ok") : CsvCell(outcome->message));
  return cells;
}

std::string EnergyLine(const motion::EnergyBalance& energy, Notation notation) {
  const long double unaccounted = energy.Unaccounted();
  std::string text = "energy drawn over the run: " + ResultText(energy.drawn, notation) + " J, of which " +
                     ResultText(unaccounted, notation) + " J";
  if (energy.drawn != 0) text += " (" + ResultText(unaccounted / energy.drawn, notation) + " of it)";
  return text + " unaccounted for\n";
}

std::string SeriesHeader() {
  std::string header;
  for (const motion::MotionSeriesColumn& column : motion::MotionSeriesColumns)
    header.append(header.empty() ? "" : ",").append(column.name);
  return header + "\n";
}

std::string SeriesLines(const motion::MotionSeries& series, std::size_t begin, std::size_t end,
                        Notation notation) {
  std::string text;
  for (std::size_t j = begin; j < end; ++j) {
    text.append(ShortestText(series.t[j]));
    for (std::size_t c = 1; c < motion::MotionSeriesColumns.size(); ++c) {
      text.append(",").append(ResultText((series.*motion::MotionSeriesColumns[c].values)[j], notation));
    }
    text.append("\n");
  }
  return text;
}

}  // namespace kelvor::cli
