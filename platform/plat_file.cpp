// Path resolution: Windows-style engine paths onto a case-sensitive file system.
#include "platform/plat_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

int platRename(const char* from, const char* to) {
  if (!from || !to) return -1;
  return std::rename(platResolvePath(from).c_str(), platResolvePath(to).c_str()) == 0 ? 0 : -1;
}

std::string platTempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}
