#pragma once
// One loop over independent items on several threads.

#include <cstddef>
#include <functional>

namespace kelvor::cli {

// Calls body(i) once for every i in 0 .. count - 1, on up to `jobs` threads, the calling thread among them;
// the threads take the items in turn, so which thread runs an item varies, but every item runs exactly once
// and all have run when this returns. Each thread sets the calculation's floating-point mode itself, and its
// fault flags are its own. When no more threads can be started, those that did share the items all the same.
void ParallelFor(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& body);

}  // namespace kelvor::cli
