// Compiled animations: the table of Animation records read from one
// animation file per mission, their lists bound to scene nodes, sounds and
// effects, and the calls that load, find and free them. The file is written
// by tools/qanim; qEffAnimFormat.h holds its layout.
#pragma once
#include <cstdint>

#include "qMath/qMath.h"

struct Node;
struct QSndSound;
struct Animation;

enum { QEFF_ANIM_NAME_SIZE = 32, QEFF_ANIM_FILE_NAME_MAX = 128 };

// Animation::state.
enum : uint8_t {
  QEFF_ANIM_IDLE = 1,
  QEFF_ANIM_RUNNING = 2,
  QEFF_ANIM_ENDED = 3,
  QEFF_ANIM_ENDED_MARKED = 4,
  QEFF_ANIM_INVALID = 5,  // never runs again
  QEFF_ANIM_RUNNING_MARKED = 6
};

// Animation::trigger_kind.
enum : uint8_t {
  QEFF_TRIGGER_HITS = 0,
  QEFF_TRIGGER_EFFECTS = 1,
  QEFF_TRIGGER_DAMAGE = 2,  // hits and effects
  QEFF_TRIGGER_NONE = 3,    // what the tool writes when no trigger kind is given
  QEFF_TRIGGER_ON_LOAD = 4
};

// Animation::flags.
enum : uint32_t {
  QEFF_ANIM_RANGE_TRIGGER = 0x2,
  QEFF_ANIM_NODE_FLAG_TRIGGER = 0x4,
  QEFF_ANIM_ZONE_TRIGGER = 0x8,
  QEFF_ANIM_WANTS_CALLBACK = 0x10,
  QEFF_ANIM_RESET_BEFORE_START = 0x20,
  QEFF_ANIM_RESTORING = 0x40,
  QEFF_ANIM_HAS_VELOCITY = 0x80,
  QEFF_ANIM_ROOT_ADDED = 0x100,
  QEFF_ANIM_KEEP_ROTATION = 0x200,
  QEFF_ANIM_REPORT_OVERRIDE = 0x400,
  QEFF_ANIM_REPORT = 0x800,
  QEFF_ANIM_RECORD_OVERRIDE = 0x1000,
  QEFF_ANIM_RECORD = 0x2000,
  QEFF_ANIM_RESTORED = 0x4000,
  QEFF_ANIM_COPY_TREE = 0x8000,
  QEFF_ANIM_RESTORE_STATES = 0x10000,
  QEFF_ANIM_TREE_COPIED = 0x20000
};

// AnimSequence::run_state.
enum : uint8_t { QEFF_SEQ_READY = 0, QEFF_SEQ_IN_EVENT = 1, QEFF_SEQ_FINISHED = 2, QEFF_SEQ_WAITING = 3 };
// AnimSequence::mode: restarts at the end of its data.
enum : uint8_t { QEFF_SEQ_MODE_REPEAT = 3 };

// Special node indices of events: the activation node and the root.
enum : int { QEFF_NODE_ACTIVATION = -200, QEFF_NODE_ROOT = -100 };

// List entries; pointers are bound at load, names always terminated.
struct AnimNodeState {
  char name[QEFF_ANIM_NAME_SIZE];
  Node* node;
  int32_t active;
  int32_t matrix_mode;
  float values[12];  // translation, rotation, scale; or a 3x4 matrix in matrix mode
};
struct AnimNodeRef {
  char name[QEFF_ANIM_NAME_SIZE];
  Node* node;
};
// Lights and sound nodes: created at load, named after the entry (a sound
// node's sound has the same name).
struct AnimCreatedNode {
  char name[QEFF_ANIM_NAME_SIZE];
  Node* node;
  int32_t in_world;
};
struct AnimSoundRef {
  char name[QEFF_ANIM_NAME_SIZE];
  QSndSound* sound;
};
struct AnimEffectRef {
  char name[QEFF_ANIM_NAME_SIZE];
  int32_t index;
};
enum : uint8_t { QEFF_PREREQ_ANIMATION = 1, QEFF_PREREQ_NODE = 2 };
enum { QEFF_PREREQ_NODE_NAME_SIZE = 28 };
struct AnimPrerequisite {
  int32_t optional;  // nonzero: counts toward the minimum; zero: required
  uint8_t kind;
  // Kind 1: the animation's name. Kind 2: the node's name (at most 27
  // characters, after the expected active value in the file).
  char name[QEFF_ANIM_NAME_SIZE];
  int32_t active;  // kind 2: the active value expected
  Animation* animation;
  Node* node;
};
struct AnimChildRef {
  char name[QEFF_ANIM_NAME_SIZE];  // the slot's name in the source
  int32_t end_with_parent;
  Animation* instance;
};

