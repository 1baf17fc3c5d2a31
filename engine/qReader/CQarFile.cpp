// The qar archive: reading and validating the directory, appending blocks,
// and writing a replacement under a temporary name.
#include "qReader/CQarFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

// The whole file's length, or -1; the position is left at the end.
int64_t lengthOf(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
}

// Only the letters A to Z are folded, so the match doesn't depend on the locale and bytes above
// 127 must be equal. Two names end together or differ: a terminator against a letter fails the
// comparison first.
bool equalsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// Reads one fixed text field; false when it holds no terminator.
bool getName(QUtlByteReader& in, char (&field)[QAR_NAME_SIZE]) {
  if (!in.get_bytes(field, QAR_NAME_SIZE)) return false;
  return std::memchr(field, 0, QAR_NAME_SIZE) != nullptr;
}

// The field order must stay the one ReadDirectory reads. The sizes add up to 4 + 4 + 64 + 4 + 64 +
// 4 + 4 = 148, which is QAR_ENTRY_SIZE.
void putEntry(QUtlByteWriter& out, const QarEntry& e) {
  out.put_u32(e.offset);
  out.put_u32(e.size);
  out.put_bytes(e.name, QAR_NAME_SIZE);
  out.put_u32(e.flags);
  out.put_bytes(e.second_name, QAR_NAME_SIZE);
  out.put_u32(e.extra[0]);
  out.put_u32(e.extra[1]);
}

}  // namespace

CQarFile::CQarFile() = default;

CQarFile::~CQarFile() {
  // The result is lost here, so a caller who must know whether a new archive reached the disk
  // calls Close itself.
  Close();
  qUtlFree(file_name);
  file_name = nullptr;
}

int CQarFile::OpenRead(const char* path) {
  Close();
  if (!path) return 0;
  handle = platFopen(path, "rb");
  if (!handle) {
    // Saved first, because the calls that follow may change errno.
    int err = errno;
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "GetLastError(0x%08x): %s", static_cast<unsigned>(err),
               std::strerror(err));
    return 0;
  }
  file_name = qUtlStrDup(path);
  return ReadDirectory();
}

int CQarFile::Create(const char* path) {
  Close();
  if (!path) return 0;
  replacement_ = platReplaceBegin(path, "w+b");
  if (!replacement_) return 0;
  // The stream belongs to replacement_: while that is set, it is ended through platReplaceEnd and
  // not by fclose.
  handle = platReplaceStream(replacement_);
  file_name = qUtlStrDup(path);
  failed_ = false;
  // An archive closed without entries still gets its trailer, so it opens as empty.
  dirty = 1;
  return 1;
}

// A refused argument leaves the archive usable, but a failed write or an overflow sets failed_,
// and Close then gives up the whole archive. Duplicate names are accepted; FindEntry returns the
// earlier one.
int CQarFile::AddEntry(const char* name, const void* data, int size, const char* second_name,
                       const uint32_t* extra) {
  if (!handle || !replacement_ || !name || size < 0 || (size > 0 && !data)) return 0;
  if (std::strlen(name) >= QAR_NAME_SIZE || (second_name && std::strlen(second_name) >= QAR_NAME_SIZE)) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "Archive entry name too long: %.64s", name);
    return 0;
  }
  // Besides giving the block's offset, this leaves the position at the end, where the block is
  // then appended even if a read moved it.
  int64_t end = lengthOf(handle);
  // Offsets are stored in 32 bits, so the sum is taken in 64: an end of 4294967290 and a size of
  // 10 give 4294967300, which is refused.
  if (end < 0 || end + size > static_cast<int64_t>(UINT32_MAX)) {
    failed_ = true;
    return 0;
  }
  if (size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), handle) != static_cast<size_t>(size)) {
    failed_ = true;
    return 0;
  }
  // Takes an index, not a number of entries. The array may move, so pointers got from FindEntry
  // are stale afterwards.
  Reserve(count);
  QarEntry& e = entries[count];
  std::memset(&e, 0, sizeof e);
  e.offset = static_cast<uint32_t>(end);
  e.size = static_cast<uint32_t>(size);
  qUtlStringCopy(e.name, name, QAR_NAME_SIZE);
  // Without a second name the flags stay 0 and `extra` is ignored.
  if (second_name) {
    e.flags = QAR_FLAG_SECOND_NAME;
    qUtlStringCopy(e.second_name, second_name, QAR_NAME_SIZE);
    if (extra) {
      e.extra[0] = extra[0];
      e.extra[1] = extra[1];
    }
  }
  ++count;
  dirty = 1;
  return 1;
}

int CQarFile::Close() {
  int result = 1;
  if (replacement_) {
    if (dirty && !WriteDirectory()) result = 0;
    handle = nullptr;
    const int replaced = platReplaceEnd(replacement_, !failed_ && result != 0);
    // Cleared before FreeDirectory runs, which would otherwise end the same replacement again.
    replacement_ = nullptr;
    if (replaced != 0) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Archive %s not written", file_name);
      result = 0;
    }
  }
  // Comes last because the report above still needs file_name.
  FreeDirectory();
  return result;
}

int CQarFile::WriteDirectory() {
  if (!handle) return 0;
  QUtlByteWriter out;
  for (int i = 0; i < count; ++i) putEntry(out, entries[i]);
  out.put_i32(QAR_VERSION);
  out.put_i32(count);
  // The flush brings out a buffered write error while the archive can still be given up.
  if (fseeko(handle, 0, SEEK_END) != 0 ||
      std::fwrite(out.bytes().data(), 1, out.size(), handle) != out.size() || std::fflush(handle) != 0) {
    failed_ = true;
    return 0;
  }
  // Keeps Close from appending a second directory after a direct call.
  dirty = 0;
  return 1;
}

