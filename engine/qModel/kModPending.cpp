// The model draw routines are not in this build yet: they draw nothing.
#include "qModel/kModel.h"

int kModDrawModel(Node*, int) { return 0; }
int kModDrawModelHW(Node*, int) { return 0; }
