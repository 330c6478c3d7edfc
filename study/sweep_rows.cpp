#include "study/sweep_rows.h"

#include "study/exact_results.h"

namespace kelvor::study {

namespace {

// The entries a cache needs to compute each of the plan's geometries once: none when it is not used.
std::size_t EntriesFor(const SweepPlan& plan, bool used) {
  return used ? static_cast<std::size_t>(GeometriesAmong(plan.axes, plan.points)) : 0;
}

}  // namespace

SharedWork::SharedWork(const SweepPlan& plan)
    : sums(EntriesFor(plan, !plan.evaluate)), references(EntriesFor(plan, plan.exact)) {}

std::optional<SweepRow> ComputeRow(const SweepPlan& plan, std::uint64_t index, const StopToken& stop,
                                   SharedWork* shared) {
  SweepRow row;
  row.index = index;
  row.point = GridPoint(plan.axes, index);
  const DriveParameters p = AtPoint(plan.base, plan.axes, row.point);
  row.outcome = plan.evaluate || shared == nullptr ? Evaluate(plan.evaluate, p)
                                                   : EvaluateDesign(p, {}, shared->sums.Source());
  if (plan.exact) {
    row.reference = ExactReference(p, row.outcome, stop, shared != nullptr ? &shared->references : nullptr);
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
