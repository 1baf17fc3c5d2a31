// Path resolution: Windows-style engine paths onto a case-sensitive file
// system; replacing a file whole; file times; stdio streams in memory.
#include "platform/plat_file.h"

#include <dirent.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool existsNative(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The entry of dir that matches name ignoring case; empty when none. Exact
// spelling wins, then the first match in name order so the choice is stable.
std::string findNoCase(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view candidate(e->d_name);
    if (equalsNoCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string platResolvePath(std::string_view path) {
  std::string slashed(path);
  for (char& c : slashed)
    if (c == '\\') c = '/';
  if (slashed.empty()) return slashed;
  // A path that exists as spelt resolves to itself: one look-up instead of
  // one a component (without doubled separators, which the walk drops).
  if (slashed.find("//") == std::string::npos) {
    if (existsNative(slashed)) return slashed;
    // A file about to be made in a folder that exists as spelt: only its own
    // name needs matching, not every folder above it.
    const size_t cut = slashed.rfind('/');
    if (cut != std::string::npos && cut > 0 && cut + 1 < slashed.size()) {
      std::string parent = slashed.substr(0, cut);
      std::string_view name = std::string_view(slashed).substr(cut + 1);
      if (name != "." && name != ".." && existsNative(parent)) {
        std::string match = findNoCase(parent, name);
        return parent + "/" + (match.empty() ? std::string(name) : match);
      }
    }
  }

  std::string out;
  size_t pos = 0;
  if (slashed[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool resolving = true;
  while (pos <= slashed.size()) {
    size_t next = slashed.find('/', pos);
    if (next == std::string::npos) next = slashed.size();
    std::string_view comp(slashed.data() + pos, next - pos);
    pos = next + 1;
    if (comp.empty()) continue;  // doubled or trailing separator
    std::string joined = out;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    if (resolving && comp != "." && comp != ".." && !existsNative(joined + std::string(comp))) {
      std::string match = findNoCase(out, comp);
      if (!match.empty()) {
        joined += match;
      } else {
        joined += comp;
        resolving = false;  // nothing below a missing directory can exist
      }
    } else {
      joined += comp;
    }
    out = std::move(joined);
  }
  if (slashed.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

FILE* platFopen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return std::fopen(platResolvePath(path).c_str(), mode);
}

bool platReadFile(const char* path, std::vector<uint8_t>& out) {
  FILE* f = platFopen(path, "rb");
  if (!f) return false;
  out.clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool platWriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* f = platFopen(path, "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int platPathExists(const char* path) {
  if (!path) return 0;
  return existsNative(platResolvePath(path)) ? 1 : 0;
}

int platIsDirectory(const char* path) {
  if (!path) return 0;
  struct stat st;
  if (::stat(platResolvePath(path).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

int platMkdir(const char* path) {
  if (!path) return -1;
  std::string native = platResolvePath(path);
  if (::mkdir(native.c_str(), 0755) == 0) return 0;
  return (errno == EEXIST && platIsDirectory(path)) ? 0 : -1;
}

int platRemove(const char* path) {
  if (!path) return -1;
  return std::remove(platResolvePath(path).c_str()) == 0 ? 0 : -1;
}

int platFileSync(FILE* file) {
  if (!file || std::fflush(file) != 0) return -1;
  return ::fsync(::fileno(file)) == 0 ? 0 : -1;
}

long long platStreamFileSize(FILE* file) {
  if (!file || __fwriting(file)) return -1;
  const int fd = ::fileno(file);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

int platRename(const char* from, const char* to) {
  if (!from || !to) return -1;
  return std::rename(platResolvePath(from).c_str(), platResolvePath(to).c_str()) == 0 ? 0 : -1;
}

struct PlatReplacement {
  FILE* file = nullptr;
  std::string path;
  std::string temp;
};

namespace {

// Per thread: the loading thread writes files of its own.
thread_local std::string t_write_failure;

void noteWriteFailure(int error) {
  if (error != 0 && t_write_failure.empty()) t_write_failure = std::strerror(error);
}

}  // namespace

std::string platLastWriteFailure() { return t_write_failure; }

PlatReplacement* platReplaceBegin(const char* path, const char* mode) {
  t_write_failure.clear();
  if (!path || !mode) return nullptr;
  // Resolved once: the temporary copy is ours, beside the file as it is spelt
  // on disk, and each look-up of a name not there yet reads its folder.
  std::string resolved = platResolvePath(path);
  auto* replacement = new PlatReplacement{nullptr, resolved, resolved + ".tmp"};
  replacement->file = std::fopen(replacement->temp.c_str(), mode);
  if (replacement->file) return replacement;
  noteWriteFailure(errno);
  delete replacement;
  return nullptr;
}

FILE* platReplaceStream(const PlatReplacement* replacement) { return replacement ? replacement->file : nullptr; }

int platReplaceEnd(PlatReplacement* replacement, bool keep) {
  if (!replacement) return -1;
  FILE* file = replacement->file;
  // The first step that failed names the cause: a write the caller made
  // leaves its error on the stream.
  bool ok = keep;
  if (std::ferror(file)) {
    noteWriteFailure(errno);
    ok = false;
  }
  // On disk before the rename, so a power cut never leaves a torn file in the old one's place.
  if (ok && platFileSync(file) != 0) {
    noteWriteFailure(errno);
    ok = false;
  }
  if (std::fclose(file) != 0) {
    if (ok) noteWriteFailure(errno);
    ok = false;
  }
  if (ok && std::rename(replacement->temp.c_str(), replacement->path.c_str()) != 0) {
    noteWriteFailure(errno);
    ok = false;
  }
  if (!ok) std::remove(replacement->temp.c_str());
  delete replacement;
  return ok ? 0 : -1;
}

int platReplaceFile(const char* path, const void* data, size_t size) {
  PlatReplacement* replacement = platReplaceBegin(path, "wb");
  if (!replacement) return -1;
  bool ok = size == 0 || (data && std::fwrite(data, 1, size, replacement->file) == size);
  return platReplaceEnd(replacement, ok);
}

int platCopyFile(const char* from, const char* to) {
  std::vector<uint8_t> bytes;
  if (!from || !to || !platReadFile(from, bytes)) {
    t_write_failure = from ? std::strerror(errno ? errno : EIO) : "";
    return -1;
  }
  return platReplaceFile(to, bytes.data(), bytes.size());
}

std::string platTempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string platWorkingDir() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

int platSetWorkingDir(const char* path) {
  if (!path) return -1;
  return ::chdir(platResolvePath(path).c_str()) == 0 ? 0 : -1;
}

std::string platProgramDir() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      size_t slash = path.rfind('/');
      return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

unsigned platUserId() { return static_cast<unsigned>(::getuid()); }

unsigned platProcessId() { return static_cast<unsigned>(::getpid()); }

int platFileModTime(const char* path, int64_t* seconds) {
  if (!path || !seconds) return 0;
  struct stat st;
  if (::stat(platResolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  *seconds = static_cast<int64_t>(st.st_mtime);
  return 1;
}

// Behind the FILE: glibc's fopencookie.
struct PlatMemFile {
  FILE* file = nullptr;  // null once closed
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

namespace {

ssize_t memRead(void* cookie, char* out, size_t n) {
  auto* m = static_cast<PlatMemFile*>(cookie);
  if (m->pos >= m->bytes.size()) return 0;
  size_t k = std::min(n, m->bytes.size() - m->pos);
  std::memcpy(out, m->bytes.data() + m->pos, k);
  m->pos += k;
  return static_cast<ssize_t>(k);
}

ssize_t memWrite(void* cookie, const char* in, size_t n) {
  auto* m = static_cast<PlatMemFile*>(cookie);
  // A stream seeked far out must not allocate wildly.
  if (m->pos > static_cast<size_t>(INT_MAX) || n > static_cast<size_t>(INT_MAX) - m->pos) return -1;
  if (m->bytes.size() < m->pos + n) m->bytes.resize(m->pos + n);
  std::memcpy(m->bytes.data() + m->pos, in, n);
  m->pos += n;
  return static_cast<ssize_t>(n);
}

int memSeek(void* cookie, off64_t* offset, int whence) {
  auto* m = static_cast<PlatMemFile*>(cookie);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(m->pos)
                                                                : static_cast<long long>(m->bytes.size());
  long long target = base + static_cast<long long>(*offset);
  if (target < 0) return -1;
  m->pos = static_cast<size_t>(target);
  *offset = target;
  return 0;
}

int memClose(void* cookie) {
  // The stream was closed by whoever held it: it must not be closed again.
  static_cast<PlatMemFile*>(cookie)->file = nullptr;
  return 0;
}

}  // namespace

PlatMemFile* platMemFileOpen(const void* data, size_t size, const char* mode) {
  if (!mode || (size > 0 && !data)) return nullptr;
  auto* m = new PlatMemFile;
  if (size > 0) m->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  m->file = fopencookie(m, mode, cookie_io_functions_t{memRead, memWrite, memSeek, memClose});
  if (!m->file) {
    delete m;
    return nullptr;
  }
  return m;
}

FILE* platMemFileStream(const PlatMemFile* file) { return file ? file->file : nullptr; }

const std::vector<uint8_t>& platMemFileBytes(const PlatMemFile* file) {
  static const std::vector<uint8_t> kNone;
  return file ? file->bytes : kNone;
}

int platMemFileFree(PlatMemFile* file) {
  if (!file) return 0;
  int was_open = file->file ? 1 : 0;
  if (file->file) std::fclose(file->file);
  delete file;
  return was_open;
}
