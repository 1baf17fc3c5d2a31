// The decals are not in this build yet: no hit asks for its texture coordinates.
#include "qModel/kModInternal.h"

int kModWriteTextureEnabled() { return 0; }
void kModSetWriteTexturePos(float, float) {}
