// CD audio on the "cdaudio" MCI device: open with the CD_TRACKS names,
// seek and play a track once, repeated or to the disc's end, stop and close.
#include <cstdio>

#include "platform/plat_mci.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qSound/qSndInternal.h"
#include "qUtil/qUtlMemory.h"

namespace {

enum { MCI_TEXT_SIZE = 256 };

// 1, or 0 after the error line.
int mciOk(uint32_t code, int line) { return code == 0 ? 1 : qSndMciError(code, __FILE__, line); }

// For commands to the device already opened; PLAT_MCI_OPEN goes out directly with device 0, as
// there is no id before it succeeds.
uint32_t send(uint32_t command, uint32_t flags, PlatMciParams* p) {
  return platMciSendCommand(qsnd.cd_device, command, flags, p);
}

void resetPlay() {
  qsnd.cd_current = 1;
  qsnd.cd_end = 1;
}

// Elements count from 1 because slot 0 of a list holds its length. A bad element is reported and
// skipped, so the later ones are still read. Names are copied and belong to cd_names until
// qSndCdClose frees them.
void readNames(QRdrNode* tracks) {
  int n = _qSndElementCount(tracks);
  for (int i = 1; i <= n; ++i) {
    const QRdrNode* pair = &tracks->value.list[i];
    const char* name = _qSndStringAt(pair, 1);
    float number;
    if (_qSndElementCount(pair) != 2 || !name || !_qSndNumberAt(pair, 2, &number)) {
      qErrReport(QERR_DATA, __FILE__, __LINE__, "CD_TRACKS: element %d is not a track name and number", i);
      continue;
    }
    qsnd.cd_names.push_back(QSndCdTrack{qUtlStrDup(name), _qSndTruncClamp(number, 0, INT32_MAX, 0)});
  }
}

// The device opened but cannot play: it goes again.
int failOpen() {
  qSndCdClose();
  return 0;
}

}  // namespace

int qSndMciError(uint32_t code, const char* source_file, int line) {
  char text[MCI_TEXT_SIZE];
  platMciGetErrorString(code, text, MCI_TEXT_SIZE);
  std::fprintf(stderr, "%s(%d): MCIError [%s]\n", source_file ? source_file : "", line, text);
  return 0;
}

int qSndCdOpen(QRdrNode* tracks) {
  QSND_GUARD;
  // A device that is already open keeps its names; tracks is not read again.
  if (qsnd.cd_open) return 1;
  PlatMciParams open;
  open.device_type = "cdaudio";
  if (!mciOk(platMciSendCommand(0, PLAT_MCI_OPEN, PLAT_MCI_OPEN_TYPE, &open), __LINE__)) return 0;
  qsnd.cd_device = open.device_id;
  PlatMciParams present;
  present.item = PLAT_MCI_STATUS_MEDIA_PRESENT;
  if (!mciOk(send(PLAT_MCI_STATUS, PLAT_MCI_STATUS_ITEM | PLAT_MCI_WAIT, &present), __LINE__)) return failOpen();
  if (!present.value) return failOpen();  // no disc: nothing to say
  PlatMciParams format;
  format.time_format = PLAT_MCI_FORMAT_TMSF;
  // qSndCdPlayTrack passes its positions as TMSF values, so the format must be set before a track
  // is played.
  if (!mciOk(send(PLAT_MCI_SET, PLAT_MCI_SET_TIME_FORMAT | PLAT_MCI_WAIT, &format), __LINE__)) return failOpen();
  PlatMciParams count;
  count.item = PLAT_MCI_STATUS_NUMBER_OF_TRACKS;
  if (!mciOk(send(PLAT_MCI_STATUS, PLAT_MCI_STATUS_ITEM | PLAT_MCI_WAIT, &count), __LINE__)) return failOpen();
  qsnd.cd_tracks = static_cast<int32_t>(count.value);
  resetPlay();
  qsnd.cd_open = 1;
  if (tracks) readNames(tracks);
  return 1;
}

// The stop has to come before cd_open is cleared, or qSndCdStop would send nothing. A failed close
// command is reported, but the state is cleared all the same.
int qSndCdClose() {
  QSND_GUARD;
  qSndCdStop();
  if (qsnd.cd_device) {
    PlatMciParams none;
    mciOk(send(PLAT_MCI_CLOSE, PLAT_MCI_WAIT, &none), __LINE__);
    qsnd.cd_device = 0;
  }
  qsnd.cd_open = 0;
  for (QSndCdTrack& t : qsnd.cd_names) qUtlFree(t.name);
  qsnd.cd_names.clear();
  return 1;
}

int qSndCdStop() {
  QSND_GUARD;
  if (!qsnd.cd_open) return 0;
  PlatMciParams none;
  mciOk(send(PLAT_MCI_STOP, PLAT_MCI_WAIT, &none), __LINE__);
  // Leaving mode 5 here keeps a late notification from starting the track again.
  qsnd.cd_mode = 0;
  resetPlay();
  return 1;
}

int qSndCdPlayTrack(int track, int mode) {
  QSND_GUARD;
  // A TMSF time holds the track in one byte.
  if (!qsnd.cd_open || track < 1 || track > 255) return 0;
  PlatMciParams seek;
  seek.to = platMciTmsf(static_cast<uint32_t>(track));
  if (!mciOk(send(PLAT_MCI_SEEK, PLAT_MCI_TO | PLAT_MCI_WAIT, &seek), __LINE__)) return 0;
  resetPlay();
  qsnd.cd_current = track;
  // On a disc of 10 tracks, track 3 in mode 5 gets the end 4 and stops there. Track 10 gets 11,
  // past the last track, so the TO flag is left out below. Other modes get 11 whatever the track.
  qsnd.cd_end = (mode == 2 || mode == 5) ? qsnd.cd_current + 1 : qsnd.cd_tracks + 1;
  PlatMciParams play;
  play.callback = qsnd.window;
  play.from = platMciTmsf(static_cast<uint32_t>(qsnd.cd_current));
  play.to = platMciTmsf(static_cast<uint32_t>(qsnd.cd_end));
  // Without the WAIT flag the call does not block until the track ends; the end is announced to
  // the window given in callback.
  uint32_t flags = PLAT_MCI_NOTIFY | PLAT_MCI_FROM;
  if (qsnd.cd_end <= qsnd.cd_tracks) flags |= PLAT_MCI_TO;  // else to the end of the disc
  if (!mciOk(send(PLAT_MCI_PLAY, flags, &play), __LINE__)) return 0;
  qsnd.cd_mode = mode;
  return 1;
}

// Mode 5 repeats by playing the same track again when its end is reported. Results other than
// success, and messages from another device, do not restart it.
void qSndCdNotify(int flags, int device_id) {
  QSND_GUARD;
  if (qsnd.cd_open && qsnd.cd_mode == 5 && device_id == qsnd.cd_device &&
      static_cast<uint32_t>(flags) == PLAT_MCI_NOTIFY_SUCCESSFUL)
    qSndCdPlayTrack(qsnd.cd_current, 5);
}
