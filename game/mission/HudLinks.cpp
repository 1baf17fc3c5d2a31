// What the HUD, below the mission, reads of it through its tables.
#include "game/mission/HudLinks.h"

#include "game/hud/CHudInset.h"
#include "game/hud/CHudMapPage.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudTimer.h"
#include "game/mission/Mission.h"
#include "game/mission/MissionTimer.h"
#include "game/vehicles/CameraViews.h"

// The HUD calls these functions whenever it needs a value, so each answer reflects the mission and
// timer at that moment and no second installation is needed when the mission changes.
void InstallHudLinks() {
  g_hud_countdown_calls.running = [] { return g_mission_timer.IsRunning(); };
  g_hud_countdown_calls.remaining = [] { return g_mission_timer.GetRemaining(); };
  g_hud_map_calls.mission_id = [] { return g_mission.GetMissionId(); };
  // The navigation markers as the map draws them.
  g_hud_map_calls.marker_count = HudMarkerCount;
  g_hud_map_calls.marker = [](int index, HudMapMarker* out) {
    const CHudMarker* m = HudGetMarker(index);
    // An index without a marker leaves the output untouched.
    if (!m) return false;
    out->position = m->position;
    out->kind = m->kind;
    out->selected = m->selected;
    if (m->kind == HUD_MARKER_PRI || m->kind == HUD_MARKER_SEC) {
      const HudObjectiveFacts f = m->Facts();
      // A primary or secondary objective is live while it is awake, not completed and has a view;
      // markers of other kinds count as live without a test.
      out->live = f.awake && !f.completed && f.has_view;
    } else {
      out->live = 1;
    }
    return true;
  };
  g_hud_inset_calls.set_window_camera_mode = SetWindowCameraMode;
  g_hud_inset_calls.get_window_camera_mode = GetWindowCameraMode;
  g_hud_inset_calls.get_selected_window_camera_mode = GetSelectedWindowCameraMode;
  g_hud_inset_calls.view_current_objective = [] { g_mission.ViewCurrentObjective(); };
}
