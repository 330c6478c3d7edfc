#pragma once
// A supply voltage read from a file: two columns, time in seconds and volts, one sample a line.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "motion/motion_inputs.h"

namespace kelvor::motion {

// Why a waveform cannot be used; what() names the file and, where there is one, the line.
class WaveformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the samples of a CSV text: lines of "time,volts" (a comma between, blanks around either number
// ignored), numbers written as the window reads them with the full stop; blank lines and lines starting
// with '#' are skipped, and the first other line may be a header of two names that are not numbers. Times
// must increase from line to line, and there must be at least two samples. `source` names the text in
// messages. Throws WaveformError.
std::vector<WaveformSample> ParseWaveform(std::string_view text, std::string_view source);

// ParseWaveform of the file at `path`; a file that cannot be read is a WaveformError too.
std::vector<WaveformSample> ReadWaveformFile(const std::string& path);

// Sets the supply's shape from its text: "sine" or "square", or else the name of a waveform file, which it
// reads (write ./sine for a file called sine). Throws WaveformError for a file it cannot use.
void SetWaveform(MotionInputs& inputs, std::string_view text);

}  // namespace kelvor::motion
