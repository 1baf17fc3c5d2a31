// The loader's calls to the briefing screen and the mission load behind it.
// SDL keeps its window, video and events on the main thread, so the main
// thread draws the briefing and the load runs on one worker thread, which
// only stores the gauge's progress (atomic) and label (under a lock).
#include <atomic>
#include <thread>

#include "game/frontend/Briefing.h"
#include "game/frontend/Frontend.h"
#include "game/settings/Settings.h"
#include "platform/plat_time.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qInput/qInput.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDElement.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

BriefingHost g_briefing_host;

namespace {

// The worker's pace: the main thread draws a frame, then gives it this long.
constexpr uint32_t kWorkerFrameMs = 10;

struct BriefingState {
  std::atomic<CBriefingScreen*> screen{nullptr};
  std::atomic<int> running{0};
  std::atomic<int> finished{1};
  std::thread::id main_thread;
  int saved_swap = 1;
  int closing = 0;
  int loading = 0;  // main thread only
  BriefingShowings shown;
} S;

std::thread g_worker;

bool onMainThread() { return S.screen.load() && std::this_thread::get_id() == S.main_thread; }

float frameTime() {
  if (g_briefing_host.frame_time) return g_briefing_host.frame_time();
  qUtlTimerUpdate();
  return qutl_frame_time;
}

// Dispatches what is queued; a close or a quit stays queued for the main
// loop, and from then on every call says so.
int pumpEvents() {
  if (g_briefing_host.pump_events) return g_briefing_host.pump_events();
  PlatMessage m;
  while (platPeekMessage(&m, false)) {
    if (m.message == PLAT_WM_CLOSE || m.message == PLAT_WM_QUIT) return 1;
    platPeekMessage(&m, true);
    platDispatchMessage(&m);
  }
  return platMainWindow() ? 0 : 1;
}

bool startWorker(void (*body)(void*), void* arg) {
  if (g_briefing_host.start_worker) return g_briefing_host.start_worker(body, arg);
  try {
    g_worker = std::thread(body, arg);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void joinWorker() {
  if (g_briefing_host.join_worker) g_briefing_host.join_worker();
  else if (g_worker.joinable()) g_worker.join();
}

struct LoadJob {
  int (*load)(void*);
  void* arg;
  int result = 0;
  std::atomic<int> done{0};
};

void workerBody(void* p) {
  auto* job = static_cast<LoadJob*>(p);
  try {
    job->result = job->load(job->arg);
  } catch (...) {
    job->result = 0;  // reported by the main thread, which sees the 0
  }
  job->done.store(1);
}

}  // namespace

CBriefingScreen* BriefingScreen() { return S.screen.load(); }

void BriefingFrame() {
  CBriefingScreen* screen = S.screen.load();
  if (!screen || std::this_thread::get_id() != S.main_thread) return;
  const float dt = frameTime();
  if (pumpEvents()) S.closing = 1;
  if (g_briefing_host.net_receive) g_briefing_host.net_receive();
  qSndUpdate(1, 0);
  qVidLockBack();
  const QVidRect whole = {0, 0, qVidGetBackWidth(), qVidGetBackHeight()};
  qRndrSetTarget(qVidGetBackPixels(), &whole, 16, qVidGetBackPitch());
  screen->MarkAllDirty();
  screen->Update(dt);
  qVidUnlockBack();
  qVidPresent(nullptr, nullptr, 1, 1);
  if (S.loading) ++S.shown.loading_frames;
}

int BriefingIsRunning() { return S.screen.load() ? 1 : 0; }

BriefingShowings BriefingShown() { return S.shown; }

void BriefingStart(int theatre, int mission) {
  if (S.screen.load()) BriefingStop(0);
  S.main_thread = std::this_thread::get_id();
  S.saved_swap = qVidSetSwapMode(0);
  qTwoDSetDoubleBuffered(0);
  S.closing = 0;
  S.finished = 0;
  auto* screen = new CBriefingScreen(theatre, mission, GetVMode());
  screen->script_busy = 1;
  S.shown = {S.shown.count + 1, platTimeMicros(), 0};
  S.screen = screen;
  S.running = 1;
  BriefingFrame();
}

void BriefingGo() {
  if (onMainThread()) S.screen.load()->StartScript(GetNetwork());
}

void BriefingSetProgress(float fraction) {
  CBriefingScreen* screen = S.screen.load();
  if (!screen) return;
  screen->SetProgress(fraction);
  // Without a worker the load runs here: each step draws a frame.
  BriefingFrame();
}

void BriefingSetLabel(const char* text) {
  CBriefingScreen* screen = S.screen.load();
  if (!screen) return;
  screen->SetLabel(text);
  BriefingFrame();
}

int BriefingRunLoad(int (*load)(void*), void* arg) {
  const int threaded = g_briefing_host.threaded < 0 ? platBackend() == PlatBackend::Sdl : g_briefing_host.threaded;
  if (!onMainThread()) return load(arg);
  // Cleared however the load ends, a throw included.
  struct Loading {
    Loading() { S.loading = 1; }
    ~Loading() { S.loading = 0; }
  } loading;
  if (!threaded) return load(arg);
  LoadJob job{load, arg};
  if (!startWorker(workerBody, &job)) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "No loading thread: the mission loads between the briefing's frames");
    return load(arg);
  }
  // The worker always ends: the frames go on until it has, and a close
  // meanwhile is kept for after the join.
  while (!job.done.load()) {
    BriefingFrame();
    platSleep(kWorkerFrameMs);
  }
  joinWorker();
  return job.result;
}

int BriefingStop(int wait_script) {
  CBriefingScreen* screen = S.screen.load();
  if (!onMainThread()) return 0;
  // The script ends by itself (its waits run on frame time) or at a key;
  // a closing window ends the wait too.
  if (wait_script && screen->script_started)
    while (screen->script_busy && !S.closing) {
      BriefingFrame();
      // Till a key or the next frame; on the virtual clock the frames
      // follow at once.
      if (!platClockIsManual()) platWaitMessage(kWorkerFrameMs);
    }
  const int answered = screen && screen->prompt_answered ? 1 : 0;
  S.running = 0;
  S.finished = 1;
  S.screen = nullptr;
  delete screen;
  qTwoDSetDoubleBuffered(S.saved_swap);
  qVidSetSwapMode(S.saved_swap);
  qInKbdFlush();
  S.shown.gone_us = platTimeMicros();
  return answered;
}
