// The hardware model draw routine is not in this build yet: it draws nothing.
#include "qModel/kModel.h"

int kModDrawModelHW(Node*, int) { return 0; }
