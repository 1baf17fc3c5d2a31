// The "cdaudio" MCI device over a drive that is empty unless a test puts a
// scripted disc in it, and the "MPEGVideo" device over the AVI reader.
#include "platform/plat_mci.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/plat_avi.h"
#include "platform/plat_dinput.h"
#include "platform/plat_faults.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"

namespace {

// The commands by which faults are injected.
enum class MciOp { Open, Close, Play, Seek, Stop, Set, Status, Other, Count };

// Commands without a slot of their own (window, put, break, unknown words) share Other, so a fault
// injected for one of them counts for all of them.
MciOp opOf(uint32_t command) {
  switch (command) {
    case PLAT_MCI_OPEN: return MciOp::Open;
    case PLAT_MCI_CLOSE: return MciOp::Close;
    case PLAT_MCI_PLAY: return MciOp::Play;
    case PLAT_MCI_SEEK: return MciOp::Seek;
    case PLAT_MCI_STOP: return MciOp::Stop;
    case PLAT_MCI_SET: return MciOp::Set;
    case PLAT_MCI_STATUS: return MciOp::Status;
    default: return MciOp::Other;
  }
}

// An open movie: the file, where its pictures go and what breaks a play.
struct Movie {
  std::shared_ptr<PlatAvi> avi;  // shared with a running play, which a close may not end
  // Null until MCI_WINDOW; a play is refused before that, so the masks are set by the time
  // runMovie uses them.
  PlatMciFrameSink sink = nullptr;
  void* sink_user = nullptr;
  uint32_t masks[3] = {};
  int break_dik = 1;  // Escape unless MCI_BREAK says otherwise
};

struct Device {
  uint32_t time_format = 0;
  // Set for cdaudio only; a movie play goes through g_pending instead.
  bool playing = false;
  PlatWindow* notify = nullptr;  // the running play's notice goes here
  bool video = false;
  Movie movie;
};

// The blocking play a movie device runs once the lock is let go.
struct MoviePlay {
  Movie movie;
  uint32_t from = 0, to = 0;
  bool repeat = false;
};

struct Drive {
  int tracks = 0;  // 0: no disc
  uint16_t next_id = 1;
  std::map<uint16_t, Device> devices;
  PlatFaults<MciOp> faults;
  std::vector<PlatMciCall> log;
};

// Guards g_drive and the pending play. It is not recursive: the helpers that touch them expect it
// held already and must not call the platMci functions that take it.
std::mutex g_lock;
Drive g_drive;
MoviePlay g_pending;  // set by a waiting play of a movie device
bool g_pending_set = false;

using Guard = std::lock_guard<std::mutex>;

// Ends a play whether or not it asked for a notice. Clearing notify makes the notice go out once.
void post(uint16_t id, Device& d, uint32_t flags) {
  if (d.notify) platPostMessage(d.notify, PLAT_MM_MCINOTIFY, flags, id);
  d.notify = nullptr;
  d.playing = false;
}

// A seek, stop or close cuts the running play short.
void interrupt(uint16_t id, Device& d) {
  if (d.notify) post(id, d, PLAT_MCI_NOTIFY_ABORTED);
  d.playing = false;
}

// Looks at the track byte alone: platMciTmsf(3, 10) is 0x0A03, which passes as track 3 on a disc
// of three or more. With no disc tracks is 0 and nothing passes.
bool validTrack(uint32_t tmsf) {
  uint32_t t = platMciTmsfTrack(tmsf);
  return t >= 1 && static_cast<int>(t) <= g_drive.tracks;
}

// Gives up the device's share only; platAviClose runs when the last share, perhaps a running
// play's, is gone.
void closeMovie(Device& d) { d.movie.avi.reset(); }

uint32_t open(uint32_t flags, PlatMciParams* p) {
  if (!(flags & PLAT_MCI_OPEN_TYPE) || !p->device_type) return PLAT_MCIERR_MISSING_PARAMETER;
  Device d;
  if (strcasecmp(p->device_type, "MPEGVideo") == 0) {
    if (!(flags & PLAT_MCI_OPEN_ELEMENT) || !p->element) return PLAT_MCIERR_MISSING_PARAMETER;
    int result = 0;
    d.video = true;
    d.movie.avi.reset(platAviOpen(p->element, &result), platAviClose);
    if (!d.movie.avi || platAviVideo(d.movie.avi.get(), nullptr) != PLAT_AVI_OK) return PLAT_MCIERR_INVALID_FILE;
  } else if (strcasecmp(p->device_type, "cdaudio") != 0) {
    return PLAT_MCIERR_INVALID_DEVICE_NAME;
  }
  // An id is used up only after the checks have passed, so a failed open leaves the drive as it
  // was.
  uint16_t id = g_drive.next_id++;
  // The counter wraps from 65535 to 0, and 0 is never handed out.
  if (g_drive.next_id == 0) g_drive.next_id = 1;
  g_drive.devices[id] = d;
  p->device_id = id;
  return 0;
}

// 0, for a key not listed, turns the break key off: movieBroken then skips the key test.
int dikOfVirtualKey(int vk) {
  switch (vk) {
    case 27: return 1;    // Escape
    case 13: return 28;   // Return
    case 32: return 57;   // Space
    default: return 0;
  }
}

// Runs under the lock, so a play is only checked here and left in g_pending for platMciSendCommand
// to run. Stop, seek and set are accepted and change nothing.
uint32_t movieCommand(Device& d, uint32_t command, uint32_t flags, PlatMciParams* p) {
  switch (command) {
    case PLAT_MCI_WINDOW:
      if (!(flags & PLAT_MCI_DGV_WINDOW_HWND) || !p->sink) return PLAT_MCIERR_MISSING_PARAMETER;
      d.movie.sink = p->sink;
      d.movie.sink_user = p->sink_user;
      std::memcpy(d.movie.masks, p->masks, sizeof d.movie.masks);
      return 0;
    case PLAT_MCI_PUT:
      return (flags & PLAT_MCI_DGV_PUT_DESTINATION) ? 0 : PLAT_MCIERR_MISSING_PARAMETER;
    case PLAT_MCI_BREAK:
      if (flags & PLAT_MCI_BREAK_KEY) d.movie.break_dik = dikOfVirtualKey(p->virtual_key);
      return 0;
    case PLAT_MCI_PLAY: {
      if (!d.movie.sink) return PLAT_MCIERR_NO_WINDOW;
      PlatAviVideoInfo v;
      platAviVideo(d.movie.avi.get(), &v);
      // Both are frame numbers and `to` is exclusive: in a movie of 100 frames, from 10 to 100
      // shows frames 10 to 99, and from 100 is refused.
      uint32_t from = (flags & PLAT_MCI_FROM) ? p->from : 0, to = (flags & PLAT_MCI_TO) ? p->to : v.frames;
      if (from >= v.frames || to > v.frames || to < from) return PLAT_MCIERR_OUTOFRANGE;
      // Without MCI_WAIT nothing would show the pictures: this device only waits.
      if (!(flags & PLAT_MCI_WAIT)) return PLAT_MCIERR_UNRECOGNIZED_COMMAND;
      // A copy, so a later MCI_WINDOW or MCI_BREAK does not reach a play already under way.
      g_pending = MoviePlay{d.movie, from, to, (flags & PLAT_MCI_DGV_PLAY_REPEAT) != 0};
      g_pending_set = true;
      return 0;
    }
    case PLAT_MCI_STOP:
    case PLAT_MCI_SEEK:
    case PLAT_MCI_SET:
      return 0;
    case PLAT_MCI_STATUS:
      return PLAT_MCIERR_OUTOFRANGE;
    default:
      return PLAT_MCIERR_UNRECOGNIZED_COMMAND;
  }
}

// True when the play should end now: the break key was pressed since it
// began, or the window is closing (the message stays queued for the caller).
bool movieBroken(const Movie& m, uint32_t presses_at_start) {
  // Comparing counts catches a press that was also released between two calls, and ignores presses
  // from before the play.
  if (m.break_dik && platDIKeyPresses(m.break_dik) != presses_at_start) return true;
  PlatMessage msg;
  while (platPeekMessage(&msg, false)) {
    if (msg.message == PLAT_WM_CLOSE || msg.message == PLAT_WM_QUIT) return true;
    // Only now is the message removed: close and quit have returned above, and the rest are
    // dispatched so that the window keeps working during the play.
    platPeekMessage(&msg, true);
    platDispatchMessage(&msg);
  }
  return !platMainWindow();
}

// Decodes and hands over frames at the movie's rate; 0, or an MCI error.
uint32_t runMovie(const MoviePlay& play) {
  const Movie& m = play.movie;
  PlatAviVideoInfo v;
  platAviVideo(m.avi.get(), &v);
  int result = 0;
  PlatAviDecoder* decoder = platAviDecompressBegin(m.avi.get(), m.masks[0], m.masks[1], m.masks[2], &result);
  if (!decoder) return PLAT_MCIERR_INVALID_FILE;
  // Bytes in a row, with the width rounded up to a multiple of four 16-bit pixels: a width of 318
  // becomes 320, giving 640 bytes.
  const int pitch = ((v.width + 3) & ~3) * 2;
  std::vector<uint16_t> pixels(static_cast<size_t>(pitch / 2) * static_cast<size_t>(v.height));
  std::vector<uint8_t> chunk(v.buffer_bytes);
  // A frame lasts scale / rate seconds: scale 1 and rate 15 give 66666 microseconds.
  const uint64_t frame_us = uint64_t{v.header.scale} * 1000000 / v.header.rate;
  const uint32_t presses = m.break_dik ? platDIKeyPresses(m.break_dik) : 0;
  uint32_t error = 0;
  bool broken = false;
  do {
    // Each repeat starts its own clock, matching the frame count from play.from below.
    const uint64_t start = platTimeMicros();
    for (uint32_t f = play.from; f < play.to && !broken && !error; ++f) {
      uint32_t n = 0;
      if (platAviReadFrame(m.avi.get(), f, chunk.data(), static_cast<uint32_t>(chunk.size()), &n) != PLAT_AVI_OK ||
          platAviDecompress(decoder, chunk.data(), n, pixels.data(), pitch) != PLAT_AVI_OK) {
        error = PLAT_MCIERR_FILE_READ;
        break;
      }
      m.sink(m.sink_user, pixels.data(), v.width, v.height, pitch);
      // Due times count from the start of the pass, not from the last frame, so decoding time does
      // not add up. Playing from 10 at 66666 microseconds a frame, frame 12 ends at start +
      // 199998. Late frames are still shown, without a wait, until the movie catches up.
      const uint64_t due = start + (f - play.from + 1) * frame_us;
      // The break test comes before the clock test, so a movie running late can still be stopped
      // at each frame.
      while (!(broken = movieBroken(m, presses))) {
        uint64_t now = platTimeMicros();
        if (now >= due) break;
        // Rounded up so that a short rest is not a sleep of 0 (400 microseconds give 1 ms), and
        // capped at 10 ms so that the key and the window are looked at often.
        platSleep(static_cast<uint32_t>(std::min<uint64_t>((due - now + 999) / 1000, 10)));
      }
    }
  } while (play.repeat && !broken && !error);
  // A broken play also comes here, with error still 0, so the caller sees it as a success.
  platAviDecompressEnd(decoder);
  return error;
}

// An empty drive is a valid answer of 0 to the media question, but an error to the track count.
uint32_t status(uint32_t flags, PlatMciParams* p) {
  if (!(flags & PLAT_MCI_STATUS_ITEM)) return PLAT_MCIERR_MISSING_PARAMETER;
  switch (p->item) {
    case PLAT_MCI_STATUS_MEDIA_PRESENT:
      p->value = g_drive.tracks > 0 ? 1 : 0;
      return 0;
    case PLAT_MCI_STATUS_NUMBER_OF_TRACKS:
      if (!g_drive.tracks) return PLAT_MCIERR_DEVICE_NOT_READY;
      p->value = static_cast<uint32_t>(g_drive.tracks);
      return 0;
    default:
      return PLAT_MCIERR_OUTOFRANGE;
  }
}

uint32_t play(uint16_t id, Device& d, uint32_t flags, PlatMciParams* p) {
  if (!g_drive.tracks) return PLAT_MCIERR_DEVICE_NOT_READY;
  if ((flags & PLAT_MCI_FROM) && !validTrack(p->from)) return PLAT_MCIERR_OUTOFRANGE;
  if ((flags & PLAT_MCI_TO) && !validTrack(p->to)) return PLAT_MCIERR_OUTOFRANGE;
  // Done after the checks, so a refused play leaves the running one and its notice alone.
  if (d.notify) post(id, d, PLAT_MCI_NOTIFY_SUPERSEDED);
  d.playing = true;
  d.notify = (flags & PLAT_MCI_NOTIFY) ? p->callback : nullptr;
  return 0;
}

uint32_t run(uint16_t id, uint32_t command, uint32_t flags, PlatMciParams* p) {
  // An open has no device yet, so it must come before the lookup; the id passed with it is
  // ignored.
  if (command == PLAT_MCI_OPEN) return open(flags, p);
  auto at = g_drive.devices.find(id);
  if (at == g_drive.devices.end()) return PLAT_MCIERR_INVALID_DEVICE_ID;
  Device& d = at->second;
  if (command == PLAT_MCI_CLOSE) {
    // The aborted notice needs the device's notify window, so it goes out before the erase, after
    // which d is no longer valid.
    interrupt(id, d);
    closeMovie(d);
    g_drive.devices.erase(at);
    return 0;
  }
  if (d.video) return movieCommand(d, command, flags, p);
  switch (command) {
    case PLAT_MCI_STATUS:
      return status(flags, p);
    case PLAT_MCI_SET:
      if (flags & PLAT_MCI_SET_TIME_FORMAT) d.time_format = p->time_format;
      return 0;
    case PLAT_MCI_SEEK:
      if (!g_drive.tracks) return PLAT_MCIERR_DEVICE_NOT_READY;
      if ((flags & PLAT_MCI_TO) && !validTrack(p->to)) return PLAT_MCIERR_OUTOFRANGE;
      // A seek that fails the checks above does not cut the play short.
      interrupt(id, d);
      return 0;
    case PLAT_MCI_PLAY:
      return play(id, d, flags, p);
    case PLAT_MCI_STOP:
      interrupt(id, d);
      return 0;
    default:
      return PLAT_MCIERR_UNRECOGNIZED_COMMAND;
  }
}

}  // namespace

