// The renderer's clip polygons and blend colours are not in this build yet:
// a window's closed clear polygon is accepted, stored nowhere, and masks
// nothing; a light's or the fog's colour is not kept.
#include "qRender/qRender.h"

int qRndrAddClipPolygon(const Vec3*, int) { return 0; }
void qRndrSetLightColor(Vec3*) {}
void qRndrSetFogColor(Vec3*) {}
