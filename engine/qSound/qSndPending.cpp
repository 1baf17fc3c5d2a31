// CD audio and fades are not in this build yet: these steps keep the
// configuration reading, the update and the shutdown order whole until they arrive.
#include "qSound/qSndInternal.h"

void qSndCdOpen(QRdrNode*) {}
void qSndCdClose() {}
void _qSndDropFades() {}
void qSndFadeUpdate(float) {}
