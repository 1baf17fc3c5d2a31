// The model library's view set-up is not in this build yet: the camera's
// frustum is left as the camera holds it.
#include "qModel/kModel.h"

void kModSetFrustum(Camera*) {}
void kModTransformFrustum(Camera*) {}
