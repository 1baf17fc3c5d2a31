// The model library's view set-up, lights and fog are not in this build
// yet: the camera's frustum is left as the camera holds it, and the world's
// lights and fog are taken and kept nowhere.
#include "qModel/kModel.h"

void kModSetFrustum(Camera*) {}
void kModTransformFrustum(Camera*) {}
void kModLightSetup(Node**, Light**, int) {}
void kModSetFogEnable(int) {}
void kModSetFogLinear(int) {}
void kModSetFogColor(const Vec3*) {}
void kModSetFogNear(float) {}
void kModSetFogFar(float) {}
void kModSetFogTop(float) {}
void kModSetFogBottom(float) {}
void kModSetFogDensity(float) {}
void kModApplyFogColor() {}
