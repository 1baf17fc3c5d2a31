// Main frame window of the engine.
#include "app/shell/CQGameFrame.h"

#include <cstdio>

#include "app/shell/CQGameApp.h"
#include "platform/plat_file.h"
#include "platform/plat_paint.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlLog.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVideo.h"

namespace {

// Larger than any screen the program opens; keeps a bad header from asking
// for a huge allocation.
constexpr int kMaxBitmapSide = 8192;

// A missing file and an empty one both give an empty vector; qAppLoadBitmap turns either into an
// empty bitmap.
std::vector<uint8_t> readFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* f = platFopen(path, "rb");
  if (!f) return bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

// Keeps the top 5, 6 and 5 bits of the channels. Example: 255, 128, 0 gives 31, 32, 0 and so
// 0xFC00.
uint16_t rgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

QAppBitmap qAppLoadBitmap(const char* path) {
  QAppBitmap out;
  std::vector<uint8_t> bytes = readFile(path);
  QUtlByteReader r(bytes.data(), bytes.size());
  if (r.get_u16() != 0x4D42) return out;  // "BM"
  // Skips the file size and the two reserved words of the BMP file header, up to the pixel data
  // offset at byte 10.
  r.skip(8);
  uint32_t data_offset = r.get_u32();
  uint32_t header_size = r.get_u32();
  int32_t width = r.get_i32();
  int32_t height = r.get_i32();
  uint16_t planes = r.get_u16();
  uint16_t bits = r.get_u16();
  uint32_t compression = r.get_u32();
  // One ok() test covers the whole run of reads above. Headers longer than 40 bytes are accepted
  // too, because the pixels are found through data_offset and not by the header's end.
  if (!r.ok() || header_size < 40 || planes != 1 || bits != 24 || compression != 0) return out;
  // A negative height marks a BMP whose rows run top to bottom. It is widened before the negation
  // because the negative of INT32_MIN does not fit in 32 bits.
  bool top_down = height < 0;
  int64_t h = top_down ? -static_cast<int64_t>(height) : height;
  if (width <= 0 || width > kMaxBitmapSide || h <= 0 || h > kMaxBitmapSide) return out;
  // BMP rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes and is stored in
  // 16.
  size_t row_bytes = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  // The offset is compared first, so the subtraction cannot wrap below zero.
  if (data_offset > bytes.size() || row_bytes * static_cast<size_t>(h) > bytes.size() - data_offset) return out;

  out.width = width;
  out.height = static_cast<int>(h);
  out.pixels.resize(static_cast<size_t>(width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // Rows stored bottom-up are turned over here: at height 480, output row 0 reads stored row
    // 479.
    size_t source_row = static_cast<size_t>(top_down ? y : out.height - 1 - y);
    const uint8_t* row = bytes.data() + data_offset + row_bytes * source_row;
    uint16_t* dst = &out.pixels[static_cast<size_t>(y) * width];
    // BMP stores a pixel as blue, green, red, hence the offsets 2, 1, 0.
    for (int x = 0; x < width; ++x) dst[x] = rgb565(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
  }
  return out;
}

CQGameFrame::CQGameFrame(const char* name) {
  qUtlOpenLogs(name);
  qVidInitState();
}

CQGameFrame::~CQGameFrame() {
  // The window goes before the logs close, so a report made while it is destroyed still has a log
  // to go to.
  DestroyWindow();
  qUtlCloseLogs();
}

int CQGameFrame::OnCreate() {
  if (PlatFrameWnd::OnCreate() < 0) return -1;
  splash = qAppLoadBitmap(kQAppSplashPath);
  // A missing or damaged splash is reported but does not fail the creation; OnPaint then simply
  // draws nothing.
  if (splash.empty())
    qErrFileFault(kQAppSplashPath, platPathExists(kQAppSplashPath)
                                       ? "damaged (not a whole 24-bit bitmap): no splash shows while the game starts"
                                       : "missing: no splash shows while the game starts");
  qInMouseShutdown();  // no mouse device may survive from before the window
  return 0;
}

void CQGameFrame::OnDestroy() {
  PlatFrameWnd::OnDestroy();
  splash = QAppBitmap{};
}

void CQGameFrame::OnPaint() {
  if (qUtlIsRunning() || splash.empty()) return;  // the renderer owns the window
  int w = 0, h = 0;
  platWindowGetClientSize(GetSafeHwnd(), &w, &h);
  if (w > splash.width) w = splash.width;
  if (h > splash.height) h = splash.height;
  // The last argument is the row pitch in bytes, taken from the bitmap's full width even when a
  // smaller window shows fewer columns.
  platWindowPaint(GetSafeHwnd(), splash.pixels.data(), w, h, splash.width * 2);
}

void CQGameFrame::OnSize(int width, int height) {
  PlatFrameWnd::OnSize(width, height);
  if (qUtlIsRunning()) qVidUpdateWindowRect();
}

void CQGameFrame::OnMove(int x, int y) {
  PlatFrameWnd::OnMove(x, y);
  if (qUtlIsRunning()) qVidUpdateWindowRect();
}

// The state hears of the activation before the application's flag changes.
void CQGameFrame::OnActivate(int code, PlatFrameWnd* other, int minimized) {
  PlatFrameWnd::OnActivate(code, other, minimized);
  if (!app) return;
  if (CQGameState* current = app->GetCurrentState()) current->OnActivate(code);
  // Clearing the active flag sends CQGameApp::RunPass into its idle branch, so the state is
  // neither ticked nor changed until the window is activated again.
  if (code) {
    app->Activate();
    qInResume();
  } else {
    app->Deactivate();
    qInSuspend();
  }
}

int64_t CQGameFrame::OnMciNotify(int64_t wparam, int64_t lparam) {
  return app ? app->OnMciNotify(static_cast<int>(wparam), static_cast<int>(lparam)) : 0;
}
