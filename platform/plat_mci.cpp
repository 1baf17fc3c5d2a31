// The "cdaudio" MCI device over a drive that is empty unless a test puts a
// scripted disc in it.
#include "platform/plat_mci.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/plat_faults.h"
#include "platform/plat_window.h"

namespace {

// The commands by which faults are injected.
enum class MciOp { Open, Close, Play, Seek, Stop, Set, Status, Other, Count };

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

struct Device {
  uint32_t time_format = 0;
  bool playing = false;
  PlatWindow* notify = nullptr;  // the running play's notice goes here
};

struct Drive {
  int tracks = 0;  // 0: no disc
  uint16_t next_id = 1;
  std::map<uint16_t, Device> devices;
  PlatFaults<MciOp> faults;
  std::vector<PlatMciCall> log;
};

std::mutex g_lock;
Drive g_drive;

using Guard = std::lock_guard<std::mutex>;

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

bool validTrack(uint32_t tmsf) {
  uint32_t t = platMciTmsfTrack(tmsf);
  return t >= 1 && static_cast<int>(t) <= g_drive.tracks;
}

uint32_t open(uint32_t flags, PlatMciParams* p) {
  if (!(flags & PLAT_MCI_OPEN_TYPE) || !p->device_type) return PLAT_MCIERR_MISSING_PARAMETER;
  if (strcasecmp(p->device_type, "cdaudio") != 0) return PLAT_MCIERR_INVALID_DEVICE_NAME;
  uint16_t id = g_drive.next_id++;
  if (g_drive.next_id == 0) g_drive.next_id = 1;
  g_drive.devices[id] = Device{};
  p->device_id = id;
  return 0;
}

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
  if (d.notify) post(id, d, PLAT_MCI_NOTIFY_SUPERSEDED);
  d.playing = true;
  d.notify = (flags & PLAT_MCI_NOTIFY) ? p->callback : nullptr;
  return 0;
}

uint32_t run(uint16_t id, uint32_t command, uint32_t flags, PlatMciParams* p) {
  if (command == PLAT_MCI_OPEN) return open(flags, p);
  auto at = g_drive.devices.find(id);
  if (at == g_drive.devices.end()) return PLAT_MCIERR_INVALID_DEVICE_ID;
  Device& d = at->second;
  switch (command) {
    case PLAT_MCI_CLOSE:
      interrupt(id, d);
      g_drive.devices.erase(at);
      return 0;
    case PLAT_MCI_STATUS:
      return status(flags, p);
    case PLAT_MCI_SET:
      if (flags & PLAT_MCI_SET_TIME_FORMAT) d.time_format = p->time_format;
      return 0;
    case PLAT_MCI_SEEK:
      if (!g_drive.tracks) return PLAT_MCIERR_DEVICE_NOT_READY;
      if ((flags & PLAT_MCI_TO) && !validTrack(p->to)) return PLAT_MCIERR_OUTOFRANGE;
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
  Guard lock(g_lock);
  PlatMciParams none;
  PlatMciParams* p = params ? params : &none;
  auto result = static_cast<uint32_t>(g_drive.faults.Enter(opOf(command)));
  if (!result) result = run(device, command, flags, p);
  PlatMciCall call{device, command, flags, *p, result};
  call.params.device_type = nullptr;
  g_drive.log.push_back(call);
  return result;
}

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
  };
  const char* found = nullptr;
  for (const auto& t : texts)
    if (t.code == error) found = t.text;
  if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", found ? found : "Unknown MCI error.");
  return found != nullptr;
}

void platMciSetDisc(int tracks) {
  Guard lock(g_lock);
  g_drive.tracks = tracks > 0 ? tracks : 0;
}

void platMciInjectFault(uint32_t command, uint32_t error, int times) {
  Guard lock(g_lock);
  g_drive.faults.Inject(opOf(command), static_cast<int32_t>(error), times);
}

std::vector<PlatMciCall> platMciCallLog() {
  Guard lock(g_lock);
  return g_drive.log;
}

int platMciFinishPlay() {
  Guard lock(g_lock);
  for (auto& [id, d] : g_drive.devices)
    if (d.playing) {
      post(id, d, PLAT_MCI_NOTIFY_SUCCESSFUL);
      return 1;
    }
  return 0;
}

void platMciReset() {
  Guard lock(g_lock);
  g_drive = Drive{};
}
