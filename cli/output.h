#pragma once
// kelvor-calc's one owner of what it writes and of stopping: standard output, written in whole lines and
// checked at every write and at the close; standard error's messages and the progress line, which steps aside
// when rows go to the same terminal; and the stop that Ctrl+C or SIGTERM requests, which also ends a wait on
// a reader that does not read.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/progress.h"
#include "study/control.h"

namespace kelvor::cli {

// Standard output could not be written; what() is the system's reason ("No space left on device").
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Output {
 public:
  // Writes to the open descriptors `out` (standard output) and `err` (standard error); `stop` is the flag the
  // stop signals set. Neither descriptor is closed but by Close().
  Output(int out, int err, study::StopToken stop = {});
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  const study::StopToken& Stop() const { return stop_; }

  // Queues `text`, whole lines, for standard output.
  void Write(std::string_view text);
  // Queues rows of a sweep, each one whole line, and counts each once it is written; flushes when much is
  // queued.
  void WriteRows(std::span<const std::string> rows);
  // Writes what is queued, whole lines at a time. Throws WriteError at the first write that fails, and keeps
  // failing after; on a regular file (a full disk, a quota) the file is first cut back to the end of the last
  // whole line, so that what it holds is whole lines. When a stop is requested while standard output takes
  // nothing more (a reader that does not read), gives up what is left.
  void Flush();
  // The rows of WriteRows written so far.
  std::uint64_t RowsWritten() const { return rowsWritten_; }
  // Flushes, then closes standard output, once, whatever the flush gives: the close is checked when anything
  // was written (some file systems report a full disk only there), and otherwise not (a descriptor that
  // nothing was written to may never have been open); throws WriteError.
  void Close();

  // Whether standard output is `file` (the same device and inode), so that another writer can keep off it.
  bool WritesTo(const struct stat& file) const;

  // The progress line, on standard error where it is a terminal and not `quiet`: `total` things counted in
  // `unit`, then the count done (from any thread), and erased at the end.
  void StartProgress(std::uint64_t total, std::string_view unit, bool quiet);
  void Progress(std::uint64_t done);
  void EndProgress();

  // A message on standard error, `text` whole lines, after the progress line is erased. A failure to write it
  // is ignored: there is nowhere left to say so.
  void Error(std::string_view text);

 private:
  struct LineEnd {
    std::size_t end;  // in pending_, past the line break
    bool row;         // a row of WriteRows
  };
  void Queue(std::string_view text, bool row);
  void WriteQueued();
  bool WaitUntilWritable() const;
  void WriteToErr(std::string_view text) const;
  void CutBackTo(std::size_t unfinished) const;

  int out_;
  int err_;
  study::StopToken stop_;
  bool errIsTerminal_ = false;
  bool sameTerminal_ = false;  // standard output and error are one terminal
  std::string pending_;
  std::vector<LineEnd> lineEnds_;
  std::uint64_t rowsWritten_ = 0;
  bool wrote_ = false;   // anything reached standard output
  bool closed_ = false;  // by Close()
  std::optional<std::string> failure_;
  std::optional<ProgressLine> progress_;
};

}  // namespace kelvor::cli
