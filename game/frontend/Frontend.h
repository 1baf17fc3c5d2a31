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
// The loading thread ends, after the briefing script when wait_script is 1.
void BriefingStop(int wait_script);
// The new-game page, made once.
void CreateNewGameScreen();
// The three instant-action pages, each made once: their controls hold the
// choices an instant-action sortie reads at its load.
void CreateInstantActionScreens();
// The main menu; mode 1 is its in-mission form.
void GoToMainMenu(int mode);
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

#include "qFMV/CQFmvPlayer.h"

#include "game/frontend/AboutDialog.h"
#include "game/frontend/InputNameDialog.h"
