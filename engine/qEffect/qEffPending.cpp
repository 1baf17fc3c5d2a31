// Effects and animation are not in this build yet: their start-up and
// shutdown succeed and do nothing.
#include "qEffect/qEffect.h"

int qEffInit() { return 0; }
int qEffShutdown() { return 0; }
