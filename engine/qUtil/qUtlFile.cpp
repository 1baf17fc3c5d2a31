// Small file helpers: counted strings, existence and size.
#include "qUtil/qUtlFile.h"

#include <climits>
#include <cstdint>

#include "platform/plat_file.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"

int qUtlReadCountedString(FILE* handle, char** text, long limit) {
  if (!text) return 0;
  *text = nullptr;
  if (!handle) return 0;
  uint8_t word[4];
  if (std::fread(word, 1, sizeof word, handle) != sizeof word) return 0;
  int32_t n = QUtlByteReader(word, sizeof word).get_i32();
  // The length decides the allocation, so it is checked against the bytes
  // that really remain before anything is allocated.
  const long left = qUtlFileBytesLeft(handle);
  if (n < 0 || left < 0 || (limit >= 0 && n > limit - 4) || n > left || n > INT_MAX - 4) return 0;
  char* buffer = static_cast<char*>(qUtlCalloc(n + 1, 1));
  if (n > 0 && std::fread(buffer, 1, static_cast<size_t>(n), handle) != static_cast<size_t>(n)) {
    qUtlFree(buffer);
    return 0;
  }
  *text = buffer;
  return 4 + n;
}

int qUtlFileExists(const char* path) { return platPathExists(path); }

int qUtlPathExists(const char* path) { return platPathExists(path); }

namespace {

// The file's length, the position left at here; -1 when it cannot be had.
// Seeking to the end and back throws away what the stream has buffered, and
// the next read fetches it again: a regular file's length comes from its
// descriptor instead.
off_t fileEnd(FILE* file, off_t here) {
  const long long size = platStreamFileSize(file);
  if (size >= 0) return static_cast<off_t>(size);
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(file);
  fseeko(file, here, SEEK_SET);
  return end;
}

}  // namespace

int qUtlFileSize(FILE* file) {
  if (!file) return 0;
  off_t here = ftello(file);
  if (here < 0) return 0;
  off_t end = fileEnd(file, here);
  if (end < 0) return 0;
  return end > INT_MAX ? INT_MAX : static_cast<int>(end);
}

long qUtlFileBytesLeft(FILE* file) {
  if (!file) return -1;
  off_t here = ftello(file);
  if (here < 0) return -1;
  off_t end = fileEnd(file, here);
  if (end < 0) return -1;
  return end < here ? 0 : static_cast<long>(end - here);
}
