// Sound groups: named, weighted random little scores read from SOUND_GROUPS,
// found by qSndFind beside sounds and started by qSndPlay and qSndPlay3D.
// Their players advance once per world step through the action callback of
// a scene node of their own.
#pragma once
#include <cstdint>

#include "qSound/qSound.h"

struct Node;
struct QRdrNode;

struct QSndGroupEntry {
  int16_t play_count;  // how often it may play; -1 unlimited
  int16_t remaining;   // plays left: at 0 it neither plays nor takes part in the pick
  float delay_play;    // seconds before it plays
  float weight;
  int32_t solo;            // the next entry waits until the voices started so far end
  const char* sound_name;  // borrowed from the configuration; "NULL" is silence
  QSndSound* sound;        // found at its first play, kept until the counts are reset
  QSndGroupEntry* next;    // owned: the entry that follows in the sequence
};

// Begins with the kind word of a QSndSound, so every call that takes a sound
// takes a group.
struct QSndGroup {
  int32_t kind;      // 1
  const char* name;  // borrowed
  int32_t dynamic;
  int32_t solo;  // one player at a time
  float dynamic_factor;
  int16_t repeat;  // further passes after the first; -1 endless
  float delay_repeat;
  float delay_termination;
  int32_t entry_count;
  QSndGroupEntry* entries;  // owned; the pick chooses among these
};

enum QSndGroupState : int32_t {
  QSND_GROUP_START = 0,
  QSND_GROUP_PLAYING = 1,
  QSND_GROUP_DELAY_REPEAT = 2,
  QSND_GROUP_DELAY_TERMINATION = 3,
  QSND_GROUP_FINISHED = 4
};

// Begins with the two words of a QSndVoice, so it travels as one.
struct QSndGroupPlayer {
  int32_t reserved;
  int32_t kind;  // 1
  int32_t positioned;
  Vec3 position;
  Vec3 velocity;
  float volume;
  float timer;
  int32_t passes;
  QSndGroupEntry* current;
  int32_t solo;
  int32_t voice_count;
  QSndVoice** voices;  // owned: the handles started for this player
  int32_t state;
  QSndGroup* group;
  int32_t voice_room;  // capacity of voices
};

// Reads SOUND_GROUPS (the configuration read calls it); 0 when the node is
// not a list. A group that reaches itself through its entries is refused.
int qSndReadGroups(QRdrNode* groups);
// The first definition of that name; the last one in the file wins.
QSndSound* qSndFindGroup(const char* name);
QSndVoice* qSndGroupPlay(QSndSound* group, int positioned, float volume, const Vec3* position,
                         const Vec3* velocity);
// The weighted pick over the group's entries: the entry, or null when none is live.
QSndGroupEntry* qSndGroupPick(QSndGroup* group);
// The group node's action callback, once per world step.
void qSndGroupTick(Node* node);
int qSndGroupIsPlaying(QSndVoice* player);
int qSndGroupStop(QSndVoice* player);
void qSndGroupStopAll();
void qSndGroupResetCounts();
// Frees the players, the definitions and the group node; 1.
int qSndFreeGroups();
