// The model library's lights and fog are not in this build yet: the
// world's lights and fog are taken and kept nowhere.
#include "qModel/kModel.h"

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
