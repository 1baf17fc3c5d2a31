// Running flag and module steps.
#include "qUtil/qUtlRunning.h"

int32_t qutl_running = 0;
PlatWindow* qutl_main_window = nullptr;

// Owned by the video layer and the path list, both of which may be absent
// from a program: without the video layer the driver type is 0, and without
// the path-list code no global list can have been made.
extern int32_t qVidHardwareMode __attribute__((weak));
void qUtlPathListFreeGlobal() __attribute__((weak));

void qUtlSetRunning(int running) { qutl_running = running; }

int qUtlIsRunning() {
  if (&qVidHardwareMode && qVidHardwareMode == 2) return 0;
  return qutl_running;
}

int qUtlInit() { return 0; }

int qUtlShutdown() {
  if (qUtlPathListFreeGlobal) qUtlPathListFreeGlobal();
  return 0;
}
