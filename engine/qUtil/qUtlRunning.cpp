// Running flag and module steps.
#include "qUtil/qUtlRunning.h"

#include "qUtil/qUtlPath.h"

int32_t qutl_running = 0;
PlatWindow* qutl_main_window = nullptr;

// The video layer's driver type; a program without the video layer has 0.
extern int32_t qVidHardwareMode __attribute__((weak));

void qUtlSetRunning(int running) { qutl_running = running; }

int qUtlIsRunning() {
  if (&qVidHardwareMode && qVidHardwareMode == 2) return 0;
  return qutl_running;
}

int qUtlInit() { return 0; }

int qUtlShutdown() {
  qUtlPathListFreeGlobal();
  return 0;
}
