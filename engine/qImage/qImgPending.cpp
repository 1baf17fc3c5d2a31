// The texture table and the image libraries are not in this build yet: the
// module's start-up and shutdown succeed and do nothing.
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"

int qImgInit(const char*, int) { return 0; }
int qImgShutdown() { return 0; }
QImgImage* qImgFind(const char*) { return nullptr; }
int qImgAddPath(const char*) { return 0; }
