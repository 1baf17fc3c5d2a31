// The one bounded string copy, and the one strict whole-number reading.
#include "qUtil/qUtlString.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

int qUtlStringCopy(char* dest, const char* src, size_t dest_size) {
  if (!dest || dest_size == 0) return 0;
  if (!src) src = "";
  // strnlen stops at dest_size, so a longer source is not read further. "abcd" into 4 bytes gives
  // n = 4, not whole, and "abc" is stored.
  size_t n = strnlen(src, dest_size);
  int whole = n < dest_size;
  if (!whole) n = dest_size - 1;
  std::memcpy(dest, src, n);
  dest[n] = '\0';
  return whole;
}

int qUtlParseInt(const char* text, int low, int high, int* out) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  // strtol sets errno only on failure, so an old ERANGE would refuse a good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || v < low || v > high) return 0;
  *out = static_cast<int>(v);
  return 1;
}
