// Groups, CD audio and fades are not in this build yet: these steps keep the
// configuration reading, playback and the shutdown order whole until they arrive.
#include "qSound/qSndInternal.h"

void qSndCdOpen(QRdrNode*) {}
void qSndCdClose() {}
void qSndReadGroups(QRdrNode*) {}
QSndSound* qSndFindGroup(const char*) { return nullptr; }
QSndVoice* qSndGroupPlay(QSndSound*, int, float, const Vec3*, const Vec3*) { return nullptr; }
int qSndGroupIsPlaying(QSndVoice*) { return 0; }
int qSndGroupStop(QSndVoice*) { return 0; }
void qSndGroupStopAll() {}
void qSndGroupResetCounts() {}
void _qSndFreeGroups() {}
void _qSndDropFades() {}
void qSndFadeUpdate(float) {}
