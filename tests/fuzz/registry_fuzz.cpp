// The registry's hive reader on arbitrary text: a key opens over any file,
// every value it holds is of a known type and answers queries consistently,
// and what the writer makes of it reads back to the same values and writes
// the same file again.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_files.h"
#include "platform/plat_registry.h"

namespace {

const auto check = fuzzCheck;

constexpr const char* kKey = "SOFTWARE\\Fuzz";
constexpr const char* kMarker = "fuzz.marker";

struct Found {
  std::string name;
  int result;
  uint32_t type;
  std::vector<uint8_t> data;
};

bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Candidate value names: the text between the first two quotes of a line.
std::vector<std::string> namesIn(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty() && names.size() < 128) {
    size_t cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    // A caller names a value by a C string: a name is what comes before a NUL.
    if (close != std::string_view::npos) {
      std::string_view name = line.substr(open + 1, close - open - 1);
      names.emplace_back(name.substr(0, name.find('\0')));
    }
  }
  names.emplace_back(kMarker);
  return names;
}

std::vector<Found> query(PlatRegKey* key, const std::vector<std::string>& names) {
  std::vector<Found> found;
  for (const std::string& name : names) {
    Found f{name, 0, 0, {}};
    uint32_t size = 0;
    f.result = platRegQueryValue(key, name.c_str(), &f.type, nullptr, &size);
    check(f.result == PLAT_REG_OK || f.result == PLAT_REG_NOT_FOUND);
    if (f.result == PLAT_REG_OK) {
      check(size <= PLAT_REG_MAX_VALUE);
      check(f.type == PLAT_REG_BINARY || (f.type == PLAT_REG_DWORD && size == 4));
      f.data.resize(size);
      uint32_t room = size;
      check(platRegQueryValue(key, name.c_str(), nullptr, f.data.data(), &room) == PLAT_REG_OK && room == size);
      if (size > 0) {
        room = size - 1;
        uint8_t small[1];
        check(platRegQueryValue(key, name.c_str(), nullptr, small, &room) == PLAT_REG_MORE_DATA && room == size);
      }
    }
    found.push_back(std::move(f));
  }
  return found;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens the key to change it, sets the marker and closes it: the writer
// then replaces the hive file with its own form of every value.
void rewrite() {
  PlatRegKey* key = platRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey);
  check(key != nullptr);
  const uint8_t word[4] = {1, 2, 3, 4};
  check(platRegSetValue(key, kMarker, PLAT_REG_DWORD, word, 4) == PLAT_REG_OK);
  check(platRegCloseKey(key) == PLAT_REG_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDir root("registry");
  static const bool rooted = (platRegSetRoot(root.path().c_str()), true);
  (void)rooted;
  const std::string hive = "Fuzz/HKEY_CURRENT_USER.reg";
  root.Write(hive, data, size);

  std::vector<std::string> names = namesIn(std::string_view(reinterpret_cast<const char*>(data), size));
  PlatRegKey* key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  check(key != nullptr);
  std::vector<Found> before = query(key, names);
  check(platRegCloseKey(key) == PLAT_REG_OK);

  rewrite();
  std::string first = slurp(root.path() + hive);
  key = platRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey);
  check(key != nullptr);
  std::vector<Found> after = query(key, names);
  check(platRegCloseKey(key) == PLAT_REG_OK);
  for (size_t i = 0; i < before.size(); ++i) {
    if (sameNoCase(before[i].name, kMarker)) continue;
    check(after[i].result == before[i].result && after[i].type == before[i].type && after[i].data == before[i].data);
  }
  rewrite();
  check(slurp(root.path() + hive) == first);
  return 0;
}
