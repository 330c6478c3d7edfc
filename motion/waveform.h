#pragma once
// A supply voltage read from a file: two columns, time in seconds and volts, one sample a line.

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "motion/motion_inputs.h"

namespace kelvor::motion {

// The largest waveform file read, in bytes: room for MaxWaveformSamples lines of two 21-digit numbers with
// blanks and comments between, read and parsed in about two seconds.
inline constexpr std::uintmax_t MaxWaveformBytes = std::uintmax_t{64} << 20;

// Why a waveform cannot be used; what() names the file and, where there is one, the line. Where it quotes
// the file it quotes a short excerpt, escaped (WaveformExcerpt).
class WaveformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// At most the first 24 bytes of `text` for a message, between no quotes of its own: printable ASCII as it
// is, a backslash as \\ and every other byte as \xHH, with "..." where it was cut. A message never carries a
// file's control sequences to a terminal, nor grows with a field's length.
std::string WaveformExcerpt(std::string_view text);

// Reads the samples of a CSV text: lines of "time,volts" (a comma between, blanks around either number
// ignored), numbers written as the window reads them with the full stop; blank lines and lines starting
// with '#' are skipped, and the first other line may be a header of two names that are not numbers. A UTF-8
// byte order mark at the start is skipped. Times must increase from line to line, and there must be at least
// two samples and at most MaxWaveformSamples. `source` names the text in messages. Throws WaveformError.
std::vector<WaveformSample> ParseWaveform(std::string_view text, std::string_view source);

// ParseWaveform of the file at `path`, read a piece at a time with a look at `stop` between the pieces:
// nothing once it reads true. Only a regular file is read: a directory, a FIFO or a device (/dev/zero, a
// terminal) is refused before anything is read, as is a file of more than MaxWaveformBytes; a file that
// cannot be read is a WaveformError too.
std::optional<std::vector<WaveformSample>> ReadWaveformFile(const std::string& path,
                                                            const std::atomic<bool>* stop = nullptr);

}  // namespace kelvor::motion
