// What the activation records give before the table is built: nothing is
// recorded.
#include "qEffect/qEffActivation.h"

ActivationRecord* qEffRecordActivateAt(Animation*, Node*, const Vec3&, const Vec3&, const Vec3&) { return nullptr; }
ActivationRecord* qEffRecordActivate(Animation*, Node*, const Vec3&) { return nullptr; }
ActivationRecord* qEffRecordActivateRelative(Animation*, Node*, Node*, const Vec3&, const Vec3&) { return nullptr; }
ActivationRecord* qEffRecordActivateTargeted(Animation*, Node*, Node*, const Vec3&, Node*, const Vec3&) {
  return nullptr;
}
ActivationRecord* qEffRecordReset(Animation*, Node*) { return nullptr; }
