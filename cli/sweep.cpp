#include "cli/sweep.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "calc/fault_check.h"
#include "calc/rounded_math.h"
#include "design/numeric_text.h"

namespace kelvor::cli {

long double WeightedMean(long double from, long double to, long double t) {
  // Neither term is larger than its end.
  ClearFaultsBefore(from, to, t);
  return Checked(from * (1 - t) + to * t);
}

long double LinearPoint(long double from, long double to, std::size_t i, std::size_t count) {
  if (i == 0) return from;
  if (i + 1 == count) return to;
  const auto step = static_cast<long double>(i);
  const auto last = static_cast<long double>(count - 1);
  ClearFaultsBefore(from, to);
  const long double written = from + (to - from) * step / last;
  if (!FaultRaised(written)) return written;
  return WeightedMean(from, to, step / last);  // (to - from) i overflowed
}

namespace {

// The value the text "1ek" reads to, with the sign of `sign`.
long double PowerOfTenText(long long k, long double sign) {
  const long double power = ParseNumber("1e" + std::to_string(k), '.');
  return std::signbit(sign) ? -power : power;
}

// k when |value| is exactly what the text "1ek" reads to.
std::optional<long long> DecadeOf(long double value) {
  const long double lg = rounded::Log10(std::fabs(value));  // within a unit in the last place of k
  if (!std::isfinite(lg)) return std::nullopt;
  const auto k = static_cast<long long>(std::nearbyint(lg));
  if (PowerOfTenText(k, 1) != std::fabs(value)) return std::nullopt;
  return k;
}

}  // namespace

long double LogPoint(long double from, long double to, std::size_t i, std::size_t count) {
  if (i == 0) return from;
  if (i + 1 == count) return to;
  const auto step = static_cast<long double>(i), last = static_cast<long double>(count - 1);
  long double exponent = 0;
  const std::optional<long long> decadeFrom = DecadeOf(from), decadeTo = DecadeOf(to);
  if (decadeFrom && decadeTo) {
    // Both ends are powers of ten: the point is one exactly when (k_to - k_from) i is a multiple of
    // count - 1, decided in whole numbers, and then it is the value its text reads to.
    __extension__ using Wide = __int128;  // (k_to - k_from) i needs up to 78 bits
    const Wide scaled = Wide(*decadeTo - *decadeFrom) * Wide(i);
    const auto intervals = static_cast<Wide>(count - 1);
    if (scaled % intervals == 0)
      return PowerOfTenText(*decadeFrom + static_cast<long long>(scaled / intervals), from);
    exponent = static_cast<long double>(*decadeFrom) +
               static_cast<long double>(*decadeTo - *decadeFrom) * step / last;
  } else {
    const long double lgFrom = rounded::Log10(std::fabs(from));
    const long double lgTo = rounded::Log10(std::fabs(to));
    exponent = lgFrom + (lgTo - lgFrom) * step / last;
    // A whole power of ten is the value its text reads to, so that a decade of a sweep is the design typed.
    if (exponent == std::nearbyint(exponent)) return PowerOfTenText(static_cast<long long>(exponent), from);
  }
  ClearFaultsBefore(exponent);
  const long double magnitude = Checked(rounded::Exp10(exponent));
  return std::signbit(from) ? -magnitude : magnitude;
}

long double SweepAxis::Point(std::size_t j) const {
  switch (spacing) {
    case Spacing::Linear:
      return LinearPoint(from, to, j, count);
    case Spacing::Log:
      return LogPoint(from, to, j, count);
    case Spacing::List:
      break;
  }
  return values[j];
}

std::uint64_t GridSize(std::span<const SweepAxis> axes) {
  std::uint64_t size = 1;
  for (const SweepAxis& axis : axes) size *= axis.count;
  return size;
}

DriveParameters AtPoint(DriveParameters base, std::span<const SweepAxis> axes,
                        std::span<const long double> point) {
  for (std::size_t a = 0; a < axes.size(); ++a) base.*axes[a].field = point[a];
  return base;
}

std::vector<long double> GridPoint(std::span<const SweepAxis> axes, std::uint64_t index) {
  std::vector<long double> point(axes.size());
  for (std::size_t a = axes.size(); a-- > 0;) {
    point[a] = axes[a].Point(static_cast<std::size_t>(index % axes[a].count));
    index /= axes[a].count;
  }
  return point;
}

PointRange ShardRange(std::uint64_t total, std::uint64_t part, std::uint64_t parts) {
  __extension__ using Wide = unsigned __int128;  // total * parts needs up to 128 bits
  auto boundary = [&](std::uint64_t k) { return static_cast<std::uint64_t>(Wide(total) * k / parts); };
  return {boundary(part - 1), boundary(part)};
}

std::size_t RowWindow(std::size_t threads) {
  return 4 * threads;
}

std::uint64_t StreamInOrder(std::uint64_t count, unsigned jobs,
                            const std::function<std::string(std::uint64_t)>& row,
                            const std::function<void(std::string_view rows, std::uint64_t written)>& write,
                            const std::atomic<bool>* stop) {
  const std::size_t threads =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(jobs, 1, std::max<std::uint64_t>(count, 1)));
  const std::size_t window = RowWindow(threads);
  std::vector<std::optional<std::string>> slots(window);  // row i waits in slot i % window
  std::mutex mutex;
  std::condition_variable roomFreed;
  std::uint64_t next = 0;     // the first row not yet started
  std::uint64_t written = 0;  // the first row not yet written
  bool writing = false;       // a thread is writing: rows done meanwhile are left to it
  std::exception_ptr failure;
  auto stopping = [&] { return failure || (stop != nullptr && stop->load()); };

  auto work = [&] {
    SetCalculationFloatingPointMode();
    std::unique_lock lock(mutex);
    for (;;) {
      roomFreed.wait(lock, [&] { return next >= count || stopping() || next < written + window; });
      if (next >= count || stopping()) return;
      const std::uint64_t i = next++;
      lock.unlock();
      std::optional<std::string> text;
      try {
        text = row(i);
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        roomFreed.notify_all();
        return;
      }
      lock.lock();
      slots[i % window] = std::move(text);
      if (writing) continue;
      writing = true;
      while (slots[written % window]) {
        std::string rows;
        while (slots[written % window]) {
          rows += *slots[written % window];
          slots[written % window].reset();
          ++written;
        }
        const std::uint64_t done = written;
        roomFreed.notify_all();
        lock.unlock();
        write(rows, done);
        lock.lock();
      }
      writing = false;
    }
  };

  RunOnThreads(threads, work);
  if (failure) std::rethrow_exception(failure);
  return written;
}

void RunOnThreads(std::size_t threads, const std::function<void()>& work) {
  std::vector<std::jthread> helpers;
  helpers.reserve(threads > 0 ? threads - 1 : 0);
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those that started, and this one, share the work all the same.
  }
  work();
}  // every helper joins here

unsigned DefaultJobs() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kelvor::cli
