// A RIFF/WAVE file read whole into memory: its format, data and cue chunks.
#pragma once
#include <cstdint>

#include "platform/plat_dsound.h"

class CQarFile;

enum { QSND_CUE_POINT_SIZE = 24 };  // six 32-bit words; only the position is used

class CQWaveFile {
 public:
  // With read_now set, reads the file at once (ReadFile).
  CQWaveFile(const char* path, int read_now);
  ~CQWaveFile();
  CQWaveFile(const CQWaveFile&) = delete;
  CQWaveFile& operator=(const CQWaveFile&) = delete;

  // 1 when loaded (also at once when it already was); 0 for a null path or a
  // file that cannot be opened or read.
  int ReadFile();
  // The archive entry named `path`; 0 when it is absent or cannot be read.
  int ReadArchive(CQarFile* archive);
  // Finds the chunks in the bytes read; 0 only when there are none. A file
  // that is not RIFF/WAVE, or whose chunks are cut short, still gives 1 but
  // may leave format or data null: such a wave makes no buffer.
  int Parse();
  // Frees the bytes and clears everything but the path; 1.
  int Unload();
  // Position in samples of cue point i (0 <= i < cue_count).
  uint32_t CuePosition(int i) const;

  int32_t loaded = 0;
  char* path = nullptr;
  int32_t file_size = 0;
  uint8_t* bytes = nullptr;
  uint32_t data_size = 0;
  // Null until a "fmt " chunk is found; then points at format_record, which
  // holds the chunk's fields as read.
  const PlatWaveFormat* format = nullptr;
  int32_t cue_count = 0;
  const uint8_t* cue_points = nullptr;  // into bytes
  const uint8_t* data = nullptr;        // into bytes

 private:
  int TakeBytes(uint8_t* buffer, int size);
  PlatWaveFormat format_record{};
};
