// The vehicle record that every room shares: a vehicle in the mission and,
// filled from a vehicle file, a vehicle type's prototype. Its list, the global
// vehicle pointers and the target references to vehicles.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qMath/qMath.h"

struct Node;

struct Animation;
struct CEnemyGenerator;
struct Contact;
struct QList;
struct QSndSound;
struct QSndVoice;
struct WeaponDef;

// VehicleState: live 0, AI-driven 1, remote 2, dead or inert 3.
enum : int32_t { VEHICLE_LIVE = 0, VEHICLE_AI = 1, VEHICLE_REMOTE = 2, VEHICLE_DEAD = 3 };
// VehicleMode, from the type key "mode"; a type without it is a tank.
enum : int32_t { MODE_JET = 0, MODE_HELI = 1, MODE_TANK = 2, MODE_SHIP = 3, MODE_WINGMAN = 4, MODE_PLANE = 5 };
// MovementDomain, derived from the mode.
enum : int32_t { DOMAIN_AIR = 0, DOMAIN_GROUND = 1, DOMAIN_SEA = 2 };
// VehicleTeam.
enum : int32_t { TEAM_NEUTRAL = 0, TEAM_ALLIED = 1, TEAM_ENEMY = 2, TEAM_ROGUE = 3 };
// SurfaceClass: what lies under the wheels.
enum : int32_t { SURFACE_UNPROBED = 0, SURFACE_AIRSTRIP = 1, SURFACE_GROUND = 2, SURFACE_DECK = 3, SURFACE_NONE = 4 };

// TargetRef kinds.
enum : int32_t { TARGET_VEHICLE = 0, TARGET_TAGGED = 1, TARGET_GROUND = 2, TARGET_SAM = 3, TARGET_JAMMER = 4 };
// What can be aimed at: a vehicle (kind 0, a CVehicle) or a ground object's
// scene node (kinds 1-4). The accessors read either alike.
struct TargetRef {
  int32_t kind = TARGET_VEHICLE;
  void* object = nullptr;

  Vec3 Position() const;
  Vec3 Velocity() const;  // zero for ground objects
  Matrix34 Orientation() const;
  bool IsDestroyed() const;
  ::Node* Node() const;
  int32_t Team() const;
  float HealthRatio() const;  // 0..1
  const char* DisplayName() const;
};

// Table sizes of the record. The vehicle file's reader refuses entries past
// them; the weapon numbers "wep_00".."wep_29" index the slots.
enum {
  VEHICLE_WEAPON_SLOTS = 30,
  VEHICLE_GUNS = 3,
  VEHICLE_PYLONS = 10,
  VEHICLE_STATIONS = 7,
  VEHICLE_PLATFORM_POINTS = 16,
  VEHICLE_COLLISION_POINTS = 15,
  VEHICLE_START_ANIMS = 10,
  VEHICLE_INJURE_ANIMS = 5,
  VEHICLE_SOUND_SLOTS = 7
};

// {radius squared, top, bottom} around a vehicle.
struct RangeCylinder {
  float radius_sq, top, bottom;
  // p relative to the vehicle.
  bool Contains(const Vec3& p) const { return p.x * p.x + p.z * p.z <= radius_sq && p.y >= bottom && p.y <= top; }
  void Widen(float r) {
    if (radius_sq < r * r) radius_sq = r * r;
    if (top < r) top = r;
    if (bottom > -r) bottom = -r;
  }
};

struct DestroyablePart {
  std::string part_name;
  Animation* animation;
  float value;
  Node* part_node;
  float remaining;
};

// One entry of the type's "guns": limits in radians, 0 when not given.
struct GunEntry {
  std::string part_name;
  float pitch_min, pitch_max, yaw_min, yaw_max;
};

// WeaponSlot flags.
enum : uint32_t { SLOT_MUZZLE_FLASH = 0x1, SLOT_USABLE = 0x4 };
struct WeaponSlot {
  WeaponDef* weapon;
  int32_t number;
  Node* flash_node;
  Node* second_node;
  uint32_t flags;
  float rounds;
  float next_fire_time;
  float fire_interval;
  float min_range_sq;  // range squared x 0.01
  float max_range_sq;
  QSndSound* shell_sound;
  int32_t shell_voice_id;
  int32_t gun_index;
};

struct GunMount {
  uint8_t kind;  // 0: the fire point comes straight from the gun node
  Matrix34 transform;
  Node* turret_node;
  Node* gun_node;
  Node* flash_node;
  Vec3 fire_direction;  // world, unit
  Vec3 aim_direction;   // vehicle-local, unit
  Vec3 fire_position;
  Vec3 muzzle_offset;  // gun-local
  Vec3 muzzle_position;
  Vec3 aim_point;
  float flash_value;
  float yaw_min, yaw_max, pitch_min, pitch_max;
  bool ready;
};

