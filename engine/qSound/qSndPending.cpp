// Groups, CD audio and fades are not in this build yet: these steps keep the
// configuration reading, the frame's notifications and the shutdown order
// whole until they arrive.
#include "qSound/qSndInternal.h"

void qSndCdOpen(QRdrNode*) {}
void qSndCdClose() {}
void qSndCdNotify(int, int) {}
void qSndReadGroups(QRdrNode*) {}
QSndSound* qSndFindGroup(const char*) { return nullptr; }
void _qSndFreeGroups() {}
void _qSndDropFades() {}
