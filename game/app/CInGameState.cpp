// The in-game state: the mission's load behind the loading screen, and the
// flying frame that updates and draws the whole game in a fixed order.
#include "game/app/CInGameState.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/app/FlightTape.h"
#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/Frontend.h"
#include "game/vehicles/Vehicles.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "game/world/World.h"
#include "platform/plat_stream.h"
#include "platform/plat_window.h"
#include "qClass/kwList.h"
#include "qClass/kwNode.h"
#include "qClass/kwRender.h"
#include "qClass/kwWindow.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qInterp/CQInterpConsole.h"
#include "qRender/qRender.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlRunning.h"
#include "qVideo/qVideo.h"

QVidRect vidRect(const ViewRect* r) { return QVidRect{r->left, r->top, r->right, r->bottom}; }

namespace {

Vantir2Calls& C = vantir2_calls;

constexpr int kKeyEscape = 1;
// Below this the virtual cockpit's head is looking straight ahead.
constexpr float kLookAhead = 0.0008726646f;
constexpr uint32_t kFixedOrientation = 0x20000000;

}  // namespace

void CInGameState::OnActivate(int on) { active = on ? 1 : 0; }

void CInGameState::FetchRects() {
  display = GetDisplay();
  window = GetWindow();
  render = GetRender();
}

// On the loading thread when there is one: no window, video or message box
// call; the gauge's steps only store the progress.
int CInGameState::LoadMission(void* self) {
  auto* state = static_cast<CInGameState*>(self);
  if (!C.CMission_Start(0)) return 0;
  C.LoadCameraParams();
  state->FetchRects();
  const QVidRect render_rect = vidRect(state->render);
  C.qTwoDSetEffectRect(0, &render_rect);
  C.BriefingSetProgress(0.8f);
  C.SetZoneMode(0);
  C.BriefingSetProgress(0.9f);
  return 1;
}

int CInGameState::Enter() {
  active = 1;
  C.ApplyChosenVideoMode();
  const int id = g_mission.GetMissionId();
  C.kModSetVertexShading(qVidHardwareMode ? 1 : 0);
  C.qUtlPathListAdd("qbd");
  // The first file fault of this load names the file its message asks for.
  qErrClearFileFaults();
  C.BriefingSetProgress(0);
  C.ShowSplashBackground(nullptr);
  C.ShowCursor(1);
  C.qSndLoadConfig(qutl_main_window, "sounds.qrd");
  C.CreateNewGameScreen();
  // A sortie reached by the fast start has no front end yet: its choices are
  // the pages' own, built unseen before the load copies them.
  if (id % 100 == kInstantActionMission) C.CreateInstantActionScreens();
  C.BriefingStart(id / 100, id % 100);
  C.BriefingSetProgress(0.1f);
  C.qSndUnloadSet("DIALOG");
  C.qSndLoadSet("COMMON");
  C.BriefingGo();
  // The network's waits, boxes and messages stay on this thread, around the
  // load on the loader's worker.
  g_mission.BeginNetworkLoad();
  const int loaded = C.BriefingRunLoad(LoadMission, this);
  if (loaded) g_mission.EndNetworkLoad();
  if (!loaded) {
    // No world to fly: the start goes back, here to the end of the program.
    C.BriefingStop(0);
    ReportMissionNotLoaded(C.MessageBox);
    return 0;
  }
  C.BriefingSetLabel(Vantir2Message(8215));
  C.BriefingSetProgress(1.0f);
  const int answered = C.BriefingStop(1);
  // Flown without what a missing or damaged file held: said once, in a box.
  if (const std::string fault = qErrFirstFileFault(); !fault.empty())
    C.MessageBox("Mission Error", ("The mission lacks a file and is flown without it: " + fault).c_str(),
                 PLAT_MB_ICONWARNING);
  // The key wait: it also ends when the window closes, and a network game
  // does not wait at all; the key that answered the briefing's prompt is
  // the one it waits for.
  while (!answered && !C.qInNextKey(0) && !GetNetwork()) {
    if (C.PumpEvents()) break;
    C.Sleep(100);
  }
  C.qInMouseCentre();
  if (GetD3DFlag()) {
    C.kwCameraSetUserPointer(nullptr);
    C.kwCameraSetObjectHSETest(0);
  }
  C.qInKbdFlush();
  const QVidRect display_rect = vidRect(display);
  C.qVidPresent(&display_rect, &display_rect, 1, 0);
  flight_seconds = 0;
  flight_frames = 0;
  FlightTapeBegin();
  qVidFrameCounter = 0;
  if (Vantir2App* app = TheApp()) app->world_loaded = 1;
  C.ShowCursor(0);
  if (GetHUDFlag()) C.HudShow();
  C.qVidSetSwapMode(1);
  return 1;
}

