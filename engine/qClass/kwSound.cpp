// Sound nodes: the record, the name and position setters, and the per-render
// update that starts the node's sound and moves its 3D voice.
#include "qClass/kwSound.h"

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwLight.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

// On failure the null return comes with a code in result, which the callers hand straight back.
Sound* record(Node* node, int* result) {
  return static_cast<Sound*>(kwNodeClassRecord(node, KW_CLASS_SOUND, result, __FILE__, __LINE__));
}

// Stops the node's voice and gives up its reservation, so that the voice is
// free for other plays and nothing plays on for the node.
void releaseVoice(Sound* snd) {
  if (!snd->voice) return;
  const KWSoundLibrary* ops = kwGetSoundLibrary();
  if (ops->stop) ops->stop(snd->voice);
  if (ops->unlock_voice) ops->unlock_voice(snd->voice);
  snd->voice = nullptr;
  snd->sound_flags &= ~KW_SND_RESERVED;
}

// The release hook has no result to return, so a node of another class or without a record is
// passed over. The voice goes first, while the record that holds it can still be read.
void releaseRecord(Node* node) {
  if (node->class_type != KW_CLASS_SOUND || !node->class_data) return;
  releaseVoice(static_cast<Sound*>(node->class_data));
  kwWorldReleaseMember(node);
}

// The node stores only a translation, so a matrix with identity axes is built afresh on each call
// and multiplied onto the current one.
int multiplySound(Node* node, int) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  Matrix34 m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, snd->translate};
  qMthMultiply(&m, 1);
  return KW_OK;
}

int setActive(Node* node, int value) { return kwSoundSetActive(node, value); }

}  // namespace

void kwSoundInstallClass() {
  KWClassOps ops = *kwClassGetOps(KW_CLASS_SOUND);
  ops.free_node = kwSoundFree;
  ops.set_active = setActive;
  ops.multiply_local = multiplySound;
  ops.release = releaseRecord;
  kwClassSetOps(KW_CLASS_SOUND, &ops);
}

Node* kwSoundNew() {
  kwSoundInstallClass();
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* snd = static_cast<Sound*>(qUtlCalloc(1, static_cast<int>(sizeof(Sound))));
  // Everything not set here is zero: no sound, no voice and no position, so the node stays silent
  // until kwSoundSetName finds a sound.
  snd->sound_flags = KW_SND_CHANGED;
  snd->reserved = 1;
  snd->reserved_ranges[0] = 32.0f;
  snd->reserved_ranges[1] = 64.0f;
  snd->reserved_ranges[2] = 4096.0f;
  snd->reserved_ranges[3] = 0.03125f;
  node->class_type = KW_CLASS_SOUND;
  node->class_data = snd;
  // The box is a copy of a shared constant one and is marked valid at once.
  for (int k = 0; k < 6; ++k) node->bbox[k] = kwLightSoundBox[k];
  node->flags |= KW_BBOX_VALID | KW_ACTIVE;
  kwListAddFirst(KW_LIST_SOUNDS, node);
  return node;
}

int kwSoundFree(Node* node) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  releaseVoice(snd);
  // A sound still attached to worlds is refused, but its voice has already been stopped by then;
  // if the node is active, kwSoundUpdate can start it again.
  if (snd->world_count) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "%s: Line %d: ERROR deleting sound; Sound attached to %d world nodes.\n",
               __FILE__, __LINE__, snd->world_count);
    return KW_REFUSED;
  }
  // The world array is an allocation of its own and is freed separately from the node; clearing
  // the pointer keeps kwNodeDelete from meeting a stale one.
  qUtlFree(snd->worlds);
  snd->worlds = nullptr;
  return kwNodeDelete(node);
}

int kwSoundDeleteChild(Node* node, Node* child) {
  int r;
  if (!record(node, &r)) return r;
  return kwNodeUnlinkChild(node, child);
}

int kwSoundSetName(Node* node, const char* name) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  // The held voice plays the old sound. Unless it is given up here, kwSoundUpdate would go on
  // moving it and never start the new one.
  releaseVoice(snd);
  qUtlStringCopy(snd->sound_name, name, KW_SOUND_NAME_SIZE);
  const KWSoundLibrary* ops = kwGetSoundLibrary();
  // The lookup uses the stored copy, so the sound matches the name the record holds. An unknown
  // name leaves null and the node silent.
  snd->sound = ops->find ? ops->find(snd->sound_name) : nullptr;
  snd->sound_flags |= KW_SND_CHANGED;
  return KW_OK;
}

