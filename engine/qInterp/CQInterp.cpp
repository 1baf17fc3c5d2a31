// The interpreter core: reading and splitting lines, the built-in words,
// macros, variables, the argument readers and the handler chain.
#include "qInterp/CQInterp.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/plat_file.h"
#include "qClass/kwNode.h"
#include "qError/qError.h"
#include "qInterp/qInterpKeywords.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlPath.h"

// Runs a line-based script language, from text files or precompiled records, and hands each line
// to a chain of handlers. RunFile opens a script, RunStream loops over ReadLine and ExecuteLine,
// and ExecuteLine tries the built-in words before HandleCommand, RunEngineKeyword and
// HandleCommandLast. Text and compiled lines both end up as tokens pointing into one reused line
// buffer, so the argument readers work the same on either. Nested scripts save and restore the
// reading position and the skip state, while macros and variables are shared by every script of
// the interpreter.
int qInterpArchiveEnabled = 1;

namespace {

// Shared by every interpreter, as scripts run only on the main thread.
char g_line[QINTERP_LINE_SIZE];

// Used for most built-in words, so a longer word with the same beginning matches too: "settings"
// would run as "set". Handler keywords must avoid these beginnings.
bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The cast matters: isspace is undefined for the negative values a plain char can have.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Splits in place: separators become terminators and the tokens point into line, which must
// outlive them. Blanks after a separator are skipped but a second comma is not, so "a, b" gives
// two tokens while "a,,b" and "a , b" give three, the middle one empty.
int qInterpTokenize(char* line, char** tokens, int max, int* dropped) {
  if (dropped) *dropped = 0;
  // A '#' starts a comment anywhere, even in the middle of a word.
  if (char* hash = std::strchr(line, '#')) *hash = '\0';
  char* p = line;
  while (isBlank(*p)) ++p;
  int count = 0;
  while (*p) {
    char* sep = std::strpbrk(p, ", \t\n");
    if (!sep) break;
    char kind = *sep;
    *sep = '\0';
    // Past max the scan goes on without storing, only to tell the caller that something was
    // dropped.
    if (count < max) {
      tokens[count++] = p;
    } else if (dropped) {
      *dropped = 1;
    }
    p = sep + 1;
    if (kind == '\n') return count;
    while (isBlank(*p)) ++p;
  }
  // The last token when no separator follows it. After a trailing separator nothing is left, so
  // "a," does not yield an empty second token.
  if (*p) {
    if (count < max) {
      tokens[count++] = p;
    } else if (dropped) {
      *dropped = 1;
    }
  }
  return count;
}

// Returns 0 once the stream has ended or failed, though the buffer may still hold a last line
// without a newline. Callers must use the text before they act on the result.
int qInterpReadTextLine(FILE* file, char* buffer, int size, int* cut) {
  if (cut) *cut = 0;
  int n = 0;
  auto keep = [&](int c) {
    // Keeps one place for the terminator. The rest of an overlong line is read and dropped, so the
    // next call starts at the next line.
    if (n < size - 1) {
      buffer[n++] = static_cast<char>(c);
    } else if (cut) {
      *cut = 1;
    }
  };
  for (;;) {
    int c = getc_unlocked(file);  // one thread reads a script: no lock per character
    if (c > '\n') {  // most characters end nothing: one comparison passes them
      keep(c);
      continue;
    }
    // A zero byte ends the line as the end of the file does. A tab is also below '\n' and passes
    // on to the keep below.
    if (c == EOF || c == 0) break;
    // Turns "ab\r\n" into "ab\n"; a carriage return elsewhere in the line stays.
    if (c == '\n' && n > 0 && buffer[n - 1] == '\r') --n;
    keep(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return (feof_unlocked(file) || ferror_unlocked(file)) ? 0 : 1;  // as the reads: no lock
}

CQInterp::CQInterp(const char* archive_name_in, const char* search_path_in)
    : search_path(search_path_in ? search_path_in : ""), archive_name(archive_name_in ? archive_name_in : "") {
  build_state = static_cast<QInterpBuildState*>(qUtlCalloc(1, sizeof(QInterpBuildState)));
  // One expansion slot per token, so the results of several NextArg calls on the same line stay
  // valid side by side.
  arg_storage.resize(static_cast<size_t>(QINTERP_MAX_TOKENS) * QINTERP_EXPAND_SIZE);
  qInterpTrack(this, true);
}

CQInterp::~CQInterp() {
  qInterpTrack(this, false);
  Reset();
  FreeLine();
  CloseArchive();
  qUtlFree(build_state);
}

// The default handler knows no word: it notes a miss and returns 1, which lets the next handler in
// the chain try. Returning 0 means the line is dealt with.
int CQInterp::HandleCommand(const char*) {
  CountMiss();
  return 1;
}

int CQInterp::HandleCommandLast(const char*) {
  CountMiss();
  return 1;
}

int CQInterp::OnError(const char*) { return 0; }

FILE* CQInterp::OpenScript(const char* path) { return platFopen(path, "r"); }

void CQInterp::Reset() {
  macros.clear();
  variables.clear();
  include_stack.clear();
  archive_paths = qUtlPathListFree(archive_paths);
}

// Brings the object back to its freshly constructed state under a new archive and search path.
// Variables are forgotten too and must be registered again.
void CQInterp::Restart(const char* archive_name_in, const char* search_path_in) {
  Reset();
  FreeLine();
  CloseArchive();
  archive_name = archive_name_in ? archive_name_in : "";
  search_path = search_path_in ? search_path_in : "";
  std::memset(build_state, 0, sizeof(QInterpBuildState));
  std::fill(std::begin(tokens), std::end(tokens), nullptr);
  arg_index = 1;
  error_flag = 0;
  miss_count = 0;
  quit_flag = 0;
  compiled_mode = 0;
  current_file = nullptr;
  source_count = 0;
  skip_depth = 0;
  current_node = nullptr;
  current_path.clear();
  current_line = 0;
  skip_path.clear();
  skip_line = 0;
}

// Releases no memory: the buffer is kept for the next line. The old token pointers remain in the
// array, and a token_count of 0 is what marks them unusable.
void CQInterp::FreeLine() {
  line_copy = nullptr;
  token_count = 0;
}

// An allocation a line took much of a script's time. Under the address
// sanitizer the room past the line stays unaddressable, as past a line's
// own allocation.
char* CQInterp::LineBuffer(size_t size) {
  // Grows and never shrinks. Growing discards the old text, so pointers into the previous line
  // must not be used after this call.
  if (size > line_capacity) {
    line_buffer = std::make_unique<char[]>(size);
    line_capacity = size;
  }
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  ASAN_UNPOISON_MEMORY_REGION(line_buffer.get(), line_capacity);
  ASAN_POISON_MEMORY_REGION(line_buffer.get() + size, line_capacity - size);
#endif
#endif
  return line_buffer.get();
}

int CQInterp::RunFile(const char* path) {
  if (!path) return 0;
  if (include_stack.size() >= QINTERP_MAX_INCLUDE_DEPTH) {
    ReportFault("source %s: files nested deeper than %d", path, static_cast<int>(QINTERP_MAX_INCLUDE_DEPTH));
    return 0;
  }
  // A top-level script starts the count afresh; nested ones add to it. This bounds scripts that
  // source one another again and again without ever nesting deeply.
  if (!current_file) {
    source_count = 0;
  } else if (++source_count > QINTERP_MAX_SOURCES) {
    ReportFault("source %s: more than %d files sourced", path, static_cast<int>(QINTERP_MAX_SOURCES));
    return 0;
  }
  if (current_file) {
    // A compiled script is read from a stream this method does not close, so an inner script may
    // move the position the outer one depends on. It is noted here and sought again afterwards.
    long position = std::ftell(current_file);
    include_stack.push_back(
        {current_file, static_cast<int32_t>(position < 0 ? 0 : position), compiled_mode, current_path, current_line});
  }
  FILE* stream = nullptr;
  int compiled = 0;
  // The archive comes first; the file on disk is the fallback when it does not have the script.
  if (qInterpArchiveEnabled && OpenArchive(archive_name.c_str())) {
    stream = OpenFromArchive(path);
    compiled = stream != nullptr;
  }
  if (!stream) stream = OpenScript(path);
  int result = 0;
  if (!stream) {
    const std::string where = qInterpArchiveEnabled ? "neither in " + archive_name + " nor on disk" : "not on disk";
    qErrFileFault(path, ("the script is " + where).c_str());
  }
  if (stream) {
    current_path = path;
    current_line = 0;
    result = RunStream(stream, compiled);
    // Only a stream from OpenScript is closed here.
    if (!compiled) std::fclose(stream);
  }
  if (!include_stack.empty()) {
    // Copied, because pop_back destroys the entry before its fields are used.
    QInterpInclude outer = include_stack.back();
    include_stack.pop_back();
    current_file = outer.file;
    std::fseek(current_file, outer.offset, SEEK_SET);
    compiled_mode = outer.compiled;
    current_path = outer.path;
    current_line = outer.line;
  } else {
    current_file = nullptr;
  }
  return result;
}

int CQInterp::RunStream(FILE* file, int compiled) {
  if (!file) return 0;
  // The stream is the caller's and may be closed once this returns: the
  // interpreter goes back to what it read before (nothing at the top level).
  FILE* outer_file = current_file;
  int32_t outer_compiled = compiled_mode;
  if (!outer_file) source_count = 0;
  // A block left open at the end of this stream must not skip what runs
  // after it: the outer script, later scripts, console lines.
  int32_t outer_skip = skip_depth;
  std::string outer_skip_path = skip_path;
  int32_t outer_skip_line = skip_line;
  // The new stream starts outside any condition, even when its caller is inside one.
  skip_depth = 0;
  compiled_mode = compiled;
  current_file = file;
  for (;;) {
    // A text line ends at its terminator; a compiled one leaves the text empty.
    g_line[0] = '\0';
    int more = ReadLine(g_line);
    // The line runs before the end is tested, so a last line without a newline is not lost. At the
    // end record of a compiled script there are no tokens and the call does nothing.
    if (!ExecuteLine(g_line) || !more) break;
  }
  if (skip_depth > 0) {
    ReportFaultAt(skip_path, skip_line, "condition not closed by endif: the rest of the file was skipped");
  }
  skip_depth = outer_skip;
  skip_path = outer_skip_path;
  skip_line = outer_skip_line;
  current_file = outer_file;
  compiled_mode = outer_compiled;
  return 1;
}

int CQInterp::ReadLine(char* buffer) {
  // Counted before the read, so a fault names the line being read. In a compiled script it counts
  // records.
  ++current_line;
  if (!compiled_mode) {
    int cut = 0;
    int more = qInterpReadTextLine(current_file, buffer, QINTERP_LINE_SIZE, &cut);
    if (cut) ReportFault("line longer than %d characters, the rest is ignored", QINTERP_LINE_SIZE - 1);
    return more;
  }
  arg_index = 1;
  FreeLine();
  // A record is a 4-byte length, a 4-byte token count, then that many bytes of terminated strings.
  // A length of 0 ends the script and has no count after it, so the two numbers are read
  // separately.
  uint8_t head[8];
  if (std::fread(head, 1, 4, current_file) != 4) {
    ReportFault("compiled script ends without its end record");
    CompiledScriptDamaged();
    return 0;
  }
  QUtlByteReader length_in(head, 4);
  uint32_t length = length_in.get_u32();
  if (length == 0) return 0;
  if (std::fread(head + 4, 1, 4, current_file) != 4) {
    ReportFault("compiled line cut short");
    CompiledScriptDamaged();
    return 0;
  }
  QUtlByteReader count_in(head + 4, 4);
  uint32_t count = count_in.get_u32();
  // Checked before they are used: length sizes the buffer and count bounds the writes into tokens.
  if (length > QINTERP_RECORD_MAX_BYTES || count == 0 || count > QINTERP_MAX_TOKENS) {
    ReportFault("corrupt compiled line (%u bytes, %u tokens)", length, count);
    CompiledScriptDamaged();
    return 0;
  }
  line_copy = LineBuffer(length + 1);
  if (std::fread(line_copy, 1, length, current_file) != length) {
    ReportFault("compiled line cut short");
    CompiledScriptDamaged();
    FreeLine();
    return 0;
  }
  // The tokens must be exactly `count` terminated strings filling the record.
  line_copy[length] = '\0';
  uint32_t found = 0;
  uint32_t pos = 0;
  // For the 8 bytes "set\0a\0b\0" with a count of 3 the tokens start at 0, 4 and 6 and pos ends at
  // 8, equal to length. A missing last terminator, spare bytes or a wrong count break that
  // equality or the count and the record is refused.
  while (pos < length && found < count) {
    tokens[found++] = line_copy + pos;
    size_t n = std::strlen(line_copy + pos);
    if (pos + n >= length) break;  // the last string lacks its terminator
    pos += static_cast<uint32_t>(n) + 1;
  }
  if (found != count || pos != length) {
    ReportFault("corrupt compiled line (%u bytes, %u tokens)", length, count);
    CompiledScriptDamaged();
    FreeLine();
    return 0;
  }
  token_count = count;
  return 1;
}

void CQInterp::Tokenize(const char* text) {
  FreeLine();
  arg_index = 1;
  const size_t size = std::strlen(text) + 1;
  // The splitter writes into its input, so it gets a copy and the caller's text stays whole for
  // messages.
  line_copy = static_cast<char*>(std::memcpy(LineBuffer(size), text, size));
  int dropped = 0;
  token_count = static_cast<uint32_t>(qInterpTokenize(line_copy, tokens, QINTERP_MAX_TOKENS, &dropped));
  if (dropped) ReportFault("more than %d tokens, the rest are ignored", static_cast<int>(QINTERP_MAX_TOKENS));
}

int CQInterp::ExecuteLine(const char* text) {
  if (!text) return 0;
  quit_flag = 0;
  error_flag = 0;
  miss_count = 0;
  // In compiled mode ReadLine has already filled the tokens and text is empty.
  if (!compiled_mode) {
    if (*text) {
      Tokenize(text);
    } else {  // an empty line holds no token: nothing to copy or split
      FreeLine();
      arg_index = 1;
    }
  }
  if (token_count > 0 && !RunBuiltin(text)) {
    const char* keyword = tokens[0];
    // Set back before each handler, so each one reads the arguments from the first even if the
    // previous one consumed some.
    arg_index = 1;
    if (HandleCommand(keyword)) {
      arg_index = 1;
      RunEngineKeyword(keyword);
      arg_index = 1;
      HandleCommandLast(keyword);
      // Three misses mean that no handler in the chain knew the word.
      if (miss_count == 3) Printf("BadCommand (%s): %s", keyword, text);
    }
  }
  // A `source` has freed the line, and its own lines have had their OnError.
  if (token_count > 0 && error_flag) OnError(tokens[0]);
  FreeLine();
  // 0 tells RunStream to stop reading; only Quit causes it here.
  return quit_flag ? 0 : 1;
}

int CQInterp::RunBuiltin(const char* text) {
  const char* keyword = tokens[0];
  // Every built-in word begins with one of these letters: the other lines,
  // most of a script, are spared the comparisons.
  switch (keyword[0]) {
    case 'e': case 'i': case 'm': case 'Q': case 's': case 'v': case 'w': break;
    // Inside a skipped block the line counts as handled, so no handler sees it.
    default: return skip_depth > 0 ? 1 : 0;
  }
  if (startsWith(keyword, "endif")) {
    // The endif of a block that was run finds a depth of 0 and changes nothing; so does a stray
    // one.
    if (skip_depth > 0) --skip_depth;
    return 1;
  }
  if (skip_depth > 0) return 1;
  if (startsWith(keyword, "ifdef") || startsWith(keyword, "ifndef")) {
    bool holds = EvalCondition() != 0;
    // The third letter tells "ifndef" from "ifdef". The block is skipped when an ifdef does not
    // hold (false == false) or an ifndef does (true == true).
    if (holds == (keyword[2] == 'n')) {
      ++skip_depth;
      // Kept so that a missing endif can be reported where the condition began, not at the end of
      // the file.
      skip_path = current_path;
      skip_line = current_line;
    }
    return 1;
  }
  if (startsWith(keyword, "mkdir")) {
    const char* path = NextArg();
    if (path && platMkdir(path) != 0) {
      // Saved at once, as the calls made for the report may change errno.
      int err = errno;
      ReportError("%s %s FAILED (errno == %d)\n", text, path, err);
    }
    return 1;
  }
  if (std::strcmp(keyword, "Quit") == 0) {
    quit_flag = 1;
    return 1;
  }
  if (startsWith(keyword, "set")) {
    // Both arguments may expand into the one shared buffer.
    const char* name = NextArg();
    std::string name_copy = name ? name : "";
    const char* value = NextArg();
    SetMacro(name ? name_copy.c_str() : nullptr, value);
    return 1;
  }
  if (startsWith(keyword, "source")) {
    const char* path = NextArg();
    if (path) {
      // The path may point into the line buffer, which the lines of the sourced file will
      // overwrite.
      std::string copy = path;
      FreeLine();
      RunFile(copy.c_str());
    }
    // A Quit in the sourced file ends that file only, and its last error does not trigger OnError
    // for this line.
    quit_flag = 0;
    error_flag = 0;
    return 1;
  }
  if (startsWith(keyword, "who")) {
    Printf("%d Macros\n", static_cast<int>(macros.size()));
    for (const QInterpMacro& m : macros) Printf("%12s: %s\n", m.name.c_str(), m.value.c_str());
    Printf("%d Variables\n", static_cast<int>(variables.size()));
    for (const QInterpVariable& v : variables) PrintVariable(&v);
    return 1;
  }
  if (startsWith(keyword, "var")) {
    const char* name = NextArg();
    QInterpVariable* variable = FindVariable(name);
    if (!variable) {
      Printf("Can't find variable ( %s )\n", name ? name : "");
      return 1;
    }
    const char* op = NextArg();
    if (!op || !(startsWith(op, "set") || startsWith(op, "="))) {
      CountMiss();
      return 1;
    }
    switch (variable->type) {
      case QINTERP_VAR_INT:
        *static_cast<int32_t*>(variable->address) = NextArgInt(0);
        break;
      case QINTERP_VAR_FLOAT:
        *static_cast<float*>(variable->address) = NextArgFloat(0.0f);
        break;
      default:
        Printf("Can't modify string variables (yet!)\n");
        break;
    }
    PrintVariable(variable);
    return 1;
  }
  return 0;
}

// Evaluates strictly left to right with no precedence: "A || B && C" is (A || B) && C, so with
// only A defined it is 0. Names are taken as written, without macro expansion. With no name at all
// the result is 0, so an ifdef skips and an ifndef runs.
int CQInterp::EvalCondition() {
  if (token_count < 2) return 0;
  int result = IsDefined(tokens[1]);
  uint32_t i = 2;
  while (i < token_count) {
    const char* op = tokens[i];
    bool is_or = startsWith(op, "||");
    if (!is_or && !startsWith(op, "&&")) break;
    // An operator with nothing after it is ignored.
    if (i + 1 < token_count) {
      int operand = IsDefined(tokens[i + 1]);
      result = is_or ? (result || operand) : (result && operand);
    }
    i += 2;
  }
  return result;
}

const char* CQInterp::ExpandMacros(const char* text, char* out_text) {
  const char* first = std::strchr(text, '%');
  // Without a pair of '%' the input itself is returned and out_text is untouched, so the caller
  // must use the returned pointer.
  if (!first || !std::strchr(first + 1, '%')) return text;
  size_t out = 0;
  auto put = [&](const char* s, size_t n) {
    // out never passes QINTERP_EXPAND_SIZE - 1, so this cannot wrap, and one byte remains for the
    // terminator. Longer results are cut.
    size_t room = QINTERP_EXPAND_SIZE - 1 - out;
    if (n > room) n = room;
    std::memcpy(out_text + out, s, n);
    out += n;
  };
  const char* p = text;
  for (;;) {
    const char* open = std::strchr(p, '%');
    const char* close = open ? std::strchr(open + 1, '%') : nullptr;
    if (!close) break;
    put(p, static_cast<size_t>(open - p));
    // Longer names are looked up by their first 63 characters.
    size_t n = static_cast<size_t>(close - open - 1);
    if (n > QINTERP_MACRO_NAME_MAX) n = QINTERP_MACRO_NAME_MAX;
    std::string name(open + 1, n);
    // With dir set to "maps", "%dir%/a" becomes "maps/a". An unknown name leaves nothing in its
    // place, and a value is not expanded again.
    if (const char* value = FindMacro(name.c_str())) put(value, std::strlen(value));
    p = close + 1;
  }
  put(p, std::strlen(p));
  out_text[out] = '\0';
  return out_text;
}

// Index 0 is the keyword, so reading starts at 1. The index advances even past the end, where
// further calls keep returning null.
const char* CQInterp::NextArg() {
  int32_t index = arg_index++;
  if (index < 0 || static_cast<uint32_t>(index) >= token_count) return nullptr;
  return ExpandMacros(tokens[index], arg_storage.data() + static_cast<size_t>(index) * QINTERP_EXPAND_SIZE);
}

int CQInterp::NextArgBool(int fallback) {
  const char* arg = NextArg();
  if (!arg) return fallback;
  // The fallback serves only a missing argument; any other word, "1" included, is 0.
  return (strcasecmp(arg, "on") == 0 || strcasecmp(arg, "true") == 0) ? 1 : 0;
}

int CQInterp::NextArgInt(int fallback) {
  const char* arg = NextArg();
  if (!arg) return fallback;
  // Text that is no number gives 0, not the fallback, and "12abc" gives 12. long can be wider than
  // int, hence the limits below.
  long v = std::strtol(arg, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}


float CQInterp::NextArgFloat(float fallback) {
  const char* arg = NextArg();
  return arg ? static_cast<float>(std::strtod(arg, nullptr)) : fallback;
}

void CQInterp::Define(const char* name) { SetMacro(name, "TRUE"); }

// Existing is not enough: a macro set to anything but "TRUE" counts as undefined, while "set X
// TRUE" in a script equals Define.
int CQInterp::IsDefined(const char* name) {
  const char* value = FindMacro(name);
  return value && std::strcmp(value, "TRUE") == 0;
}

int CQInterp::SetMacro(const char* name, const char* value) {
  if (!name || !value) return 0;
  QInterpMacro* entry = nullptr;
  if (FindMacro(name, &entry)) {
    entry->value = value;
  } else {
    macros.push_back({name, value});
  }
  return 1;
}

// The returned text and entry lie inside the macros vector; adding or clearing macros can
// invalidate them.
const char* CQInterp::FindMacro(const char* name, QInterpMacro** entry) {
  if (!name) return nullptr;
  for (QInterpMacro& m : macros) {
    if (m.name == name) {
      if (entry) *entry = &m;
      return m.value.c_str();
    }
  }
  return nullptr;
}

// Keeps the address, not the value, so the variable must outlive its registration. Of two entries
// with one name FindVariable returns the first.
void CQInterp::RegisterVariable(const char* name, int32_t type, void* address) {
  if (!name || !address) return;
  variables.push_back({name, type, address});
}

QInterpVariable* CQInterp::FindVariable(const char* name) {
  if (!name) return nullptr;
  for (QInterpVariable& v : variables) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

void CQInterp::PrintVariable(const QInterpVariable* v) {
  if (!v) return;
  switch (v->type) {
    case QINTERP_VAR_INT:
      Printf("%s = (int) %d\n", v->name.c_str(), *static_cast<const int32_t*>(v->address));
      break;
    case QINTERP_VAR_FLOAT:
      Printf("%s = (float) %f\n", v->name.c_str(), static_cast<double>(*static_cast<const float*>(v->address)));
      break;
    default:
      // For a string the address is the text itself, not a pointer to it.
      Printf("%s = (char*)\"%s\"\n", v->name.c_str(), static_cast<const char*>(v->address));
      break;
  }
}

void CQInterp::PrintTree(const Node* node, int indent) {
  int printed = 0;
  PrintTreeNames(node, indent, &printed);
}

void CQInterp::PrintTreeNames(const Node* node, int indent, int* printed) {
  // Deeper trees print their first levels only, so the recursion stays shallow.
  constexpr int kMaxDepth = 1024;
  if (!node || *printed >= QINTERP_PRINT_TREE_MAX) return;
  // printed is shared by the whole recursion, so the node that reaches the limit prints "..." and
  // those after it print nothing.
  if (++*printed == QINTERP_PRINT_TREE_MAX || indent > 2 * kMaxDepth) {
    Printf("%*s%s", indent, " ", "...");
    return;
  }
  Printf("%*s%s", indent, " ", node->desc);
  for (int i = 0; i < node->child_count; ++i) PrintTreeNames(node->children[i], indent + 2, printed);
}

void CQInterp::VPrint(const char* format, va_list args) {
  if (print_callback) print_callback(format, args);
}

void CQInterp::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrint(format, args);
  va_end(args);
}

// Raises error_flag, which makes ExecuteLine call OnError once the line is done. ReportFault
// leaves the flag alone.
void CQInterp::ReportError(const char* format, ...) {
  error_flag = 1;
  va_list args;
  va_start(args, format);
  VPrint(format, args);
  va_end(args);
}

void CQInterp::ReportFault(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Passed through "%s" because the finished text may contain a '%' from the script.
  ReportFaultAt(current_path, current_line, "%s", text);
}

void CQInterp::ReportFaultAt(const std::string& path, int32_t line, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  const char* kind = compiled_mode ? "compiled line" : "line";
  Printf("%s(%s %d): %s\n", path.c_str(), kind, static_cast<int>(line), text);
  qErrReport(QERR_DATA, __FILE__, __LINE__, "%s(%s %d): %s", path.c_str(), kind, static_cast<int>(line), text);
}

// The archive is named too: it is the file to put back.
void CQInterp::CompiledScriptDamaged() {
  qErrFileFault(archive_name.c_str(), ("the compiled script " + current_path + " in it is damaged").c_str());
}

void CQInterp::EchoTokens() {
  // Goes to standard output, not through print_callback.
  for (uint32_t i = 0; i < token_count; ++i) std::printf("%s ", tokens[i]);
  std::printf("\n");
}

// Compares at most n characters: with n = 3, "set" matches "settings", and n = 0 matches any
// keyword.
int CQInterp::KeywordStartsWith(const char* keyword, int n) {
  if (token_count == 0 || !keyword || n < 0) return 0;
  return std::strncmp(tokens[0], keyword, static_cast<size_t>(n)) == 0;
}

int CQInterp::KeywordEquals(const char* keyword) {
  if (token_count == 0 || !keyword) return 0;
  return std::strcmp(tokens[0], keyword) == 0;
}
