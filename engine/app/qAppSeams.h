// Start-up, shutdown and notification steps of modules that the application
// shell and its frame call. Each has a weak default in qAppSeams.cpp with the
// module's success result, linked after every module library, so a module
// that defines the step itself replaces the default with no edit here. A
// module's definition must match these signatures exactly, or the default
// stays in use.
#pragma once
#include <cstdint>

struct PlatWindow;

// Reader.
int qRdrInit(const char* dirs);  // 0
void qRdrShutdown();

// Models, scene classes and scene graph.
int kModInit();  // 0
int kModShutdown();
int kClsInit();  // 0
int kwShutdown();

// Effects and animation.
int qEffInit();  // 0
int qEffShutdown();

// Renderer, video layer and images.
int qRndrInit();  // 0
int qRndrShutdown();
int qVidInitState();  // 0
void qVidUpdateWindowRect();
void qVidFlipToGDI();
int qImgInit(const char* fonts_file, int open_image_libraries);  // 0
int qImgShutdown();
// The video driver type (0 software, 1 Direct3D); absent means 0.
extern int32_t qVidHardwareMode __attribute__((weak));

// Sound.
int qSndInit(PlatWindow* window);  // non-zero on success
int qSndShutdown();
void qSndCdNotify(int flags, int device_id);

// Input (defined by qInput; the shell links it through app).
int qInInit(PlatWindow* window, void* instance);  // 0
int qInShutdown();
int qInMouseSetCoopLevel(int level);
int qInMouseShutdown();
void qInResume();
void qInSuspend();

// Weapons: resets the module (and registers its save handler when saving is
// on); always 0.
int qWepInit();
int qWepShutdown();  // 0

// Network: dispatches up to `max` pending messages (no limit when max <= 0);
// the number handled, 0 at once without a session.
int qNetReceive(int max);
