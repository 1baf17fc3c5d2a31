// What the animation runner gives before it is built: its callback does
// nothing yet, so a running animation stays where it is.
#include "qClass/kwNode.h"
#include "qEffect/qEffActivation.h"
#include "qEffect/qEffAnimInternal.h"
#include "qEffect/qEffAnimRun.h"
#include "qEffect/qEffect.h"

void qEffAnimTick(Node*) {}

// The runner's debug frame marker waits for the runner.
void qEffAnimSetDebugFrame() {}

// The runner's events 1-21 and the sequence runner wait for the runner.
AnimEventHandler qEffAnimMotionHandler(int) { return nullptr; }
int qEffAnimRunSequence(Animation*, AnimSequence* s) {
  if (s) s->run_state = QEFF_SEQ_FINISHED;
  return -1;
}

// Nothing is recorded until the activation table is built.
ActivationRecord* qEffRecordActivateAt(Animation*, Node*, const Vec3&, const Vec3&, const Vec3&) { return nullptr; }
ActivationRecord* qEffRecordActivate(Animation*, Node*, const Vec3&) { return nullptr; }
ActivationRecord* qEffRecordActivateRelative(Animation*, Node*, Node*, const Vec3&, const Vec3&) { return nullptr; }
ActivationRecord* qEffRecordActivateTargeted(Animation*, Node*, Node*, const Vec3&, Node*, const Vec3&) {
  return nullptr;
}
ActivationRecord* qEffRecordReset(Animation*, Node*) { return nullptr; }
