// Running flag and module steps.
#include "qUtil/qUtlRunning.h"

#include "qUtil/qUtlPath.h"

int32_t qutl_running = 0;
PlatWindow* qutl_main_window = nullptr;

namespace {
QUtlVideoOps g_video_ops = {};
}  // namespace

void qUtlSetVideoOps(const QUtlVideoOps* ops) { g_video_ops = ops ? *ops : QUtlVideoOps{}; }
const QUtlVideoOps* qUtlGetVideoOps() { return &g_video_ops; }

void qUtlSetRunning(int running) { qutl_running = running; }

// The driver type is asked on every call and the flag is left untouched, so a set flag counts
// again once the driver type changes.
int qUtlIsRunning() {
  if (g_video_ops.driver_type && g_video_ops.driver_type() == QUTL_DRIVER_NOT_RUNNING) return 0;
  return qutl_running;
}

int qUtlInit() { return 0; }

int qUtlShutdown() {
  // Frees the directory strings as well as the list.
  qUtlPathListFreeGlobal();
  return 0;
}
