// CQAviStream: a movie's frames decompressed into the screen's format, and its
// sound loaded whole or streamed through a ring of two halves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/plat_file.h"
#include "qError/qError.h"
#include "qFMV/qFMV.h"
#include "qSound/qSound.h"

namespace {

// Serves an AVI movie on demand: the constructor opens the file, then its sound, then its video,
// and each ReadFrame call decodes one picture into a single reused pixel buffer. That same call
// also starts the sound and, for a streamed movie, tops up the ring, so the sound keeps going only
// while the caller keeps reading frames. A sound or video that fails to open leaves its pointer
// null, which the later calls test.
void aviError(const char* text) { qErrReport(QERR_DATA, __FILE__, __LINE__, "%s", text); }

}  // namespace

void _qFmvMovieFault(const std::string& file, const char* reason) {
  if (!platPathExists(file.c_str()))
    qErrFileFault(file.c_str(), "missing: the movie is not shown");
  else
    qErrFileFault(file.c_str(), (std::string("cannot be played (") + reason + "): the movie is not shown").c_str());
}

CQAviStream::CQAviStream(const char* name, int streamed_audio) : file_name(name ? name : ""), streamed(streamed_audio) {
  int result = 0;
  avi = platAviOpen(file_name.c_str(), &result);
  if (!avi) {
    aviError("Cannot Open AVI File");
    _qFmvMovieFault(file_name, platAviResultText(result));
    return;
  }
  OpenAudio();
  OpenVideo();
}

CQAviStream::~CQAviStream() {
  if (sound) qSndDestroy(sound);
  platAviDecompressEnd(decoder);
  platAviClose(avi);
}

int CQAviStream::OpenVideo() {
  int r = platAviVideo(avi, &info);
  if (r != PLAT_AVI_OK) {
    aviError(r == PLAT_AVI_ERR_NO_STREAM ? "Cannot Open AVI File" : "Cannot Read AVI Format");
    _qFmvMovieFault(file_name, platAviResultText(r));
    return 0;
  }
  uint32_t masks[3] = {};
  qVidGetPixelMasks(&masks[0], &masks[1], &masks[2]);
  // The decompressor writes the 16-bit screen only.
  if (qVidGetBitsPerPixel() != 16 || !(decoder = platAviDecompressBegin(avi, masks[0], masks[1], masks[2], &r))) {
    aviError("Cannot Read AVI Format");
    return 0;
  }
  frame_count = info.frames;
  // Whole frames only: 30000/1001 gives 29. FrameAt works from the exact rate and scale instead.
  frames_per_second = static_cast<int>(info.header.rate / info.header.scale);
  // Half the rate is added first so that the division rounds to the nearest: 15 frames a second
  // gives (7 + 1000) / 15 = 67, not 66. The 64-bit terms keep scale * 1000 from overflowing.
  ms_per_frame = static_cast<int>((uint64_t{info.header.rate} / 2 + uint64_t{info.header.scale} * 1000) / info.header.rate);
  width = info.width;
  height = info.height;
  // Rows are padded to a multiple of four pixels of two bytes: a width of 318 takes 320 pixels, a
  // pitch of 640. Step between rows by the pitch, not the width.
  pitch = ((width + 3) & ~3) * 2;
  pixels.assign(static_cast<size_t>(pitch / 2) * static_cast<size_t>(height), 0);
  current = 0;
  return 1;
}

double CQAviStream::FrameAt(double seconds) const {
  if (!decoder || seconds <= 0.0) return 0.0;
  // At 30000/1001, two seconds give 59.94, so frame 59; the rounded 33 ms would already say 60.
  // The result is not capped at the frame count.
  return std::floor(seconds * info.header.rate / info.header.scale);
}

