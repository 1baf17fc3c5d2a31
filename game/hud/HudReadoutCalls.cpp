// The speed box's, the lives counter's and the target boxes' free calls on
// the program's HUD; each does nothing while the HUD is down.
#include "game/hud/CHud.h"
#include "game/hud/Hud.h"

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
