// Our MCI: the "cdaudio" device, with WinMM's command words, flags and
// error codes. There is no disc drive here, so the device opens and reports
// no disc. Tests put a scripted disc in it: a track count, failing commands,
// a log of the commands sent, and the notice a play posts when it ends.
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

// Flags.
inline constexpr uint32_t PLAT_MCI_NOTIFY = 0x1;
inline constexpr uint32_t PLAT_MCI_WAIT = 0x2;
inline constexpr uint32_t PLAT_MCI_FROM = 0x4;
inline constexpr uint32_t PLAT_MCI_TO = 0x8;
inline constexpr uint32_t PLAT_MCI_STATUS_ITEM = 0x100;
inline constexpr uint32_t PLAT_MCI_SET_TIME_FORMAT = 0x400;
inline constexpr uint32_t PLAT_MCI_OPEN_TYPE = 0x2000;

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

// A TMSF time: track, minutes, seconds and frames, one byte each.
inline constexpr uint32_t platMciTmsf(uint32_t track, uint32_t minutes = 0, uint32_t seconds = 0,
                                      uint32_t frames = 0) {
  return (track & 0xFF) | ((minutes & 0xFF) << 8) | ((seconds & 0xFF) << 16) | ((frames & 0xFF) << 24);
}
inline constexpr uint32_t platMciTmsfTrack(uint32_t tmsf) { return tmsf & 0xFF; }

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
  PlatMciParams params;  // as sent; device_type is not kept
  uint32_t result;
};
// Every command since the last reset, in order.
std::vector<PlatMciCall> platMciCallLog();
// The play that is running ends as the drive ends it: its notice is posted
// when it asked for one. 1 when a play was running.
int platMciFinishPlay();
// No disc, no faults, no log, every device closed.
void platMciReset();
