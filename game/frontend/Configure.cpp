// The configure page and its state.
#include "game/frontend/Configure.h"

#include <cstdio>

#include "app/shell/CQGameApp.h"
#include "game/settings/Settings.h"
#include "game/vehicles/CameraViews.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qRender/qRender.h"
#include "qVideo/qVideo.h"

// Runs the configure page and carries its display-mode choice through to the screen. A click on
// the resolution or driver item only stores the choice in the settings. The mode itself changes
// later, when ApplyChosenVideoMode compares the chosen mode with the running one, opens it and
// hands over to PrepareVideoMode for the render target and the black pages. The table of modes
// links both halves, as it turns items into modes and modes back into items.
CConfigureState g_configure_state;

namespace {

constexpr char kDialogFile[] = "dialog.qrd";
// The position is the item number of the resolution button: item 0 is mode 7, item 1 is mode 3. A
// reordering must follow the button's items.
constexpr int kVideoModes[] = {7, 3, 5, 6};
constexpr int kVolumeMax = 100, kVolumeStart = 67;
constexpr float kVolumeStep = 0.01f;

// The item a click moves to is the one applied, so the label always shows
// what is in effect: the display mode from the next flight on, the settings
// family at once.
void resolutionChosen(CPageCycleButton* c) { ChooseVideoMode(ConfigureItemVideoMode(c->index)); }
// Item 0 stands for flag 1 and item 1 for flag 0; the constructor maps the flag back the same way
// round.
void driverChosen(CPageCycleButton* c) { SetHWCardFlag(c->index == 0 ? 1 : 0); }

void setUpVolume(CTwoDSlider* s) {
  s->minimum = 0;
  s->maximum = kVolumeMax;
  s->step = kVolumeStep;
  s->SetValue(kVolumeStart);
}

}  // namespace

int ConfigureItemVideoMode(int item) { return item >= 0 && item < 4 ? kVideoModes[item] : 0; }

int ConfigureVideoModeItem(int mode) {
  for (int item = 0; item < 4; ++item)
    if (kVideoModes[item] == mode) return item;
  return 0;
}

CConfigureScreen::CConfigureScreen(int vmode)
    : CTwoDScreen(vmode),
      back(BackButtonClick),
      reset(PlainButtonClick),
      resolution(nullptr, resolutionChosen),
      driver(nullptr, driverChosen) {
  if (Load(kDialogFile, "CONFIGURE_DLG", 0)) {
    const struct {
      CTwoDButton* button;
      const char* name;
    } binds[] = {{&back, "BACK"},         {&reset, "RESET"},       {&resolution, "RESOLUTION"},
                 {&driver, "DRIVER"},     {&music, "MUSIC"},       {&effects, "EFFECTS"},
                 {&lighting, "LIGHTING"}, {&cd_volume, "CD_VOL"},  {&sfx_volume, "SFX_VOL"}};
    for (const auto& b : binds) BindButton(b.button, b.name);
  }
  setUpVolume(&cd_volume);
  setUpVolume(&sfx_volume);
  // The chosen mode is shown, not the running one, as a pick waits for the next flight and the two
  // can differ until then.
  resolution.SetIndex(ConfigureVideoModeItem(GetChosenVideoMode()));
  driver.SetIndex(GetHWCardFlag() ? 0 : 1);
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

CTwoDScreen* CConfigureState::Build() { return new CConfigureScreen(GetVMode()); }

void PushConfigureState() {
  if (g_frontend.app) g_frontend.app->PushState(&g_configure_state, 0);
}

namespace {

const char* modeName(int mode) {
  switch (mode) {
    case 3: return "320 x 240 doubled on 640 x 480";
    case 5: return "640 x 480";
    case 6: return "800 x 600";
    case 7: return "1024 x 768";
    default: return "of no size";
  }
}

}  // namespace

void PrepareVideoMode() {
  const ViewRect* display = GetDisplay();
  // The span buffer is opened only for the software renderer, with one line for each row of the
  // window.
  if (!qVidHardwareMode) qRndrHseOpen(GetWindow()->height);
  const QVidRect rect{display->left, display->top, display->right, display->bottom};
  qRndrSetTarget(qVidGetBackPixels(), &rect, display->depth, qVidGetBackPitch());
  qRndrSetStride(GetVStride());
  qRndrSetupAfterOpen();
  // Both pages of a flipping chain start black.
  const int old = qVidSetClearEnable(1);
  // Clearing is switched on for these calls whatever the setting was, and the old setting is put
  // back after them.
  qVidClearRender(nullptr);
  qVidClearBack(nullptr);
  qVidPresent(nullptr, nullptr, 1, 1);
  qVidClearBack(nullptr);
  qVidPresent(nullptr, nullptr, 1, 1);
  qVidSetClearEnable(old);
  if (qVidHardwareMode) std::printf("video: the Direct3D renderer on %s, display mode %d (%s)\n",
                                    qVidGetDriverDescription(), GetVMode(), modeName(GetVMode()));
  else std::printf("video: the software renderer, display mode %d (%s)\n", GetVMode(), modeName(GetVMode()));
  std::fflush(stdout);
}

void ApplyChosenVideoMode() {
  const int chosen = GetChosenVideoMode(), running = GetVMode();
  // With nothing to change, the HUD, the mode and both pages stay untouched.
  if (chosen == running) return;
  CloseHud();
  int opened = chosen;
  if (qVidSetMode(chosen) != 0) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "Display mode %d (%s) could not be opened; mode %d (%s) stays",
               chosen, modeName(chosen), running, modeName(running));
    opened = running;
    qVidSetMode(running);
  }
  // The mode that was really opened is set here, so after a failure the settings keep the running
  // one. The sizes below are asked for after this call.
  SetVideoMode(opened);
  qInMouseSetArea(GetDisplayWidth(), GetDisplayHeight());
  PrepareVideoMode();
}
