#pragma once
// The progress line a long run shows on a terminal's standard error: done out of total, the rate and the time
// left, redrawn in place a few times a second, stepping aside while rows are written to the same terminal,
// and erased at the end.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kelvor::cli {

// "1234/10000 points, 250/s, 0:00:35 left" after `seconds`; the rate and the time left only once something is
// done.
std::string ProgressText(std::uint64_t done, std::uint64_t total, std::string_view unit, double seconds);

class ProgressLine {
 public:
  using Writer = std::function<void(std::string_view)>;

  // Draws the line at once through `write` when `shown`; otherwise the line never writes anything.
  ProgressLine(Writer write, bool shown, std::uint64_t total, std::string_view unit);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws with `done`, unless the line was drawn less than a quarter of a second ago. Any thread.
  void Update(std::uint64_t done);
  // Erases the line, runs `write` (which writes whole lines to the same terminal), and draws the line again
  // as it was, so that no text runs into it.
  void Aside(const std::function<void()>& write);
  // Erases the line, if it was drawn; after this the line writes nothing more.
  void Erase();

 private:
  void Draw();

  Writer write_;
  bool shown_;
  std::uint64_t total_;
  std::string unit_;
  std::uint64_t done_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_ = start_;
  std::mutex mutex_;
};

}  // namespace kelvor::cli
