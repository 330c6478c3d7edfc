#include "study/threads.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "calc/fault_check.h"

namespace kelvor::study {

unsigned DefaultJobs() {
  // The mask is sized for `cpus` CPUs and doubled while the kernel says it is too small for its own.
  for (int cpus = 1024; cpus <= (1 << 22); cpus *= 2) {
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus),
                                                               [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set.get());
    if (sched_getaffinity(0, size, set.get()) == 0)
      return static_cast<unsigned>(std::max(1, CPU_COUNT_S(size, set.get())));
    if (errno != EINVAL) break;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned JobsOf(const RunControl& control) {
  return control.jobs == 0 ? DefaultJobs() : control.jobs;
}

void RunOnThreads(std::size_t threads, const std::function<void()>& work) {
  std::mutex mutex;
  std::exception_ptr first;
  auto guarded = [&] {
    try {
      work();
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!first) first = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    try {
      while (helpers.size() + 1 < threads) helpers.emplace_back(guarded);
    } catch (const std::system_error&) {
      // No more threads to be had: those that started, and this one, share the work all the same.
    }
    guarded();
  }  // every helper joins here
  if (first) std::rethrow_exception(first);
}

void RunWatched(const std::function<void()>& work, const std::function<void()>& watch,
                std::chrono::milliseconds interval) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;
  std::jthread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex);
    done = true;
    ended.notify_all();
  });
  std::exception_ptr watchFailure;
  std::unique_lock lock(mutex);
  for (bool last = false; !last;) {
    last = ended.wait_for(lock, interval, [&] { return done; });
    lock.unlock();
    try {
      if (!watchFailure) watch();
    } catch (...) {
      watchFailure = std::current_exception();
    }
    lock.lock();
  }
  lock.unlock();
  worker.join();
  if (failure) std::rethrow_exception(failure);
  if (watchFailure) std::rethrow_exception(watchFailure);
}

void CoilsOnTwoThreads(const std::function<void(int coil)>& work) {
  std::thread other;
  try {
    other = std::thread([&] {
      SetCalculationFloatingPointMode();
      work(1);
    });
  } catch (const std::system_error&) {
    work(0);
    work(1);
    return;
  }
  work(0);
  other.join();
}

}  // namespace kelvor::study
