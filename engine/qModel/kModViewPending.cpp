// The model library's lights are not in this build yet: the world's lights
// are taken and kept nowhere.
#include "qModel/kModel.h"

void kModLightSetup(Node**, Light**, int) {}
