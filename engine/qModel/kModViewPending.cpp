// The model library's view set-up and lights are not in this build yet: the
// camera's frustum is left as the camera holds it, and the world's lights
// are taken and kept nowhere.
#include "qModel/kModel.h"

void kModSetFrustum(Camera*) {}
void kModTransformFrustum(Camera*) {}
void kModLightSetup(Node**, Light**, int) {}
