#pragma once
// Where the rules' inductance and force may lie far from the converged values, told from the design and the
// rules' own results, with no reference computed: a few microseconds, so every front end can warn on every
// design it calculates.
// docs/model.md maps the errors this estimates, and says how often the warning is right on a random sample.

#include "calc/drive_parameters.h"

namespace kelvor {

// Above this relative error a front end warns: the rules' L or F may be off by more than 1 %.
inline constexpr long double AccuracyWarningLevel = 0.01L;

// Estimates of |rules - exact| / |exact|, meant to lie above the true errors rather than below.
struct RulesErrorEstimate {
  // L = 2 L(H) - L(2H + s) + 2 L(H + s) - L(s): each span's series error (design/series_error.h) weighted by
  // its share of L, summed with signs, then enlarged by the table's own uncertainty. The sum of four large
  // terms of alternating sign amplifies each span's error, most where flat coils sit close together.
  long double inductance = 0;
  // F: the 50 x 50 grid's and the 60-point angular rule's errors near each end circle of the magnet's sheets,
  // where the field peaks, against the rules' own force (small where the magnet sits deep inside a coil, far
  // from its ends, or where the force changes sign over the stroke); plus, at f > 0, the share of L's error
  // that the current carries through the reactance.
  long double force = 0;
};

// For a design the rules have calculated (it passed ValidateParameters and calculated without a fault) and
// their results, with the calculation's floating-point mode set on the calling thread.
RulesErrorEstimate EstimateRulesError(const DriveParameters& p, const DriveResults& rules);

// Whether the rules' L, and their F (with K1 and K2), may be off by more than AccuracyWarningLevel.
struct AccuracyWarning {
  bool inductance = false;
  bool force = false;
  bool Any() const { return inductance || force; }
};
AccuracyWarning RulesMayBeOff(const DriveParameters& p, const DriveResults& rules);

}  // namespace kelvor
