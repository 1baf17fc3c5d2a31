// The frame's menu commands, their update handlers and the device choice.
#include "game/app/Vantir2Frame.h"

#include <cstdio>
#include <string>

#include "game/app/Vantir2App.h"
#include "game/app/Vantir2Calls.h"
#include "game/frontend/Frontend.h"
#include "game/mission/Mission.h"
#include "game/settings/Settings.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"
#include "qError/qError.h"
#include "qImage/qImgTexture.h"
#include "qSound/qSound.h"
#include "qUtil/qUtlRunning.h"

namespace {

// A reference and not a copy: an entry replaced in vantir2_calls later is seen here at once.
// Functions called without C, such as GetVMode, do not go through the table.
Vantir2Calls& C = vantir2_calls;

// Relies on the video marks being consecutive in the enum. Mode 5 gives MARK_VMODE_2 + 3, which is
// MARK_VMODE_5. Only modes 2 to 7 are valid; mode 1 would land on MARK_SOFTWARE.
int videoMark(int mode) { return Vantir2Commands::MARK_VMODE_2 + (mode - 2); }

// Indexed by the device number 0 to 2, in the same order as the marks from MARK_ACCEL_1.
constexpr int kAcceleratorIds[3] = {CMD_ACCELERATOR_1, CMD_ACCELERATOR_2, CMD_ACCELERATOR_3};

}  // namespace

// The name is judged first and the disk is touched only when it passes. *why is written only on
// failure, so it must point to a string and keeps its old content when the result is true.
bool CheckWorldFile(const std::string& path, std::string* why) {
  // The last dot counts: "gate.GS" gives ".GS", which is lowered and accepted, while "gate.gs.bak"
  // gives ".bak" and is refused.
  const size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (path.empty() || extension != ".gs") {
    *why = "The game file \"" + path + "\" is not a Game File (*.gs)";
    return false;
  }
  FILE* f = platFopen(path.c_str(), "rb");
  // Opening is not proof enough, because some platforms let a directory be opened for reading.
  // That is also why f may need closing on this failing path.
  if (!f || platIsDirectory(path.c_str())) {
    if (f) std::fclose(f);
    *why = "The game file \"" + path + "\" does not exist or cannot be read";
    return false;
  }
  std::fclose(f);
  return true;
}

// The settings answer the mode the rectangles are sized for, which is the
// one the video opens even after a mode that stores 0.
int Vantir2Commands::OpeningVideoMode() const { return GetVMode(); }

void Vantir2Commands::setVideoMode(int mode) { C.SetVideoMode(mode); }

void Vantir2Commands::InitMenu() {
  // Clears any earlier check on the three accelerators and the software item, since
  // SelectStartDriver only sets the mark it chooses.
  for (int m = MARK_ACCEL_1; m <= MARK_SOFTWARE; ++m) marks[m] = MENU_MARK_ENABLED;
  device_count = C.qVidGetDriverCount();
  // Both values must be saved before SelectStartDriver: on a machine without a device it calls
  // SelectSoftwareRenderer, which writes them back into the settings.
  saved_full_screen = GetFullScreen();
  saved_vmode = GetVMode();
  SelectStartDriver();
  menu.Check(CMD_JOYSTICK, GetJoystick() != 0);
  menu.Check(CMD_USE_QBD_TEXTURES, qImgGetLibrariesEnabled() != 0);
  qSndSetUseArchives(g_mission.use_archives ? 1 : 0);
  menu.Check(CMD_USE_QBD_FILES, g_mission.use_archives != 0);
  // The track the settings hold, not the resource's "Track 1".
  for (int id = CMD_CD_DISABLED; id <= CMD_CD_TRACK_10; ++id) menu.Check(id, id - CMD_CD_DISABLED == GetCDAudio());
  chosen_file.clear();
}

