#include "cli/output.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvor::cli {
namespace {

// Queued rows are written once this many bytes wait, even while more rows are ready.
constexpr std::size_t FlushSize = 65536;
// How long a write waits on standard output before it looks at the stop flag again, in milliseconds. A stop
// signal usually ends the wait at once; this bounds it when the signal reached another thread.
constexpr int StopPollInterval = 100;

bool SameTerminal(int a, int b) {
  struct stat first, second;
  return isatty(a) == 1 && isatty(b) == 1 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         first.st_rdev == second.st_rdev;
}

}  // namespace

Output::Output(int out, int err, study::StopToken stop)
    : out_(out),
      err_(err),
      stop_(stop),
      errIsTerminal_(isatty(err) == 1),
      sameTerminal_(SameTerminal(out, err)) {}

void Output::Queue(std::string_view text, bool row) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lineBreak = text.find('\n', start);
    const std::size_t end = lineBreak == std::string_view::npos ? text.size() : lineBreak + 1;
    pending_.append(text.substr(start, end - start));
    lineEnds_.push_back({pending_.size(), row});
    start = end;
  }
}

void Output::Write(std::string_view text) {
  Queue(text, false);
}

void Output::WriteRows(std::span<const std::string> rows) {
  for (const std::string& row : rows) Queue(row, true);
  if (pending_.size() >= FlushSize) Flush();
}

void Output::Flush() {
  if (failure_) throw WriteError(*failure_);
  if (pending_.empty()) return;
  if (progress_ && sameTerminal_) {
    progress_->Aside([this] { WriteQueued(); });
  } else {
    WriteQueued();
  }
}

// Writes in chunks of whole lines of at most PIPE_BUF bytes (or one longer line), each only once standard
// output can take more: a pipe takes such a chunk whole or not at all, so a reader never sees part of a line,
// and a stop can end the wait between chunks.
void Output::WriteQueued() {
  std::size_t written = 0;
  std::size_t line = 0;  // the first line not yet written whole
  while (written < pending_.size()) {
    std::size_t chunkEnd = lineEnds_[line].end;
    for (std::size_t l = line + 1; l < lineEnds_.size() && lineEnds_[l].end - written <= PIPE_BUF; ++l) {
      chunkEnd = lineEnds_[l].end;
    }
    while (written < chunkEnd) {
      if (!WaitUntilWritable()) {  // stopped: what could not be written is given up
        pending_.clear();
        lineEnds_.clear();
        return;
      }
      const ssize_t n = ::write(out_, pending_.data() + written, chunkEnd - written);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        failure_ = std::strerror(errno);
        CutBackTo(written - (line > 0 ? lineEnds_[line - 1].end : 0));
        pending_.clear();
        lineEnds_.clear();
        throw WriteError(*failure_);
      }
      written += static_cast<std::size_t>(n);
      wrote_ = true;
      for (; line < lineEnds_.size() && lineEnds_[line].end <= written; ++line) {
        if (lineEnds_[line].row) ++rowsWritten_;
      }
    }
  }
  pending_.clear();
  lineEnds_.clear();
}

// On a regular file, takes back the `unfinished` bytes last written, the start of a line that could not be
// written whole. Nothing more can be done where that fails.
void Output::CutBackTo(std::size_t unfinished) const {
  struct stat file {};
  if (unfinished == 0 || fstat(out_, &file) != 0 || !S_ISREG(file.st_mode)) return;
  const off_t end = lseek(out_, 0, SEEK_CUR);
  if (end >= static_cast<off_t>(unfinished)) {
    [[maybe_unused]] const int cut = ftruncate(out_, end - static_cast<off_t>(unfinished));
  }
}

// True once standard output can take more, or has an error for the write to report; false when a stop is
// requested and it can take nothing now.
bool Output::WaitUntilWritable() const {
  for (;;) {
    const bool stopping = stop_.Requested();
    pollfd target{out_, POLLOUT, 0};
    const int ready = poll(&target, 1, stopping ? 0 : StopPollInterval);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    if (stopping) return false;
  }
}

void Output::Close() {
  if (closed_) return;
  try {
    Flush();
  } catch (...) {
    closed_ = true;
    close(out_);
    throw;
  }
  closed_ = true;
  if (close(out_) != 0 && wrote_ && errno != EINTR) {  // after EINTR Linux has closed it all the same
    failure_ = std::strerror(errno);
    throw WriteError(*failure_);
  }
}

bool Output::WritesTo(const struct stat& file) const {
  struct stat out {};
  return fstat(out_, &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

void Output::StartProgress(std::uint64_t total, std::string_view unit, bool quiet) {
  progress_.emplace([this](std::string_view text) { WriteToErr(text); }, errIsTerminal_ && !quiet, total,
                    unit);
}

void Output::Progress(std::uint64_t done) {
  if (progress_) progress_->Update(done);
}

void Output::EndProgress() {
  if (progress_) progress_->Erase();
}

void Output::Error(std::string_view text) {
  EndProgress();
  WriteToErr(text);
}

void Output::WriteToErr(std::string_view text) const {
  while (!text.empty()) {
    const ssize_t n = ::write(err_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace kelvor::cli
