// The qar archive: named data blocks back to back from offset 0, then a
// directory of 148-byte entries, then the version word 1 and the entry count.
#pragma once
#include <cstdint>
#include <cstdio>

struct PlatReplacement;

enum : int {
  QAR_ENTRY_SIZE = 148,  // bytes of one directory entry in the file
  QAR_TRAILER_SIZE = 8,  // version and count after the directory
  QAR_VERSION = 1,
  QAR_NAME_SIZE = 64,  // name field, terminator included
  QAR_FLAG_SECOND_NAME = 2
};

// ReadEntry results besides 0 (the block was read).
enum : int {
  QAR_ENTRY_ABSENT = 65537,
  QAR_BUFFER_TOO_SMALL = 65538
};

struct QarEntry {
  uint32_t offset;  // from the start of the file
  uint32_t size;
  char name[QAR_NAME_SIZE];
  uint32_t flags;
  char second_name[QAR_NAME_SIZE];
  uint32_t extra[2];
};

class CQarFile {
 public:
  CQarFile();
  ~CQarFile();
  CQarFile(const CQarFile&) = delete;
  CQarFile& operator=(const CQarFile&) = delete;

  // 1 when the file opened and its directory is sound, else 0.
  int OpenRead(const char* path);
  // Writes go to a temporary file beside path; Close renames it over path,
  // so an old file survives a failed or interrupted write.
  int Create(const char* path);
  // 1 when the block was written. A name of 64 characters or more is refused.
  int AddEntry(const char* name, const void* data, int size, const char* second_name = nullptr,
               const uint32_t* extra = nullptr);
  // 1, or 0 when a write of this archive failed (the old file is then kept).
  int Close();
  int WriteDirectory();
  // 0 for a file that is not a sound archive: trailer, count, every entry's
  // block inside the data area, names terminated.
  int ReadDirectory();
  void Reserve(int index);
  void FreeDirectory();
  // First match in directory order, ASCII case ignored; null when absent.
  QarEntry* FindEntry(const char* name);
  // The handle positioned at the entry's block, null when absent. The caller
  // reads the block from it and must not close it.
  FILE* SeekEntry(const char* name, int* size);
  // 0 when read; QAR_ENTRY_ABSENT; QAR_BUFFER_TOO_SMALL when *size (in: the
  // buffer's size) is below the entry's. *size always receives the entry's
  // size when the entry exists. -1 when the block cannot be read.
  int ReadEntry(const char* name, void* buffer, int* size);

  char* file_name = nullptr;
  FILE* handle = nullptr;
  unsigned char dirty = 0;
  int32_t count = 0;
  int32_t capacity = 0;
  QarEntry* entries = nullptr;

 private:
  PlatReplacement* replacement_ = nullptr;  // the file being written, renamed on Close
  bool failed_ = false;        // a write or seek failed since Create
};
