// The engine-running flag, the program's main window, the utility module's
// start-up and shutdown steps, and what the modules below the video layer
// read of it.
#pragma once
#include <cstdint>

struct PlatWindow;

extern int32_t qutl_running;  // 0 until the engine start ends
// Set by the game's frame after it creates its window; qUtlOpenLogs clears it.
extern PlatWindow* qutl_main_window;

// What the modules below the video layer read of it, installed by the video
// layer (qVidInitState). Copied; null entries, or none installed, read as 0.
struct QUtlVideoOps {
  int (*driver_type)();   // qVidHardwareMode
  int (*driver_count)();  // qVidGetDriverCount: usable Direct3D drivers
};
void qUtlSetVideoOps(const QUtlVideoOps* ops);
const QUtlVideoOps* qUtlGetVideoOps();  // never null

// qVideo.h's QVID_DRIVER_EXCLUSIVE, the driver type under which the engine
// never counts as running (the video layer checks that the two agree).
enum { QUTL_DRIVER_NOT_RUNNING = 2 };

void qUtlSetRunning(int running);
// 0 under video driver type QUTL_DRIVER_NOT_RUNNING, else the flag. The frame shows its splash and
// leaves the video layer alone while this is 0.
int qUtlIsRunning();

// Empty start-up step; 0.
int qUtlInit();
// Frees the global path list; 0.
int qUtlShutdown();