// The last device found is the one chosen; the menu names three at most.
void Vantir2Commands::SelectStartDriver() {
  int n = C.qVidGetDeviceCount();
  if (n > 3) n = 3;
  if (n > 0) {
    // With 5 devices n is cut to 3, so MARK_ACCEL_3 is checked and device 2 is selected, counting
    // from 0.
    marks[MARK_ACCEL_1 + n - 1] = MENU_MARK_CHECKED;
    SelectAccelerator(n - 1);
    return;
  }
  marks[MARK_SOFTWARE] = MENU_MARK_CHECKED;
  SelectSoftwareRenderer();
  // Read before OnVideoMode stores 5, so saved_vmode keeps the mode the settings held until then.
  saved_vmode = GetVMode();
  OnVideoMode(5);
}

void Vantir2Commands::SelectAccelerator(int n) {
  C.qVidSelectDevice(n);
  C.qEffSetDisplayLevel(2);
  uint32_t total = 0, free = 0;
  C.qVidGetTextureMemory(n, &total, &free);
  // Saved before full screen is forced on below; SelectSoftwareRenderer puts this value back.
  saved_full_screen = GetFullScreen();
  C.SetFullScreen(1);
  // The flag has to be set before OnVideoMode, because UpdateVideoModeMenu picks its branch by it.
  SetD3DFlag(1);
  saved_vmode = GetVMode();
  OnVideoMode(5);
}

void Vantir2Commands::SelectSoftwareRenderer() {
  C.qVidSelectDevice(-1);
  C.qEffSetDisplayLevel(0);
  // Cleared before UpdateVideoModeMenu runs, so that the marks are worked out for software.
  SetD3DFlag(0);
  C.SetFullScreen(saved_full_screen);
  setVideoMode(saved_vmode);
  UpdateVideoModeMenu();
}

// The item of the mode that will open carries the check, in both paths.
void Vantir2Commands::UpdateVideoModeMenu() {
  const int opening = OpeningVideoMode();
  if (GetD3DFlag()) {
    marks[MARK_SOFTWARE] = MENU_MARK_ENABLED;
    marks[MARK_VMODE_2] = marks[MARK_VMODE_3] = MENU_MARK_DISABLED;
    marks[MARK_VMODE_4] = opening == 4 ? MENU_MARK_CHECKED : MENU_MARK_ENABLED;
    marks[MARK_VMODE_5] = opening == 5 ? MENU_MARK_CHECKED : MENU_MARK_ENABLED;
  } else {
    // Only the check moves here. When the opening mode goes from 5 to 4, mark 5 falls back to
    // enabled and mark 4 is checked, while a disabled mark of another mode stays disabled.
    for (int mode = 2; mode <= 5; ++mode) {
      int& mark = marks[videoMark(mode)];
      if (mode == opening) mark = MENU_MARK_CHECKED;
      else if (mark == MENU_MARK_CHECKED) mark = MENU_MARK_ENABLED;
    }
  }
  marks[MARK_VMODE_6] = marks[MARK_VMODE_7] = MENU_MARK_DISABLED;
}

// Ids that belong to a range are tried first and single commands after them. theatre and mission
// only serve the test, as OnInstantMission decodes the id again.
int Vantir2Commands::OnCommand(int id) {
  int theatre = 0, mission = 0;
  if (const int mode = VideoModeOf(id)) {
    OnVideoMode(mode);
  } else if (id >= CMD_CD_DISABLED && id <= CMD_CD_TRACK_10) {
    SelectCDTrack(id);
  } else if (InstantMissionOf(id, &theatre, &mission)) {
    OnInstantMission(id);
  } else {
    switch (id) {
      case CMD_NEW_GAME: OnStart(); break;
      case CMD_OPEN: OnOpen(TheApp() ? TheApp()->options.world : std::string()); break;
      case CMD_CLOSE: OnClose(); break;
      case CMD_FULL_HUD: OnFullHud(); break;
      case CMD_USE_QBD_FILES: OnUseQbdFiles(); break;
      case CMD_USE_QBD_TEXTURES: OnUseQbdTextures(); break;
      case CMD_FULLSCREEN: OnFullscreen(); break;
      case CMD_JOYSTICK: OnJoystick(); break;
      case CMD_MANUAL: OnManual(); break;
      case CMD_ABOUT: OnAbout(); break;
      case CMD_FAST_START: OnFastStart(); break;
      case CMD_MULTIPLAYER:
      // These two count as handled although nothing is done; UpdateMenu keeps their items
      // disabled.
      case CMD_INSTANT_ACTION: break;
      case CMD_ACCELERATOR_1: OnAccelerator(0); break;
      case CMD_ACCELERATOR_2: OnAccelerator(1); break;
      case CMD_ACCELERATOR_3: OnAccelerator(2); break;
      case CMD_SOFTWARE: OnSoftwareRenderer(); break;
      default: return 0;
    }
  }
  return 1;
}

