#include "motion/waveform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "design/numeric_text.h"

namespace kelvor::motion {

namespace {

// Bytes read at a time, between looks at the stop flag.
constexpr std::size_t ReadChunk = 65536;
// The bytes of a message's excerpt of a file.
constexpr std::size_t ExcerptBytes = 24;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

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

// The samples of a waveform's text, a line at a time, so that a file need not be held whole.
class WaveformParser {
 public:
  explicit WaveformParser(std::string_view source) : source_(source) {}

  // One line, without its line break.
  void Line(std::string_view text) {
    ++lineNumber_;
    if (lineNumber_ == 1 && text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    const std::string_view line = TrimBlanks(text);
    if (line.empty() || line.front() == '#') return;

    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos) {
      throw Fail("expected two columns, time in s and voltage in V, separated by a comma");
    }
    const std::string_view timeText = TrimBlanks(line.substr(0, comma));
    const std::string_view voltsText = TrimBlanks(line.substr(comma + 1));
    const std::optional<long double> t = NumberOrNothing(timeText);
    const std::optional<long double> u = NumberOrNothing(voltsText);
    if (headerAllowed_ && !t && !u) {  // a header: two names
      headerAllowed_ = false;
      return;
    }
    headerAllowed_ = false;
    if (!t) throw Fail("the time '" + WaveformExcerpt(timeText) + "' is not a number");
    if (!u) throw Fail("the voltage '" + WaveformExcerpt(voltsText) + "' is not a number");
    if (!samples_.empty() && !(*t > samples_.back().t)) {
      throw Fail("the time " + WaveformExcerpt(timeText) +
                 " s does not come after the time before it: times must increase");
    }
    if (samples_.size() == MaxWaveformSamples) {
      throw Fail("more than " + std::to_string(MaxWaveformSamples) + " samples; a waveform may hold no more");
    }
    samples_.push_back({*t, *u});
  }

  std::vector<WaveformSample> Finish() {
    if (samples_.empty()) throw WaveformError(source_ + ": holds no samples");
    if (samples_.size() < 2)
      throw WaveformError(source_ + ": holds one sample; a waveform needs two or more");
    return std::move(samples_);
  }

 private:
  WaveformError Fail(const std::string& why) const {
    return WaveformError(source_ + ", line " + std::to_string(lineNumber_) + ": " + why);
  }

  std::string source_;
  std::vector<WaveformSample> samples_;
  bool headerAllowed_ = true;
  std::size_t lineNumber_ = 0;
};

// Hands `parser` every whole line at the start of `text` and returns what is left after the last line break.
std::string_view WholeLines(WaveformParser& parser, std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    parser.Line(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return text;
}

// The kind of file that is not a regular one, for a message.
std::string_view KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Closes the descriptor it holds when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string WaveformExcerpt(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string excerpt;
  for (const char c : text.substr(0, ExcerptBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      excerpt += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      excerpt += c;
    } else {
      excerpt.append("\\x").append(1, Hex[byte >> 4]).append(1, Hex[byte & 0xF]);
    }
  }
  if (text.size() > ExcerptBytes) excerpt += "...";
  return excerpt;
}

std::vector<WaveformSample> ParseWaveform(std::string_view text, std::string_view source) {
  WaveformParser parser(source);
  const std::string_view last = WholeLines(parser, text);
  if (!last.empty()) parser.Line(last);
  return parser.Finish();
}

std::optional<std::vector<WaveformSample>> ReadWaveformFile(const std::string& path,
                                                            const std::atomic<bool>* stop) {
  const auto cannot = [&](std::string_view why) { return WaveformError(path + ": " + std::string(why)); };
  // Not blocking: a FIFO with no writer opens at once, and is refused below.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) throw cannot(std::string("cannot be read: ") + std::strerror(errno));
  struct stat status {};
  if (fstat(file.fd, &status) != 0) throw cannot(std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) {
    throw cannot("is " + std::string(KindOf(status.st_mode)) + "; a waveform is read from a regular file");
  }
  const std::string tooLarge = "is larger than " + std::to_string(MaxWaveformBytes) + " bytes";
  if (static_cast<std::uintmax_t>(status.st_size) > MaxWaveformBytes) throw cannot(tooLarge);

  WaveformParser parser(path);
  std::string pending;  // the part of a line read so far
  std::array<char, ReadChunk> chunk{};
  std::uintmax_t total = 0;
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return std::nullopt;
    const ssize_t n = ::read(file.fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw cannot(std::string("cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    total += static_cast<std::uintmax_t>(n);
    if (total > MaxWaveformBytes) throw cannot(tooLarge);  // it grew while being read
    const std::size_t before = pending.size();
    pending.append(chunk.data(), static_cast<std::size_t>(n));
    if (pending.find('\n', before) == std::string::npos) continue;  // a long line: look at the new part alone
    pending.erase(0, pending.size() - WholeLines(parser, pending).size());
  }
  if (!pending.empty()) parser.Line(pending);
  return parser.Finish();
}

}  // namespace kelvor::motion
