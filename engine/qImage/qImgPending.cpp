// The texture table and the image libraries are not in this build yet: the
// module's start-up and shutdown succeed and do nothing.
#include "qImage/qImage.h"

int qImgInit(const char*, int) { return 0; }
int qImgShutdown() { return 0; }
