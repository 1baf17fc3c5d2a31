// The one bounded string copy.
#include "qUtil/qUtlString.h"

#include <cstring>

int qUtlStringCopy(char* dest, const char* src, size_t dest_size) {
  if (!dest || dest_size == 0) return 0;
  if (!src) src = "";
  size_t n = strnlen(src, dest_size);
  int whole = n < dest_size;
  if (!whole) n = dest_size - 1;
  std::memcpy(dest, src, n);
  dest[n] = '\0';
  return whole;
}
