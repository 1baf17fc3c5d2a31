// qkw: compiles .kw scripts into the compiled-script archive.
//   qkw OUTPUT ROOT SCRIPT...
// Each SCRIPT is the path the program passes to RunFile, relative to ROOT
// ("support/init_kq.kw" or "support\init_kq.kw"); the archive stores it with
// backslashes. Lines without tokens are left out, since an empty record ends
// a script.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qInterp/CQInterp.h"

namespace {

// Compiles text scripts into records held in memory, then writes them out as one archive. Each
// script argument gets one Script, which compileScript fills with records and the source file's
// time. The directory stands before the records and holds their offsets, so every script must be
// compiled before the directory can be written. The directory loop and the records loop must go
// through the scripts in the same order. The output file is touched only at the end, so a script
// that fails leaves an earlier archive as it was.
struct Script {
  std::string path;
  uint32_t mtime = 0;
  QUtlByteWriter records;
};

// An overlong line or too many tokens marks the script as failed but reading goes on, so one run
// reports all such lines of the file. main then stops at the first failed script.
bool compileScript(const std::string& file_name, Script& script) {
  FILE* in = platFopen(file_name.c_str(), "r");
  if (!in) {
    std::fprintf(stderr, "qkw: cannot open %s\n", file_name.c_str());
    return false;
  }
  char line[QINTERP_LINE_SIZE];
  bool ok = true;
  int number = 0;
  for (;;) {
    int cut = 0;
    int more = qInterpReadTextLine(in, line, sizeof(line), &cut);
    ++number;
    if (cut) {
      std::fprintf(stderr, "qkw: %s(%d): line longer than %d characters\n", file_name.c_str(), number,
                   QINTERP_LINE_SIZE - 1);
      ok = false;
    }
    char* tokens[QINTERP_MAX_TOKENS];
    int dropped = 0;
    int count = qInterpTokenize(line, tokens, QINTERP_MAX_TOKENS, &dropped);
    if (dropped) {
      std::fprintf(stderr, "qkw: %s(%d): more than %d tokens\n", file_name.c_str(), number,
                   static_cast<int>(QINTERP_MAX_TOKENS));
      ok = false;
    }
    // The tokens are copied into strings here, before the next pass reuses the line buffer. The
    // test of more comes afterwards, so text that arrives with the last read is still recorded.
    if (count > 0) qInterpPutRecord(script.records, std::vector<std::string>(tokens, tokens + count));
    if (!more) break;
  }
  std::fclose(in);
  qInterpPutEndRecord(script.records);
  if (!qInterpFileTime(file_name.c_str(), &script.mtime)) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qkw OUTPUT ROOT [SCRIPT...]\n");
    return 2;
  }
  std::string root = argv[2];
  // With no scripts given this is empty, and the result is a valid run that writes an archive of
  // just the header.
  std::vector<Script> scripts(static_cast<size_t>(argc - 3));
  for (int i = 3; i < argc; ++i) {
    Script& s = scripts[static_cast<size_t>(i - 3)];
    s.path = argv[i];
    // Only the stored path is changed; the file itself is opened below under the name as given.
    for (char& c : s.path) {
      if (c == '/') c = '\\';
    }
    if (s.path.size() >= QINTERP_ARCHIVE_PATH_SIZE) {
      std::fprintf(stderr, "qkw: path too long: %s\n", argv[i]);
      return 1;
    }
    if (!compileScript(root + "/" + argv[i], s)) return 1;
  }

  QUtlByteWriter out;
  out.put_u32(QINTERP_ARCHIVE_MAGIC);
  out.put_u32(QINTERP_ARCHIVE_VERSION);
  out.put_u32(static_cast<uint32_t>(scripts.size()));
  // Kept in 64 bits so that a start beyond 4 GB is noticed before the cast to 32 bits. The first
  // script starts right after the whole directory, each later one after the records before it.
  uint64_t offset = QINTERP_ARCHIVE_HEADER_SIZE + scripts.size() * QINTERP_ARCHIVE_ENTRY_SIZE;
  for (const Script& s : scripts) {
    if (offset > UINT32_MAX) {
      std::fprintf(stderr, "qkw: archive larger than 4 GB\n");
      return 1;
    }
    qInterpPutArchiveEntry(out, {s.path, s.mtime, static_cast<uint32_t>(offset)});
    offset += s.records.size();
  }
  for (const Script& s : scripts) out.put_bytes(s.records.bytes().data(), s.records.size());

  if (platReplaceFile(argv[1], out.bytes().data(), out.size()) != 0) {
    std::fprintf(stderr, "qkw: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
