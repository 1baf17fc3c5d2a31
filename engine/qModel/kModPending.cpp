// The model library is not in this build yet: its start-up and shutdown
// succeed and do nothing.
#include "qModel/kModel.h"

int kModInit() { return 0; }
int kModShutdown() { return 0; }
