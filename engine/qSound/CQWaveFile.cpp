// Wave files: reading from disk or from a sound archive, and the chunk walk.
#include "qSound/CQWaveFile.h"

#include <cstring>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qReader/CQarFile.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlMemory.h"

namespace {

enum : uint32_t {
  FMT_MIN_SIZE = 14,  // the format record without its bits-per-sample word
  RIFF_HEADER_SIZE = 12,
  CHUNK_HEADER_SIZE = 8
};

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

CQWaveFile::CQWaveFile(const char* path_in, int read_now) {
  path = path_in ? qUtlStrDup(path_in) : nullptr;
  if (read_now) ReadFile();
}

CQWaveFile::~CQWaveFile() {
  Unload();
  qUtlFree(path);
}

// Takes ownership of buffer, so callers run Unload first or the earlier bytes would be lost.
// loaded follows Parse: a buffer with a size of 0 stays held but not loaded until Unload frees it.
int CQWaveFile::TakeBytes(uint8_t* buffer, int size) {
  bytes = buffer;
  file_size = size;
  loaded = Parse();
  return loaded;
}

int CQWaveFile::ReadFile() {
  if (loaded) return 1;
  if (!path) return 0;
  FILE* f = platFopen(path, "rb");
  if (!f) return 0;
  int size = qUtlFileSize(f);
  // An empty file still gets a one-byte buffer; Parse then returns 0 on its size and the object
  // stays unloaded.
  auto* buffer = static_cast<uint8_t*>(qUtlCalloc(size > 0 ? size : 1, 1));
  size_t got = size > 0 ? std::fread(buffer, 1, static_cast<size_t>(size), f) : 0;
  std::fclose(f);
  if (got != static_cast<size_t>(size > 0 ? size : 0)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Wave file %s cannot be read", path);
    qUtlFree(buffer);
    return 0;
  }
  // loaded is 0 here, but an earlier empty read may have left a buffer in bytes.
  Unload();
  return TakeBytes(buffer, size);
}

int CQWaveFile::ReadArchive(CQarFile* archive) {
  if (loaded) return 1;
  if (!archive || !path) return 0;
  int size = 0;
  // The first call passes no buffer and serves to learn the entry's size, which stays 0 if nothing
  // is written to it; the second fills a buffer of that size.
  archive->ReadEntry(path, nullptr, &size);
  if (size <= 0) return 0;
  auto* buffer = static_cast<uint8_t*>(qUtlCalloc(size, 1));
  int room = size;
  if (archive->ReadEntry(path, buffer, &room) != 0) {
    qUtlFree(buffer);
    return 0;
  }
  Unload();
  return TakeBytes(buffer, size);
}

int CQWaveFile::Parse() {
  format = nullptr;
  data = nullptr;
  data_size = 0;
  cue_count = 0;
  cue_points = nullptr;
  if (!bytes || file_size <= 0) return 0;
  auto size = static_cast<uint32_t>(file_size);
  // The size test comes first so that both id compares stay inside the buffer.
  if (size < RIFF_HEADER_SIZE || !isId(bytes, "RIFF") || !isId(bytes + 8, "WAVE")) return 1;
  QUtlByteReader header(bytes + 4, 4);
  // The RIFF size may claim more than the file holds: walk only what is there.
  uint64_t end = 8 + static_cast<uint64_t>(header.get_u32());
  if (end > size) end = size;
  bool cue_taken = false;
  // Positions are 64-bit because chunk_size can be near 4 GB: in 32 bits, body + chunk_size could
  // wrap round and pass the bounds test below.
  uint64_t pos = RIFF_HEADER_SIZE;
  while (pos < end) {
    if (pos + CHUNK_HEADER_SIZE > size) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Wave file %s: chunk header cut short at byte %u", path ? path : "",
                 static_cast<unsigned>(pos));
      break;
    }
    const uint8_t* chunk = bytes + pos;
    QUtlByteReader sizes(chunk + 4, 4);
    uint32_t chunk_size = sizes.get_u32();
    uint64_t body = pos + CHUNK_HEADER_SIZE;
    if (body + chunk_size > size) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "Wave file %s: chunk \"%.4s\" of %u bytes runs past the end",
                 path ? path : "", reinterpret_cast<const char*>(chunk), chunk_size);
      break;
    }
    const uint8_t* p = bytes + body;
    if (isId(chunk, "cue ")) {
      if (!cue_taken && chunk_size >= 4) {
        cue_taken = true;
        QUtlByteReader r(p, chunk_size);
        uint32_t count = r.get_u32();
        // A count beyond the points the chunk holds would read past it.
        uint32_t room = (chunk_size - 4) / QSND_CUE_POINT_SIZE;
        // A chunk of 52 bytes has room for (52 - 4) / 24 = 2 points, so a count of 5 becomes 2.
        if (count > room) {
          qErrReport(QERR_DATA, __FILE__, __LINE__, "Wave file %s: %u cue points claimed, %u present",
                     path ? path : "", count, room);
          count = room;
        }
        cue_count = static_cast<int32_t>(count);
        cue_points = p + 4;
      }
    } else if (isId(chunk, "fmt ")) {
      if (!format) {
        if (chunk_size < FMT_MIN_SIZE) {  // nothing after a short format is read
          qErrReport(QERR_DATA, __FILE__, __LINE__, "Wave file %s: format chunk of %u bytes", path ? path : "",
                     chunk_size);
          break;
        }
        QUtlByteReader r(p, chunk_size);
        format_record.format_tag = r.get_u16();
        format_record.channels = r.get_u16();
        format_record.samples_per_sec = r.get_u32();
        format_record.avg_bytes_per_sec = r.get_u32();
        format_record.block_align = r.get_u16();
        format_record.bits_per_sample = r.get_u16();  // 0 when the record stops before it
        format = &format_record;
      }
    } else if (isId(chunk, "data")) {
      if (!data) {
        // The first data chunk wins. The samples are not copied, so the pointer ends with Unload.
        data = p;
        data_size = chunk_size;
      }
    }
    // Chunks start on even offsets: a 5-byte body at offset 20 ends at 25, and its pad byte moves
    // pos to 26.
    pos = body + chunk_size + (chunk_size & 1);
  }
  return 1;
}

int CQWaveFile::Unload() {
  qUtlFree(bytes);
  bytes = nullptr;
  loaded = 0;
  file_size = 0;
  data_size = 0;
  format = nullptr;
  cue_count = 0;
  cue_points = nullptr;
  data = nullptr;
  return 1;
}

// Reads in place: point 2 starts 48 bytes into cue_points and its position is the second word, at
// bytes 52 to 55. With no cue chunk or an index out of range the result is 0, which a real
// position can also be.
uint32_t CQWaveFile::CuePosition(int i) const {
  if (!cue_points || i < 0 || i >= cue_count) return 0;
  QUtlByteReader r(cue_points + static_cast<size_t>(i) * QSND_CUE_POINT_SIZE, QSND_CUE_POINT_SIZE);
  r.skip(4);
  return r.get_u32();
}
