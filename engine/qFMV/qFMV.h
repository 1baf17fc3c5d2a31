// The movie module: AVI movies read frame by frame into the screen's format
// with their sound (CQAviStream), and movies played by the MCI movie device
// in the main window (CQMciPlayer). The movie sequences (CQFmvPlayer) and the
// 2D video element draw their frames.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_avi.h"
#include "qVideo/qVideo.h"

struct PlatWindow;
struct QSndSound;
struct QSndVoice;

class CQAviStream {
 public:
  // Opens the sound (streamed through a ring when streamed_audio is 1, else
  // read whole) and the video; what fails is reported and left out.
  CQAviStream(const char* file_name, int streamed_audio);
  ~CQAviStream();
  CQAviStream(const CQAviStream&) = delete;
  CQAviStream& operator=(const CQAviStream&) = delete;

  int OpenVideo();  // 1, or 0 (reported) with no video
  int OpenAudio();  // 1, or 0: the movie is silent
  // Reads and decompresses frame index (-1: the next one) into the pixels and
  // keeps the sound going; the index after it, 0 after the last frame (and on
  // a failure, reported).
  int ReadFrame(int index);
  // The stream's next samples into bytes of the ring from offset; 1 or 0.
  int RefillAudio(uint32_t offset, uint32_t bytes);

  int HasVideo() const { return decoder != nullptr; }
  int HasAudio() const { return sound != nullptr; }
  int GetFrameCount() const { return static_cast<int>(frame_count); }
  int GetMsPerFrame() const { return ms_per_frame; }
  // The frame due after seconds of play: the stream's rate times the time,
  // truncated (not counted in rounded milliseconds, which drift).
  double FrameAt(double seconds) const;
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetPitch() const { return pitch; }  // bytes
  const uint16_t* GetPixels() const { return pixels.data(); }
  QSndSound* GetSound() const { return sound; }
  QSndVoice* GetVoice() const { return voice; }
  int GetRefills() const { return refills; }

 private:
  std::string file_name;
  PlatAvi* avi = nullptr;
  PlatAviVideoInfo info{};
  PlatAviDecoder* decoder = nullptr;
  uint32_t frame_count = 0;
  int frames_per_second = 0;
  int ms_per_frame = 0;
  int width = 0, height = 0, pitch = 0;
  std::vector<uint16_t> pixels;
  int current = 0;
  PlatAviAudioInfo audio{};
  std::vector<uint8_t> audio_buffer;
  QSndSound* sound = nullptr;
  QSndVoice* voice = nullptr;
  int streamed = 0;
  uint32_t half_samples = 0, half_bytes = 0;
  int phase = 0;  // 0: the cursor plays the first half
  int first_play = 1;
  uint32_t sample_position = 0;  // the next sample the ring takes
  int refills = 0;
  std::mutex lock;
};

class CQMciPlayer {
 public:
  CQMciPlayer(const char* file_name, PlatWindow* window);
  ~CQMciPlayer();
  CQMciPlayer(const CQMciPlayer&) = delete;
  CQMciPlayer& operator=(const CQMciPlayer&) = delete;

  void SetDestRect(const QVidRect* rect);
  // Plays from `from` (a frame) to `to` (-1: the end), again and again when
  // repeat is 1, in the owner window until it ends or Escape is pressed; 1,
  // or 0 after reporting an MCI error.
  int Play(int from, int to, int repeat);
  int Stop();                       // 0
  int ReportError(uint32_t error);  // 0

  enum : uint32_t { kDestRectSet = 0x40000 };
  uint16_t GetDeviceId() const { return device_id; }

 private:
  static void DrawFrame(void* self, const uint16_t* pixels, int width, int height, int pitch);
  uint16_t device_id = 0;
  PlatWindow* window = nullptr;
  uint32_t flags = 0;
  QVidRect dest{};
  std::string file_name;
};

// Puts a frame over rect of the back buffer (null: all of it), each pixel
// repeated or dropped to fit, and presents it.
void qFmvShowFrame(const uint16_t* pixels, int width, int height, int pitch, const QVidRect* rect);
// A movie the player does not see, named on the terminal and in the error
// log: missing, or cannot be played for the reason given.
void _qFmvMovieFault(const std::string& file, const char* reason);
