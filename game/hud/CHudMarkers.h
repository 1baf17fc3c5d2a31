// The navigation markers: the mission's objectives, landing zones and
// waypoints, each with its world point, its range and bearing from the
// player's aircraft and the window camera's view of it. The objectives
// reader fills the list, the vehicle driver updates it every frame, the
// keys select one marker at a time, and the heading tape, the objective
// list page, the OBJECTIVES element and the window camera read it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/hud/CHudClip.h"
#include "qMath/qMath.h"

struct Node;

enum MarkerKind : int32_t { MARKER_PRIMARY = 0, MARKER_SECONDARY = 1, MARKER_LANDING = 2, MARKER_WAYPOINT = 3 };
enum : int32_t { HUD_MARKER_KINDS = 4, HUD_MARKER_SERIES = 100 };

// World units in nautical miles: the markers' ranges and the ILS lamp's.
inline constexpr float kHudUnitsToMiles = 0.005399568f;

// A mission objective as the markers see it. The mission's objective is
// built on this record and keeps it current; an objective marker's target
// points at it, so the markers read the objective as it stands now without
// calling up into the mission.
struct HudObjectiveFacts {
  bool invisible = false;
  bool primary = false;
  std::string lines[3];  // the name, the description; with INVISIBLE the first is the objective's own text
  // The INACTIVE nodes that were found.
  std::vector<Node*> inactive_nodes;
  // The view the window camera shows.
  bool has_view = false;
  bool moving_view = false;
  Node* view_node = nullptr;
  Vec3 view_position = {0, 0, 0};
  int32_t view_group = -1;
  Vec3 camera_position = {0, 0, 0};
  float zoom = 0.5f;
  bool fixed_zoom = false;
  bool awake = false;
  bool completed = false;
};

// A waypoint's own record.
struct HudWaypoint {
  Vec3 point = {0, 0, 0};
  std::string label;
};

struct CHudMarker {
  // The objective's facts (kinds 0, 1), the scene node (2) or the waypoint (3).
  const void* target = nullptr;
  HudWaypoint waypoint;
  int32_t active = 0;
  int32_t kind = 0;
  int32_t id = 0;
  int32_t selected = 0;
  std::string label;
  std::string description;
  float range = 0;    // nautical miles
  float bearing = 0;  // degrees, 0..360
  Vec3 position = {0, 0, 0};
  Node* nearest_node = nullptr;
  int32_t in_sight = 0;
  Vec3 view_from = {0, 0, 0};
  Vec3 view_angles = {0, 0, 0};
  int32_t target_count = 0;
  float radius = 0;
  float zoom = 0;
  int32_t fixed_zoom = 0;
  float caption_time = 0;
  // The OBJECTIVES element's widgets of the marker.
  CHudClipImage image;
  CHudClipText label_text;
  CHudClipImage frame;
  CHudClipImage bar;
  QVidRect bar_source = {};
  int32_t progress_shown = 0;
  // The remaining and total damage points of the health node's first
  // damage-triggered animation, told by the flying frame before each HUD
  // tick; health_known is false when it has none.
  bool health_known = false;
  float health = 0, health_maximum = 0;
  int32_t label_fresh = 1;
  int32_t display_new = 1;

  // The objective's facts as they stand (kinds 0 and 1); an empty record for
  // the other kinds.
  const HudObjectiveFacts& Facts() const;
  // The scene node whose damage-triggered animation gives the health bar.
  Node* HealthNode() const;
};

// The marker labels' look, filled by the OBJECTIVES element and the views.
struct HudMarkerDisplay {
  uint32_t label_color = 0;
  std::string font_face;
  int32_t font_height = 0, font_weight = 0;
  QVidRect marker_clip = {0, 0, 640, 480};  // right and bottom exclusive
  enum { ON_SCREEN, LEFT, RIGHT, UP, DOWN, FRAME, GOOD_BAR, WARN_BAR, DANGER_BAR, IMAGES };
  QImgImage* images[IMAGES] = {};  // the TARGET element's, not owned
  int32_t images_pending = 1;
};

class CHudMarkers {
 public:
  CHudMarkers();
  // Kinds 0 and 1 take an objective's facts (a HudObjectiveFacts), 2 a
  // scene node, 3 the waypoint's point (a Vec3). The new marker's index.
  int Add(int kind, const void* target, int active, const char* name);
  void Clear();
  void Sort();
  void Select(int id);
  // Landing zones and waypoints always; an objective while it is awake, not
  // completed, has a view and is not INVISIBLE.
  bool Selectable(int index) const;
  void Next();
  void Prev();
  void Reselect();
  void Update(int index);
  CHudMarker* Get(int index);
  int Count() const { return static_cast<int>(markers.size()); }
  // The index of the first selected marker, -1 for none.
  int SelectedIndex() const;
  float NearestLandingRange() const;

  std::vector<std::unique_ptr<CHudMarker>> markers;
  int32_t counters[HUD_MARKER_KINDS] = {};
  int32_t selection = 0;
  Node* camera = nullptr;
  int32_t camera_sought = 0;
  HudMarkerDisplay display;

 private:
  // Selects the first selectable index of [from, to) stepping by step.
  bool SelectIn(int from, int to, int step);
  void SelectIndex(int index);
  void UpdateObjective(CHudMarker& m);
  bool resort_ = false;
};

// The program's marker list.
CHudMarkers& HudMarkers();

// The first text line's label of a kind: "PRI %s", "SEC %s", "LZ %s" (or
// "LZ Runway"), "WP %s".
std::string HudMarkerLabel(int kind, const char* name);
// Range (nautical miles) and bearing (degrees) of a point from the player's.
void HudMarkerRangeBearing(const Vec3& point, const Vec3& player, float* range, float* bearing);

// CHudMarkers::Add on the program's list.
void HudAddMarker(int kind, const void* target, int active, const char* name);
void HudClearMarkers();
void HudSortMarkers();
void HudSelectMarker(int id);
void HudSelectNextMarker();
void HudSelectPrevMarker();
CHudMarker* HudGetMarker(int index);
int HudMarkerCount();
// The heading tape's view of the selected marker; false without one.
struct HudTapeMarker;
bool HudTapeSelectedMarker(HudTapeMarker* out);
