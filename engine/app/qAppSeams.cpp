// Weak defaults of the steps in qAppSeams.h: the success result of each
// module's step, doing nothing. Built as its own library, last on the link
// line (see CMakeLists.txt).
#include "app/qAppSeams.h"

#define QAPP_SEAM __attribute__((weak))

QAPP_SEAM int qRdrInit(const char*) { return 0; }
QAPP_SEAM void qRdrShutdown() {}

QAPP_SEAM int kModInit() { return 0; }
QAPP_SEAM int kModShutdown() { return 0; }
QAPP_SEAM int kClsInit() { return 0; }
QAPP_SEAM int kwShutdown() { return 0; }

QAPP_SEAM int qEffInit() { return 0; }
QAPP_SEAM int qEffShutdown() { return 0; }

QAPP_SEAM int qRndrInit() { return 0; }
QAPP_SEAM int qRndrShutdown() { return 0; }
QAPP_SEAM int qVidInitState() { return 0; }
QAPP_SEAM void qVidUpdateWindowRect() {}
QAPP_SEAM void qVidFlipToGDI() {}
QAPP_SEAM int qImgInit(const char*, int) { return 0; }
QAPP_SEAM int qImgShutdown() { return 0; }
QAPP_SEAM int32_t qVidHardwareMode = 0;

QAPP_SEAM void qSndCdNotify(int, int) {}

QAPP_SEAM int qWepInit() { return 0; }
QAPP_SEAM int qWepShutdown() { return 0; }

QAPP_SEAM int qNetReceive(int) { return 0; }
