// Streamed sounds: looping buffers made from memory, which the movie player
// refills half by half behind the play cursor.
#include "qError/qError.h"
#include "qSound/CQWaveFile.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlMemory.h"

namespace {

// The format and size come from a movie file: only what the device takes.
bool acceptable(const PlatWaveFormat& f, uint32_t bytes) {
  if (f.format_tag != PLAT_WAVE_FORMAT_PCM) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bits_per_sample != 8 && f.bits_per_sample != 16) return false;
  // 16-bit stereo needs 2 * 16 / 8 = 4. Passing this test also means that block_align is not zero,
  // which the remainder below relies on.
  if (f.block_align != f.channels * f.bits_per_sample / 8) return false;
  if (f.samples_per_sec < qsnd.caps.min_secondary_rate || f.samples_per_sec > qsnd.caps.max_secondary_rate)
    return false;
  return bytes > 0 && bytes % f.block_align == 0;
}

// The kind is tested before the voice, so a group is turned away without its buffer being looked
// at.
bool hasBuffer(const QSndSound* s) { return s && s->kind == 0 && s->voice.buffer; }

}  // namespace

QSndSound* qSndCreateFromMemory(const PlatWaveFormat* format, const void* data, uint32_t bytes) {
  QSND_GUARD;
  if (!_qSndOn() || !format || !data) return nullptr;
  if (!acceptable(*format, bytes)) {
    qErrReport(QERR_DATA, __FILE__, __LINE__,
               "Streamed sound refused: format %u, %u channels, %u bits, %u Hz, blocks of %u, %u bytes",
               format->format_tag, format->channels, format->bits_per_sample, format->samples_per_sec,
               format->block_align, bytes);
    return nullptr;
  }
  auto* s = static_cast<QSndSound*>(qUtlCalloc(1, sizeof(QSndSound)));
  // Set before qSndCreateBuffer, which reads the flags to choose the buffer's capabilities.
  s->flags = QSND_LOOPED | QSND_STREAMED;
  s->volume = 1.0f;
  s->freq_min = 20000.0f;
  s->freq_max = 90000.0f;
  CQWaveFile wave("", 0);
  // The wave only borrows the caller's format and data for the copy into the buffer. Both pointers
  // are taken back before it goes out of scope, so that it is left holding nothing of the
  // caller's.
  wave.format = format;
  wave.data = static_cast<const uint8_t*>(data);
  wave.data_size = bytes;
  int made = qSndCreateBuffer(s, &wave);
  wave.format = nullptr;
  wave.data = nullptr;
  if (!made) {
    // Creation can fail after the device buffer exists, so the sound is released before its record
    // is freed.
    qSndRelease(s);
    qUtlFree(s);
    return nullptr;
  }
  // qSndCreateBuffer leaves this flag to its caller, as in loadWave.
  s->flags |= QSND_LOADED;
  return s;
}

int qSndDestroy(QSndSound* sound) {
  QSND_GUARD;
  // A sound of a set lives in its set's array: only our own records go.
  if (!sound || sound->kind != 0 || !(sound->flags & QSND_STREAMED)) return 0;
  // Release comes first, since it drops the references held elsewhere and frees what the record
  // points to.
  qSndRelease(sound);
  qUtlFree(sound);
  return 1;
}

int qSndLock(QSndSound* sound, uint32_t offset, uint32_t bytes, void** first, void** second, uint32_t* first_bytes,
             uint32_t* second_bytes) {
  QSND_GUARD;
  if (!_qSndOn() || !hasBuffer(sound)) return 0;
  // In a 1000-byte buffer, 200 bytes from offset 900 come back as 100 at the end and 100 from the
  // start. Pass the pointers received to qSndUnlock when the writing is done.
  return qSndDsError(
      platDSBufferLock(sound->voice.buffer, offset, bytes, first, first_bytes, second, second_bytes, 0), __FILE__,
      __LINE__);
}

int qSndUnlock(QSndSound* sound, void* first, void* second, uint32_t first_bytes, uint32_t second_bytes) {
  QSND_GUARD;
  if (!_qSndOn() || !hasBuffer(sound)) return 0;
  return qSndDsError(platDSBufferUnlock(sound->voice.buffer, first, first_bytes, second, second_bytes), __FILE__,
                     __LINE__);
}

uint32_t qSndGetPosition(QSndSound* sound) {
  QSND_GUARD;
  if (!_qSndOn() || !hasBuffer(sound)) return 0;
  uint32_t play = 0;
  // A failure gives 0, which is also a valid cursor at the buffer's start, so a caller cannot tell
  // them apart.
  if (platDSBufferGetCurrentPosition(sound->voice.buffer, &play, nullptr) != DS_OK) return 0;
  return play;
}