struct AnimSequence {
  char name[QEFF_ANIM_NAME_SIZE];
  uint8_t run_state;
  uint8_t mode;
  float seq_clock;    // seconds since the sequence start
  float event_clock;  // seconds since the last event began
  float loop_time;
  int16_t loop_count;
  uint8_t* current;  // into events
  uint8_t* events;   // event records as the file holds them (qUtlMalloc)
  uint32_t event_size;
  // Not in the file's record: the run state the file gave (0, or 3 waiting),
  // which every start gives the sequence again.
  uint8_t start_state;
  // An aim's frozen start (bit 0) and end (bit 1) points, kept here rather
  // than over the event's authored points so the next pass starts from those.
  uint8_t frozen_set;
  Vec3 frozen[2];
};

using QEffAnimCallback = void (*)(Animation* animation, void* user, int value);
using QEffAnimEndCallback = void (*)(Animation* animation, void* user);

struct Animation {
  char name[QEFF_ANIM_NAME_SIZE];
  char root_name[QEFF_ANIM_NAME_SIZE];
  Node* root;
  char trigger_name[QEFF_ANIM_NAME_SIZE];
  Node* trigger;
  Node* action_node;  // carries the per-frame callback; "_<name>"
  QEffAnimCallback callback;
  void* callback_user;
  Node* activation_node;
  Vec3 activation_position;
  Node* activation_target;
  Vec3 activation_vector;
  uint32_t flags;
  uint8_t state;
  uint8_t trigger_kind;
  uint8_t action_priority;
  uint8_t trigger_countdown;
  float range_min_sq;
  float range_max_sq;
  float end_delay;  // -99: never ends by itself, cannot restart while running or ended
  float clock;
  float damage_start;
  float damage_left;
  Vec3 velocity;
  AnimSequence* sequences;
  AnimSequence reset;
  // Counts as the file gives them; a list's entry 0 is a placeholder.
  uint8_t sequence_count;
  uint8_t node_state_count;
  uint8_t node_ref_count;
  uint8_t light_count;
  uint8_t sound_node_count;
  uint8_t sound_ref_count;
  uint8_t effect_ref_count;
  uint8_t prereq_count;
  uint8_t prereq_minimum;
  uint8_t child_count;
  AnimNodeState* node_states;
  AnimNodeRef* node_refs;
  AnimCreatedNode* lights;
  AnimCreatedNode* sound_nodes;
  AnimSoundRef* sound_refs;
  AnimEffectRef* effect_refs;
  AnimPrerequisite* prereqs;
  AnimChildRef* children;
  Animation* next_instance;
  // Run-time fields the file does not hold.
  Node* world_root;  // what a start added to the world (flag 0x100)
  QEffAnimEndCallback end_callback;  // once, when this run ends
  void* end_user;
  uint8_t resetting;  // a reset is under way: nothing may reset or end it again
};

struct AnimMessage {
  char text[QEFF_ANIM_NAME_SIZE];
  int32_t id;  // localised message number, 0 when it has none
};

// Settings the host makes before loading.
// The animation file, at most 128 characters (keyword AnimSetQBDFile); a
// longer name is refused (reported) and the old one kept: 0, or -1.
int qEffAnimSetFile(const char* path);
// The world that receives the created light and sound nodes and the roots
// added at a start.
void qEffSetWorld(Node* world);
Node* qEffGetWorld();
void qEffSetCopyNodeTrees(int on);
void qEffSetAnimEnabled(int on);

// Reads the named file into the table and binds every record: 0, or -1 (the
// mission then runs without animations, and nothing the binding made is left).
int qEffAnimLoad();
// At mission load: unless loaded, loads; then makes each record's action
// node, saves its node states and starts the animations of trigger kind 4.
// The file name argument is not used. 0, or -1 when nothing was loaded.
int qEffAnimLoadAll(const char* file_name);
// At mission unload: every record and instance with its lists, the nodes
// made for it, the table and the messages.
void qEffAnimFreeAll();
int qEffAnimIsLoaded();

