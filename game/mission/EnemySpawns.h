// The enemies a mission adds while it is flown: the generators of
// "egen.qrd" that release vehicles from a base's door along a path onto route
// nets, the reinforcements kept around the player in instant action, and the
// assassins sent after a player gone rogue.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qMath/qMath.h"

struct Animation;
struct CVehicle;
struct Node;
struct QRdrNode;

enum : int32_t { DOOR_CLOSED = 0, DOOR_OPEN = 1, DOOR_OPENING = 2, DOOR_CLOSING = 3 };
enum : int32_t { GENERATOR_PICK_CYCLIC = 0, GENERATOR_PICK_RANDOM = 1 };

inline constexpr int kGeneratorMaxPathPoints = 99;

struct CEnemyGenerator {
  std::string name;
  Node* base_node = nullptr;
  Node* healthy_node = nullptr;  // "healthy" below the base, or null
  std::string vehicle_type;
  int32_t team = 0, group = 0;
  std::vector<Vec3> path;
  std::vector<int32_t> nets;
  int32_t pick_index = 0;
  std::string target_name;  // empty: none
  int32_t pick_mode = GENERATOR_PICK_CYCLIC;
  int32_t total = 0;
  int32_t remaining = 0;
  int32_t limit = 0;
  int32_t live = 0;
  float next_spawn_time = 0;
  float spawn_clock = 0;
  bool enabled = false;
  int32_t group_size = 1, group_counter = 0;
  float group_interval = 0, interval = 0;
  int32_t door_state = DOOR_CLOSED;
  Animation* open_anim = nullptr;
  Animation* close_anim = nullptr;
  bool spawn_failure_reported = false;

  // One frame of dt seconds: the clock, the door and the spawn.
  void Tick(float dt);
  // The vehicle released, or null when none could be made.
  CVehicle* Spawn();
  void OpenDoor();
  void CloseDoor();
};

// "egen.qrd" through the reader path; a missing file leaves no generator.
void LoadEnemyGenerators(const char* file);
// The same on a tree already read; `file` names it in reports.
void ReadEnemyGenerators(QRdrNode* root, const char* file);
void FreeEnemyGenerators();
void UpdateEnemyGenerators();
void ResetEnemyGenerators();
// Animation event 914 starts them; the load stops them.
void EnableEnemyGenerators(int on);
const std::vector<std::unique_ptr<CEnemyGenerator>>& EnemyGenerators();
CEnemyGenerator* FindEnemyGenerator(const char* name);
CEnemyGenerator* FindEnemyGeneratorOfNode(Node* node);
CEnemyGenerator* FindEnemyGeneratorAbove(Node* node);
void AddGeneratorSpawn(CEnemyGenerator* generator);
int GeneratorSpawnsLeft(CEnemyGenerator* generator);
// The door animations' callbacks (user: the generator); only the end of the
// sequences (value 0) moves the door.
void OnGeneratorDoorOpened(Animation* animation, void* user, int value);
void OnGeneratorDoorClosed(Animation* animation, void* user, int value);
// The names "%s_eg%d" count on from 0 across every generator of a mission.
int32_t GeneratorNameCounter();

// Instant action's reinforcements, built from the game options.
struct ReinforcementState {
  int32_t slot_count = 0;
  float ring_radius = 2000.0f;
  float min_altitude = 30.0f;
  float removal_distance = 3000.0f;
  float removal_distance_sq = 9000000.0f;
  int32_t name_counter = 1;
  float spread = kQMthPi;
  float interval = 0;
  float next_spawn_time = 0;
  int32_t type_count = 0;
  std::vector<CVehicle*> slots;
};
const ReinforcementState& Reinforcements();

// Called when the player goes rogue.
void SpawnAssassins(int count);
// The vehicle's generator has one live vehicle less.
void GeneratorLostVehicle(CVehicle* vehicle);
// Soil "opensesame" under a point: the door of the generator above it.
void OpenGeneratorDoorAbove(CVehicle* vehicle, Node* node);
