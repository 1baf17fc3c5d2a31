// Our MCI: the "cdaudio" device, with WinMM's command words, flags and
// error codes. There is no disc drive here, so the device opens and reports
// no disc. Tests put a scripted disc in it: a track count, failing commands,
// a log of the commands sent, and the notice a play posts when it ends.
// Beside it the "MPEGVideo" device plays an AVI file (plat_avi): a play with
// MCI_WAIT decodes and hands over each frame at the movie's rate until the
// end, the break key or the window's close. Its times are frame numbers.
#pragma once
#include <cstdint>
#include <vector>

struct PlatWindow;

// Commands.
inline constexpr uint32_t PLAT_MCI_OPEN = 0x0803;
inline constexpr uint32_t PLAT_MCI_CLOSE = 0x0804;
inline constexpr uint32_t PLAT_MCI_PLAY = 0x0806;
inline constexpr uint32_t PLAT_MCI_SEEK = 0x0807;
inline constexpr uint32_t PLAT_MCI_STOP = 0x0808;
inline constexpr uint32_t PLAT_MCI_SET = 0x080D;
inline constexpr uint32_t PLAT_MCI_STATUS = 0x0814;
inline constexpr uint32_t PLAT_MCI_BREAK = 0x0811;
inline constexpr uint32_t PLAT_MCI_WINDOW = 0x0841;
inline constexpr uint32_t PLAT_MCI_PUT = 0x0842;

// Flags.
inline constexpr uint32_t PLAT_MCI_NOTIFY = 0x1;
inline constexpr uint32_t PLAT_MCI_WAIT = 0x2;
inline constexpr uint32_t PLAT_MCI_FROM = 0x4;
inline constexpr uint32_t PLAT_MCI_TO = 0x8;
inline constexpr uint32_t PLAT_MCI_STATUS_ITEM = 0x100;
inline constexpr uint32_t PLAT_MCI_SET_TIME_FORMAT = 0x400;
inline constexpr uint32_t PLAT_MCI_OPEN_TYPE = 0x2000;
inline constexpr uint32_t PLAT_MCI_OPEN_ELEMENT = 0x200;
inline constexpr uint32_t PLAT_MCI_BREAK_KEY = 0x100;       // MCI_BREAK
inline constexpr uint32_t PLAT_MCI_BREAK_HWND = 0x200;      // MCI_BREAK
inline constexpr uint32_t PLAT_MCI_DGV_WINDOW_HWND = 0x10000;     // MCI_WINDOW
inline constexpr uint32_t PLAT_MCI_DGV_PUT_DESTINATION = 0x40000;  // MCI_PUT
inline constexpr uint32_t PLAT_MCI_DGV_PLAY_REPEAT = 0x10000;      // MCI_PLAY

// Status items and the time format.
inline constexpr uint32_t PLAT_MCI_STATUS_NUMBER_OF_TRACKS = 3;
inline constexpr uint32_t PLAT_MCI_STATUS_MEDIA_PRESENT = 5;
inline constexpr uint32_t PLAT_MCI_FORMAT_TMSF = 10;

// The notice's flags (wparam of PLAT_MM_MCINOTIFY; lparam is the device id).
inline constexpr uint32_t PLAT_MCI_NOTIFY_SUCCESSFUL = 0x1;
inline constexpr uint32_t PLAT_MCI_NOTIFY_SUPERSEDED = 0x2;
inline constexpr uint32_t PLAT_MCI_NOTIFY_ABORTED = 0x4;
inline constexpr uint32_t PLAT_MCI_NOTIFY_FAILURE = 0x8;

