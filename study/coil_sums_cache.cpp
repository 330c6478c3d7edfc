#include "study/coil_sums_cache.h"

#include <algorithm>

namespace kelvor::study {

CoilSumsCache::CoilSumsCache(std::size_t entries, CoilSumsSource compute)
    : compute_(compute ? std::move(compute)
                       : CoilSumsSource([](const DriveParameters& p) { return CoilForceSums(p); })),
      store_(std::min(entries, MostEntries), entries) {}

CoilSumsCache::Key CoilSumsCache::KeyOf(const DriveParameters& p) {
  InputBitsWriter<KeySize> key;
  for (const auto input : CoilSumsInputs) key.Add(p.*input);
  return key.Key();
}

CoilSumsCache::SumsOrFault CoilSumsCache::Compute(const DriveParameters& p) const {
  SumsOrFault computed;
  try {
    computed.sums = compute_(p);
  } catch (const FloatingPointError& error) {
    computed.fault = error.fault();
  }
  return computed;
}

CoilSums CoilSumsCache::Sums(const DriveParameters& p) {
  return Sums(p, [] {});
}

CoilSums CoilSumsCache::Sums(const DriveParameters& p, const std::function<void()>& whileWaiting) {
  const SumsOrFault kept = store_.Get(
      KeyOf(p), [&] { return Compute(p); }, [](const SumsOrFault&) { return true; }, whileWaiting);
  if (kept.fault) throw FloatingPointError(*kept.fault);
  return kept.sums;
}

CoilSums CoilSumsCache::Sums(const DriveParameters& p, const BothCoils& both) {
  const SumsOrFault kept = store_.Get(
      KeyOf(p),
      [&] {
        SumsOrFault computed;
        try {
          computed.sums = CoilForceSums(p, both);
        } catch (const FloatingPointError& error) {
          computed.fault = error.fault();
        }
        return computed;
      },
      [](const SumsOrFault&) { return true; }, [] {});
  if (kept.fault) throw FloatingPointError(*kept.fault);
  return kept.sums;
}

bool CoilSumsCache::Prepare(const DriveParameters& p) {
  return store_.ComputeIfAbsent(
      KeyOf(p), [&] { return Compute(p); }, [](const SumsOrFault&) { return true; });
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
