// The .kw script interpreter: line reading and splitting, the built-in words
// (conditions, macros, source, mkdir, variables, Quit), the argument readers
// and the chain of command handlers that hosts and the engine keywords join.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "qInterp/qInterpArchive.h"
#include "qUtil/qUtlList.h"

struct Node;

enum : int {
  QINTERP_LINE_SIZE = 1024,    // the shared line buffer, terminator included
  QINTERP_EXPAND_SIZE = 1024,  // the shared macro-expansion buffer
  QINTERP_MAX_TOKENS = 16,
  QINTERP_MACRO_NAME_MAX = 63,
  // Scripts that source themselves would otherwise recurse until the stack
  // runs out. Real worlds nest a handful of files; each level more runs a
  // self-sourcing file once more.
  QINTERP_MAX_INCLUDE_DEPTH = 16,
  // Files one outermost script may source in all. The depth limit does not
  // bound the count: a file that sources itself twice would run 2^16 files.
  QINTERP_MAX_SOURCES = 4096,
  // Names one PrintTree prints: a graph whose nodes share children prints
  // every path, which doubles with each level of a diamond chain.
  QINTERP_PRINT_TREE_MAX = 65536
};

enum : int32_t { QINTERP_VAR_INT = 0, QINTERP_VAR_FLOAT = 1, QINTERP_VAR_STRING = 2 };

struct QInterpMacro {
  std::string name;
  std::string value;  // "TRUE" exactly makes the macro defined for conditions
};

struct QInterpVariable {
  std::string name;
  int32_t type;   // QINTERP_VAR_*
  void* address;  // the host's storage: int32_t, float or a char array
};

struct QInterpInclude {
  FILE* file;      // the outer stream
  int32_t offset;  // its position when the inner run began
  int32_t compiled;
  // For messages about the outer file once the inner one is done.
  std::string path;
  int32_t line;
};

// The model-building keywords keep their work in progress here; it persists
// between scripts. Its contents belong to the keyword table.
struct QInterpBuildState;

using QInterpPrintCallback = void (*)(const char* format, va_list args);

class CQInterp {
 public:
  CQInterp(const char* archive_name, const char* search_path);
  virtual ~CQInterp();
  CQInterp(const CQInterp&) = delete;
  CQInterp& operator=(const CQInterp&) = delete;

  // The handler chain. HandleCommand and HandleCommandLast return 0 when they
  // handled the line, else call CountMiss and return nonzero; OnError is
  // called after a line that raised the error flag.
  virtual int HandleCommand(const char* keyword);
  virtual int HandleCommandLast(const char* keyword);
  virtual int OnError(const char* keyword);
  // Opens the text script of RunFile when the archive does not hold it; null
  // when there is none. Hosts that keep their scripts elsewhere replace it.
  virtual FILE* OpenScript(const char* path);

  // Frees macros, variables, the include stack and the archive path list.
  void Reset();
  // Everything scripts leave behind goes as well: the open archive, the line,
  // open conditions, the build state, the current node, flags and counters.
  // The interpreter is then as new on the given archive and search path; the
  // host keeps its print callback and console. For hosts that run unrelated
  // scripts one after another without building an interpreter for each.
  void Restart(const char* archive_name, const char* search_path);
  // 1 when the script ran, 0 when no stream could be opened (or the source
  // nesting or count limit was reached).
  int RunFile(const char* path);
  // 1, or 0 for a null file. The stream is not closed, and not kept: the
  // interpreter reads on from where it was before.
  int RunStream(FILE* file, int compiled);
  // 0 when the line executed Quit (or for a null text), else 1.
  int ExecuteLine(const char* text);

  // The next argument, macros expanded; null past the last (it still
  // advances). Each argument of the line expands into storage of its own,
  // valid until the line is done, so a handler may keep one argument while
  // it reads the next.
  const char* NextArg();
  int NextArgBool(int fallback);
  int NextArgInt(int fallback);
  float NextArgFloat(float fallback);

  void Define(const char* name);
  int IsDefined(const char* name);
  int SetMacro(const char* name, const char* value);
  const char* FindMacro(const char* name, QInterpMacro** entry = nullptr);
  // Hosts register their variables here for `var` and `who`; the engine
  // registers none. The storage must outlive the interpreter.
  void RegisterVariable(const char* name, int32_t type, void* address);
  QInterpVariable* FindVariable(const char* name);
  void PrintVariable(const QInterpVariable* variable);
  // The node's name after indent blanks, then each child's, two further in;
  // through Printf. Stops after QINTERP_PRINT_TREE_MAX names: shared
  // children print once per path.
  void PrintTree(const Node* node, int indent);