// Errors.
inline constexpr uint32_t PLAT_MCIERR_BASE = 256;
inline constexpr uint32_t PLAT_MCIERR_INVALID_DEVICE_ID = PLAT_MCIERR_BASE + 1;
inline constexpr uint32_t PLAT_MCIERR_UNRECOGNIZED_COMMAND = PLAT_MCIERR_BASE + 5;
inline constexpr uint32_t PLAT_MCIERR_HARDWARE = PLAT_MCIERR_BASE + 6;
inline constexpr uint32_t PLAT_MCIERR_INVALID_DEVICE_NAME = PLAT_MCIERR_BASE + 7;
inline constexpr uint32_t PLAT_MCIERR_DEVICE_NOT_READY = PLAT_MCIERR_BASE + 20;
inline constexpr uint32_t PLAT_MCIERR_OUTOFRANGE = PLAT_MCIERR_BASE + 26;
inline constexpr uint32_t PLAT_MCIERR_MISSING_PARAMETER = PLAT_MCIERR_BASE + 61;
inline constexpr uint32_t PLAT_MCIERR_INVALID_FILE = PLAT_MCIERR_BASE + 40;
inline constexpr uint32_t PLAT_MCIERR_FILE_READ = PLAT_MCIERR_BASE + 92;
inline constexpr uint32_t PLAT_MCIERR_NO_WINDOW = PLAT_MCIERR_BASE + 90;

// A TMSF time: track, minutes, seconds and frames, one byte each.
inline constexpr uint32_t platMciTmsf(uint32_t track, uint32_t minutes = 0, uint32_t seconds = 0,
                                      uint32_t frames = 0) {
  return (track & 0xFF) | ((minutes & 0xFF) << 8) | ((seconds & 0xFF) << 16) | ((frames & 0xFF) << 24);
}
inline constexpr uint32_t platMciTmsfTrack(uint32_t tmsf) { return tmsf & 0xFF; }

// Where a movie device puts its pictures (MCI_WINDOW): each frame as 16-bit
// pixels in the masks given with the window, rows top-down.
using PlatMciFrameSink = void (*)(void* user, const uint16_t* pixels, int width, int height, int pitch);

// What one command takes and gives; each command reads the fields its flags name.
struct PlatMciParams {
  PlatWindow* callback = nullptr;      // MCI_NOTIFY: where the notice goes
  const char* device_type = nullptr;   // MCI_OPEN with MCI_OPEN_TYPE
  uint16_t device_id = 0;              // MCI_OPEN: the new device
  uint32_t item = 0;                   // MCI_STATUS with MCI_STATUS_ITEM
  uint32_t value = 0;                  // MCI_STATUS: the answer
  uint32_t time_format = 0;            // MCI_SET with MCI_SET_TIME_FORMAT
  uint32_t from = 0;                   // MCI_PLAY with MCI_FROM
  uint32_t to = 0;                     // MCI_PLAY, MCI_SEEK with MCI_TO
  const char* element = nullptr;       // MCI_OPEN with MCI_OPEN_ELEMENT: the file
  PlatWindow* window = nullptr;        // MCI_WINDOW, MCI_BREAK with their HWND flags
  PlatMciFrameSink sink = nullptr;     // MCI_WINDOW: the pictures
  void* sink_user = nullptr;
  uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};  // MCI_WINDOW: red, green, blue
  int32_t rect[4] = {};                // MCI_PUT: left, top, width, height
  int virtual_key = 0;                 // MCI_BREAK with MCI_BREAK_KEY
};

// 0, or an MCI error. A play with MCI_NOTIFY posts PLAT_MM_MCINOTIFY to its
// window when it ends (SUCCESSFUL) or is cut short (ABORTED by a seek, stop
// or close; SUPERSEDED by another play).
uint32_t platMciSendCommand(uint16_t device, uint32_t command, uint32_t flags, PlatMciParams* params);
// The error's text into text (cut to size, always terminated); false, with a
// text that says so, for a code that is not an MCI error.
bool platMciGetErrorString(uint32_t error, char* text, int size);

// ---- The scripted disc (tests) ----

// A disc of `tracks` tracks is in the drive; 0 takes it out.
void platMciSetDisc(int tracks);
// The next `times` calls of `command` fail with `error` and change nothing.
void platMciInjectFault(uint32_t command, uint32_t error, int times);
struct PlatMciCall {
  uint16_t device;
  uint32_t command;
  uint32_t flags;
  PlatMciParams params;  // as sent; device_type and element are not kept
  uint32_t result;
};
// Every command since the last reset, in order.
std::vector<PlatMciCall> platMciCallLog();
// The play that is running ends as the drive ends it: its notice is posted
// when it asked for one. 1 when a play was running.
int platMciFinishPlay();
// No disc, no faults, no log, every device closed.
void platMciReset();
