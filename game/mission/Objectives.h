// The mission's objectives: what "objectives.qrd" sets for the whole mission,
// and the objectives themselves, each a small state machine that wakes,
// naps, sleeps and completes by its timers, its nodes and vehicles, and the
// other objectives' events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/hud/CHudMarkers.h"
#include "qMath/qMath.h"

struct CVehicle;
struct Node;
struct QRdrNode;
struct QSndSound;

enum ObjectiveState : int32_t { OBJ_DORMANT = 0, OBJ_AWAKE = 1, OBJ_NAPPING = 2, OBJ_DONE = 3 };
enum ObjectiveOutcome : int32_t {
  OUTCOME_NONE = 0,
  OUTCOME_LOST = 1,
  OUTCOME_WON = 2,
  OUTCOME_INSTANTWIN = 3,
  OUTCOME_INSTANTLOSS = 4
};

// The mission has 25 slots; the file fills at most 24 of them.
inline constexpr int kObjectiveSlots = 25;
inline constexpr int kMaxObjectives = 24;
// Wake lists hold at most six objectives; -1 ends a shorter one.
inline constexpr int kWakeListSize = 6;
inline constexpr int kInactiveKeys = 100;
inline constexpr int kMarkerKeys = 10;
inline constexpr int kPlayerStations = 7;
// A group view picks its vehicle anew after this many frames.
inline constexpr int kViewRepickFrames = 60;

// An animation named by the file, found when it is started (the animations
// load after the objectives), on the named node when there is one.
struct ObjectiveAnim {
  std::string name;
  std::string node;  // empty: no node
};

// The fields the navigation markers read (the flags, texts, INACTIVE nodes
// and view) are the base's.
class CObjective : public HudObjectiveFacts {
 public:
  // An objective is awake until its file or its links say otherwise.
  CObjective() { awake = true; }

  // The objective's number in the file (1-based); 0 for an unused slot.
  int32_t number = 0;
  // From the file.
  bool end_timer = false;
  ObjectiveOutcome outcome = OUTCOME_NONE;
  std::string image;
  // Indices into the mission's objectives; -1 for none.
  int32_t tick_depends_on = -1;
  int32_t wake_on_complete[kWakeListSize] = {-1, -1, -1, -1, -1, -1};
  int32_t wake_on_sleep[kWakeListSize] = {-1, -1, -1, -1, -1, -1};
  int32_t sleep_on_complete = -1;
  int32_t nap_on_complete = -1;
  float nap_on_complete_length = 0;
  int32_t make_primary = -1;
  int32_t hide_obj = -1;

  // DEDG: at most `dedg_limit` live vehicles of the group remain.
  int32_t dedg_group = 0;
  int32_t dedg_limit = -1;
  std::string dedg_generator;
  // TRAVELERS: a node, or `travel_needed` vehicles of a group, left (or
  // with APPROACHING entered) the radius around the target.
  bool has_travelers = false;
  Node* traveler_node = nullptr;
  int32_t traveler_group = -1;
  bool approaching = false;
  Node* travel_target_node = nullptr;
  Vec3 travel_target = {0, 0, 0};
  float travel_radius = 0;
  int32_t travel_needed = 1;
  bool delete_on_success = false;
  int32_t arrived = 0;
  // The group's vehicles already in the arrived count, by id: each counts once.
  std::vector<int32_t> arrived_ids;

  float reset_timer = 0;
  float wake_time = -1;
  float nap_after = -1;
  float nap_length = -1;
  float end_time = -1;
  std::string wakeup_generator;
  ObjectiveAnim wake_anim, sleep_anim;
  QSndSound* wakeup_sound = nullptr;
  QSndSound* completed_sound = nullptr;
  QSndSound* wakeup_debrief_sound = nullptr;
  QSndSound* completed_debrief_sound = nullptr;
  // The countdown on completion: TIMER_ADJUST, or ADJUST_TIMER_WHEN_I_COMPLETE.
  bool timer_set = false;
  bool timer_adjust = false;
  float timer_value = 0;

  // The rest of the view the window camera shows.
  int32_t view_vehicle_id = -1;  // the tracked vehicle, found by id: it may be freed
  int32_t repick_counter = kViewRepickFrames;
  bool view_from_given = false;
  bool view_angles_given = false;
  Vec3 camera_angles = {0, 0, 0};  // radians
  std::string view_animation;
  QSndSound* read_sound = nullptr;

  // Working values.
  ObjectiveState state = OBJ_AWAKE;
  float state_timer = 0;
  bool not_counted = true;

  // INACTIVE: true when every found node is inactive (false without one).
  bool AllNodesInactive() const;
  // DEDG: the group's live vehicles (and its generator's spawns to come)
  // are at most the limit.
  bool GeneratorDepleted();
  // TRAVELERS.
  bool TravelersArrived();
};

// The player's station weapons and their counts (-1: the weapon's own).
struct StationWeapon {
  int32_t weapon = 0;
  int32_t count = -1;
};

// One of the player's launch points.
struct MissionLaunchEntry {
  std::string name;
  std::vector<std::string> healthy, start;
  std::string lz;
};

// The player's initial placement.
struct PlayerInit {
  bool given = false;
  std::string animation;
  Vec3 position = {0, 0, 0};
  Vec3 angles = {0, 0, 0};  // radians
  float value_a = 0;
  float value_b = 0;  // the file's value x 0.1
  float value_c = 1.0f;
};

// A map position marker.
struct MissionMarker {
  std::string description;
  Vec3 position = {0, 0, 0};
};

// The mission-wide values of "objectives.qrd", in the order read.
struct MissionFileValues {
  int32_t use_fury = 0;
  QSndSound* objectives_won_sound = nullptr;
  QSndSound* objectives_lost_sound = nullptr;
  std::vector<MissionLaunchEntry> launch;
  // "struct": the weapons room has a function of the same name.
  struct StationWeapon weapons[kPlayerStations] = {{0, -1}, {2, -1}, {4, -1}, {7, -1}, {8, -1}, {5, -1}, {6, -1}};
  int32_t player_loadout = 1;
  Vec3 wander_centre = {0, 0, 0};
  float wander_radius_sq = 0;
  std::vector<std::string> radar_jammers;
  PlayerInit player_init;
  std::string win_anim, loss_anim;
  int32_t loss_anim_on_runway = 0;
  std::vector<MissionMarker> markers;
};

// The live vehicles of a group that are not the player's; with remember, the
// last of them in the vehicle list is written there.
int CountGeneratorVehicles(int group, CVehicle** remember = nullptr);

// The remaining and total damage points of the first damage-triggered
// animation on the node; false (both 0) when it has none.
bool GetNodeHealth(Node* node, float* health, float* maximum);
// The window camera's view of a navigation marker, every frame it is shown:
// its description for the first seconds of its caption, then its label, in
// the inset; the camera at the marker's viewpoint, zoomed on a marker with
// a target. The flag is not used.
struct CHudMarker;
void ApplyObjectiveCameraView(CHudMarker* marker, int flag, Node* camera);
class CMission;
// The HUD's navigation markers for the objectives just read: the visible
// objectives, the named launch entries' landing zones and the waypoints;
// the first primary selected.
void AddNavigationMarkers(CMission& mission);

// Collapses a text the way objective texts are shown: leading newlines go,
// every further newline becomes a space unless a space stands beside it.
std::string CollapseObjectiveText(const char* text);
