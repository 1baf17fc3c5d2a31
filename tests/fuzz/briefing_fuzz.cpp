// The briefing section's reader on arbitrary node streams: the screen is
// built from the demo's section in one of two video modes, its script run for some
// frames with keys now and then, its gauge fed, and everything deleted.
// Texts stay within their sizes and the gauge within its ten frames.
// A few frames at the program's pace, then the clock jumps: waits end at
// once and a ticker types a letter a frame. Every frame redraws text, so
// the frames are few (600 took about a second an input).
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "game/frontend/Briefing.h"
#include "fuzz_screen.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void openOnce() { fuzzOpenScreenOnce("briefing fuzz", check); }

int g_frame = 0;
constexpr int kFrames = 40;
constexpr int kPacedFrames = 6;

void run(std::span<const uint8_t> bytes, const char* section, int vmode) {
  QRdrNode* root = qRdrNodeNew(QRDR_LIST, 1);
  if (qRdrRead(bytes, root) == 0) {
    qRdrFree(root);
    return;
  }
  qVidLockBack();
  const QVidRect r = {0, 0, qVidGetBackWidth(), qVidGetBackHeight()};
  qRndrSetTarget(qVidGetBackPixels(), &r, 16, qVidGetBackPitch());
  auto screen = std::make_unique<CBriefingScreen>(root, section, vmode);
  screen->next_key = [](int) { return g_frame % 7 == 6 ? 57 : 0; };
  screen->StartScript(0);
  for (g_frame = 0; g_frame < kFrames && screen->script_busy; ++g_frame) {
    screen->SetProgress(static_cast<float>(g_frame % 13) / 10.0f - 0.1f);
    if (g_frame == 5) screen->SetLabel("label");
    // Everything redrawn now and then; the script redraws what it changes.
    if (g_frame % 8 == 0) screen->MarkAllDirty();
    screen->Update(g_frame < kPacedFrames ? 0.05f : 2.0f);
    check(std::strlen(screen->message.Text()) < QTWOD_TEXT_SIZE);
    check(std::strlen(screen->prompt.Text()) < QTWOD_TEXT_SIZE);
    if (screen->gauge) check(screen->gauge->frame_count >= 0 && screen->gauge->frame_count <= BRIEFING_FRAMES_MAX);
  }
  qVidUnlockBack();
  screen.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  openOnce();
  std::span<const uint8_t> bytes(data, size);
  // The demo's section in one of two video modes' origins, by the input's
  // length: both for every input took twice the time for little more.
  run(bytes, "C1M1", size % 2 ? 7 : 5);
  return 0;
}