struct Pylon {
  Node* pylon_nodes[3];
  Node* store_nodes[3];
  WeaponDef* weapon;
  bool rack;
  int32_t rounds;
};

// The type's "jet_params".
struct JetParams {
  float roll_torque = 4;
  float pitch_torque = 2;
  float rudder_torque = 0.1f;
  float level_off_rate = 4;
  float return_rate = 1;
  float ang_momentum_damp = 5;
  Vec3 rec_moments_inertia = {0.8f, 0.6f, 1.3f};
  float fd_speed = 50;
  float thrust_factor = 0.963f;
  float veh_weight = 42500;
  float ref_area = 608;
  float max_pressure = 2200;
  float top_mach = 1.8f;
};

// What a vehicle copies from its type's prototype, from `id` on. Value
// initialisation ({}) zeroes it, as the type reader clears it first; the
// strings and arrays are the vehicle's own copies.
struct CVehicleFields {
  // Identity, type flags and AI working values.
  int32_t id;
  std::string node_name;
  std::string title;
  CEnemyGenerator* generator;
  std::vector<DestroyablePart> destroyable_parts;
  std::string engine_sound_name;  // empty: no engine sound
  std::string wind_sound_name;
  bool owns_node;
  float gravity;
  int32_t airborne;
  int32_t invincible;
  int32_t skidding;
  bool active;
  bool visible_to_player;
  bool hidden_from_sensors;
  bool smart;
  bool is_smart;
  bool turn_chosen, heading_reached;
  bool fixed_wing;
  bool unarmed;
  bool on_path;
  int32_t path_index;
  int32_t wingman_order;
  bool wingman_greeted, wingman_engaged;
  Vec3 wingman_point;
  float next_missile_time;
  float rearm_time;
  float random_heading;
  float attack_angle;
  float attack_angle_time;
  float loiter_time;

  // Ground, controls and systems.
  int32_t surface_class;
  float runway_exit_x, runway_exit_z;
  bool catapult_launched;
  bool rearm_pending;
  bool hook_ok, on_fury_strip, on_tagged_ground;
  bool is_fury;
  int32_t state;
  float drive_input, roll_input, tilt_input, pitch_input, yaw_input;
  float drive_control, roll_control, tilt_control, pitch_control, yaw_control;  // -1..1
  bool afterburner;
  bool speed_brake;
  float throttle_command;
  float throttle;
  bool flaps_down, gear_down;
  float airframe_condition;
  float flap_speed_limit, gear_speed_limit;
  bool gear_warned;
  int32_t level_off;
  float fuel_capacity, external_fuel, fuel_max, fuel;
  int32_t chaff_max, flares_max, chaff, flares;
  float next_decoy_time;

  // Kinematics.
  float pitch_rate, turn_rate, roll_rate;
  Vec3 rate_work;  // y: a helicopter's yaw_rate
  Quaternion orientation;
  Vec3 angular_momentum;
  Vec3 angular_velocity;
  Vec3 velocity;  // world units per second
  float side_speed, climb_speed, drive_speed;
  Vec3 move_work;
  float max_drive_speed, max_turn_rate;
  Vec3 contact_points[VEHICLE_COLLISION_POINTS];
  Vec3 contact_prev_points[VEHICLE_COLLISION_POINTS];
  int32_t collision_point_count;
  int32_t riding;
  Matrix34 matrix;
  Matrix34 platform_matrix;
  Matrix34 prev_matrix;
  Vec3 heading_dir;
  Vec3 forward, up;
  Vec3 last_heading_dir;
  Angles start_angles, angles;
  Vec3 platform_offset;
  Vec3 position;
  Vec3 target_offset;
  Vec3 target_point;
  uint8_t zone[4];
  Contact* contact_vehicles;
  Contact* contact_ceilings;
  Contact* contact_walls;
  Contact* contact_unused;
  int32_t contact_clear;

  // Weapons.
  int32_t fire_request;
  WeaponSlot* current_slot;  // one of this record's own weapon_slots
  WeaponSlot weapon_slots[VEHICLE_WEAPON_SLOTS];
  QSndSound* cannon_sound;
  int32_t cannon_voice_id;
  int32_t current_slot_index;
  const Vec3* lock_target_position;
  const Vec3* lock_target_velocity;
  TargetRef padlock_target;
  float padlock_lost_time;
  std::vector<GunEntry> guns;  // at most VEHICLE_GUNS
  int32_t gun_mount_count;
  GunMount gun_mounts[VEHICLE_GUNS];

