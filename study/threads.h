#pragma once
// The threads a study runs on: how many a process may use, and running one piece of work on several of them
// with every thread's exception handed back to the caller.

#include <chrono>
#include <cstddef>
#include <functional>

#include "study/control.h"

namespace kelvor::study {

// The CPUs this process may run on, as its affinity mask counts them (as nproc does: taskset, cgroups'
// cpusets and batch systems narrow it), at least one.
unsigned DefaultJobs();

// The threads a run asks for: its jobs, or DefaultJobs() where it says 0.
unsigned JobsOf(const RunControl& control);

// Runs `work` on `threads` threads, the calling thread among them, and returns when every one has ended. When
// the system gives fewer threads, those that started and the calling thread run it all the same. An exception
// that leaves `work` on any thread is kept, and once every thread has ended the first one kept is thrown
// again here; `work` that should end early when another thread fails watches a flag of its own.
void RunOnThreads(std::size_t threads, const std::function<void()>& work);

// BothCoils (calc/coil_force.h) for a caller with a thread to spare: coil 1 on a thread of its own in the
// calculation's floating-point mode, coil 0 on the calling thread. Where the system gives no thread, both on
// the calling thread.
void CoilsOnTwoThreads(const std::function<void(int coil)>& work);

// Runs `work` on a thread of its own while the calling thread calls `watch` every `interval` and once more
// after `work` has ended, then throws again what `work` threw. For a front end that must stay on its own
// thread while a study runs (an interpreter that checks for Ctrl+C and draws a progress bar between the
// study's steps), which sets the study's stop flag from `watch`. An exception from `watch` is kept too, and
// `work` is waited for before it is thrown.
void RunWatched(const std::function<void()>& work, const std::function<void()>& watch,
                std::chrono::milliseconds interval);

}  // namespace kelvor::study