void Vantir2Commands::OnStart() { C.StartGame(); }

// The file dialog's "file and path must exist": a name that is not a
// readable game file is refused with a message and chooses nothing.
int Vantir2Commands::OnOpen(const std::string& path) {
  std::string why;
  if (!CheckWorldFile(path, &why)) {
    C.MessageBox("Vantir II: Ember Gate", why.c_str(), PLAT_MB_ICONWARNING);
    return 0;
  }
  chosen_file = path;
  // The pointer leads into the member and not into the caller's string, so it stays valid after
  // this call, until chosen_file changes.
  g_mission.SetWorldScript(chosen_file.c_str());
  return 1;
}

void Vantir2Commands::OnClose() {
  if (PlatWindow* main = platMainWindow()) platPostMessage(main, PLAT_WM_CLOSE, 0, 0);
}

void Vantir2Commands::OnVideoMode(int mode) {
  setVideoMode(mode);
  UpdateVideoModeMenu();
}

void Vantir2Commands::SelectCDTrack(int id) {
  // GetCDAudio still holds the old track here, so this must come before SetCDAudio. Going from 2
  // to 5 unchecks item 2, checks item 5 and stores 5. Choosing the same track again leaves it
  // checked, because the check follows the uncheck.
  menu.Check(CMD_CD_DISABLED + GetCDAudio(), false);
  menu.Check(id, true);
  SetCDAudio(id - CMD_CD_DISABLED);
}

void Vantir2Commands::OnFullHud() {
  C.SetHUDFlag(!GetHUDFlag());
  menu.Check(CMD_FULL_HUD, GetHUDFlag() != 0);
}

void Vantir2Commands::OnUseQbdFiles() {
  g_mission.use_archives = !g_mission.use_archives;
  // The sound layer has its own switch, which is set along with the mission's flag so that both
  // agree.
  qSndSetUseArchives(g_mission.use_archives);
  menu.Check(CMD_USE_QBD_FILES, g_mission.use_archives != 0);
}

void Vantir2Commands::OnUseQbdTextures() {
  qImgSetLibrariesEnabled(!qImgGetLibrariesEnabled());
  menu.Check(CMD_USE_QBD_TEXTURES, qImgGetLibrariesEnabled() != 0);
}

// The item's check is not touched here; OnUpdateFullscreen sets it from the setting.
void Vantir2Commands::OnFullscreen() { C.SetFullScreen(!GetFullScreen()); }

void Vantir2Commands::OnJoystick() {
  C.SetJoystick(!GetJoystick());
  menu.Check(CMD_JOYSTICK, GetJoystick() != 0);
}

void Vantir2Commands::OnManual() { C.MessageBox("Vantir II: Ember Gate Help", "Help File Unavailable", PLAT_MB_OK); }

void Vantir2Commands::OnAbout() { CAboutDialog().DoModal(); }

void Vantir2Commands::OnFastStart() {
  if (Vantir2App* app = TheApp()) app->SetFastStart(1);
  OnStart();
}

