// The runner's small shared steps: event node indices, the timed-event step,
// record fields and the random table.
#include <bit>

#include "qEffect/qEffAnimRun.h"
#include "qUtil/qUtlRandom.h"

// Shared helpers for stepping an animation: resolving a node index, dividing frame time between
// timed steps, reading and writing record fields, and drawing random numbers from a table. The
// budget declared here is the frame time still unspent; qEffAnimTimedStep takes its share and
// leaves the remainder for the next call. Record fields are assembled byte by byte, low byte
// first, so offsets need no alignment. The table must be filled before the first draw, otherwise
// each draw yields 0.
float qeff_anim_budget = 0;

namespace {
constexpr int kRandomCount = 200;
float random_table[kRandomCount];
int random_next = 0;
}  // namespace

Node* qEffAnimEventNode(const Animation* a, int index) {
  if (!a) return nullptr;
  if (index == QEFF_NODE_ACTIVATION) return a->activation_node;
  if (index == QEFF_NODE_ROOT) return a->root;
  // Index 0 is refused along with negatives, so the usable range is 1 to node_ref_count - 1.
  if (index < 1 || index >= a->node_ref_count || !a->node_refs) return nullptr;
  return a->node_refs[index].node;
}

// Expects event_clock to include this frame's budget already. With duration 1.0, clock 1.2 and
// budget 0.5, the event stood at 0.7 before the frame, so it gets a step of 0.3, is done, and
// leaves 0.2. A clock exactly equal to the duration is not done yet and uses the whole budget.
float qEffAnimTimedStep(AnimSequence* s, float duration, bool* done) {
  float budget = qeff_anim_budget > 0 ? qeff_anim_budget : 0;
  // A duration of 0 (or less) completes at once.
  if (duration > 0 && s->event_clock <= duration) {
    *done = false;
    qeff_anim_budget = 0;
    return budget;
  }
  float before = s->event_clock - budget;  // the event's time before this frame
  float step = duration - (before > 0 ? before : 0);
  if (step < 0) step = 0;
  if (step > budget) step = budget;
  *done = true;
  qeff_anim_budget = budget - step;
  return step;
}

// Draws walk the table in order and repeat after 200 calls; refilling starts again at the first
// entry.
float qEffAnimRandom() {
  float v = random_table[random_next];
  random_next = (random_next + 1) % kRandomCount;
  return v;
}

void qEffAnimFillRandom() {
  for (float& v : random_table) v = static_cast<float>(qUtlRand()) * 0.00003051851f;
  random_next = 0;
}

namespace {
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void writeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

int16_t qEffAnimI16(const uint8_t* r, int offset) {
  return static_cast<int16_t>(r[offset] | (r[offset + 1] << 8));
}
int32_t qEffAnimI32(const uint8_t* r, int offset) { return static_cast<int32_t>(readU32(r + offset)); }
float qEffAnimF32(const uint8_t* r, int offset) { return std::bit_cast<float>(readU32(r + offset)); }
void qEffAnimSetI16(uint8_t* r, int offset, int16_t v) {
  r[offset] = static_cast<uint8_t>(v);
  r[offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
void qEffAnimSetI32(uint8_t* r, int offset, int32_t v) { writeU32(r + offset, static_cast<uint32_t>(v)); }
void qEffAnimSetF32(uint8_t* r, int offset, float v) { writeU32(r + offset, std::bit_cast<uint32_t>(v)); }
