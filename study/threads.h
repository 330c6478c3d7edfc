#pragma once
// The threads a study runs on: how many a process may use, and running one piece of work on several of them
// with every thread's exception handed back to the caller.

#include <cstddef>
#include <functional>

namespace kelvor::study {

// The CPUs this process may run on, as its affinity mask counts them (as nproc does: taskset, cgroups'
// cpusets and batch systems narrow it), at least one.
unsigned DefaultJobs();

// Runs `work` on `threads` threads, the calling thread among them, and returns when every one has ended. When
// the system gives fewer threads, those that started and the calling thread run it all the same. An exception
// that leaves `work` on any thread is kept, and once every thread has ended the first one kept is thrown
// again here; `work` that should end early when another thread fails watches a flag of its own.
void RunOnThreads(std::size_t threads, const std::function<void()>& work);

}  // namespace kelvor::study
