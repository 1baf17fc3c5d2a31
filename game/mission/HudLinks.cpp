// What the HUD, below the mission, reads of it through its tables.
#include "game/mission/HudLinks.h"

#include "game/hud/CHudInset.h"
#include "game/hud/CHudMapPage.h"
#include "game/hud/CHudTimer.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/vehicles/CameraViews.h"

void InstallHudLinks() {
  g_hud_countdown_calls.running = [] { return g_mission_timer.IsRunning(); };
  g_hud_countdown_calls.remaining = [] { return g_mission_timer.GetRemaining(); };
  g_hud_map_calls.mission_id = [] { return g_mission.GetMissionId(); };
  g_hud_inset_calls.set_window_camera_mode = SetWindowCameraMode;
  g_hud_inset_calls.get_window_camera_mode = GetWindowCameraMode;
  g_hud_inset_calls.view_current_objective = [] { g_mission.ViewCurrentObjective(); };
}
