#pragma once
// The exact references beside the rules' results, as data: which results have a converged reference, and a
// design's reference computed until a stop is requested.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "calc/drive_parameters.h"
#include "calc/operating_point.h"
#include "design/evaluate_design.h"
#include "reference/exact_design.h"
#include "study/control.h"
#include "study/once_store.h"

namespace kelvor::study {

// A result that has a converged reference: its name, the rules' value and the reference's.
struct ExactResult {
  std::string_view name;
  long double DriveResults::*rules;
  long double OperatingPointValues::*exact;
};

// The six of the operating point, in the order of the results.
inline constexpr std::array<ExactResult, 6> ExactResults = {{
    {"L", &DriveResults::L, &OperatingPointValues::L},
    {"I", &DriveResults::I, &OperatingPointValues::I},
    {"P", &DriveResults::P, &OperatingPointValues::P},
    {"F", &DriveResults::F, &OperatingPointValues::F},
    {"K1", &DriveResults::K1, &OperatingPointValues::K1},
    {"K2", &DriveResults::K2, &OperatingPointValues::K2},
}};

// The geometry's parts of the references (reference::GeometryReferences: the inductances' and the force's
// integrals, nearly all of a reference's time) of the designs a study has referenced, kept for the designs
// still to come, as CoilSumsCache keeps the rules' sums: by the exact bits of the nine inputs they read, with
// the tolerance and the work budget they were computed within, so that a design's reference is the same, bit
// for bit, converged or not, as computed afresh. A computation the stop flag ended is never kept; while the
// flag reads true nothing is taken from the cache (the reference is computed, and stops, as it would alone).
// Designs that wait for another thread's computation take it as it ends, stopped or not, so one cache serves
// one stop flag. At most MostEntries geometries, each in about 400 bytes: about 6 MiB, and some hours of
// references on two cores.
class ReferenceCache {
 public:
  static constexpr std::size_t MostEntries = 16384;

  explicit ReferenceCache(std::size_t entries);  // at least 1, at most MostEntries

  // ExactGeometryReferences(p, tolerance, limit), computed once for each geometry, tolerance and budget.
  reference::GeometryReferences Of(const DriveParameters& p, long double tolerance,
                                   const reference::WorkLimit& limit);

  struct Counts {
    std::uint64_t computed = 0;
    std::uint64_t reused = 0;
    std::size_t kept = 0;
  };
  Counts counts() const;

 private:
  static constexpr std::size_t KeySize = 10 * ExtendedBytes + sizeof(std::uint64_t);
  using Key = InputBits<KeySize>;
  OnceStore<Key, reference::GeometryReferences, InputBitsHash<KeySize>> store_;
};

// The reference of a design the rules calculated (with their N and R, which are exact already), within the
// references' work budget and until `stop` is requested, converged or not (`stopped` when the stop ended it);
// nothing when the rules did not calculate it. With `cache`, the geometry's part comes from it.
std::optional<reference::DesignReference> ExactReference(const DriveParameters& p,
                                                         const DesignOutcome& outcome,
                                                         const StopToken& stop = {},
                                                         ReferenceCache* cache = nullptr);

}  // namespace kelvor::study