void Vantir2Commands::OnInstantMission(int id) {
  int theatre = 0, mission = 0;
  if (!InstantMissionOf(id, &theatre, &mission)) return;
  // The mission is set before the start that OnFastStart triggers.
  g_mission.SetMission(theatre, mission);
  OnFastStart();
}

// A device the machine does not have is no choice: the video layer would
// fall back to software while D3DFlag said otherwise.
void Vantir2Commands::OnAccelerator(int n) {
  // With 2 devices, n = 2 is refused and reported as device 3, since the message counts from 1.
  // The marks and settings are left alone.
  if (n < 0 || n >= 3 || n >= C.qVidGetDeviceCount()) {
    qErrReport(QERR_MISSING, __FILE__, __LINE__, "No 3D device %d: the accelerator stays as it was", n + 1);
    return;
  }
  for (int m = MARK_ACCEL_1; m <= MARK_SOFTWARE; ++m) marks[m] = MENU_MARK_ENABLED;
  marks[MARK_ACCEL_1 + n] = MENU_MARK_CHECKED;
  SelectAccelerator(n);
}

void Vantir2Commands::OnSoftwareRenderer() {
  marks[MARK_SOFTWARE] = MENU_MARK_CHECKED;
  marks[MARK_ACCEL_1] = marks[MARK_ACCEL_2] = marks[MARK_ACCEL_3] = MENU_MARK_ENABLED;
  SelectSoftwareRenderer();
}

void Vantir2Commands::OnUpdateAccelerator(int n) {
  const int id = kAcceleratorIds[n];
  // With one device, item 0 shows its name and the other two are removed. With none, item 0 stays
  // as a disabled "None".
  if (device_count > n) {
    char text[160];
    // A long name is cut to 159 characters and the terminator, so text cannot overflow.
    std::snprintf(text, sizeof text, "Accelerator - %s(%s)", C.qVidGetDeviceDescriptionAt(n), C.qVidGetDeviceNameAt(n));
    menu.SetText(id, text);
    menu.Enable(id, true);
    menu.Check(id, marks[MARK_ACCEL_1 + n] == MENU_MARK_CHECKED);
  } else if (n == 0) {
    menu.SetText(id, "None");
    menu.Enable(id, false);
  } else {
    menu.Remove(id);
  }
}

void Vantir2Commands::OnUpdateVideoMode(int id) {
  const int mark = marks[videoMark(VideoModeOf(id))];
  menu.Enable(id, mark != MENU_MARK_DISABLED);
  menu.Check(id, mark == MENU_MARK_CHECKED);
}

void Vantir2Commands::OnUpdateFullscreen() {
  // SelectAccelerator forces full screen, so the item is shown checked and cannot be changed while
  // the flag is set.
  if (GetD3DFlag()) {
    menu.Check(CMD_FULLSCREEN, true);
    menu.Enable(CMD_FULLSCREEN, false);
    return;
  }
  menu.Enable(CMD_FULLSCREEN, true);
  menu.Check(CMD_FULLSCREEN, GetFullScreen() != 0);
  C.SetFullScreen(GetFullScreen());
}

void Vantir2Commands::OnUpdateDisabled(int id) { menu.Enable(id, false); }

void Vantir2Commands::OnUpdateSoftwareRenderer() {
  menu.Check(CMD_SOFTWARE, marks[MARK_SOFTWARE] == MENU_MARK_CHECKED);
  menu.SetText(CMD_SOFTWARE, "Software - Kelvo");
  menu.Enable(CMD_SOFTWARE, true);
}

// Device and mode commands change only marks and settings; their items follow when this runs.
void Vantir2Commands::UpdateMenu() {
  for (int n = 0; n < 3; ++n) OnUpdateAccelerator(n);
  for (int mode = 2; mode <= 7; ++mode) OnUpdateVideoMode(VideoModeCommand(mode));
  OnUpdateFullscreen();
  OnUpdateDisabled(CMD_MULTIPLAYER);
  OnUpdateDisabled(CMD_INSTANT_ACTION);
  OnUpdateSoftwareRenderer();
}
