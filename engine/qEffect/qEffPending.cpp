// Effects and animation are not in this build yet: their start-up and
// shutdown succeed and do nothing, and the animation settings of the script
// keywords are accepted and ignored.
#include "qEffect/qEffect.h"

int qEffInit() { return 0; }
int qEffShutdown() { return 0; }
void qEffAnimSetFile(const char*) {}
void qEffAnimSetDebugFrame() {}
