#pragma once
// The coil sums of the designs a study has calculated, kept for the designs still to come.
//
// Nearly all of a design's time is its force integral, and the integral's two sums S1 and S2 read nine inputs
// alone, the magnet's and the coils' geometry (CoilSumsInputs in calc/coil_force.h). A study whose designs
// differ in the wire, the packing, the frequency or the voltage needs each geometry's sums once: a grid over
// R2 and D of 1000 x 1000 points has 1000 of them. The cache keeps them, or the floating-point fault their
// computation raised, by the exact bits of those nine inputs, and gives them back in CoilForceSums' place
// (calc/coil_force.h's CoilSumsSource); the rest of each design is calculated as ever, so every result and
// every fault's message is the one the design gives alone, bit for bit.
//
// Use: make one cache for a run and hand its Source() to every calculation of the run, on any number of
// threads:
//   study::CoilSumsCache cache(study::CoilSumsCache::MostEntries);
//   const DesignOutcome outcome = EvaluateDesign(p, {}, cache.Source());
// Sweeps (RunSweep) and the optimiser (Optimise) make their own, sized for their designs.
//
// The bound: at most MostEntries geometries are kept, each in about 230 bytes (its key, the sums and the
// store's bookkeeping), so a cache never holds more than about 15 MiB however many geometries a study has;
// past the bound the geometry used least recently is forgotten (and computed again if it comes back). 65,536
// geometries are some minutes of force integrals on two cores, which a grid with more geometries than that
// spends on them alone; and with its geometry's inputs swept slowest (as kelvor-calc's first --sweep) a grid
// needs no more than a few at a time anyway.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "calc/coil_force.h"
#include "calc/drive_parameters.h"
#include "calc/fault_check.h"
#include "study/once_store.h"
#include "study/sweep.h"

namespace kelvor::study {

class CoilSumsCache {
 public:
  static constexpr std::size_t MostEntries = 65536;

  // Keeps up to `entries` geometries (at least 1, at most MostEntries). `compute` stands in for
  // CoilForceSums when given (for tests of the cache itself).
  explicit CoilSumsCache(std::size_t entries, CoilSumsSource compute = {});

  // The sums of `p`: the ones kept for its geometry, or CoilForceSums(p)'s, which are then kept. Throws the
  // FloatingPointError their computation threw, kept as well. Callable from any number of threads.
  CoilSums Sums(const DriveParameters& p);
  // The same; when another thread is computing the sums, `whileWaiting` is called first (a study prepares a
  // geometry it will need next there, rather than wait idle).
  CoilSums Sums(const DriveParameters& p, const std::function<void()>& whileWaiting);

  // The same, a geometry not kept computed with its two coils' sums made by `both` (the same bits).
  CoilSums Sums(const DriveParameters& p, const BothCoils& both);

  // Computes and keeps the sums of `p` now, unless they are kept or under way: tells whether it did.
  bool Prepare(const DriveParameters& p);

  // Sums() as a source for EvaluateDesign, CalculateDrive or OperatingPoint; valid while the cache is.
  CoilSumsSource Source() {
    return [this](const DriveParameters& p) { return Sums(p); };
  }

  struct Counts {
    std::uint64_t computed = 0;  // geometries whose sums were computed
    std::uint64_t reused = 0;    // designs that took sums computed before, or being computed
    std::size_t kept = 0;        // geometries kept now
  };
  Counts counts() const;
  std::size_t capacity() const { return store_.capacity(); }

 private:
  static constexpr std::size_t KeySize = CoilSumsInputs.size() * ExtendedBytes;
  using Key = InputBits<KeySize>;
  struct SumsOrFault {
    CoilSums sums;
    std::optional<FloatingPointFault> fault;
  };
  static Key KeyOf(const DriveParameters& p);
  SumsOrFault Compute(const DriveParameters& p) const;

  CoilSumsSource compute_;
  OnceStore<Key, SumsOrFault, InputBitsHash<KeySize>> store_;
};

// The geometries (the different values of CoilSumsInputs) among the points [points.begin, points.end) of
// the grid `axes` span, at most: the product of the swept geometry inputs' counts, and no more than the
// points. A cache of this many entries (within MostEntries) computes each geometry once, whatever the axes'
// order.
std::uint64_t GeometriesAmong(std::span<const SweepAxis> axes, PointRange points);

}  // namespace kelvor::study
