// After the mission's end, every frame until the state changes: the end
// delay runs out, the win or loss animation plays (its last event opens the
// debrief), or, without one, the debrief opens at once.
#include "game/mission/Mission.h"
#include "game/mission/MissionCalls.h"
#include "game/settings/Settings.h"
#include "game/world/World.h"

void CMission::PlayDebrief() {
  MissionCalls& C = mission_calls;
  if (end_delay > 0) return;
  C.CWeather_Enable(0);
  if (end_anim) return;
  const std::string& name = won ? file_values.win_anim : file_values.loss_anim;
  bool animate = !name.empty();
  // A loss standing on an airstrip ends without the animation, unless the
  // mission asks for it there (or the jet flies on fake dynamics).
  const CVehicle* p = g_player_vehicle;
  if (!won && !file_values.loss_anim_on_runway && p && !p->fake_dynamics && p->surface_class == SURFACE_AIRSTRIP)
    animate = false;
  C.StopPlayingSounds();
  Animation* animation = animate ? C.qEffAnimFind(name.c_str()) : nullptr;
  if (animation) end_anim = C.qEffAnimActivate(animation);
  if (end_anim) return;
  ShowDebrief();
}

void CMission::ShowDebrief() {
  if (GetNetwork()) mission_calls.ShowAfterAction();
  else mission_calls.GoToDebrief();
}
