// The front end as the application and the in-game state call it: the
// briefing and loading screen, the new-game page and the main menu.
#pragma once

// The loading screen's gauge, 0 to 1.
void BriefingSetProgress(float progress);
// The gauge's label.
void BriefingSetLabel(const char* text);
// The briefing and loading screen of that mission starts on its own thread.
void BriefingStart(int theatre, int mission);
// The briefing script starts.
void BriefingGo();
// The loading thread ends, after the briefing script when wait_script is 1;
// 1 when a key answered the script's key prompt while it showed (the key
// the loader would wait for), else 0.
int BriefingStop(int wait_script);
// The new-game page, made once.
void CreateNewGameScreen();
// The three instant-action pages, each made once: their controls hold the
// choices an instant-action sortie reads at its load.
void CreateInstantActionScreens();
// The main menu; mode 1 is its in-mission form.
void GoToMainMenu(int mode);
// The introduction's music while it plays; the main menu's tick stops it.
struct QSndVoice;
extern QSndVoice* g_intro_music;
// The page screens, made once before the main menu first shows; and freed.
void CreateFrontEndScreens();
void DestroyFrontEndScreens();
// The multiplayer page (the main menu's and the after-action screen's).
void ShowMultiplayerScreen();
// Each flying frame of a network game: once its session is lost the game
// ends and the multiplayer page shows over the main menu. 1 when it did.
int LeaveLostNetGame();
// The pilot-log page over the debrief.
void PushPilotLogState();
// The high-score page over the debrief.
void PushHighScoreState();
// The confirmation before leaving a mission for the main menu, with its
// question; its yes is LeaveToMainMenu (a network game's session left
// first), its no goes back to the page below.
void ShowMultiExit(const char* text);
// The HUD off and shut down, then the main menu in its first form.
void LeaveToMainMenu();
// A mission that did not load: the terminal's line and the "Mission Error"
// box (shown by `box`) name the first file at fault, and the program ends
// with code 1.
void ReportMissionNotLoaded(int (*box)(const char* caption, const char* text, unsigned type));
// Around a mission that a page loads into the loaded world: the display mode
// chosen opened and the file faults forgotten before; after it, false when it
// failed, which is reported as above. A load that placed no aircraft for the
// player did not load (0).
void MissionLoadBegin();
bool MissionLoadFlies(int loaded);
int MissionPlacedPlayer(int loaded);

#include "qFMV/CQFmvPlayer.h"

#include "game/frontend/AboutDialog.h"
#include "game/frontend/InputNameDialog.h"
