// Sound nodes: a sound of the sound module played at the node's place, flat
// or in 3D, on a voice the node reserves while it plays. The record is
// written field by field into world files, in this order.
#pragma once
#include <cstdint>

#include "qClass/kwNode.h"
#include "qMath/qMath.h"

struct QSndSound;
struct QSndVoice;

// Sound::sound_flags.
enum : uint32_t {
  KW_SND_CHANGED = 0x1,
  KW_SND_POSITIONED = 0x2,  // given a position of its own
  KW_SND_3D = 0x4,          // plays in 3D
  KW_SND_RESERVED = 0x8     // the voice is reserved for the node
};

enum { KW_SOUND_NAME_SIZE = 36 };

struct Sound {
  QSndSound* sound;  // found by name, or null
  QSndVoice* voice;  // the voice the node plays on, or null
  char sound_name[KW_SOUND_NAME_SIZE];
  uint32_t sound_flags;  // (KW_SND_CHANGED)
  Vec3 translate;        // relative to the parent
  Vec3 world_position;
  Matrix34 sound_matrix;  // work matrix of the traversals
  int32_t reserved;       // (1)
  float reserved_ranges[4];  // (32, 64, 4096, 0.03125)
  int32_t world_count;       // worlds the sound is attached to
  Node** worlds;
};

// Installs the sound's hooks into the class table; every constructor does it.
void kwSoundInstallClass();

// Sound operations answer 0, 3 for another class, 5 for a null node or record.
// Active, with the fixed box of lights; lists 6 and 10. Null when the pool is full.
Node* kwSoundNew();
// Stops and releases the voice, then frees the node unless it is attached to
// a world (1, reported).
int kwSoundFree(Node* node);
int kwSoundDeleteChild(Node* node, Node* child);
// Stops the voice; the next update plays the sound found by the new name.
int kwSoundSetName(Node* node, const char* name);
// 0 stops and releases the voice and clears active; 1 sets active (the next
// update starts the sound again); other values change nothing more.
int kwSoundSetActive(Node* node, int value);
// Positioned: the next start is in 3D.
int kwSoundSetTranslate(Node* node, float x, float y, float z);
int kwSoundGetTranslate(Node* node, float* x, float* y, float* z);
// Each render, for each sound attached to the rendered world: an active
// node starts its sound (flat, or in 3D when positioned or linked under a
// node) or moves its 3D voice to where the node now is.
int kwSoundUpdate(Node* node);
// The node's world origin, into sound->world_position.
int kwSoundGetWorldPosition(Node* node, Sound* sound);
// Called by the sound module before it frees a sound's voices (null: before
// it frees every sound and group): each sound node of that sound forgets its
// voice and its sound, without stopping them, and stays silent until named
// again.
void kwSoundForget(const QSndSound* sound);