int kwSoundSetActive(Node* node, int value) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  // Only 0 and 1 have an effect; any other value returns KW_OK and changes nothing. Activating
  // starts no voice itself, as that is left to the next kwSoundUpdate.
  if (value == 0) releaseVoice(snd);
  if (value == 1) node->flags |= KW_ACTIVE;
  if (value == 0) node->flags &= ~KW_ACTIVE;
  return KW_OK;
}

int kwSoundSetTranslate(Node* node, float x, float y, float z) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  snd->translate = {x, y, z};
  // KW_SND_POSITIONED makes a node without parents play in 3D as well, from the next time a voice
  // is started.
  snd->sound_flags |= KW_SND_CHANGED | KW_SND_POSITIONED;
  // The node keeps no matrix; its children cache ones that include its place.
  kwNodeMarkSubtreeStale(node);
  return KW_OK;
}

int kwSoundGetTranslate(Node* node, float* x, float* y, float* z) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  if (x) *x = snd->translate.x;
  if (y) *y = snd->translate.y;
  if (z) *z = snd->translate.z;
  return KW_OK;
}

// The caller supplies the record, so the node's class is not checked here; the result is kept in
// world_position for the voice calls.
int kwSoundGetWorldPosition(Node* node, Sound* snd) {
  if (!node) return kwReportNullNode(__FILE__, __LINE__);
  if (!snd) return kwReportNullClassData(__FILE__, __LINE__);
  return kwNodeGetWorldPosition(node, &snd->world_position);
}

int kwSoundUpdate(Node* node) {
  int r;
  Sound* snd = record(node, &r);
  if (!snd) return r;
  if (!(node->flags & KW_ACTIVE)) return KW_OK;
  const KWSoundLibrary* ops = kwGetSoundLibrary();
  // The choice between 3D and flat is made only while no voice is held, since a voice started one
  // way is not switched. A flat sound that gains a parent stays flat until its voice is released.
  if (!snd->voice) {
    if (node->parent_count || (snd->sound_flags & KW_SND_POSITIONED))
      snd->sound_flags |= KW_SND_3D;
    else
      snd->sound_flags &= ~KW_SND_3D;
  }
  bool started = false;
  if (snd->sound_flags & KW_SND_3D) {
    kwSoundGetWorldPosition(node, snd);
    // A held voice is only moved, never restarted: this function does not clear voice, so a sound
    // starts once until kwSoundSetName, deactivation or kwSoundForget drops the voice.
    if (snd->voice) {
      if (ops->set_3d) ops->set_3d(snd->voice, &snd->world_position, nullptr, 0);
    } else if (snd->sound && ops->play_3d) {
      snd->voice = ops->play_3d(snd->sound, &snd->world_position, 1.0f, nullptr);
      started = snd->voice != nullptr;
    }
  } else if (!snd->voice && snd->sound && ops->play) {
    snd->voice = ops->play(snd->sound, 1.0f);
    started = snd->voice != nullptr;
  }
  // Only a voice started in this call is locked. If the lock is not granted, the voice is kept all
  // the same, just without KW_SND_RESERVED.
  if (started && ops->lock_voice && ops->lock_voice(snd->voice)) snd->sound_flags |= KW_SND_RESERVED;
  snd->sound_flags &= ~KW_SND_CHANGED;
  return KW_OK;
}

// Drops pointers without calling the library, unlike releaseVoice. A null sound matches every
// node; those affected stay silent until kwSoundSetName looks a sound up again.
void kwSoundForget(const QSndSound* sound) {
  for (KWListCell* cell = kwListHead(KW_LIST_SOUNDS); cell; cell = cell->next) {
    Node* node = cell->node;
    // Cells marked deleted may still be in the list and are skipped before their node's record is
    // touched.
    if (cell->deleted || node->class_type != KW_CLASS_SOUND || !node->class_data) continue;
    auto* snd = static_cast<Sound*>(node->class_data);
    if (sound && snd->sound != sound) continue;
    snd->sound = nullptr;
    snd->voice = nullptr;
    snd->sound_flags &= ~KW_SND_RESERVED;
  }
}
