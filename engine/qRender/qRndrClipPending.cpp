// The renderer's clip polygons are not in this build yet: a window's closed
// clear polygon is accepted, stored nowhere, and masks nothing.
#include "qRender/qRender.h"

int qRndrAddClipPolygon(const Vec3*, int) { return 0; }
