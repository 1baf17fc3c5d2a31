// The input script's reader on arbitrary text: every line that holds more
// than white space and a comment, and is no seed line, either plays as an
// event or is reported on stderr with its number, never both and never
// neither; what plays is recorded as lines that, read as a script again,
// play with nothing reported and record the same. The seed-line reader
// takes the same text as a file, and finds the recording's seed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "platform/plat_dinput.h"
#include "platform/plat_inputrecord.h"
#include "platform/plat_inputscript.h"
#include "platform/plat_time.h"

namespace {

const auto check = fuzzCheck;

// Whatever goes to stderr meanwhile, taken back as text.
class Stderr {
 public:
  Stderr() : fd_(::memfd_create("inputscript_fuzz_stderr", MFD_CLOEXEC)) { check(fd_ >= 0); }
  void Begin() {
    std::fflush(stderr);
    check(::ftruncate(fd_, 0) == 0);
    saved_ = ::dup(2);
    check(saved_ >= 0 && ::dup2(fd_, 2) == 2);
  }
  std::string End() {
    std::fflush(stderr);
    check(::dup2(saved_, 2) == 2);
    ::close(saved_);
    std::string text(static_cast<size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
    check(::pread(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    check(::lseek(fd_, 0, SEEK_SET) == 0);
    return text;
  }

 private:
  int fd_;
  int saved_ = -1;
};

Stderr& captured() {
  static Stderr capture;
  return capture;
}

std::string readFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  check(f != nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// The numbers of the lines that must play or be reported: text before any
// '#' that holds a word (split as a stream splits) other than "seed" first.
std::vector<int> eventLines(const std::string& text) {
  std::vector<int> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string first;
    if (words >> first && first != "seed") lines.push_back(number);
  }
  return lines;
}

// The line numbers of the reports "input script NAME line N: ...; line
// skipped", in the order given.
std::vector<int> reportedLines(const std::string& err) {
  std::vector<int> lines;
  static const std::string kHead = "kelvo: input script fuzz line ";
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    check(line.rfind(kHead, 0) == 0);
    check(line.size() > 14 && line.compare(line.size() - 14, 14, "; line skipped") == 0);
    lines.push_back(std::atoi(line.c_str() + kHead.size()));
  }
  return lines;
}

// Loads the text as the script, plays every event when it is due on the
// manual clock, and gives what the recording holds; *err what was reported.
std::string playAndRecord(const std::string& text, const std::string& recording, std::string* err) {
  platClockStartManual(0);
  platDIScriptReset();
  check(platInputRecordOpen(recording.c_str(), "", 0));
  platInputRecordStart(0);
  captured().Begin();
  platInputScriptLoadText(text, "fuzz", 0);
  *err = captured().End();
  size_t played = 0;
  for (uint64_t due; (due = platInputScriptNextDue()) != UINT64_MAX; ++played) {
    check(due >= platTimeMicros());
    platClockAdvance(due - platTimeMicros());
    platInputScriptPlay(due);
    check(played < text.size());  // an event a line: the clock moves on
  }
  platInputRecordClose();
  platInputScriptClear();
  platDIScriptReset();
  return readFile(recording);
}

size_t countLines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile script("inputscript_fuzz.txt");
  static FuzzDir dir("inputscript_fuzz");
  const std::string recording = dir.path() + "recording.txt";
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string err;
  const std::string first = playAndRecord(text, recording, &err);
  // The header (the command line and the seed), then a line an event.
  static const std::string kHeader = "# kelvo\nseed 0\n";
  check(first.rfind(kHeader, 0) == 0);
  const size_t events = countLines(first) - 2;
  const std::vector<int> candidates = eventLines(text);
  const std::vector<int> reported = reportedLines(err);
  check(reported.size() + events == candidates.size());
  // Each report names one of those lines, in file order, each once.
  size_t at = 0;
  for (int line : reported) {
    while (at < candidates.size() && candidates[at] < line) ++at;
    check(at < candidates.size() && candidates[at] == line);
    ++at;
  }

  // The recording read as a script plays the same events, recorded alike.
  const std::string second = playAndRecord(first, recording, &err);
  check(err.empty());
  check(second == first);
  uint32_t seed = 1;
  check(platInputScriptSeed(recording.c_str(), &seed) && seed == 0);

  script.Write(data, size);
  captured().Begin();
  platInputScriptSeed(script.path(), &seed);
  captured().End();
  return 0;
}
