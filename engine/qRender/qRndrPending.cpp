// The renderer is not in this build yet: its start-up and shutdown succeed
// and do nothing.
#include "qRender/qRender.h"

int qRndrInit() { return 0; }
int qRndrShutdown() { return 0; }
