#pragma once
// How a front end runs a study: on how many threads, and the flag that asks it to end early. A study never
// handles a signal itself: the front end sets the flag (from a signal handler, another thread or its own
// loop), and the study reads it between units of work and hands what it finished back as usual.

#include <atomic>

namespace kelvor::study {

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may set the stop flag");

// A read-only view of a stop flag; a default one never asks to stop.
class StopToken {
 public:
  StopToken() = default;
  explicit StopToken(const std::atomic<bool>& flag) : flag_(&flag) {}

  bool Requested() const { return flag_ != nullptr && flag_->load(); }
  // The flag itself, for the references' work limit; null for a token that never asks to stop.
  const std::atomic<bool>* Flag() const { return flag_; }

 private:
  const std::atomic<bool>* flag_ = nullptr;
};

struct RunControl {
  unsigned jobs = 0;  // threads; 0: DefaultJobs(), one per CPU the process may run on
  StopToken stop;
};

}  // namespace kelvor::study
