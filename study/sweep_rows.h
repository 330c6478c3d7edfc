#pragma once
// A sweep's rows as values: each point of a grid, or of a shard of it, evaluated as the window would, with
// its converged reference when asked, computed on several threads and handed on in order. A front end turns
// the rows into its own form: text for kelvor-calc, arrays of extended values for a notebook.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "calc/drive_parameters.h"
#include "design/evaluate_design.h"
#include "design/rules_accuracy.h"
#include "reference/exact_design.h"
#include "study/control.h"
#include "study/evaluator.h"
#include "study/stream.h"
#include "study/sweep.h"
#include "study/threads.h"

namespace kelvor::study {

struct SweepPlan {
  DriveParameters base;         // the inputs not swept
  std::vector<SweepAxis> axes;  // the swept inputs, the first varying slowest
  PointRange points;            // the grid's points to compute: {0, GridSize(axes)}, or a ShardRange
  bool exact = false;           // add each calculated point's converged reference
  Evaluator evaluate;           // empty: EvaluateDesign
};

struct SweepRow {
  std::uint64_t index = 0;         // the point's place in the grid
  std::vector<long double> point;  // the swept inputs' values, in the axes' order
  DesignOutcome outcome;           // the results, or the rule or the fault that stopped the point
  AccuracyWarning warning;         // for a calculated point: where the rules' L or F may be off by over 1 %
  std::optional<reference::DesignReference> reference;  // with `exact`, for a point the rules calculated
};

// Point `index` of the plan's grid, evaluated; nothing when `stop` was requested while its reference was
// being computed, so that no row is ever handed on half done.
std::optional<SweepRow> ComputeRow(const SweepPlan& plan, std::uint64_t index, const StopToken& stop = {});

// Computes the plan's points on `control.jobs` threads and hands them to `take` in order, as StreamInOrder
// does, each first made into the front end's own form by `prepare` on the thread that computed it. When a
// stop is requested the rows under way are finished (a reference under way ends early, and its row is
// dropped), the rows done in order are handed on, and the rest dropped. Returns the number of rows handed on;
// throws what `prepare`, `take` or `caughtUp` throws, once every thread has ended.
template <typename Prepared>
std::uint64_t RunSweep(const SweepPlan& plan, const RunControl& control,
                       const std::function<Prepared(SweepRow&& row)>& prepare,
                       const std::function<void(std::span<Prepared> rows, std::uint64_t handedOn)>& take,
                       const std::function<void()>& caughtUp = {}) {
  return StreamInOrder<Prepared>(
      plan.points.end - plan.points.begin, JobsOf(control),
      [&](std::uint64_t i) -> std::optional<Prepared> {
        std::optional<SweepRow> row = ComputeRow(plan, plan.points.begin + i, control.stop);
        if (!row) return std::nullopt;
        return prepare(std::move(*row));
      },
      take, control.stop, caughtUp);
}

// The same with the rows as they are.
std::uint64_t RunSweep(const SweepPlan& plan, const RunControl& control,
                       const std::function<void(std::span<SweepRow> rows, std::uint64_t handedOn)>& take,
                       const std::function<void()>& caughtUp = {});

}  // namespace kelvor::study