  // Scene, health, AI and routes.
  Node* node;
  Node* platform_node;
  Node* shadow_node;
  float health_max, health;
  int32_t route_net;  // -1 for none
  int32_t route_node, route_next;
  int32_t ai_state, ai_home_state;
  std::string pending_target_name;
  TargetRef target;
  float ai_wake_time;
  float attack_time;
  float not_pursuit_dwell, pursuit_range_max_sq, pursuit_range_min_sq, flight_ceiling;
  RangeCylinder attack_zone, return_zone, activation_zone;
  float target_bias;
  Vec3 home_point;
  int32_t ai_disabled;
  int32_t ai_substate;
  Vec3 ai_point;
  int32_t fake_dynamics;
  int32_t team;
  int32_t group;
  int32_t start_anim_count, injure_anim_count;
  Animation* start_anims[VEHICLE_START_ANIMS];
  Animation* start_anim_runs[VEHICLE_START_ANIMS];
  std::string start_anim_node_name;
  Node* start_anim_node;
  float injure_thresholds[VEHICLE_INJURE_ANIMS];
  Animation* injure_anims[VEHICLE_INJURE_ANIMS];
  Animation* injure_anim_runs[VEHICLE_INJURE_ANIMS];
  TargetRef current_target;
  Node* healthy_node;
  Node* firepoint_node, *left_missile_node, *right_missile_node;
  int32_t missile_node_toggle;
  Pylon pylons[VEHICLE_PYLONS];

  // Parts, weapon selection, movement tuning.
  Node* control_surface_nodes[4];
  Node* contrail_nodes[6];
  Node* wake_node, *plow_node;
  int32_t loadout[VEHICLE_STATIONS];  // weapon number per station, -1 empty
  int32_t current_gun;
  int32_t selected_station;
  int32_t selected_station_aa, selected_station_ag;
  float surface_angles[6];
  float gear_position, flap_position;
  JetParams jet_params;
  int32_t mode;
  int32_t domain;
  float rates[2], turns[2], turn_damping, rate_damping[2], friction[3];
  int32_t platform_point_count;
  float mode_alt;
  Vec3 platform_points[VEHICLE_PLATFORM_POINTS];
  bool platform_contacts[VEHICLE_PLATFORM_POINTS];
  Vec3 collision_points[VEHICLE_COLLISION_POINTS];
  float mass, inv_mass, a_damping, collision_d[2];
  Node* morph_nodes[2];
  Node* track_nodes[6];
  Animation* node_anim;
  Animation* node_anim_run;
  Animation* node_anim_crash;

  // The network game's.
  bool net_respawn_pending;
  int16_t net_gun_fired, net_station_fired;  // index + 1, 0 for none
  Vec3 net_target_position;                  // last received
  Quaternion net_target_orientation;
  Vec3 net_aim_point;
  Vec3 net_gun_direction;
  int32_t net_launch_word;    // set only while a relayed launch runs
  int32_t net_counter_frame;  // video frame of the last fire-counter copy
  bool net_anim_done;

  // Weapons and damage.
  bool performance_cut;  // once, below a tenth of its health

  // Helicopters, tanks, ships and path followers.
  float tilt;  // a helicopter's nose tilt, radians
  // The four platform points under a tank: world position, vertical speed,
  // and whether the point is off the ground.
  Vec3 platform_world[4];
  float platform_speed[4];
  bool platform_airborne[4];
  // The path a vehicle follows while on_path; owned by whoever hands it over.
  const Vec3* path_points;
  int32_t path_point_count;
};

// A vehicle, or a type's prototype. Allocated on its own and never moved:
// the weapon layer keeps pointers to its position and target point.
// The aircraft parts that move, found by name under the vehicle's node when
// it is set up; null where the model lacks them.
enum {
  GEAR_CDOOR_01, GEAR_CDOOR_02, GEAR_CDOOR_03, GEAR_CGEAR, GEAR_LDOOR_01, GEAR_LDOOR_02, GEAR_LGEAR_01,
  GEAR_LGEAR_02, GEAR_RDOOR_01, GEAR_RDOOR_02, GEAR_RGEAR_01, GEAR_RGEAR_02, GEAR_PARTS
};
enum { FLAP_L, FLAP_R, FLAP_AILERON_L, FLAP_AILERON_R, FLAP_OFF_AILERON_L, FLAP_OFF_AILERON_R, FLAP_PARTS };
enum { VEHICLE_HEAT_SHIMMERS = 4 };
struct VehicleParts {
  Node* gear_on = nullptr;
  Node* gear_off = nullptr;
  Node* gear[GEAR_PARTS] = {};
  Node* flaps_on = nullptr;
  Node* flaps_off = nullptr;
  Node* flaps[FLAP_PARTS] = {};
  Node* flames = nullptr;
  Node* heat_shimmers[VEHICLE_HEAT_SHIMMERS] = {};
};

