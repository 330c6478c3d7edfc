#include "study/coil_sums_cache.h"

#include <algorithm>

namespace kelvor::study {

CoilSumsCache::CoilSumsCache(std::size_t entries, CoilSumsSource compute)
    : compute_(compute ? std::move(compute) : CoilSumsSource(CoilForceSums)),
      store_(std::min(entries, MostEntries), entries) {}

CoilSums CoilSumsCache::Sums(const DriveParameters& p) {
  InputBitsWriter<KeySize> key;
  for (const auto input : CoilSumsInputs) key.Add(p.*input);
  const SumsOrFault kept = store_.Get(key.Key(), [&] {
    SumsOrFault computed;
    try {
      computed.sums = compute_(p);
    } catch (const FloatingPointError& error) {
      computed.fault = error.fault();
    }
    return computed;
  });
  if (kept.fault) throw FloatingPointError(*kept.fault);
  return kept.sums;
}

CoilSumsCache::Counts CoilSumsCache::counts() const {
  const auto counts = store_.counts();
  return {counts.computed, counts.reused, counts.kept};
}

std::uint64_t GeometriesAmong(std::span<const SweepAxis> axes, PointRange points) {
  const std::uint64_t count = points.end - points.begin;
  std::uint64_t geometries = 1;
  for (const SweepAxis& axis : axes) {
    if (std::ranges::find(CoilSumsInputs, axis.field) == CoilSumsInputs.end()) continue;
    if (geometries > count / axis.count) return count;
    geometries *= axis.count;
  }
  return std::min(geometries, count);
}

}  // namespace kelvor::study
