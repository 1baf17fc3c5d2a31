// The hardware model draw routine is not in this build yet: it draws nothing.
// Nor are the decals: no hit asks for its texture coordinates.
#include "qModel/kModInternal.h"
#include "qModel/kModel.h"

int kModDrawModelHW(Node*, int) { return 0; }

int kModWriteTextureEnabled() { return 0; }
void kModSetWriteTexturePos(float, float) {}
