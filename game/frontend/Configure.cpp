// The configure page and its state.
#include "game/frontend/Configure.h"

#include "app/shell/CQGameApp.h"
#include "game/settings/Settings.h"

CConfigureState g_configure_state;

namespace {

constexpr char kDialogFile[] = "dialog.qrd";
// "RESOLUTION" starts on the item of mode 3.
constexpr int kFirstResolutionItem = 1;
constexpr int kVolumeMax = 100, kVolumeStart = 67;
constexpr float kVolumeStep = 0.01f;

// The item shown when clicked is the one applied; the cycle then moves on.
void resolutionClick(CPageCycleButton* c) {
  if (const int mode = ConfigureItemVideoMode(c->index)) SetVideoMode(mode);
}
void driverClick(CPageCycleButton* c) { SetHWCardFlag(c->index == 0 ? 1 : 0); }

void setUpVolume(CTwoDSlider* s) {
  s->minimum = 0;
  s->maximum = kVolumeMax;
  s->step = kVolumeStep;
  s->SetValue(kVolumeStart);
}

}  // namespace

int ConfigureItemVideoMode(int item) {
  static const int kModes[] = {7, 3, 5, 6};
  return item >= 0 && item < 4 ? kModes[item] : 0;
}

CConfigureScreen::CConfigureScreen(int vmode)
    : CTwoDScreen(vmode),
      back(BackButtonClick),
      reset(PlainButtonClick),
      resolution(resolutionClick),
      driver(driverClick) {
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
  resolution.SetIndex(kFirstResolutionItem);
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

CTwoDScreen* CConfigureState::Build() { return new CConfigureScreen(GetVMode()); }

void PushConfigureState() {
  if (g_frontend.app) g_frontend.app->PushState(&g_configure_state, 0);
}