struct CVehicle : CVehicleFields {
  CVehicle() : CVehicleFields() {}
  CVehicle(const CVehicle&) = delete;
  CVehicle& operator=(const CVehicle&) = delete;

  // Not copied from the prototype.
  float sound_pitch_scale = 0.35f;
  float sound_volume_scale = 0.3f;
  std::string type_name;  // empty for a vehicle until set-up names it
  QSndVoice* voices[VEHICLE_SOUND_SLOTS] = {};
  CVehicle* locked_target = nullptr;  // network game: the player's target vehicle
  CVehicle* next = nullptr;           // in g_vehicle_list
  CVehicle* group_next = this;        // ring of the vehicles sharing a route net
  // 0 engine, 1 wind, 2 collision, 3 landing, 4 gun up, 5 gun down, 6 gun side.
  QSndSound* sound_slots[VEHICLE_SOUND_SLOTS] = {};
  VehicleParts parts;
};

// Copies every field from `id` up to the tail. The copy's current slot is its
// own slot of the same number, never the prototype's.
void CopyVehicleType(CVehicle* vehicle, const CVehicle* prototype);

// Every vehicle, linked through `next` in creation order. A walk keeps the
// cursor on the vehicle after the one visited, so that the visited one may be
// destroyed meanwhile.
struct VehicleList {
  CVehicle* first = nullptr;
  CVehicle* last = nullptr;
  int32_t count = 0;
  CVehicle* cursor = nullptr;
};
extern VehicleList g_vehicle_list;

void VehicleListAppend(CVehicle* vehicle);
// Unlinks it, first, last, count and cursor kept consistent; 0 when it was
// not in the list.
int VehicleListRemove(CVehicle* vehicle);
// The walk: the first vehicle (cursor on the second), then each next; null
// at the end.
CVehicle* VehicleWalkFirst();
CVehicle* VehicleWalkNext();

// Moves on whenever the list's members or their sides may have changed:
// what is kept by side (the AI's enemy candidates) is rebuilt when it has
// moved. Appending, removing and SetVehicleTeam move it; so does each frame
// of the vehicles and of the turrets (VehicleSidesMayHaveChanged), since a
// side written straight into a record between frames is not seen.
uint64_t VehicleSidesVersion();
void VehicleSidesMayHaveChanged();
void SetVehicleTeam(CVehicle* vehicle, int32_t team);

// The vehicle whose node is this node or, failing that, the nearest ancestor
// through each node's first parent; null when none.
CVehicle* FindVehicleByNode(Node* node);

// Every pointer of the shared records that names the vehicle, cleared: other
// vehicles' targets, current, padlock, lock and locked targets, the route
// ring, the global pointers and its entry in g_vehicle_refs.
void VehicleForgetReferences(CVehicle* vehicle);

// The references to a vehicle that other vehicles hold (targets, current,
// padlock, lock and locked targets), found before it goes so that they can
// be moved to the vehicle that takes its place.
struct VehicleReferenceSlots {
  std::vector<TargetRef*> refs;
  // A lock pointer and the member of the vehicle it pointed at: 0 position,
  // 1 target point, 2 velocity, 3 network aim point.
  std::vector<std::pair<const Vec3**, int>> points;
  std::vector<CVehicle**> vehicles;
};
VehicleReferenceSlots FindVehicleReferences(const CVehicle* vehicle);
void MoveVehicleReferences(const VehicleReferenceSlots& slots, CVehicle* to);

extern CVehicle* g_player_vehicle;
extern CVehicle* g_current_vehicle;  // driven by the controls
extern CVehicle* g_viewed_vehicle;   // followed by cameras and instruments
extern CVehicle* g_wingman_vehicle;
// Target references, kind 0, one per set-up vehicle; owns its TargetRefs.
extern QList* g_vehicle_refs;
// The mission's radar jammers: their references (kind 4, owned) and "healthy" nodes.
extern QList* g_jammer_refs;
extern QList* g_jammers;
// Empties a list of owned TargetRefs and frees it; null.
QList* FreeTargetRefs(QList* refs);
