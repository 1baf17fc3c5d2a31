// qar: packs files into a qar archive, lists one and takes entries out of it.
//   qar create ARCHIVE FILE...   entry names are the files' names
//   qar list ARCHIVE             one line per entry: name and size
//   qar extract ARCHIVE NAME [OUT]
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qReader/CQarFile.h"

namespace {

// Hands both arguments to the format even if it has one %s; the surplus one is then ignored. The
// result 1 lets a caller report and leave in one return statement, and it becomes the exit status.
int fail(const char* format, const char* a, const char* b = "") {
  std::fprintf(stderr, "qar: ");
  std::fprintf(stderr, format, a, b);
  std::fprintf(stderr, "\n");
  return 1;
}

// Exit status 2 tells a wrong command line from work that failed, which gives 1.
int usage() {
  std::fprintf(stderr, "usage: qar create ARCHIVE FILE... | qar list ARCHIVE | qar extract ARCHIVE NAME [OUT]\n");
  return 2;
}

// A path that ends in a separator gives an empty string, which create refuses.
std::string baseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// All names are checked before the archive is opened for writing, so a bad name or a duplicate
// stops the command while nothing has been touched.
int create(const char* archive, int count, char** files) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = baseName(files[i]);
    if (name.empty()) return fail("%s: no file name", files[i]);
    if (name.size() >= QAR_NAME_SIZE) return fail("%s: entry name of 64 characters or more", name.c_str());
    // Directories are already dropped and case is ignored, so a/Readme.txt and b/README.TXT clash
    // here.
    for (const std::string& other : names)
      if (strcasecmp(other.c_str(), name.c_str()) == 0) return fail("%s: entry name given twice", name.c_str());
    names.push_back(name);
  }
  CQarFile qar;
  if (!qar.Create(archive)) return fail("%s: cannot create", archive);
  std::vector<uint8_t> data;
  for (int i = 0; i < count; ++i) {
    // The second %s in each text takes the empty default of fail's last argument.
    const char* error = nullptr;
    if (!platReadFile(files[i], data))
      error = "%s: cannot read%s";
    else if (data.size() > static_cast<size_t>(INT_MAX))
      error = "%s: too large%s";
    else if (!qar.AddEntry(names[i].c_str(), data.data(), static_cast<int>(data.size())))
      error = "%s: cannot be written%s";
    if (error) {
      qar.FreeDirectory();  // abandoned: an older archive of that name stays
      return fail(error, files[i]);
    }
  }
  if (!qar.Close()) return fail("%s: cannot write", archive);
  return 0;
}

// Returns 0 once the archive is open, otherwise the exit status to pass on. The path is tested
// first so that a missing file and a malformed one get different messages.
int openArchive(CQarFile& qar, const char* archive) {
  if (!platPathExists(archive)) return fail("%s: no such file", archive);
  if (!qar.OpenRead(archive)) return fail("%s: not a valid qar archive", archive);
  return 0;
}

int list(const char* archive) {
  CQarFile qar;
  if (int rc = openArchive(qar, archive)) return rc;
  for (int i = 0; i < qar.count; ++i) std::printf("%s %u\n", qar.entries[i].name, qar.entries[i].size);
  // Output is buffered, so a failed write may only show up at the flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int extract(const char* archive, const char* name, const char* out) {
  CQarFile qar;
  if (int rc = openArchive(qar, archive)) return rc;
  int size = 0;
  if (qar.ReadEntry(name, nullptr, &size) == QAR_ENTRY_ABSENT) return fail("%s: no entry %s", archive, name);
  // The extra byte keeps data() non-null for an empty entry; a null buffer is what the call above
  // passes when it only wants the size.
  std::vector<char> data(static_cast<size_t>(size) + 1);
  if (qar.ReadEntry(name, data.data(), &size) != 0) return fail("%s: cannot read %s", archive, name);
  FILE* f = platFopen(out, "wb");
  if (!f) return fail("%s: cannot create", out);
  bool ok = std::fwrite(data.data(), 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  // Closing writes out what is still buffered and can fail by itself, so its result counts before
  // the file is kept.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    platRemove(out);
    return fail("%s: cannot write", out);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  // With no files named the count is 0 and the archive is made without entries.
  if (cmd == "create" && argc >= 3) return create(argv[2], argc - 3, argv + 3);
  if (cmd == "list" && argc == 3) return list(argv[2]);
  if (cmd == "extract" && (argc == 4 || argc == 5)) return extract(argv[2], argv[3], argc == 5 ? argv[4] : argv[3]);
  return usage();
}