uint32_t platMciSendCommand(uint16_t device, uint32_t command, uint32_t flags, PlatMciParams* params) {
  MoviePlay play;
  bool movie = false;
  {
    Guard lock(g_lock);
    PlatMciParams none;
    PlatMciParams* p = params ? params : &none;
    // Asked before run, so an injected error keeps the command from its device; the call is logged
    // all the same.
    auto result = static_cast<uint32_t>(g_drive.faults.Enter(opOf(command)));
    if (!result) result = run(device, command, flags, p);
    // The copy is made after run, so the log also holds what the command filled in, such as an
    // open's device_id or a status value. For a movie play it holds the result of the checks, not
    // an error met later while playing.
    PlatMciCall call{device, command, flags, *p, result};
    // These strings belong to the caller and may be gone by the time the log is read.
    call.params.device_type = nullptr;
    call.params.element = nullptr;
    g_drive.log.push_back(call);
    if (result || !g_pending_set) return result;
    // Taken under the same lock that set it, so another thread's command cannot pick up this play.
    play = g_pending;
    g_pending_set = false;
    movie = true;
  }
  // The movie plays outside the lock: its frames call the caller back, which
  // may send commands; the play keeps its own share of the file.
  return movie ? runMovie(play) : 0;
}

// With a null text or a size of 0 nothing is written, and the result still tells whether the code
// is known.
bool platMciGetErrorString(uint32_t error, char* text, int size) {
  static const struct {
    uint32_t code;
    const char* text;
  } texts[] = {
      {PLAT_MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
      {PLAT_MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
      {PLAT_MCIERR_HARDWARE, "There is a problem with your media device."},
      {PLAT_MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
      {PLAT_MCIERR_DEVICE_NOT_READY, "The device is not ready."},
      {PLAT_MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
      {PLAT_MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
      {PLAT_MCIERR_INVALID_FILE, "The specified file cannot be played on the specified MCI device. The file may "
                                 "be corrupt, or not in the correct format."},
      {PLAT_MCIERR_NO_WINDOW, "There is no display window."},
      {PLAT_MCIERR_FILE_READ, "A problem occurred in reading the specified file."},
  };
  const char* found = nullptr;
  for (const auto& t : texts)
    if (t.code == error) found = t.text;
  if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", found ? found : "Unknown MCI error.");
  return found != nullptr;
}

// A negative count means no disc. A device that is playing stays so, though its next play or seek
// is refused once the disc is out.
void platMciSetDisc(int tracks) {
  Guard lock(g_lock);
  g_drive.tracks = tracks > 0 ? tracks : 0;
}

void platMciInjectFault(uint32_t command, uint32_t error, int times) {
  Guard lock(g_lock);
  // The error is held as a signed number and cast back in platMciSendCommand, which gives the same
  // code.
  g_drive.faults.Inject(opOf(command), static_cast<int32_t>(error), times);
}

std::vector<PlatMciCall> platMciCallLog() {
  Guard lock(g_lock);
  return g_drive.log;
}

// Ends one play a call, that of the lowest device id first; a play without a notice window ends
// silently but still returns 1.
int platMciFinishPlay() {
  Guard lock(g_lock);
  for (auto& [id, d] : g_drive.devices)
    if (d.playing) {
      post(id, d, PLAT_MCI_NOTIFY_SUCCESSFUL);
      return 1;
    }
  return 0;
}

// No notices are posted for plays dropped here, and ids start from 1 again. A movie already in
// runMovie goes on with its own share of the file.
void platMciReset() {
  Guard lock(g_lock);
  for (auto& [id, d] : g_drive.devices) closeMovie(d);
  g_drive = Drive{};
  g_pending_set = false;
}