int CInGameState::RunFrame() {
  C.HudTickTextures();
  const float dt = C.qUtlTimerUpdate();
  flight_seconds += dt;
  ++flight_frames;
  C.qSndUpdate(0, paused_sounds ? 0 : 1);
  if (PlayerLives() && g_mission.IsEnded()) C.CMission_TickEndDelay(dt);
  if (g_game_over_anim && C.qInNextKey(0)) {
    Animation* anim = g_game_over_anim;
    g_game_over_anim = nullptr;
    C.qEffAnimStop(anim, nullptr);
    C.qInFlush();
  }
  C.qInKbdPollDispatch();
  C.kwListRunFrame();
  FetchRects();
  const QVidRect win = vidRect(window), rend = vidRect(render), disp = vidRect(display);
  const bool hardware = qVidHardwareMode != 0;
  const bool replicate = GetReplicate() != 0;
  if (hardware) {
    // The doubled modes' render buffer is half the window: a clear of the
    // window's rectangle would not fit it and clear nothing.
    C.qVidClearRender(replicate ? &rend : &win);
  } else {
    // Cleared to the display's colour as on the hardware path: the software
    // path draws no sky of its own, and what the last frame drew (rain, the
    // HUD's texts) would stay under it.
    const int clearing = C.qVidSetClearEnable(1);
    if (replicate) C.qVidClearRender(&rend);
    C.qVidClearBack(&win);
    C.qVidSetClearEnable(clearing);
  }
  uint16_t* pixels = replicate ? qVidGetRenderPixels() : qVidGetBackPixels();
  const int pitch = replicate ? qVidGetRenderPitch() : qVidGetBackPitch();
  const int width = replicate ? qVidGetRenderWidth() : qVidGetBackWidth();
  const int height = replicate ? qVidGetRenderHeight() : qVidGetBackHeight();
  C.qRndrSetTarget(pixels, &rend, display->depth, pitch);
  C.UpdateGunAimPoint();
  C.qRndrSetEffectTarget(pixels, width, height, pitch);
  C.qTwoDSetEffectTarget(pixels, width, height, pitch);
  C.qTwoDSetEffectRect(0, &rend);
  C.DrawViewEffects(1);
  if (replicate) C.qVidCopyRenderToBack(&rend, &disp);
  if (C.HudGetViewId() == 3 && C.GetViewType() != 8) C.CockpitPass(window, render);
  C.UpdateEnemyGenerators();
  C.CReinforcements_Update();
  C.BuildTargetList();
  C.AdvanceVoiceClock(dt);
  C.ExpireDecoys();
  if (PlayerLives() && (C.qInKeyState(kKeyEscape) & 3)) {
    C.qInKbdFlush();
    return g_mission.IsEnded() ? FRAME_MISSION_ENDED : FRAME_ESCAPE;
  }
  if (PlayerLives()) C.CMission_UpdateObjectives();
  FlightTapeFrame();
  // The HUD draws over the full-size picture: the render buffer on the
  // hardware path, the back buffer when the render buffer is the doubled
  // half-size one (display mode 3) or the software path's.
  const bool over_back = !hardware || replicate;
  if (hardware) {
    C.qRndrClearLightPoints();
    if (replicate) C.qVidLockBack();
    else C.qVidLockRender();
  }
  if (over_back) C.qRndrSetTarget(qVidGetBackPixels(), &win, display->depth, qVidGetBackPitch());
  else C.qRndrSetClipSize(&win);
  if (!hardware) C.qRndrDrawLightPoints(0, replicate ? 2.0f : 1.0f);
  C.HudFrameTick();
  if (console) C.ConsoleFrame(console);
  if (hardware) {
    if (replicate) C.qVidUnlockBack();
    else C.qVidUnlockRender();
  }
  if (g_present_skip != 0) --g_present_skip;
  else C.qVidPresent(&win, &win, 1, 0);
  return g_mission.IsEnded() ? FRAME_MISSION_ENDED : FRAME_GO_ON;
}

