// The speed box's, the lives counter's and the target boxes' free calls on
// the program's HUD; each does nothing while the HUD is down.
#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "qSound/qSound.h"

namespace {
CHudView* currentView() {
  CHud& hud = HudInstance();
  return hud.initialised ? hud.current_view : nullptr;
}
}  // namespace

void HudSetSpeed(int speed_kmh, int throttle_percent, float) {
  if (CHudView* v = currentView()) v->GetSpeed()->SetSpeed(speed_kmh, throttle_percent);
}

void HudSetLives(int count) { HudInstance().lives.SetCount(count); }

void HudAddTarget(TargetRef* target) {
  if (CHudView* v = currentView()) v->GetTargets()->AddTarget(target);
}

void HudSetLockedTarget(TargetRef* target) {
  CHud& hud = HudInstance();
  CHudView* v = currentView();
  if (!target) {
    // No lock (or a new station): the next lock is a new one.
    hud.locked_given = nullptr;
    if (v) v->GetTargets()->last_locked = nullptr;
    return;
  }
  if (!v) return;
  if (target->object != hud.locked_given) {
    hud.locked_given = target->object;
    if (g_hud_inset_mode != HUD_INSET_MODE_NONE) {
      HudHideInsetFrame();
      HudSetInsetMode(HUD_INSET_TARGET);
      if (QSndSound* beep = qSndFind("snd_brief_beep")) qSndPlay(beep, 1.0f);
    }
  }
  v->GetTargets()->SetLocked(target);
}

void HudScaleLockedTarget() {
  CHud& hud = HudInstance();
  if (CHudView* v = currentView())
    if (hud.active) v->GetTargets()->ScaleLocked();
}

namespace {
char g_status_text[QTWOD_TEXT_SIZE];
}  // namespace

void HudPrintStatus(const char* text) { qTwoDCopyText(g_status_text, text ? text : ""); }
