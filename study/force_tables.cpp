#include "study/force_tables.h"

#include <algorithm>
#include <thread>

#include "calc/fault_check.h"
#include "study/threads.h"

namespace kelvor::study {

motion::ForEachPosition PositionsOnThreads(unsigned threads) {
  return [threads](std::size_t count, const std::function<void(std::size_t)>& body) {
    if (threads <= 1 || count <= 1) {
      for (std::size_t j = 0; j < count; ++j) body(j);
      return;
    }
    std::atomic<std::size_t> next{0};
    const std::thread::id caller = std::this_thread::get_id();
    RunOnThreads(std::min<std::size_t>(threads, count), [&] {
      if (std::this_thread::get_id() != caller) SetCalculationFloatingPointMode();
      for (std::size_t j = next++; j < count; j = next++) body(j);
    });
  };
}

motion::ForceTableOutcome MakeForceTableOnThreads(const DriveParameters& design, long double stroke,
                                                  int points, motion::ForceSource source,
                                                  const RunControl& control) {
  return motion::MakeForceTable(design, stroke, points, source, control.stop.Flag(), {},
                                PositionsOnThreads(JobsOf(control)));
}

ForceTables::ForceTables(std::size_t tables) : store_(tables), sums_(CoilSumsCache::MostEntries) {}

ForceTables::Key ForceTables::KeyOf(const DriveParameters& design, long double stroke, int points,
                                    motion::ForceSource source) {
  // Every input but dz, f and U: the compiler says when DriveParameters gains one that this list lacks.
  static_assert(sizeof(DriveParameters) == 13 * sizeof(long double));
  InputBitsWriter<KeySize> key;
  for (const long double value : {design.D1, design.D2, design.h, design.Br, design.R1, design.R2, design.H,
                                  design.s, design.D, design.Lambda, stroke}) {
    key.Add(value);
  }
  key.Add(static_cast<std::uint64_t>(points));
  key.Add(static_cast<std::uint64_t>(source == motion::ForceSource::Exact ? 1 : 0));
  return key.Key();
}

std::shared_ptr<const motion::ForceTableOutcome> ForceTables::Get(const DriveParameters& design,
                                                                  long double stroke, int points,
                                                                  motion::ForceSource source,
                                                                  const StopToken& stop, unsigned jobs) {
  const auto make = [&]() -> Table {
    const unsigned all = jobs == 0 ? DefaultJobs() : jobs;
    const unsigned threads = std::max(1u, all / (making_.fetch_add(1) + 1));  // shared with the others
    struct Made {
      std::atomic<unsigned>& making;
      ~Made() { making.fetch_sub(1); }
    } made{making_};
    const CoilSumsSource sums = source == motion::ForceSource::Rules ? sums_.Source() : CoilSumsSource{};
    return std::make_shared<const motion::ForceTableOutcome>(motion::MakeForceTable(
        design, stroke, points, source, stop.Flag(), sums, PositionsOnThreads(threads)));
  };
  const auto keep = [](const Table& table) { return table->kind != motion::ForceConstants::Kind::Stopped; };
  return store_.Get(KeyOf(design, stroke, points, source), make, keep, [] {});
}

std::uint64_t ForceTables::Made() const {
  return store_.counts().computed;
}

std::size_t ForceTables::Kept() const {
  return store_.counts().kept;
}

std::uint64_t ForceTables::SumsComputed() const {
  return sums_.counts().computed;
}

}  // namespace kelvor::study
