#include "study/exact_results.h"

#include <algorithm>

#include "calc/coil_force.h"

namespace kelvor::study {

ReferenceCache::ReferenceCache(std::size_t entries) : store_(std::min(entries, MostEntries), entries) {}

reference::GeometryReferences ReferenceCache::Of(const DriveParameters& p, long double tolerance,
                                                 const reference::WorkLimit& limit) {
  auto compute = [&] { return reference::ExactGeometryReferences(p, tolerance, limit); };
  if (limit.stop != nullptr && limit.stop->load()) return compute();
  InputBitsWriter<KeySize> key;
  for (const auto input : CoilSumsInputs) key.Add(p.*input);
  key.Add(tolerance).Add(limit.evaluations);
  return store_.Get(
      key.Key(), compute, [](const reference::GeometryReferences& references) { return !references.stopped; },
      [] {});
}

ReferenceCache::Counts ReferenceCache::counts() const {
  const auto counts = store_.counts();
  return {counts.computed, counts.reused, counts.kept};
}

std::optional<reference::DesignReference> ExactReference(const DriveParameters& p,
                                                         const DesignOutcome& outcome, const StopToken& stop,
                                                         ReferenceCache* cache) {
  if (outcome.kind != DesignOutcome::Kind::Calculated) return std::nullopt;
  reference::WorkLimit limit;
  limit.stop = stop.Flag();
  if (cache == nullptr) {
    return reference::ExactOperatingPoint(p, outcome.results.N, outcome.results.R,
                                          reference::ReferenceTolerance, limit);
  }
  return reference::ExactOperatingPointOf(p, outcome.results.N, outcome.results.R,
                                          cache->Of(p, reference::ReferenceTolerance, limit));
}

}  // namespace kelvor::study
