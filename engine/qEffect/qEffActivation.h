// Activation records: every start and stop of an animation, kept for saved
// games and passed to the host's activation callback as it happens.
#pragma once
#include <cstdint>

#include "qEffect/qEffAnim.h"

enum : int32_t {
  QEFF_ACTIVATE_AT = 1,        // position, rotation, velocity
  QEFF_ACTIVATE_NODE = 2,      // velocity
  QEFF_ACTIVATE_RELATIVE = 3,  // reference node index, offset, velocity
  QEFF_ACTIVATE_TARGETED = 4,  // reference node index, position, target node index, vector
  QEFF_ACTIVATE_RESET = 5
};

// One start or stop; also its saved form (80 bytes in a save).
struct ActivationRecord {
  int32_t kind;
  int32_t number;  // its index in the table, masked to 24 bits
  char animation[QEFF_ANIM_NAME_SIZE];
  int32_t node_index;  // the world file's index of the node it ran at; -1 or 0 none
  int32_t params[9];   // by kind; floats stored by their bits
};

// Called by the public start and stop forms. Each returns the new record,
// or null when the animation is neither recorded nor reported.
ActivationRecord* qEffRecordActivateAt(Animation* animation, Node* node, const Vec3& position, const Vec3& rotation,
                                       const Vec3& velocity);
ActivationRecord* qEffRecordActivate(Animation* animation, Node* node, const Vec3& velocity);
ActivationRecord* qEffRecordActivateRelative(Animation* animation, Node* node, Node* reference, const Vec3& offset,
                                             const Vec3& velocity);
ActivationRecord* qEffRecordActivateTargeted(Animation* animation, Node* node, Node* reference,
                                             const Vec3& position, Node* target, const Vec3& vector);
ActivationRecord* qEffRecordReset(Animation* animation, Node* node);
