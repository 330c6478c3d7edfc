#include "motion/waveform.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "design/numeric_text.h"

namespace kelvor::motion {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::optional<long double> NumberOrNothing(std::string_view text) {
  try {
    return ParseNumber(text, '.');
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<WaveformSample> ParseWaveform(std::string_view text, std::string_view source) {
  std::vector<WaveformSample> samples;
  bool headerAllowed = true;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    const auto fail = [&](const std::string& why) {
      return WaveformError(std::string(source) + ", line " + std::to_string(lineNumber) + ": " + why);
    };
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos) {
      throw fail("expected two columns, time in s and voltage in V, separated by a comma");
    }
    const std::string_view timeText = TrimBlanks(line.substr(0, comma));
    const std::string_view voltsText = TrimBlanks(line.substr(comma + 1));
    const std::optional<long double> t = NumberOrNothing(timeText);
    const std::optional<long double> u = NumberOrNothing(voltsText);
    if (headerAllowed && !t && !u) {  // a header: two names
      headerAllowed = false;
      continue;
    }
    headerAllowed = false;
    if (!t) throw fail("the time '" + std::string(timeText) + "' is not a number");
    if (!u) throw fail("the voltage '" + std::string(voltsText) + "' is not a number");
    if (!samples.empty() && !(*t > samples.back().t)) {
      throw fail("the time " + std::string(timeText) +
                 " s does not come after the time before it: times must increase");
    }
    samples.push_back({*t, *u});
  }
  if (samples.empty()) throw WaveformError(std::string(source) + ": holds no samples");
  if (samples.size() < 2)
    throw WaveformError(std::string(source) + ": holds one sample; a waveform needs two or more");
  return samples;
}

std::vector<WaveformSample> ReadWaveformFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw WaveformError(path + ": cannot be read: " + std::strerror(errno));
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw WaveformError(path + ": cannot be read: " + std::strerror(errno));
  return ParseWaveform(text, path);
}

void SetWaveform(MotionInputs& inputs, std::string_view text) {
  if (text == "sine" || text == "square") {
    inputs.waveform = text == "sine" ? SupplyShape::Sine : SupplyShape::Square;
    inputs.samples.clear();
    return;
  }
  inputs.samples = ReadWaveformFile(std::string(text));
  inputs.waveform = SupplyShape::Samples;
}

}  // namespace kelvor::motion