  void CountMiss() { ++miss_count; }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // To standard output, not through the callback.
  void EchoTokens();
  int KeywordStartsWith(const char* keyword, int n);
  int KeywordEquals(const char* keyword);

  // The engine keyword table: called for every line the built-ins did not
  // consume and HandleCommand declined. Always returns 1; a keyword it does
  // not know counts one miss.
  int RunEngineKeyword(const char* keyword);
  // A keyword's check before it acts: the node's class (unless expected_class
  // is 0) and at least `required` arguments. A failure is reported through
  // ReportError and the keyword does nothing else.
  bool CheckArgs(int required, int expected_class, Node* node);
  // "NodeDump": the node's name and, for a camera, its fields.
  void DumpNode(Node* node);

  // The compiled-script archive.
  int OpenArchive(const char* name);
  FILE* OpenFromArchive(const char* path);
  void CloseArchive();

  // Where the current line came from, for messages about malformed input.
  const char* CurrentPath() const { return current_path.c_str(); }
  int32_t CurrentLine() const { return current_line; }

  int32_t console_attached = 0;
  uint32_t token_count = 0;
  int32_t arg_index = 1;
  int32_t error_flag = 0;
  int32_t miss_count = 0;
  int32_t quit_flag = 0;
  char* line_copy = nullptr;
  char* tokens[QINTERP_MAX_TOKENS] = {};
  std::vector<QInterpMacro> macros;
  std::vector<QInterpVariable> variables;
  QInterpPrintCallback print_callback = nullptr;
  std::string search_path;
  std::string archive_name;
  QList* archive_paths = nullptr;
  FILE* archive_file = nullptr;
  uint32_t archive_magic = 0;
  uint32_t archive_version = 0;
  uint32_t archive_count = 0;
  std::vector<QInterpArchiveEntry> archive_entries;
  int32_t compiled_mode = 0;
  FILE* current_file = nullptr;
  std::vector<QInterpInclude> include_stack;
  int32_t source_count = 0;  // files sourced since the outermost script began
  QInterpBuildState* build_state = nullptr;
  int32_t skip_depth = 0;
  Node* current_node = nullptr;

 private:
  int ReadLine(char* buffer);
  void Tokenize(const char* text);
  int RunBuiltin(const char* text);
  int EvalCondition();
  // Into out (QINTERP_EXPAND_SIZE bytes); the text itself when it holds no
  // macro.
  const char* ExpandMacros(const char* text, char* out);
  void PrintTreeNames(const Node* node, int indent, int* printed);
  void ReportFaultAt(const std::string& path, int32_t line, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  void FreeLine();
  // Room for a line of `size` bytes, kept from line to line.
  char* LineBuffer(size_t size);
  // A script fault (overlong line, too many tokens, corrupt record): printed
  // with the file and line, and reported; the script goes on where it can.
  void ReportFault(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void CompiledScriptDamaged();
  void VPrint(const char* format, va_list args);

  std::string current_path;
  int32_t current_line = 0;
  // Where the block being skipped began, for the report when a file ends
  // inside it.
  std::string skip_path;
  int32_t skip_line = 0;
  // One expansion buffer per token of the line.
  std::vector<char> arg_storage;
  // What line_copy points into while a line is held.
  std::unique_ptr<char[]> line_buffer;
  size_t line_capacity = 0;
};

// Allows archived scripts; on from start.
extern int qInterpArchiveEnabled;

// The text tokenizer and line reader, shared with the script compiler so
// that an archived line holds exactly what the interpreter would cut.
// Cuts `line` in place at the first '#' and splits it; returns the token
// count (at most `max`); *dropped is set when tokens beyond `max` were lost.
int qInterpTokenize(char* line, char** tokens, int max, int* dropped);
// Reads one text line into buffer (size bytes, terminator included), the
// newline kept, a carriage return before it dropped, a NUL ending the line.
// The rest of an overlong line is read and discarded, *cut set. Returns 0
// when the stream is at its end or in error after the read, else 1.
int qInterpReadTextLine(FILE* file, char* buffer, int size, int* cut);
