// The game's main window: the engine frame with the game's menu. The menu's
// marks and command handlers live in Vantir2Commands, which needs no window
// (the tests drive it directly); the frame draws the menu over the splash
// while the engine is not running and sends the chosen commands to it.
#pragma once
#include <cstdint>
#include <string>

#include "app/shell/CQGameFrame.h"
#include "game/app/Vantir2Menu.h"

class Vantir2Commands {
 public:
  // The marks of the accelerator and video-mode items, in this order.
  enum Mark {
    MARK_ACCEL_1,
    MARK_ACCEL_2,
    MARK_ACCEL_3,
    MARK_SOFTWARE,
    MARK_VMODE_2,
    MARK_VMODE_3,
    MARK_VMODE_4,
    MARK_VMODE_5,
    MARK_VMODE_6,
    MARK_VMODE_7,
    MARK_COUNT
  };

  // The menu's start: the device choice and the option checks.
  void InitMenu();
  // 1 when the id is one of the frame's commands (handled), else 0.
  int OnCommand(int id);
  // Every update handler, over the attached menu: before it opens.
  void UpdateMenu();

  // Device choice.
  void SelectStartDriver();
  void SelectAccelerator(int n);
  void SelectSoftwareRenderer();
  void UpdateVideoModeMenu();

  // Commands.
  void OnStart();
  // The file-open dialog's answer: 1 when a readable world file is chosen,
  // else 0 after a message.
  int OnOpen(const std::string& path);
  void OnClose();
  void OnVideoMode(int mode);
  void SelectCDTrack(int id);
  void OnFullHud();
  void OnUseQbdFiles();
  void OnUseQbdTextures();
  void OnFullscreen();
  void OnJoystick();
  void OnManual();
  void OnAbout();
  void OnFastStart();
  void OnInstantMission(int id);
  void OnAccelerator(int n);  // 0 .. 2
  void OnSoftwareRenderer();

  // Update handlers.
  void OnUpdateAccelerator(int n);  // 0 .. 2
  void OnUpdateVideoMode(int id);
  void OnUpdateFullscreen();
  void OnUpdateDisabled(int id);
  void OnUpdateSoftwareRenderer();

  // The video mode the engine's start will open: VMode, or the last valid
  // one while VMode holds a mode that opens nothing.
  int OpeningVideoMode() const;

  CMenuModel menu = BuildDemoMenu();
  std::string chosen_file;
  int device_count = 0;
  int marks[MARK_COUNT] = {};
  int saved_vmode = 0;
  int saved_full_screen = 0;

 private:
  void setVideoMode(int mode);
};

// Whether a world file named on the command line (or chosen) can be the
// mission's world: it exists, can be read and ends in ".gs". Else false with
// the reason in *why.
bool CheckWorldFile(const std::string& path, std::string* why);

class Vantir2Frame : public CQGameFrame, public Vantir2Commands {
 public:
  Vantir2Frame();
  std::string GetTitle() const override { return "Vantir II: Ember Gate"; }
  void OnCommand(int id) override;
  void OnPaint() override;
  int64_t WindowProc(uint32_t message, int64_t wparam, int64_t lparam) override;

  // The in-window menu over the splash, while the engine does not run.
  void OpenMenu();
  void CloseMenu();
  int menu_open = 0;
  int menu_popup = 0;  // the open popup of the bar
  int menu_row = 0;    // the chosen row of that popup

 private:
  int64_t menuKey(int64_t key);
  void menuClick(int x, int y, bool press);
};
