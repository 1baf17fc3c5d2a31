// The 2D primitives are not in this build yet: a light point draws nothing.
#include "qRender/qRender.h"

void qRndrDrawLightPoint(const QRndrLightPoint*, int, float) {}
