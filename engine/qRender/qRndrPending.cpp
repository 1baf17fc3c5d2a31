// The colour-state setters are not in this build yet: the fog colour keeps
// its start-up value.
#include "qRender/qRender.h"

void qRndrSetFogColor(Vec3*) {}