// The first record (entry 0 excluded) of that exact name, or null.
Animation* qEffAnimFind(const char* name);
// The next record after `after` (null: from the start) whose flags ask for
// the game callback, or null.
Animation* qEffAnimNextWithCallback(Animation* after);
Node* qEffAnimGetNode(Animation* animation);

// The table as loaded: entry 0 is a placeholder.
Animation* qEffAnimTable();
int qEffAnimCount();
const AnimMessage* qEffAnimMessage(int index);
int qEffAnimMessageCount();

// Per-animation steps that the start, stop and reset calls share.
// Saves the current state of every node of the node-state list.
void qEffAnimSaveNodeStates(Animation* animation);
// The action node "_<name>" at the record's priority; null when the pool is full.
Node* qEffAnimCreateActionNode(Animation* animation);
// Binds the node references (and node-state names) below root: 0, or -1
// with the missing name reported.
int qEffAnimBindNodes(Animation* animation);

// The per-frame callback of a running animation's action node.
void qEffAnimTick(Node* action_node);

// Starts: each returns the instance that runs, or null when refused. The
// public forms record the start; the underscored twins do not.
Animation* _qEffAnimActivate(Animation* animation, Node* node, float vx, float vy, float vz);
Animation* qEffAnimActivate(Animation* animation, Node* node, float vx, float vy, float vz);
Animation* _qEffAnimActivateAt(Animation* animation, Node* node, float px, float py, float pz, float rx, float ry,
                               float rz, float vx, float vy, float vz);
Animation* qEffAnimActivateAt(Animation* animation, Node* node, float px, float py, float pz, float rx, float ry,
                              float rz, float vx, float vy, float vz);
// Activation node = reference, activation position = offset (null: zero).
Animation* _qEffAnimActivateRelative(Animation* animation, Node* node, Node* reference, const Vec3* offset,
                                     const Vec3* velocity);
Animation* qEffAnimActivateRelative(Animation* animation, Node* node, Node* reference, const Vec3* offset,
                                    const Vec3* velocity);
Animation* _qEffAnimActivateTargeted(Animation* animation, Node* node, Node* reference, const Vec3* position,
                                     Node* target, const Vec3* vector);
Animation* qEffAnimActivateTargeted(Animation* animation, Node* node, Node* reference, const Vec3* position,
                                    Node* target, const Vec3* vector);

// Stopping and ending.
// Runs the reset sequence and returns the animation to idle: 0, or -1.
int _qEffAnimReset(Animation* animation, Node* node, int restore);
// Reset with restore, recorded.
void qEffAnimStop(Animation* animation, Node* node);
// Ends a running animation after its end delay.
void qEffAnimEnd(Animation* animation);
// Ends every animation and instance, with the end-immediately flag set to
// `immediate` meanwhile.
void qEffAnimEndAll(int immediate);
// A mission restart: everything ends at once and is stopped; with restart,
// the idle ones reset (flag 0x20) and those of trigger kind 4 start again.
void qEffAnimResetAll(int restart);
// Registers the damage handlers of trigger kinds 0, 1 and 2 on the trigger
// node, and takes them off again when the animation is freed.
void qEffAnimSetDamageTrigger(Animation* animation);
void qEffAnimClearDamageTrigger(Animation* animation);

// Game hooks.
// Called with (animation, user, 0) when the sequences have all finished and
// with a game-callback event's value; set on the animation and its instances.
void qEffAnimSetCallback(Animation* animation, QEffAnimCallback callback, void* user);
// Called once when this run (the handle a start returned) ends, is stopped
// or reset; a later run of the same instance does not call it.
void qEffAnimSetEndCallback(Animation* running, QEffAnimEndCallback callback, void* user);
// Damage points left and the starting points; 0 for a null animation.
float qEffAnimGetHealth(Animation* animation);
float qEffAnimGetMaxHealth(Animation* animation);
// The viewer that range and zone triggers and conditions test.
void qEffSetViewerPosition(const Vec3* position);
// A zone set (count byte, up to three ids); ignored with a count of 0 or
// above 3, or when a listed id is 255.
void qEffSetViewerZones(const uint8_t zones[4]);
// The level conditional events compare with: 2 when a 3D accelerator
// renders, 0 for the software renderer.
void qEffSetDisplayLevel(int level);
int qEffGetDisplayLevel();
