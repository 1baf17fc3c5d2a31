// CQMciPlayer: a movie played by the MCI movie device in the owner window,
// and the stretch of a frame onto the back buffer that both players use.
#include <algorithm>
#include <string>

#include "platform/plat_mci.h"
#include "qError/qError.h"
#include "qFMV/qFMV.h"

// Each target pixel takes the nearest earlier source pixel, with no blending. The rectangle is
// clipped to the back buffer before the scale is worked out, so one that hangs over an edge shows
// the whole frame squeezed into its visible part, not a cropped frame. Both pitches are in bytes.
void qFmvShowFrame(const uint16_t* pixels, int width, int height, int pitch, const QVidRect* rect) {
  if (!pixels || width <= 0 || height <= 0) return;
  qVidLockBack();
  uint16_t* back = qVidGetBackPixels();
  const int bw = qVidGetBackWidth(), bh = qVidGetBackHeight(), bpitch = qVidGetBackPitch();
  QVidRect r = rect ? *rect : QVidRect{0, 0, bw, bh};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, bw);
  r.bottom = std::min(r.bottom, bh);
  if (back && r.right > r.left && r.bottom > r.top) {
    const int dw = r.right - r.left, dh = r.bottom - r.top;
    std::vector<int> column(static_cast<size_t>(dw));
    // The source column for each x is worked out once and reused for every row. With width 320 and
    // dw 640, x = 639 gives 319, so the index stays below width.
    for (int x = 0; x < dw; ++x) column[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * width / dw);
    for (int y = 0; y < dh; ++y) {
      // The division comes before the pitch, so the offset is a whole number of rows: y = 3,
      // height 240 and dh 480 give row 1.
      const uint16_t* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                              int64_t{y} * height / dh * pitch);
      uint16_t* dst = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(back) + int64_t{r.top + y} * bpitch) + r.left;
      for (int x = 0; x < dw; ++x) dst[x] = src[column[static_cast<size_t>(x)]];
    }
  }
  // Reached with nothing drawn too, so the lock is released on every path that took it.
  qVidUnlockBack();
  qVidPresent(nullptr, nullptr, 1, 1);
}

CQMciPlayer::CQMciPlayer(const char* name, PlatWindow* owner) : window(owner), file_name(name ? name : "") {}

CQMciPlayer::~CQMciPlayer() = default;

void CQMciPlayer::SetDestRect(const QVidRect* rect) {
  if (!rect) return;
  dest = *rect;
  flags |= kDestRectSet;
}

// The device calls this with the `this` that Play gave it as sink_user, so the player must stay in
// place while the device is open.
void CQMciPlayer::DrawFrame(void* self, const uint16_t* pixels, int width, int height, int pitch) {
  auto* p = static_cast<CQMciPlayer*>(self);
  qFmvShowFrame(pixels, width, height, pitch, (p->flags & kDestRectSet) ? &p->dest : nullptr);
}

// Sends open, window, destination, break key and play in that order and gives up at the first that
// fails, returning ReportError's 0. A failure after the open leaves device_id set, so Stop can
// still close the device.
int CQMciPlayer::Play(int from, int to, int repeat) {
  qVidFlipToGDI();
  PlatMciParams open;
  open.device_type = "MPEGVideo";
  open.element = file_name.c_str();
  const uint32_t open_flags = PLAT_MCI_OPEN_TYPE | PLAT_MCI_OPEN_ELEMENT | PLAT_MCI_WAIT;
  if (uint32_t e = platMciSendCommand(0, PLAT_MCI_OPEN, open_flags, &open)) {
    char text[128] = "";
    platMciGetErrorString(e, text, sizeof text);
    _qFmvMovieFault(file_name, text);
    return ReportError(e);
  }
  device_id = open.device_id;
  PlatMciParams win;
  win.window = window;
  win.sink = DrawFrame;
  win.sink_user = this;
  // DrawFrame copies pixels without converting them, so the device is given the display's own
  // colour masks.
  qVidGetPixelMasks(&win.masks[0], &win.masks[1], &win.masks[2]);
  if (uint32_t e = platMciSendCommand(device_id, PLAT_MCI_WINDOW, PLAT_MCI_DGV_WINDOW_HWND, &win)) return ReportError(e);
  if (flags & kDestRectSet) {
    PlatMciParams put;
    put.rect[0] = dest.left;
    put.rect[1] = dest.top;
    // The last two values are a width and a height: left 100 and right 740 give 640.
    put.rect[2] = dest.right - dest.left;
    put.rect[3] = dest.bottom - dest.top;
    if (uint32_t e = platMciSendCommand(device_id, PLAT_MCI_PUT, PLAT_MCI_DGV_PUT_DESTINATION, &put))
      return ReportError(e);
  }
  PlatMciParams brk;
  brk.virtual_key = 27;  // Escape
  brk.window = window;
  if (uint32_t e = platMciSendCommand(device_id, PLAT_MCI_BREAK, PLAT_MCI_BREAK_KEY | PLAT_MCI_BREAK_HWND, &brk))
    return ReportError(e);
  PlatMciParams play;
  uint32_t play_flags = PLAT_MCI_FROM | PLAT_MCI_WAIT;
  play.from = static_cast<uint32_t>(std::max(from, 0));
  // A negative `to` sends no end position, while a negative `from` was raised to 0.
  if (to >= 0) {
    play.to = static_cast<uint32_t>(to);
    play_flags |= PLAT_MCI_TO;
  }
  if (repeat == 1) play_flags |= PLAT_MCI_DGV_PLAY_REPEAT;
  if (uint32_t e = platMciSendCommand(device_id, PLAT_MCI_PLAY, play_flags, &play)) return ReportError(e);
  return 1;
}

// The close is sent even when the stop fails, and clearing device_id makes a second call do
// nothing.
int CQMciPlayer::Stop() {
  if (!device_id) return 0;
  if (uint32_t e = platMciSendCommand(device_id, PLAT_MCI_STOP, PLAT_MCI_WAIT, nullptr)) ReportError(e);
  if (uint32_t e = platMciSendCommand(device_id, PLAT_MCI_CLOSE, PLAT_MCI_WAIT, nullptr)) ReportError(e);
  device_id = 0;
  return 0;
}

// Returns 0 so that Play can hand it straight on as its own failure.
int CQMciPlayer::ReportError(uint32_t error) {
  char text[128];
  if (!platMciGetErrorString(error, text, sizeof text)) qErrReport(QERR_MISSING, __FILE__, __LINE__, "Unknown Error ID");
  else qErrReport(QERR_MISSING, __FILE__, __LINE__, "%s", text);
  return 0;
}
