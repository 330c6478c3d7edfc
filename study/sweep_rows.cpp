#include "study/sweep_rows.h"

#include "study/exact_results.h"

namespace kelvor::study {

std::optional<SweepRow> ComputeRow(const SweepPlan& plan, std::uint64_t index, const StopToken& stop) {
  SweepRow row;
  row.index = index;
  row.point = GridPoint(plan.axes, index);
  const DriveParameters p = AtPoint(plan.base, plan.axes, row.point);
  row.outcome = Evaluate(plan.evaluate, p);
  if (row.outcome.kind == DesignOutcome::Kind::Calculated)
    row.warning = RulesMayBeOff(p, row.outcome.results);
  if (plan.exact) {
    row.reference = ExactReference(p, row.outcome, stop);
    if (row.reference && row.reference->stopped) return std::nullopt;
  }
  return row;
}

std::uint64_t RunSweep(const SweepPlan& plan, const RunControl& control,
                       const std::function<void(std::span<SweepRow> rows, std::uint64_t handedOn)>& take,
                       const std::function<void()>& caughtUp) {
  return RunSweep<SweepRow>(
      plan, control, [](SweepRow&& row) { return std::move(row); }, take, caughtUp);
}

}  // namespace kelvor::study
