// What the sequence runner shares with the event handlers of every file:
// the handler signature and results, the frame's time budget, event node
// indices, the timed-event step and the random table.
#pragma once
#include <cstdint>

#include "qEffect/qEffAnim.h"

struct Node;

// Handler results: the runner steps on, waits for the next frame, or the
// sequence restarted from its first event. -1: the event is corrupt.
enum : int { QEFF_EVENT_FAILED = -1, QEFF_EVENT_RESTARTED = 0, QEFF_EVENT_CONTINUE = 1, QEFF_EVENT_DONE = 2 };

// A handler runs the record at sequence->current. One that completes may
// leave current at a later record of its sequence (the runner steps on past
// that one) or set the run state to 2 or 3 (the sequence stops there).
using AnimEventHandler = int (*)(Animation* animation, AnimSequence* sequence, uint8_t* record);

// The runner's handler of an event type 1-21, or null (qEffAnimRun.cpp).
AnimEventHandler qEffAnimMotionHandler(int type);
// The handler of an event type 22-41, or null for 29 (qEffAnimControl.cpp).
AnimEventHandler qEffAnimControlHandler(int type);

// Runs one sequence for this frame: 0, or -1 when it is invalid.
int qEffAnimRunSequence(Animation* animation, AnimSequence* sequence);

// The time the events of one sequence still have this frame; the runner sets
// it to the frame time before each sequence runs, timed events use it up.
extern float qeff_anim_budget;

// The node an event's index names: -200 the activation node, -100 the
// root, 1.. the animation's node references; null for none or out of range.
Node* qEffAnimEventNode(const Animation* animation, int index);

// True on a timed event's first frame (the sequence's run state still 0).
inline bool qEffAnimFirstFrame(const AnimSequence* sequence) { return sequence->run_state == QEFF_SEQ_READY; }

// This frame's step of a timed event of `duration` seconds: the budget, cut
// to the part before the duration ends. Sets *done once the time since the
// event began has passed the duration, and then hands the time beyond it
// back to the budget; otherwise the budget is used up.
float qEffAnimTimedStep(AnimSequence* sequence, float duration, bool* done);

// The next value of the 200-value random table, read cyclically (0..1).
float qEffAnimRandom();
// Fills the table from the engine generator (qUtlRand) and rewinds it.
void qEffAnimFillRandom();

// Reads fields of a record as the file stores them (little-endian, unaligned).
int16_t qEffAnimI16(const uint8_t* record, int offset);
int32_t qEffAnimI32(const uint8_t* record, int offset);
float qEffAnimF32(const uint8_t* record, int offset);
void qEffAnimSetI16(uint8_t* record, int offset, int16_t value);
void qEffAnimSetI32(uint8_t* record, int offset, int32_t value);
void qEffAnimSetF32(uint8_t* record, int offset, float value);