int CQarFile::ReadDirectory() {
  if (!handle) return 0;
  int64_t length = lengthOf(handle);
  // Also catches the -1 of a failed length query.
  if (length < QAR_TRAILER_SIZE) return 0;

  uint8_t trailer[QAR_TRAILER_SIZE];
  if (fseeko(handle, length - QAR_TRAILER_SIZE, SEEK_SET) != 0 ||
      std::fread(trailer, 1, sizeof trailer, handle) != sizeof trailer)
    return 0;
  QUtlByteReader t(trailer, sizeof trailer);
  int32_t version = t.get_i32();
  int32_t n = t.get_i32();
  if (version != QAR_VERSION || n < 0 || n > INT_MAX / static_cast<int>(sizeof(QarEntry))) return 0;
  // The count decides the allocation, so it must fit the file first.
  int64_t data_end = length - QAR_TRAILER_SIZE - static_cast<int64_t>(n) * QAR_ENTRY_SIZE;
  // With 1000 bytes, a count of 2 leaves 1000 - 8 - 296 = 696 bytes of data; a count of 7 gives
  // -44 and is refused.
  if (data_end < 0) return 0;

  std::vector<uint8_t> bytes(static_cast<size_t>(n) * QAR_ENTRY_SIZE);
  if (n > 0 && (fseeko(handle, data_end, SEEK_SET) != 0 ||
                std::fread(bytes.data(), 1, bytes.size(), handle) != bytes.size()))
    return 0;

  QUtlByteReader in(bytes.data(), bytes.size());
  std::vector<QarEntry> read(static_cast<size_t>(n));
  for (QarEntry& e : read) {
    e.offset = in.get_u32();
    e.size = in.get_u32();
    bool named = getName(in, e.name);
    e.flags = in.get_u32();
    in.get_bytes(e.second_name, QAR_NAME_SIZE);
    // A second name without a terminator is cut to 63 characters, whereas an unterminated first
    // name refuses the archive.
    e.second_name[QAR_NAME_SIZE - 1] = 0;
    e.extra[0] = in.get_u32();
    e.extra[1] = in.get_u32();
    // With a data end of 696, a block at 600 may hold 96 bytes but not 97.
    if (!in.ok() || !named || static_cast<int64_t>(e.offset) + e.size > data_end) return 0;
    if (e.size > static_cast<uint32_t>(INT_MAX)) return 0;  // sizes travel as int
  }
  if (std::fseek(handle, 0, SEEK_SET) != 0) return 0;

  // The old entries go only now, so a refused directory leaves them untouched.
  qUtlFree(entries);
  entries = nullptr;
  count = capacity = 0;
  if (n > 0) {
    Reserve(n - 1);
    std::memcpy(entries, read.data(), read.size() * sizeof(QarEntry));
  }
  count = n;
  return 1;
}

// Makes entries[index] usable, at least doubling the capacity: from 4, index 4 gives 8 slots and
// index 20 gives 21.
void CQarFile::Reserve(int index) {
  if (index < capacity) return;
  int grown = capacity > INT_MAX / 2 ? INT_MAX : capacity * 2;
  int slots = index + 1 > grown ? index + 1 : grown;
  if (slots > INT_MAX / static_cast<int>(sizeof(QarEntry))) slots = INT_MAX / static_cast<int>(sizeof(QarEntry));
  // The cap above may have cut the slots to no more than the index.
  if (index >= slots) qUtlOutOfMemory();
  entries = static_cast<QarEntry*>(qUtlRealloc(entries, slots * static_cast<int>(sizeof(QarEntry))));
  capacity = slots;
}

void CQarFile::FreeDirectory() {
  if (replacement_) {  // an abandoned archive: nothing is renamed over the old file
    platReplaceEnd(replacement_, false);
    replacement_ = nullptr;
  } else if (handle) {
    std::fclose(handle);
  }
  handle = nullptr;
  qUtlFree(entries);
  qUtlFree(file_name);
  entries = nullptr;
  file_name = nullptr;
  dirty = 0;
  count = capacity = 0;
  failed_ = false;
}

QarEntry* CQarFile::FindEntry(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < count; ++i)
    if (equalsNoCase(entries[i].name, name)) return &entries[i];
  return nullptr;
}

FILE* CQarFile::SeekEntry(const char* name, int* size) {
  QarEntry* e = handle ? FindEntry(name) : nullptr;
  if (!e) return nullptr;
  // Set before the seek, so it holds the size even if the seek fails and null is returned.
  if (size) *size = static_cast<int>(e->size);
  if (fseeko(handle, e->offset, SEEK_SET) != 0) return nullptr;
  return handle;
}

int CQarFile::ReadEntry(const char* name, void* buffer, int* size) {
  QarEntry* e = handle ? FindEntry(name) : nullptr;
  if (!e) return QAR_ENTRY_ABSENT;
  // Taken before *size is overwritten. With a null buffer the room is 0, so the call just asks for
  // the size: a 250-byte entry gives QAR_BUFFER_TOO_SMALL and 250 in *size.
  int room = (size && buffer) ? *size : 0;
  int needed = static_cast<int>(e->size);
  if (size) *size = needed;
  if (room < needed) return QAR_BUFFER_TOO_SMALL;
  // An empty entry succeeds without touching the buffer, which may be null.
  if (needed == 0) return 0;
  if (fseeko(handle, e->offset, SEEK_SET) != 0 ||
      std::fread(buffer, 1, static_cast<size_t>(needed), handle) != static_cast<size_t>(needed)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Archive %s: entry %s cannot be read", file_name, e->name);
    return -1;
  }
  return 0;
}
