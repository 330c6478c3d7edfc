#include "study/force_tables.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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
  return motion::MakeForceTable(design, stroke, points, source, control.stop.Flag(),
                                PositionsOnThreads(JobsOf(control)));
}

ForceTables::Key ForceTables::KeyOf(const DriveParameters& design, long double stroke, int points,
                                    motion::ForceSource source) {
  // Every input but dz, f and U: the compiler says when DriveParameters gains one that this list lacks.
  static_assert(sizeof(DriveParameters) == 13 * sizeof(long double));
  const long double values[] = {design.D1, design.D2, design.h, design.Br,     design.R1, design.R2,
                                design.H,  design.s,  design.D, design.Lambda, stroke};
  Key key;
  for (const long double value : values) {
    // The 64-bit significand and the 16 bits of sign and exponent; the rest of the 16 bytes is padding.
    std::uint64_t significand = 0;
    std::uint16_t exponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&value) + sizeof significand,
                sizeof exponent);
    key.push_back(significand);
    key.push_back(exponent);
  }
  key.push_back(static_cast<std::uint64_t>(points));
  key.push_back(source == motion::ForceSource::Exact ? 1 : 0);
  return key;
}

std::shared_ptr<const motion::ForceTableOutcome> ForceTables::Get(const DriveParameters& design,
                                                                  long double stroke, int points,
                                                                  motion::ForceSource source,
                                                                  const StopToken& stop, unsigned jobs) {
  const Key key = KeyOf(design, stroke, points, source);
  std::unique_lock lock(mutex_);
  for (auto found = entries_.find(key); found != entries_.end(); found = entries_.find(key)) {
    Entry& entry = found->second;
    if (entry.table) {
      uses_.splice(uses_.begin(), uses_, entry.use);
      return entry.table;
    }
    made_.wait(lock);  // another thread makes it; it may be gone when that one was stopped
  }

  entries_.emplace(key, Entry{});
  const unsigned all = jobs == 0 ? DefaultJobs() : jobs;
  const unsigned threads = std::max(1u, all / (making_ + 1));  // shared with the tables made meanwhile
  ++making_;
  ++madeCount_;
  lock.unlock();
  std::shared_ptr<const motion::ForceTableOutcome> table;
  try {
    table = std::make_shared<const motion::ForceTableOutcome>(
        motion::MakeForceTable(design, stroke, points, source, stop.Flag(), PositionsOnThreads(threads)));
  } catch (...) {
    lock.lock();
    --making_;
    entries_.erase(key);
    made_.notify_all();
    throw;
  }
  lock.lock();
  --making_;
  if (table->kind == motion::ForceConstants::Kind::Stopped) {
    entries_.erase(key);
  } else {
    Entry& entry = entries_.at(key);
    entry.table = table;
    entry.positions = static_cast<std::size_t>(points);
    uses_.push_front(key);
    entry.use = uses_.begin();
    held_ += entry.positions;
    Evict();
  }
  made_.notify_all();
  return table;
}

void ForceTables::Evict() {
  while (held_ > capacity_ && uses_.size() > 1) {
    const auto least = entries_.find(uses_.back());
    held_ -= least->second.positions;
    entries_.erase(least);
    uses_.pop_back();
  }
}

std::uint64_t ForceTables::Made() const {
  const std::lock_guard lock(mutex_);
  return madeCount_;
}

std::size_t ForceTables::PositionsHeld() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace kelvor::study
