// The registry over text files: key paths to folders, values to lines.
//
// A hive file holds one value per logical line:
//   "Name"=dword:0000000a
//   "Name"=hex:00,00,80,3f
// Long binary values continue on the next line after a trailing "\". Lines
// starting with ";" or "#" are comments. Names escape "\" and a quote with "\".
#include "platform/plat_registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/plat_file.h"

struct PlatRegValue {
  std::string name;
  uint32_t type = PLAT_REG_BINARY;
  std::vector<uint8_t> data;
};

struct PlatRegKey {
  std::string file;    // native path of the hive file
  std::string banner;  // first comment line: which key of which hive
  bool writable = false;
  bool dirty = false;
  int unread_lines = 0;  // lines of the file that held no value it could read
  std::vector<PlatRegValue> values;  // in file order, new ones appended
  // Each value's position by its name in lower case, so that reading a hive
  // stays linear in its size however many values it holds.
  std::unordered_map<std::string, size_t> positions;
};

namespace {

// A hive file beyond this is not ours; only its first part is read.
constexpr size_t kMaxFileBytes = 16u << 20;
constexpr size_t kBytesPerLine = 16;

std::mutex g_root_lock;
std::string g_root_override;

const char* hiveFileName(PlatRegHive hive) {
  return hive == PLAT_HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE.reg" : "HKEY_CURRENT_USER.reg";
}

const char* hiveName(PlatRegHive hive) {
  return hive == PLAT_HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool hasControlChars(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// The key's components as folder names; false for a path that could leave
// the root or does not name a folder ("..", "/", control characters).
bool splitKeyPath(const char* path, std::vector<std::string>* out) {
  std::string_view rest(path);
  bool more = !rest.empty();
  while (more) {
    size_t cut = rest.find('\\');
    std::string_view comp = rest.substr(0, cut);
    more = cut != std::string_view::npos;
    rest = more ? rest.substr(cut + 1) : std::string_view();
    if (comp.empty() || comp == "." || comp == ".." || comp.find('/') != std::string_view::npos ||
        hasControlChars(comp))
      return false;
    out->emplace_back(comp);
  }
  if (!out->empty() && sameNoCase(out->front(), "SOFTWARE")) out->erase(out->begin());
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void skipSpaces(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

bool parseName(std::string_view& s, std::string* name) {
  if (s.empty() || s.front() != '"') return false;
  s.remove_prefix(1);
  while (!s.empty()) {
    char c = s.front();
    s.remove_prefix(1);
    if (c == '"') return !name->empty();
    if (c == '\\') {
      if (s.empty() || (s.front() != '\\' && s.front() != '"')) return false;
      c = s.front();
      s.remove_prefix(1);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return false;
    }
    name->push_back(c);
  }
  return false;
}

bool parseDword(std::string_view s, std::vector<uint8_t>* data) {
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  data->assign({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                static_cast<uint8_t>(v >> 24)});
  return true;
}

bool parseHex(std::string_view s, std::vector<uint8_t>* data) {
  skipSpaces(s);
  while (!s.empty()) {
    if (s.size() < 2 || data->size() >= PLAT_REG_MAX_VALUE) return false;
    int hi = hexDigit(s[0]), lo = hexDigit(s[1]);
    if (hi < 0 || lo < 0) return false;
    data->push_back(static_cast<uint8_t>((hi << 4) | lo));
    s.remove_prefix(2);
    skipSpaces(s);
    if (s.empty()) break;
    if (s.front() != ',') return false;
    s.remove_prefix(1);
    skipSpaces(s);
    if (s.empty()) return false;  // a trailing comma means a byte is missing
  }
  return true;
}

// One logical line; false (and nothing stored) when it is not a value.
bool parseValueLine(std::string_view s, PlatRegValue* v) {
  skipSpaces(s);
  if (!parseName(s, &v->name)) return false;
  skipSpaces(s);
  if (s.empty() || s.front() != '=') return false;
  s.remove_prefix(1);
  skipSpaces(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.starts_with("dword:")) {
    v->type = PLAT_REG_DWORD;
    return parseDword(s.substr(6), &v->data);
  }
  if (s.starts_with("hex:")) {
    v->type = PLAT_REG_BINARY;
    return parseHex(s.substr(4), &v->data);
  }
  return false;
}

std::string lowerName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = lowerAscii(c);
  return lower;
}

PlatRegValue* findValue(PlatRegKey* key, std::string_view name) {
  auto it = key->positions.find(lowerName(name));
  return it == key->positions.end() ? nullptr : &key->values[it->second];
}

void storeValue(PlatRegKey* key, PlatRegValue&& v) {
  auto [it, added] = key->positions.emplace(lowerName(v.name), key->values.size());
  if (added) {
    key->values.push_back(std::move(v));
  } else {
    PlatRegValue& old = key->values[it->second];
    old.type = v.type;
    old.data = std::move(v.data);
  }
}

void parseHiveText(PlatRegKey* key, std::string_view text) {
  std::string logical;
  auto finish = [&] {
    PlatRegValue v;
    if (parseValueLine(logical, &v)) storeValue(key, std::move(v));
    else ++key->unread_lines;
    logical.clear();
  };
  while (!text.empty()) {
    size_t cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    std::string_view lead = line;
    skipSpaces(lead);
    bool comment = !lead.empty() && (lead.front() == ';' || lead.front() == '#');
    // Continuations hold only bytes: a value or a comment after a trailing "\"
    // means the value before it was cut short, and it must not swallow this line.
    if (!logical.empty() && (comment || (!lead.empty() && lead.front() == '"'))) finish();
    if (logical.empty() && (lead.empty() || comment)) continue;  // comments never continue
    bool continues = !line.empty() && line.back() == '\\';
    if (continues) line.remove_suffix(1);
    if (!logical.empty()) skipSpaces(line);
    logical.append(line);
    if (continues && !text.empty() && logical.size() < kMaxFileBytes) continue;
    // Every line is written with its end: a last line without one was cut
    // short, and what it holds may parse as a shorter value.
    if (cut == std::string_view::npos && !logical.empty()) {
      ++key->unread_lines;
      logical.clear();
      continue;
    }
    finish();
  }
}

bool readHiveFile(const std::string& file, PlatRegKey* key) {
  FILE* f = std::fopen(file.c_str(), "rb");  // already resolved
  if (!f) return false;
  std::string text;
  char buf[8192];
  size_t n;
  while (text.size() < kMaxFileBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  parseHiveText(key, text);
  return true;
}

void appendName(std::string* out, std::string_view name) {
  out->push_back('"');
  for (char c : name) {
    if (c == '\\' || c == '"') out->push_back('\\');
    out->push_back(c);
  }
  out->push_back('"');
}

std::string formatHive(const PlatRegKey* key) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "; " + key->banner + "\n";
  char word[16];
  for (const PlatRegValue& v : key->values) {
    appendName(&out, v.name);
    if (v.type == PLAT_REG_DWORD) {
      uint32_t x = static_cast<uint32_t>(v.data[0]) | (static_cast<uint32_t>(v.data[1]) << 8) |
                   (static_cast<uint32_t>(v.data[2]) << 16) | (static_cast<uint32_t>(v.data[3]) << 24);
      std::snprintf(word, sizeof word, "%08x", x);
      out += "=dword:";
      out += word;
    } else {
      out += "=hex:";
      for (size_t i = 0; i < v.data.size(); ++i) {
        if (i > 0) out += (i % kBytesPerLine == 0) ? ",\\\n  " : ",";
        out.push_back(kHex[v.data[i] >> 4]);
        out.push_back(kHex[v.data[i] & 15]);
      }
    }
    out.push_back('\n');
  }
  return out;
}

int writeHiveFile(const PlatRegKey* key) {
  std::string text = formatHive(key);
  // What could not be read would be gone with the rewrite: a copy of the
  // damaged file stays beside the new one, and the file itself stays in its
  // place until the new one replaces it, however the write ends.
  if (key->unread_lines > 0 && platCopyFile(key->file.c_str(), platRegDamagedCopy(key).c_str()) != 0)
    return PLAT_REG_FAILED;
  return platReplaceFile(key->file.c_str(), text.data(), text.size()) == 0 ? PLAT_REG_OK : PLAT_REG_FAILED;
}

std::string defaultRoot() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

// The key's folder and hive file, or false when the key cannot be named.
bool keyLocation(PlatRegHive hive, const char* path, std::string* dir, std::string* file) {
  if (!path || (hive != PLAT_HKEY_CURRENT_USER && hive != PLAT_HKEY_LOCAL_MACHINE)) return false;
  std::string root = platRegRoot();
  if (root.empty()) return false;
  std::vector<std::string> comps;
  if (!splitKeyPath(path, &comps)) return false;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  *dir = root;
  for (const std::string& c : comps) *dir += "/" + c;
  *file = *dir + "/" + hiveFileName(hive);
  return true;
}

PlatRegKey* newKey(PlatRegHive hive, const char* path, std::string file) {
  auto* key = new PlatRegKey;
  key->file = std::move(file);
  key->banner = std::string(hiveName(hive)) + "\\" + path;
  return key;
}

// Every missing folder of the path, as mkdir -p makes them; a key opened
// again finds them all there at one look.
bool makeFolders(const std::string& dir) {
  if (platIsDirectory(dir.c_str())) return true;
  size_t pos = (!dir.empty() && dir[0] == '/') ? 1 : 0;
  for (;;) {
    size_t cut = dir.find('/', pos);
    std::string prefix = dir.substr(0, cut);
    if (!platIsDirectory(prefix.c_str()) && platMkdir(prefix.c_str()) != 0) return false;
    if (cut == std::string::npos) return true;
    pos = cut + 1;
  }
}

}  // namespace

void platRegSetRoot(const char* dir) {
  std::lock_guard<std::mutex> lock(g_root_lock);
  g_root_override = dir ? dir : "";
}

std::string platRegRoot() {
  {
    std::lock_guard<std::mutex> lock(g_root_lock);
    if (!g_root_override.empty()) return g_root_override;
  }
  return defaultRoot();
}

std::string platRegHiveFile(PlatRegHive hive, const char* path) {
  std::string dir, file;
  return keyLocation(hive, path, &dir, &file) ? platResolvePath(file) : std::string();
}

PlatRegKey* platRegOpenKey(PlatRegHive hive, const char* path) {
  std::string dir, file;
  if (!keyLocation(hive, path, &dir, &file)) return nullptr;
  // Resolved once: each look-up of a path spelt otherwise reads its folder.
  std::string resolved = platResolvePath(file);
  struct stat st;
  if (::stat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  PlatRegKey* key = newKey(hive, path, std::move(resolved));
  if (!readHiveFile(key->file, key)) {
    delete key;
    return nullptr;
  }
  return key;
}

PlatRegKey* platRegCreateKey(PlatRegHive hive, const char* path) {
  std::string dir, file;
  if (!keyLocation(hive, path, &dir, &file)) return nullptr;
  if (!makeFolders(dir)) return nullptr;
  std::string resolved = platResolvePath(file);
  struct stat st;
  const bool exists = ::stat(resolved.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return nullptr;
  if (::access(platResolvePath(dir).c_str(), W_OK) != 0) return nullptr;
  PlatRegKey* key = newKey(hive, path, std::move(resolved));
  // A created key exists at once, as a Windows key does, even with no values.
  // A file that is there but cannot be read is not ours to replace: writing
  // over it would lose every value it holds.
  if (!exists) {
    key->dirty = true;
  } else if (!readHiveFile(key->file, key)) {
    delete key;
    return nullptr;
  }
  // A damaged file is written anew even when no value changes, or it would
  // be found damaged at every start.
  if (key->unread_lines > 0) key->dirty = true;
  key->writable = true;
  return key;
}

int platRegQueryValue(PlatRegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  if (!key || !name || !size) return PLAT_REG_FAILED;
  const PlatRegValue* v = findValue(key, name);
  if (!v) return PLAT_REG_NOT_FOUND;
  if (type) *type = v->type;
  uint32_t have = *size;
  *size = static_cast<uint32_t>(v->data.size());
  if (!data) return PLAT_REG_OK;
  if (have < v->data.size()) return PLAT_REG_MORE_DATA;
  if (!v->data.empty()) std::memcpy(data, v->data.data(), v->data.size());
  return PLAT_REG_OK;
}

int platRegSetValue(PlatRegKey* key, const char* name, uint32_t type, const void* data, uint32_t size) {
  if (!key || !key->writable || !name || !*name || hasControlChars(name)) return PLAT_REG_FAILED;
  if (size > PLAT_REG_MAX_VALUE || (size > 0 && !data)) return PLAT_REG_FAILED;
  if (type != PLAT_REG_BINARY && !(type == PLAT_REG_DWORD && size == 4)) return PLAT_REG_FAILED;
  PlatRegValue v;
  v.name = name;
  v.type = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size > 0) v.data.assign(bytes, bytes + size);
  storeValue(key, std::move(v));
  key->dirty = true;
  return PLAT_REG_OK;
}

int platRegUnreadLines(const PlatRegKey* key) { return key ? key->unread_lines : 0; }

std::string platRegKeyFile(const PlatRegKey* key) { return key ? key->file : std::string(); }

std::string platRegDamagedCopy(const PlatRegKey* key) { return key ? key->file + ".damaged" : std::string(); }

int platRegCloseKey(PlatRegKey* key) {
  if (!key) return PLAT_REG_FAILED;
  int result = (key->writable && key->dirty) ? writeHiveFile(key) : PLAT_REG_OK;
  delete key;
  return result;
}