int CInGameState::Tick() {
  if (!active) return 0;
  // A lost session leaves no game to fly: the lobby instead.
  if (GetNetwork() && C.LeaveLostNetGame()) return 0;
  switch (RunFrame()) {
    case FRAME_MISSION_ENDED: C.CMission_PlayDebrief(); break;
    case FRAME_ESCAPE: C.GoToMainMenu(1); break;
    default: break;
  }
  return 0;
}

void CInGameState::Exit() {
  C.qVidSetSwapMode(0);
  if (flight_seconds > 0) {
    std::printf("dsh fps: %f\n", static_cast<double>(flight_frames) / flight_seconds);
    std::fflush(stdout);
  }
}

void CInGameState::PauseSounds() {
  if (paused_sounds) return;
  paused_sounds = C.qSndCapturePlaying();
  C.qSndStopCaptured(paused_sounds);
}

void CInGameState::ResumeSounds() {
  if (!paused_sounds) return;
  C.qSndRestartCaptured(paused_sounds);
  C.qSndFreeCaptured(paused_sounds);
  paused_sounds = nullptr;
}

void CInGameState::FreePausedSounds() {
  if (!paused_sounds) return;
  C.qSndFreeCaptured(paused_sounds);
  paused_sounds = nullptr;
}

void CInGameState::Suspend(int) {
  ResumeSounds();
  PauseSounds();
  C.qSndLoadSet("DIALOG");
}

// The page's flush dropped what was pressed while it closed: a key the player
// still holds (the trigger pressed as the menu's resume was clicked) acts again.
void CInGameState::Resume(int) {
  C.qSndUnloadSet("DIALOG");
  ResumeSounds();
  C.qInKbdTakeHeld();
}

void CInGameState::ToggleConsole() {
  if (console) {
    delete console;
    console = nullptr;
  } else {
    console = new CQInterpConsole(&GameInterp());
  }
}

void ShowSplashBackground(const char*) {
  qImgAddPath("..\\data\\common\\images\\dialog\\shared");
  QImgImage* image = qImgFind("vantir2d");
  const QVidRect win = vidRect(GetWindow());
  qRndrSetTarget(qVidGetBackPixels(), &win, 16, qVidGetBackPitch());
  qVidLockBack();
  if (image) qRndrBlit(image, 0, 0, 0, nullptr);
  qVidUnlockBack();
  qVidPresent(nullptr, nullptr, 1, 0);
  qImgRelease(image);
}

void DrawCockpitWindow(const ViewRect* window, const ViewRect* render) {
  Node* view = kwListFindNode(KW_LIST_WINDOWS, "window1");
  const PlayerCockpitNodes& nodes = g_player_cockpit;
  Node* camera = GetCameraNode();
  if (!view || !nodes.healthy || !nodes.cockpit1 || !camera) return;
  kwNodeSetActive(nodes.healthy, 0);
  kwNodeSetActive(nodes.cockpit1, 1);
  kwWindowSetOrigin(view, window->left, window->top);
  kwWindowSetResolution(view, window->width, window->height);
  if (qVidHardwareMode) {
    const QVidRect rend = vidRect(render);
    qVidClearDepth(&rend);
    kwCameraRenderSubtree(camera, nodes.cockpit1, 1);
  } else {
    if (nodes.g372) {
      const bool ahead = std::fabs(g_cockpit_look_pitch) < kLookAhead && std::fabs(g_cockpit_look_heading) < kLookAhead;
      if (ahead) nodes.g372->draw_flags |= kFixedOrientation;
      else nodes.g372->draw_flags &= ~kFixedOrientation;
    }
    const QVidRect win = vidRect(window);
    qRndrSetTarget(qVidGetBackPixels(), &win, window->depth, qVidGetBackPitch());
    kwCameraRenderSubtree(camera, nodes.cockpit1, 0);
    qRndrCullLightPoints(0);
  }
  kwNodeSetActive(nodes.healthy, 1);
  kwNodeSetActive(nodes.cockpit1, 0);
  kwWindowSetResolution(view, render->width, render->height);
}
