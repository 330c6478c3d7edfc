#pragma once
// The motion's force-constant tables for a study: made on several threads, and kept so that every design
// with the same table (a sweep of the mass, the spring, the supply, ...) reuses it instead of making it
// again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "calc/drive_parameters.h"
#include "motion/force_table.h"
#include "study/control.h"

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
// that shares it reports the same; a stopped one is not. Holds at most `positions` positions in all (the
// least recently used tables go first), and always the tables in use.
class ForceTables {
 public:
  // 65536 positions: some 5 MB, two thousand tables of the default 33 positions, far more than the rows a
  // sweep computes at once.
  static constexpr std::size_t DefaultPositions = 65536;

  explicit ForceTables(std::size_t positions = DefaultPositions) : capacity_(positions) {}
  ForceTables(const ForceTables&) = delete;
  ForceTables& operator=(const ForceTables&) = delete;

  // The table of `design` over +-stroke with `points` positions: the one kept, or made now on up to `jobs`
  // threads (0: one per CPU), shared with the tables made at the same moment. Stopped when `stop` is
  // requested while it is made.
  std::shared_ptr<const motion::ForceTableOutcome> Get(const DriveParameters& design, long double stroke,
                                                       int points, motion::ForceSource source,
                                                       const StopToken& stop = {}, unsigned jobs = 1);

  std::uint64_t Made() const;         // the tables made so far, the stopped ones included
  std::size_t PositionsHeld() const;  // the positions of the tables kept now

 private:
  using Key = std::vector<std::uint64_t>;
  struct Entry {
    std::shared_ptr<const motion::ForceTableOutcome> table;  // null while it is made
    std::list<Key>::iterator use;                            // its place in uses_
    std::size_t positions = 0;
  };
  static Key KeyOf(const DriveParameters& design, long double stroke, int points, motion::ForceSource source);
  void Evict();  // with mutex_ held

  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable made_;
  std::map<Key, Entry> entries_;
  std::list<Key> uses_;  // the kept tables, the most recently used first
  std::size_t held_ = 0;
  unsigned making_ = 0;  // tables being made now
  std::uint64_t madeCount_ = 0;
};

}  // namespace kelvor::study
