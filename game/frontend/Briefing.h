// The briefing and loading screen: a mission's briefing script (images, a
// typed text with a beep a character, sounds, a key prompt) and the loading
// gauge, drawn on the main thread while the mission loads on a worker.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qTwoD/CTwoDControl.h"
#include "qTwoD/CTwoDScreen.h"
#include "qTwoD/CTwoDText.h"

struct QRdrNode;
struct QSndSound;
struct QSndVoice;
class CBriefingScreen;

enum : int { BRIEFING_TEXT_MAX = 255, BRIEFING_SOUND_NAME_MAX = 79, BRIEFING_FRAMES_MAX = 10 };

// The typed message: drawn word-wrapped into the frame's rectangle, tabs
// expanded, as written (never a format).
class CBriefingText : public CTwoDText {
 public:
  void RenderText() override;
};

// The six-line message box of the primitive "MESSAGES".
class CBriefingMessages : public CTwoDTextBox {
 public:
  CBriefingMessages() : CTwoDTextBox(6) {}
  // Before the last line is reached the lines move up and the last empties.
  void NewLine() override;
};

// The animation, the gauge filling with the progress, the timer text and the
// label, each placed from BITMAPLOC.
class CBriefingGauge : public CTwoDElement {
 public:
  CBriefingGauge();
  ~CBriefingGauge() override;
  void Update(float dt) override;

  CTwoDGroup group;
  CTwoDControl animation;
  CTwoDControl gauge;
  CTwoDText timer_text;
  CTwoDText label;
  float progress = 0.0f;
  QVidRect source = {};
  QImgImage* frames[BRIEFING_FRAMES_MAX] = {};
  int32_t frame_count = 0;
};

// One command of the script; Run is non-zero when it is finished.
class CBriefingCommand {
 public:
  virtual ~CBriefingCommand() = default;
  virtual int Run(float dt) = 0;
};

class CBriefingScreen : public CTwoDScreen {
 public:
  // The section "C<theatre>M<mission>" of "briefing.qrd"; nothing but an
  // empty page when the file or the section is missing. Draws nothing.
  CBriefingScreen(int theatre, int mission, int vmode);
  // The same from a tree the screen takes over (the fuzz harness's way).
  CBriefingScreen(QRdrNode* tree, const char* section, int vmode);
  ~CBriefingScreen() override;

  // 0 in a network game (nothing starts); else the script runs; 1.
  int StartScript(int network);
  // One command step while the script runs, the gauge, then the page.
  void Update(float dt) override;
  // The loading gauge's fraction and label; either thread may call them.
  void SetProgress(float fraction);
  void SetLabel(const char* text);

  // Played by each typed character.
  void Beep();
  // Stops the voice of the previous PLAYSOUND, then plays this one.
  void PlayScriptSound(QSndSound* sound, float volume);
  int NextKey();

  std::vector<std::unique_ptr<CBriefingCommand>> commands;
  size_t current = 0;
  int32_t queue_running = 0;
  std::atomic<int> script_busy{1};
  std::atomic<int> script_started{0};
  // A key came while the key prompt showed (not one typed over the text
  // before it appeared).
  std::atomic<int> prompt_answered{0};
  int32_t offset_x = 0, offset_y = 0;
  CTwoDControl blit;
  CTwoDControl frame;
  CBriefingText message;
  CBriefingMessages messages;
  CTwoDText prompt;
  std::unique_ptr<CBriefingGauge> gauge;
  QSndSound* beep = nullptr;
  QSndVoice* script_voice = nullptr;
  int32_t beeps = 0;
  // The key source of WAITFORKEY; the input layer's next key by default.
  int (*next_key)(int wait) = nullptr;

 private:
  void Build(QRdrNode* tree, const char* section_name, int vmode);
  void ReadScript(QRdrNode* list);
  void ReadTimer(QRdrNode* block);
  QImgImage* Find(const char* name);

  std::atomic<float> progress_{0.0f};
  std::mutex label_lock_;
  std::string pending_label_;
  bool label_changed_ = false;
  std::vector<QImgImage*> found_;
  int set_loaded_ = 0;
};

// The section name of a mission: "C%1dM%1d".
std::string BriefingSectionName(int theatre, int mission);

// 1 while a briefing is on screen: dialogs wait until it is gone.
int BriefingIsRunning();

// The briefings shown so far, and the clock as the latest came on screen
// and as it went (0 while it shows), and the frames it drew while
// BriefingRunLoad's load ran.
struct BriefingShowings {
  int count = 0;
  uint64_t shown_us = 0;
  uint64_t gone_us = 0;
  int loading_frames = 0;
};
BriefingShowings BriefingShown();

// What the briefing's frames need of the program, filled once by the
// application. Null members use the engine's timer and the platform's queue.
struct BriefingHost {
  float (*frame_time)() = nullptr;   // seconds since the last frame
  int (*pump_events)() = nullptr;    // 1 once the window is closing
  void (*net_receive)() = nullptr;   // the network's pending messages
  // Starts body(arg) on a new thread; false when it cannot.
  bool (*start_worker)(void (*body)(void*), void* arg) = nullptr;
  void (*join_worker)() = nullptr;
  // 1: loads run on a worker; 0: on the main thread between frames; -1:
  // on a worker when the platform has a display (headless runs, whose
  // frames and keys are scripted, load between frames).
  int threaded = -1;
};
extern BriefingHost g_briefing_host;

// Runs load(arg) while the briefing shows: on a worker thread, this thread
// drawing every frame until it ends; without a screen, with threads off or
// when no worker starts, here, drawing at each progress step. load's result.
int BriefingRunLoad(int (*load)(void*), void* arg);
// The screen between BriefingStart and BriefingStop, or null.
CBriefingScreen* BriefingScreen();
// One frame on the main thread: events, sounds, the screen drawn and shown.
void BriefingFrame();
