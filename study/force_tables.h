#pragma once
// The motion's force-constant tables for a study: made on several threads, and kept so that every design
// with the same table (a sweep of the mass, the spring, the supply, ...) reuses it instead of making it
// again; the tables of designs that share the magnet's and the coils' geometry (a sweep of the wire, say)
// share each position's coil sums.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "calc/drive_parameters.h"
#include "motion/force_table.h"
#include "study/coil_sums_cache.h"
#include "study/control.h"
#include "study/once_store.h"

namespace kelvor::study {

// Spreads the positions of a table over `threads` threads, the calling thread among them, each in the
// calculation's floating-point mode (motion::ForEachPosition); one thread: one after another on this one.
motion::ForEachPosition PositionsOnThreads(unsigned threads);

// The table of `design` over +-stroke with `points` positions, made on control.jobs threads (0: one per CPU)
// until control.stop is requested: the same table, bit for bit, for any number of threads.
motion::ForceTableOutcome MakeForceTableOnThreads(const DriveParameters& design, long double stroke,
                                                  int points, motion::ForceSource source,
                                                  const RunControl& control);

// The tables a study has made, each keyed by what k(z) depends on: the exact bits of the design's inputs but
// dz, f and U (the magnet, the coils, the wire and its packing), the stroke, the number of positions and the
// source. Several threads may ask at once: a table is made once, by the first to ask, while the others that
// need it wait for it. A failed table (a rule or a fault at some position) is kept as well, so every design
// that shares it reports the same; a stopped one is not. The rules' tables take their positions' coil sums
// from a cache of their own (CoilSumsCache), which tables of one geometry and stroke share whatever their
// wire: the same values, bit for bit, with one force integral a position.
//
// The bound: at most `tables` tables are kept (the least recently used go first), each some 80 bytes a
// position (its values and its cubic pieces): 256 tables of the default 33 positions take some 700 KB, of the
// most, 2001, some 40 MB; the sums cache keeps at most CoilSumsCache::MostEntries positions' sums (about 15
// MiB). A sweep computes at most a few rows a thread at a time, so 256 tables hold every geometry a grid
// with its geometry swept slowest has under way.
class ForceTables {
 public:
  static constexpr std::size_t MostTables = 256;

  explicit ForceTables(std::size_t tables = MostTables);
  ForceTables(const ForceTables&) = delete;
  ForceTables& operator=(const ForceTables&) = delete;

  // The table of `design` over +-stroke with `points` positions: the one kept, or made now on up to `jobs`
  // threads (0: one per CPU), shared with the tables made at the same moment. Stopped when `stop` is
  // requested while it is made.
  std::shared_ptr<const motion::ForceTableOutcome> Get(const DriveParameters& design, long double stroke,
                                                       int points, motion::ForceSource source,
                                                       const StopToken& stop = {}, unsigned jobs = 1);

  std::uint64_t Made() const;          // the tables made so far, the stopped ones included
  std::size_t Kept() const;            // the tables kept now
  std::uint64_t SumsComputed() const;  // the positions whose coil sums were computed

 private:
  // The ten inputs but dz, f and U, and the stroke; the number of positions and the source.
  static constexpr std::size_t KeySize = 11 * ExtendedBytes + 2 * sizeof(std::uint64_t);
  using Key = InputBits<KeySize>;
  using Table = std::shared_ptr<const motion::ForceTableOutcome>;
  static Key KeyOf(const DriveParameters& design, long double stroke, int points, motion::ForceSource source);

  OnceStore<Key, Table, InputBitsHash<KeySize>> store_;
  CoilSumsCache sums_;
  std::atomic<unsigned> making_{0};  // tables being made now
};

}  // namespace kelvor::study
