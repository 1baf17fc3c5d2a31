// Sequence and animate nodes: their records, links and per-frame steps.
#include "qClass/kwSequence.h"

#include <cstring>

#include "qClass/kwClass.h"
#include "qClass/kwHierarchy.h"
#include "qClass/kwList.h"
#include "qClass/kwTransform.h"
#include "qError/qError.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlTimer.h"

namespace {

// Null stands for a null node as well as a node of another class; callers that must tell the two
// apart pass the node on to nullReport.
SEQ* record(Node* node) {
  if (!node || node->class_type != KW_CLASS_SEQ) return nullptr;
  return static_cast<SEQ*>(node->class_data);
}

Animate* animate(Node* node) {
  if (!node || node->class_type != KW_CLASS_ANIMATE) return nullptr;
  return static_cast<Animate*>(node->class_data);
}

// Picks the error after a failed record or animate lookup. A node that exists but has the wrong
// class is reported as null class data too.
int nullReport(Node* node) {
  return node ? kwReportNullClassData(__FILE__, __LINE__) : kwReportNullNode(__FILE__, __LINE__);
}

// Common body of the four setters below; the member pointer chooses which int32_t of the record is
// written. The value is stored unchecked, as kwSequenceStep only tests these fields for zero.
int setField(Node* node, int32_t SEQ::*field, int value) {
  SEQ* seq = record(node);
  if (!seq) return nullReport(node);
  seq->*field = value;
  return KW_OK;
}

// Rebuilds the cached local matrix from the pose, but only after kwAnimateStep has set dirty. The
// pose is composed from identity between a push and a pop, so the matrix current before the call
// neither enters the result nor is changed.
int updateAnimate(Node* node) {
  Animate* anim = animate(node);
  if (!anim || !anim->dirty) return KW_OK;
  Matrix34 m;
  qMthPush(&m);
  qMthLoadIdentity();
  qMthRotateAngles(&anim->rotate, &anim->translate, &anim->scale);
  qMthPop();
  anim->matrix = m;
  anim->dirty = 0;
  return KW_OK;
}

int multiplyAnimate(Node* node, int mode) {
  Animate* anim = animate(node);
  if (!anim) return kwReportNullClassData(__FILE__, __LINE__);
  // Both flags are needed: an inactive node, or one whose track is not running, leaves the current
  // matrix as it is and its children are placed as if the node were absent.
  if ((node->flags & KW_ACTIVE) && (anim->flags & KW_ANIM_RUNNING)) qMthMultiply(&anim->matrix, mode);
  return KW_OK;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

KWSeqEntry* kwSequenceEntries(SEQ* seq) { return reinterpret_cast<KWSeqEntry*>(seq + 1); }

// Each table entry is copied, changed and written back, so the hooks not named here keep whatever
// they held before.
void kwSequenceInstallClass() {
  KWClassOps seq = *kwClassGetOps(KW_CLASS_SEQ);
  seq.delete_child = kwSequenceDeleteChild;
  seq.step = kwSequenceStep;
  kwClassSetOps(KW_CLASS_SEQ, &seq);

  KWClassOps anim = *kwClassGetOps(KW_CLASS_ANIMATE);
  anim.free_node = kwAnimateFree;
  anim.update = updateAnimate;
  anim.multiply_local = multiplyAnimate;
  anim.step = kwAnimateStep;
  kwClassSetOps(KW_CLASS_ANIMATE, &anim);
}

Node* kwSequenceNew() {
  kwSequenceInstallClass();
  Node* node = kwNodeNew();
  if (!node) return nullptr;
  auto* seq = static_cast<SEQ*>(qUtlCalloc(1, static_cast<int>(sizeof(SEQ))));
  // The record starts zeroed, so a new sequence is inactive until kwSequenceSetActive. step must
  // not stay 0, or kwSequenceStep would never leave the current entry.
  seq->step = 1;
  node->class_type = KW_CLASS_SEQ;
  node->class_data = seq;
  kwListAddFirst(KW_LIST_SEQUENCES, node);
  return node;
}

int kwSequenceAddChild(Node* node, Node* child, int index, float duration) {
  SEQ* seq = record(node);
  if (!node || !child) return kwReportNullNode(__FILE__, __LINE__);
  if (!seq) return kwReportNullClassData(__FILE__, __LINE__);
  // Checked before linking: an index past the end would move entries outside the record.
  if (index < 0 || index > seq->seq_count) {
    qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "kwSequenceAddChild(): index %d out of range for node: %s\n",
               index, node->desc);
    return KW_REFUSED;
  }
  // Linking comes before the record grows, so a refused link returns with the entries and their
  // count untouched.
  int r = kwNodeLinkChild(node, child);
  if (r) return r;
  size_t bytes = sizeof(SEQ) + sizeof(KWSeqEntry) * static_cast<size_t>(seq->seq_count + 1);
  // The record may move here. Any SEQ or entry pointer taken earlier is stale afterwards, which is
  // why class_data is replaced and the entries are fetched again.
  seq = static_cast<SEQ*>(qUtlRealloc(seq, static_cast<int>(bytes)));
  node->class_data = seq;
  KWSeqEntry* e = kwSequenceEntries(seq);
  // Opens a gap at index: with 3 entries and index 1, two entries move from slots 1 and 2 to 2 and
  // 3. With index equal to seq_count nothing moves and the entry is appended.
  std::memmove(e + index + 1, e + index, sizeof(KWSeqEntry) * static_cast<size_t>(seq->seq_count - index));
  e[index] = {child, duration};
  ++seq->seq_count;
  return KW_OK;
}

int kwSequenceDeleteChild(Node* node, Node* child) {
  if (!node || !child) return kwReportNullNode(__FILE__, __LINE__);
  SEQ* seq = record(node);
  if (!seq) return kwReportNullClassData(__FILE__, __LINE__);
  // A failed unlink returns before the entries change, so links and entries stay in step.
  int r = kwNodeUnlinkChild(node, child);
  if (r) return r;
  KWSeqEntry* e = kwSequenceEntries(seq);
  for (int i = 0; i < seq->seq_count; ++i) {
    if (e[i].child != child) continue;
    std::memmove(e + i, e + i + 1, sizeof(KWSeqEntry) * static_cast<size_t>(seq->seq_count - i - 1));
    --seq->seq_count;
    // One unlink removes one entry, the first that matches; a child entered twice keeps its later
    // entry.
    break;
  }
  // Removing the last entry can leave current past the end; it then restarts at 0, which is also
  // its value in an emptied sequence.
  if (seq->current >= seq->seq_count) seq->current = 0;
  return KW_OK;
}

int kwSequenceSetActive(Node* node, int value) { return setField(node, &SEQ::seq_active, value); }
int kwSequenceSetRepeat(Node* node, int value) { return setField(node, &SEQ::repeat, value); }
int kwSequenceSetLoop(Node* node, int value) { return setField(node, &SEQ::loop, value); }
int kwSequenceSetPause(Node* node, int value) { return setField(node, &SEQ::pause, value); }

int kwSequenceStep(Node* node) {
  SEQ* seq = record(node);
  if (!seq) return nullReport(node);
  if (seq->pause || !seq->seq_active || seq->seq_count <= 0) return KW_OK;
  if (seq->current < 0 || seq->current >= seq->seq_count) seq->current = 0;
  const KWSeqEntry* e = kwSequenceEntries(seq);
  seq->elapsed += qutl_frame_time;
  // Durations that do not reduce elapsed (zero, negative, or too small to
  // register against it) would step for ever: after a full pass of them the
  // remaining time is dropped.
  int stalled = 0;
  // One long frame may pass several entries, and the remainder carries over. With durations of 1 s
  // and elapsed at 2.5, two entries are passed and 0.5 s is left on the third.
  while (seq->elapsed > e[seq->current].duration) {
    float left = seq->elapsed - e[seq->current].duration;
    stalled = left < seq->elapsed ? 0 : stalled + 1;
    seq->elapsed = left;
    seq->current += seq->step;
    bool at_end = false;
    if (seq->current >= seq->seq_count) {
      at_end = true;
      if (seq->loop) {
        seq->current = 0;
      } else {
        // At the end the last entry is held and the direction turns, so it runs a second time:
        // three entries play 0, 1, 2, 2, 1, 0, 0 and so on.
        seq->current = seq->seq_count - 1;
        seq->step = -seq->step;
      }
    } else if (seq->current < 0) {
      at_end = true;
      if (seq->loop) {
        seq->current = seq->seq_count - 1;
      } else {
        seq->current = 0;
        seq->step = -seq->step;
      }
    }
    // Without repeat the first end reached stops the sequence. current and step have already been
    // wrapped or turned, so setting it active again goes on from there.
    if (at_end && !seq->repeat) {
      seq->seq_active = 0;
      break;
    }
    // A single repeating entry of duration 0 gives stalled 1, 2, 3; at 3 > 2 the loop ends. Any
    // entry that does use up time resets the count.
    if (stalled > 2 * seq->seq_count) {
      seq->elapsed = 0;
      break;
    }
  }
  return KW_OK;
}

int kwAnimateAddChild(Node* node, Node* child) { return kwNodeLinkChild(node, child); }

int kwAnimateDeleteChild(Node* node, Node* child) {
  if (!node || !child) return kwReportNullNode(__FILE__, __LINE__);
  if (!animate(node)) return kwReportNullClassData(__FILE__, __LINE__);
  return kwNodeUnlinkChild(node, child);
}

int kwAnimateFree(Node* node) { return kwNodeDelete(node); }

int kwAnimateStep(Node* node) {
  Animate* anim = animate(node);
  if (!anim) return nullReport(node);
  if (!(anim->flags & KW_ANIM_RUNNING)) return KW_OK;
  // A track needs a start pose and at least one key to move towards; anything less is stopped
  // rather than read.
  if (!anim->keys || anim->key_count < 2) {
    anim->flags &= ~KW_ANIM_RUNNING;
    return KW_OK;
  }
  // Key 0 is only a start pose, so the key approached is at least 1 and key - 1 below is a valid
  // index. A zeroed record begins here.
  if (anim->key < 1 || anim->key >= anim->key_count) anim->key = 1;
  anim->time += qutl_frame_time;
  // A key of no length is passed at once; a track of such keys only loops
  // a bounded number of times in one step.
  int passes = 0;
  // Example with durations 1 and 2 for keys 1 and 2 and loops at -1: time 3.5 loses 1, then 2,
  // wraps to key 1 with 0.5 left, and the pose is halfway from key 0 to key 1.
  while (anim->time >= anim->keys[anim->key].duration) {
    anim->time -= anim->keys[anim->key].duration;
    if (++anim->key < anim->key_count) continue;
    if (anim->loops == 0 || ++passes > anim->key_count) {
      anim->key = anim->key_count - 1;
      // Time is set to the full duration so that t comes out as 1 and the pose worked out below is
      // exactly the last key.
      anim->time = anim->keys[anim->key].duration;
      anim->flags &= ~KW_ANIM_RUNNING;
      break;
    }
    if (anim->loops > 0) --anim->loops;
    anim->key = 1;
  }
  const KWAnimKey& a = anim->keys[anim->key - 1];
  const KWAnimKey& b = anim->keys[anim->key];
  // The fallback of 1 takes the pose of a key without length directly and avoids dividing by zero.
  float t = b.duration > 0 ? anim->time / b.duration : 1.0f;
  if (t > 1) t = 1;
  anim->rotate = lerp(a.rotate, b.rotate, t);
  anim->translate = lerp(a.translate, b.translate, t);
  anim->scale = lerp(a.scale, b.scale, t);
  // dirty lets updateAnimate rebuild the matrix; the subtree is marked stale because its nodes'
  // placement depends on this one.
  anim->dirty = 1;
  kwNodeMarkSubtreeStale(node);
  kwNodeQueueUpdate(node, 0);
  return KW_OK;
}
