#pragma once
// kelvor-calc's studies of trade-offs and tolerances: a Pareto front (--pareto), a design under tolerances
// (--tolerance) and its sensitivities (--sensitivity), each a request of study/ run and written through the
// one output.

#include "cli/command_line.h"
#include "cli/output.h"
#include "cli/report.h"

namespace kelvor::cli {

// --pareto: the front as CSV rows, in order of the first goal (the varied inputs, the goals, the results, the
// figures and the arguments that reproduce the row); its size, the designs evaluated and its hypervolume
// against its reference point on standard error. Status 4 where no design was feasible.
int FrontMode(const CommandLine& commandLine, Notation notation, Output& output);

// --tolerance: each result's and figure's mean, standard deviation and 1st, 50th and 99th percentiles over
// the samples, and with --limit the yield and its 95 % interval; a table, or CSV rows with --csv.
int ToleranceMode(const CommandLine& commandLine, Notation notation, Output& output);

// --sensitivity: each result's and figure's elasticity to each input, a table or CSV rows; with --tolerance,
// Morris's screening over the tolerances too.
int SensitivityMode(const CommandLine& commandLine, Notation notation, Output& output);

}  // namespace kelvor::cli