int CQAviStream::OpenAudio() {
  int r = platAviAudio(avi, &audio);
  if (r == PLAT_AVI_ERR_NO_STREAM) return 0;  // a silent movie
  if (r != PLAT_AVI_OK) {
    aviError("Cannot Read AVI Sound Format");
    return 0;
  }
  const uint32_t block = audio.format.block_align;
  if (streamed) {
    half_bytes = audio.buffer_bytes;
    half_samples = half_bytes / block;
    audio_buffer.assign(size_t{half_bytes} * 2, 0);
    // Both halves start full: the cursor plays the second before the first
    // is refilled.
    if (platAviReadAudio(avi, 0, half_samples * 2, audio_buffer.data(), half_bytes * 2, nullptr) != PLAT_AVI_OK) {
      aviError("Cannot Read AVI Sound Stream");
      return 0;
    }
    sample_position = half_samples * 2;
  } else {
    // The product is taken in 64 bits so that a huge sample count cannot wrap round and pass the
    // limit.
    if (audio.samples == 0 || uint64_t{audio.samples} * block > PLAT_AVI_MAX_FILE) {
      aviError("Cannot Read AVI Sound Stream");
      return 0;
    }
    audio_buffer.assign(size_t{audio.samples} * block, 0);
    if (platAviReadAudio(avi, 0, audio.samples, audio_buffer.data(), static_cast<uint32_t>(audio_buffer.size()),
                         nullptr) != PLAT_AVI_OK) {
      aviError("Cannot Read AVI Sound Stream");
      return 0;
    }
  }
  sound = qSndCreateFromMemory(&audio.format, audio_buffer.data(), static_cast<uint32_t>(audio_buffer.size()));
  phase = 0;
  first_play = 1;
  return sound ? 1 : 0;
}

int CQAviStream::ReadFrame(int index) {
  if (index < 0) index = current;
  if (!decoder) return 0;
  // An index past the end decodes nothing: the pixels keep the last picture, the sound is still
  // served and the next frame becomes 0.
  if (static_cast<uint32_t>(index) < frame_count) {
    // The frame is decoded where the file's bytes hold it: the reader checked
    // it against the stream's buffer size, and a copy would cost as much as
    // the decoding.
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    if (platAviFrameView(avi, static_cast<uint32_t>(index), &data, &bytes) != PLAT_AVI_OK) {
      aviError("Cannot Read AVI Video Stream");
      return 0;
    }
    int r;
    {
      std::lock_guard<std::mutex> guard(lock);
      r = platAviDecompress(decoder, data, bytes, pixels.data(), pitch);
    }
    // A failure leaves current as it was, so a following ReadFrame(-1) tries the same frame again.
    if (r != PLAT_AVI_OK) {
      aviError("Cannot Decompress AVI Video Stream");
      return 0;
    }
  }
  current = index + 1;
  if (static_cast<uint32_t>(current) >= frame_count) current = 0;
  if (sound) {
    // The sound starts only after the first picture is decoded, so neither runs ahead of the
    // other.
    if (first_play) {
      voice = qSndPlay(sound, 1.0f);
      first_play = 0;
    } else if (streamed) {
      uint32_t at = qSndGetPosition(sound);
      // Each half is refilled once, after the cursor has left it. With halves of 8000 bytes, phase
      // 0 and the cursor at 9000, the first half is refilled and phase becomes 1; back at 500, the
      // second is. A cursor exactly at 0 or 8000 waits for the next call. Calls must come often
      // enough to see the cursor in each half, or old sound repeats.
      if (phase && at > 0 && at < half_bytes) {
        RefillAudio(half_bytes, half_bytes);
        phase = 0;
      } else if (!phase && at > half_bytes) {
        RefillAudio(0, half_bytes);
        phase = 1;
      }
    }
  }
  return current;
}

int CQAviStream::RefillAudio(uint32_t offset, uint32_t bytes) {
  void* first = nullptr;
  void* second = nullptr;
  uint32_t first_bytes = 0, second_bytes = 0;
  ++refills;
  if (!qSndLock(sound, offset, bytes, &first, &second, &first_bytes, &second_bytes)) {
    // Nothing can be written: the voice would repeat what it played.
    aviError("Cannot Read AVI Sound Stream");
    qSndStop(voice);
    return 0;
  }
  const uint32_t block = audio.format.block_align;
  int ok = 1;
  // The locked range may come in two parts; they are filled in order, the second going on from the
  // sample where the first ended.
  for (auto [part, n] : {std::pair{first, first_bytes}, std::pair{second, second_bytes}}) {
    if (!part || !n) continue;
    uint32_t samples = n / block;
    if (platAviReadAudio(avi, sample_position, samples, part, n, nullptr) != PLAT_AVI_OK) {
      // Silence is 0x80 in 8-bit sound, which is unsigned, and 0 in the signed wider formats.
      std::memset(part, audio.format.bits_per_sample == 8 ? 0x80 : 0, n);
      ok = 0;
    }
    // The position advances even when the read failed, so that later sound keeps its place in
    // time.
    sample_position += samples;
  }
  qSndUnlock(sound, first, second, first_bytes, second_bytes);
  if (!ok) aviError("Cannot Read AVI Sound Stream");
  return ok;
}
