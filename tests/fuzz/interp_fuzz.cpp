// The script reader on arbitrary bytes, taken the way they read: bytes that
// begin as a compiled-script archive does are opened as one; bytes with a
// line "#-- NAME" are a set of scripts that RunFile runs and `source`s from
// memory; any others are a text script and a stream of compiled lines.
// Whatever the bytes, every run ends with the line state released and no
// file nested. The engine keywords run on a small live scene, emptied for
// each run. One interpreter serves every run, restarted before each as if
// new. Taking every input all four ways ran each text five times over, and
// an archive or a set as text reaches little that a text does not.
//
// As a script set, the bytes are split at lines "#-- NAME": the text before
// the first is "main.kw", each part after one is the script NAME, and a part
// whose NAME ends in ".qbd" is the compiled-script archive.
#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_files.h"
#include "qClass/kwNode.h"
#include "qImage/qImgTexture.h"
#include "qInterp/CQInterp.h"
#include "qInterp/qInterpArchive.h"
#include "qInterp/qInterpKeywords.h"
#include "qModel/kModel.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"

namespace {

const auto check = fuzzCheck;

// `mkdir` would make directories anywhere. The word loses its built-in
// meaning when its first letter is upper case; a NUL or a line end never
// sits inside a token, so the bytes cannot spell it any other way.
void defuse(std::vector<uint8_t>& bytes) {
  const std::string_view word = "mkdir";
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (size_t i = text.find(word); i != std::string_view::npos; i = text.find(word, i + 1)) bytes[i] = 'M';
}

// Pools small enough to fill, made once per process and emptied in place
// for every run: making them anew (four times an input) took most of the
// time, in clearing fresh memory.
void resetScene() {
  static const bool made = [] {
    kwNodeArrayShutdown();
    kModModel3DPoolFree();
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
    kwSetNodeArraySize(256);
    kwNodeArrayInit();
    kModSetModel3DArraySize(64);
    kModSetMaterialArraySize(64);
    kModInit();
    return true;
  }();
  (void)made;
  qImgFreeTextures();
  qRdrShutdown();
  qInterpKeywordState = {};
  kwNodeArrayEmpty(256);
  kModModel3DPoolInit();
  check(kwNodeCountInUse() == 0 && kModGetModel3DCount() == 0);
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Formats what the interpreter prints, so every format and argument is used.
void printInto(const char* format, va_list args) {
  char text[2048];
  std::vsnprintf(text, sizeof text, format, args);
}

using Scripts = std::map<std::string, std::string, std::less<>>;

// Streams over script text get their buffers from here: stdio would allocate
// one for every file a script sources, and clearing fresh memory for it took
// a large share of each input. Files open at once are one a nesting level.
constexpr size_t kBufferSize = 1024;
char* streamBuffer(size_t level) {
  static char buffers[QINTERP_MAX_INCLUDE_DEPTH + 2][kBufferSize];
  check(level < std::size(buffers));
  return buffers[level];
}

FILE* openText(const void* data, size_t size, size_t level) {
  FILE* f = fmemopen(const_cast<void*>(data), size, "r");
  if (f) std::setvbuf(f, streamBuffer(level), _IOFBF, kBufferSize);
  return f;
}
// The host's own streams, beside the levels of sourced files.
constexpr size_t kHostLevel = QINTERP_MAX_INCLUDE_DEPTH + 1;

// A host with a few variables and words that read typed arguments, whose
// scripts come from memory.
class FuzzInterp : public CQInterp {
 public:
  FuzzInterp() : CQInterp("", "") { print_callback = printInto; }

  // As a new interpreter on the archive, its scripts from `scripts`.
  void Begin(const char* archive, const Scripts* scripts) {
    Restart(archive, "");
    scripts_ = scripts;
    opened = 0;
    count = 0;
    scale = 1;
    std::strcpy(pilot, "Maverick");
    RegisterVariable("count", QINTERP_VAR_INT, &count);
    RegisterVariable("scale", QINTERP_VAR_FLOAT, &scale);
    RegisterVariable("pilot", QINTERP_VAR_STRING, pilot);
  }

  FILE* OpenScript(const char* path) override {
    check(include_stack.size() <= QINTERP_MAX_INCLUDE_DEPTH);
    check(source_count <= QINTERP_MAX_SOURCES);
    // Enough for nesting and the depth limit; the count limit has its own
    // test. A file that sources itself twice runs as many files as this
    // allows, each run of the set, so every file more slows the fuzzing.
    if (++opened > kMaxOpened) return nullptr;
    auto it = scripts_ ? scripts_->find(std::string_view(path)) : Scripts::const_iterator();
    if (!scripts_ || it == scripts_->end()) return nullptr;
    return openText(it->second.data(), it->second.size(), include_stack.size());
  }

  int HandleCommand(const char* keyword) override {
    // The words below begin with these letters; every other line is a miss
    // without the comparisons.
    switch (keyword[0]) {
      case 'A': case 'C': case 'D': case 'F': case 'K': case 'S': break;
      default: CountMiss(); return 1;
    }
    // Keywords that change files never run here, as `source` reads only
    // from memory; nor do readers given a path that could name a device
    // (a pipe or a terminal would block).
    if (startsWith(keyword, "DeleteFile") || startsWith(keyword, "KelvoWriteQBDFile")) return 0;
    if (startsWith(keyword, "SetPaletteName") || startsWith(keyword, "KelvoReadQBDFile")) {
      const char* path = NextArg();
      if (path && std::strpbrk(path, "/\\:")) return 0;
      CountMiss();
      return 1;
    }
    if (std::strcmp(keyword, "Flag") == 0) {
      int b = NextArgBool(-1);
      check(b == -1 || b == 0 || b == 1);
    } else if (std::strcmp(keyword, "Count") == 0) {
      count = NextArgInt(count);
    } else if (std::strcmp(keyword, "Scale") == 0) {
      scale = NextArgFloat(scale);
    } else if (std::strcmp(keyword, "Args") == 0) {
      // Every argument as every type; past the last, the fallbacks.
      while (NextArg()) {
        --arg_index;
        NextArgBool(0);
        --arg_index;
        NextArgInt(0);
        --arg_index;
        NextArgFloat(0);
      }
      check(NextArgBool(5) == 5 && NextArgInt(6) == 6 && NextArgFloat(7) == 7);
    } else {
      CountMiss();
      return 1;
    }
    return 0;
  }

  static constexpr int kMaxOpened = QINTERP_MAX_INCLUDE_DEPTH + 4;
  static constexpr int kRerunFiles = 4;
  int opened = 0;
  int32_t count = 0;
  float scale = 1;
  char pilot[16] = "Maverick";

 private:
  const Scripts* scripts_ = nullptr;
};

// Building one would clear fresh memory for its argument buffers each run.
FuzzInterp& interp(const char* archive, const Scripts* scripts) {
  static FuzzInterp in;
  in.Begin(archive, scripts);
  return in;
}

// A condition left open ends with the stream that opened it.
void checkIdle(const CQInterp& in) {
  check(in.line_copy == nullptr && in.token_count == 0);
  check(in.compiled_mode == 0 && in.include_stack.empty() && in.skip_depth == 0);
}

void runStream(const std::vector<uint8_t>& bytes, int compiled) {
  FILE* f = openText(bytes.data(), bytes.size(), kHostLevel);
  check(f != nullptr);
  resetScene();
  FuzzInterp& in = interp("", nullptr);
  in.SetMacro("M", "%M%%M%");
  in.Define("D");
  check(in.RunStream(f, compiled) == 1);
  std::fclose(f);
  checkIdle(in);
}

void runArchive(const std::vector<uint8_t>& bytes) {
  static FuzzFile file("interp.qbd");
  file.Write(bytes.data(), bytes.size());
  resetScene();
  FuzzInterp& in = interp(file.path(), nullptr);
  if (!in.OpenArchive(file.path())) {
    check(in.archive_file == nullptr);
    return;
  }
  check(in.archive_entries.size() == in.archive_count);
  size_t runs = 0;
  for (const QInterpArchiveEntry& entry : in.archive_entries) {
    check(entry.path.size() < QINTERP_ARCHIVE_PATH_SIZE);
    // Straight from the archive: a text file of that name is not wanted here.
    if (FILE* f = in.OpenFromArchive(entry.path.c_str())) in.RunStream(f, 1);
    checkIdle(in);
    if (++runs == 64) break;
  }
}

void splitScripts(std::string_view all, Scripts* scripts, std::string* archive) {
  std::string name = "main.kw", text;
  auto finish = [&] {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qbd") == 0)
      *archive = text;
    else
      scripts->emplace(name, text);  // the first of a name stands
  };
  size_t pos = 0;
  while (pos < all.size()) {
    size_t eol = all.find('\n', pos);
    size_t next = eol == std::string_view::npos ? all.size() : eol + 1;
    std::string_view line = all.substr(pos, next - pos);
    if (line.starts_with("#-- ") && scripts->size() < 16) {
      finish();
      text.clear();
      name.assign(line.substr(4, line.size() - 4 - (line.back() == '\n' ? 1 : 0)));
    } else {
      text.append(line);
    }
    pos = next;
  }
  finish();
}

void runScripts(const std::vector<uint8_t>& bytes) {
  static FuzzFile file("scripts.qbd");
  Scripts scripts;
  std::string archive;
  splitScripts(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &scripts, &archive);
  file.Write(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
  resetScene();
  FuzzInterp& in = interp(archive.empty() ? "" : file.path(), &scripts);
  in.Define("D");
  in.RunFile("main.kw");
  checkIdle(in);
  check(in.current_file == nullptr);
  // The set again on the same interpreter: nothing of the first run may
  // linger. Deep nesting ran above; a few files show that sourcing still
  // works, where as many again would double the time a self-sourcing set
  // takes.
  in.opened = FuzzInterp::kMaxOpened - FuzzInterp::kRerunFiles;
  in.RunFile("main.kw");
  checkIdle(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Echo and the node listings write to standard output, which would
  // otherwise take most of the time.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::vector<uint8_t> bytes(data, data + size);
  defuse(bytes);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool archive = size >= 4 && (data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24) == QINTERP_ARCHIVE_MAGIC;
  if (archive) {
    runArchive(bytes);
  } else if (text.starts_with("#-- ") || text.find("\n#-- ") != std::string_view::npos) {
    runScripts(bytes);
  } else {
    runStream(bytes, 0);
    runStream(bytes, 1);
  }
  // Emptied before the input ends as well: what one input leaves for the
  // next to free makes libFuzzer run every input again to look for leaks.
  resetScene();
  interp("", nullptr).Restart("", "");
  return 0;
}
