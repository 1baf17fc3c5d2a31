// Activation records: every start and stop of an animation, kept for saved
// games and passed to the host's activation callback as it happens; their
// replay; and the three save chunks of the animations (qEffAnimSave.cpp).
#pragma once
#include <cstdint>

#include "qEffect/qEffAnim.h"

struct QSaveContext;

enum : int32_t {
  QEFF_ACTIVATE_AT = 1,        // position, rotation, velocity
  QEFF_ACTIVATE_NODE = 2,      // velocity
  QEFF_ACTIVATE_RELATIVE = 3,  // reference node index, offset, velocity
  QEFF_ACTIVATE_TARGETED = 4,  // reference node index, position, target node index, vector
  QEFF_ACTIVATE_RESET = 5
};

// The first size of the table; it doubles whenever it is full.
enum { QEFF_ACTIVATION_TABLE_SIZE = 1000, QEFF_ACTIVATION_NUMBER_MASK = 0x00FFFFFF };

// One start or stop; also its saved form (80 bytes in a save).
struct ActivationRecord {
  int32_t kind;
  int32_t number;  // its index in the table, masked to 24 bits
  char animation[QEFF_ANIM_NAME_SIZE];
  int32_t node_index;  // the world file's index of the node it ran at; -1 or 0 none
  int32_t params[9];   // by kind; floats stored by their bits
};

// Called with each new record while reporting holds (for a network peer).
// The record is the caller's only until the next start or stop.
using QEffActivationCallback = void (*)(ActivationRecord* record);

// Switches the game sets once at start; each returns the previous value.
// Saving registers the three animation chunks at qEffInit (default on);
// recording keeps records in the table, reporting hands them to the
// callback (both default on; the game turns them off). An animation's flag
// 0x1000 makes its 0x2000 decide recording, 0x400 makes 0x800 decide reporting.
int qEffSetSaveEnabled(int on);
int qEffSetRecordActivations(int on);
int qEffSetReportActivations(int on);
// Returns the previous callback; null switches reporting to nobody.
QEffActivationCallback qEffSetActivationCallback(QEffActivationCallback callback);

// Called by the public start and stop forms. Each returns the new record,
// or null when the animation is neither recorded nor reported. A record
// that is only reported is not kept: it lives until the next call.
ActivationRecord* qEffRecordActivateAt(Animation* animation, Node* node, const Vec3& position, const Vec3& rotation,
                                       const Vec3& velocity);
ActivationRecord* qEffRecordActivate(Animation* animation, Node* node, const Vec3& velocity);
ActivationRecord* qEffRecordActivateRelative(Animation* animation, Node* node, Node* reference, const Vec3& offset,
                                             const Vec3& velocity);
ActivationRecord* qEffRecordActivateTargeted(Animation* animation, Node* node, Node* reference,
                                             const Vec3& position, Node* target, const Vec3& vector);
ActivationRecord* qEffRecordReset(Animation* animation, Node* node);

// Whether the animation's starts are saved, by its override flags or else
// by the recording switch: what RunningAnim and Anim hold.
bool qEffAnimIsRecordable(const Animation* animation);

// The table: records in the order they were made. At points into the table
// and stays valid until the table grows or is emptied.
int qEffActivationCount();
ActivationRecord* qEffActivationAt(int index);
void qEffClearActivations();

// Re-issues a record from a save or a network peer through the public
// start or stop of its kind. The record is checked first (kind 1 to 5, the
// animation found by name and not invalid, every node index naming a live
// node); 0 when it was issued and the start taken, -1 otherwise.
int qEffProcessActivationRecord(const ActivationRecord* record);
// Stops the record's animation at its node with restore (not recorded):
// 0, or -1 for a record that fails the same check.
int qEffResetActivationRecord(const ActivationRecord* record);

// The save chunks "AnimActivation" (50), "RunningAnim" (51) and "Anim" (52),
// registered by qEffInit while saving is on. Each loader checks every field
// of its chunk and skips a chunk that fails, with a report.
enum { QEFF_SAVE_ACTIVATION_ORDER = 50, QEFF_SAVE_RUNNING_ORDER = 51, QEFF_SAVE_ANIM_ORDER = 52 };
int qEffRegisterSaveChunks();
int qEffSaveActivations(QSaveContext* context, void* user);
int qEffLoadActivation(QSaveContext* context, const char* key, const void* data, int size, void* user);
int qEffSaveRunningAnims(QSaveContext* context, void* user);
int qEffLoadRunningAnim(QSaveContext* context, const char* key, const void* data, int size, void* user);
int qEffSaveAnimStates(QSaveContext* context, void* user);
int qEffLoadAnimState(QSaveContext* context, const char* key, const void* data, int size, void* user);
// What the first animation chunk of a load does before it is read: stops
// every recorded animation, empties the table and clears the restored marks.
// The loaders call it themselves once per registry load; a caller that feeds
// them chunks without the registry (a null context) calls it first.
void qEffBeginAnimLoad();
