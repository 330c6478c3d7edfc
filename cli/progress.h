#pragma once
// The progress line a long run shows on a terminal's standard error: done out of total, the rate and the time
// left, redrawn in place a few times a second and erased at the end.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace kelvor::cli {

// "1234/10000 points, 250/s, 0:00:35 left" after `seconds`; the rate and the time left only once something is
// done.
std::string ProgressText(std::uint64_t done, std::uint64_t total, std::string_view unit, double seconds);

class ProgressLine {
 public:
  // Draws the line at once when `shown`; otherwise the line never writes anything.
  ProgressLine(std::ostream& err, bool shown, std::uint64_t total, std::string_view unit);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws with `done`, unless the line was drawn less than a quarter of a second ago. Any thread.
  void Update(std::uint64_t done);
  // Erases the line, if it was drawn; after this the line writes nothing more.
  void Erase();

 private:
  void Draw(std::uint64_t done);

  std::ostream& err_;
  bool shown_;
  std::uint64_t total_;
  std::string unit_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawn_ = start_;
  std::mutex mutex_;
};

}  // namespace kelvor::cli
