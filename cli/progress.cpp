#include "cli/progress.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kelvor::cli {
namespace {

constexpr std::chrono::milliseconds RedrawInterval{250};
// Back to the line's start, and the line cleared.
constexpr std::string_view EraseLine = "\r\x1b[K";

// "1:02:03"
std::string Duration(double seconds) {
  const auto whole = static_cast<std::uint64_t>(std::llround(seconds));
  const std::uint64_t minutes = whole / 60 % 60, secondsLeft = whole % 60;
  return std::to_string(whole / 3600) + (minutes < 10 ? ":0" : ":") + std::to_string(minutes) +
         (secondsLeft < 10 ? ":0" : ":") + std::to_string(secondsLeft);
}

// Whole numbers from 10 a second, one decimal below: "2345", "0.3".
std::string Rate(double perSecond) {
  if (perSecond >= 10) return std::to_string(std::llround(perSecond));
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, perSecond, std::chars_format::fixed, 1);
  return std::string(buffer, written.ptr);
}

}  // namespace

std::string ProgressText(std::uint64_t done, std::uint64_t total, std::string_view unit, double seconds) {
  std::string text = std::to_string(done) + "/" + std::to_string(total) + " " + std::string(unit);
  if (done == 0 || !(seconds > 0)) return text;
  const double rate = static_cast<double>(done) / seconds;
  text += ", " + Rate(rate) + "/s";
  if (done < total) text += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
  return text;
}

ProgressLine::ProgressLine(Writer write, bool shown, std::uint64_t total, std::string_view unit)
    : write_(std::move(write)), shown_(shown), total_(total), unit_(unit) {
  if (shown_) Draw();
}

ProgressLine::~ProgressLine() {
  Erase();
}

void ProgressLine::Update(std::uint64_t done) {
  const std::lock_guard lock(mutex_);
  done_ = done;
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - drawn_ < RedrawInterval) return;
  drawn_ = now;
  Draw();
}

void ProgressLine::Aside(const std::function<void()>& write) {
  const std::lock_guard lock(mutex_);
  if (shown_) write_(EraseLine);
  write();
  if (shown_) Draw();
}

void ProgressLine::Erase() {
  const std::lock_guard lock(mutex_);
  if (!shown_) return;
  write_(EraseLine);
  shown_ = false;
}

void ProgressLine::Draw() {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  // Back to the line's start, the text, and the rest of the old line cleared.
  write_("\r" + ProgressText(done_, total_, unit_, elapsed.count()) + "\x1b[K");
}

}  // namespace kelvor::cli
