// The multiplayer pages: the confirmation before a mission is left for the
// main menu, and the lobby whose buttons open the session dialogs; and the
// road from those dialogs into a network game and back out of it.
#pragma once
#include <cstdint>
#include <string>

#include "game/frontend/FrontendScreens.h"
#include "game/netgame/NetMessages.h"
#include "qTwoD/CTwoDText.h"

// The pages' origins by the VMode setting; other values keep the origin the
// screen set itself.
void MultiExitOrigin(int vmode, int* x, int* y);
void MultiplayerOrigin(int vmode, int* x, int* y);

// The confirmation's question, filled by ShowMultiExit: room for message
// 36989 in any language the table holds (a text holds 255 characters).
inline constexpr int kMultiExitTextSize = 256;
extern char g_multi_exit_text[kMultiExitTextSize];

class CMultiExitScreen : public CTwoDScreen {
 public:
  explicit CMultiExitScreen(int vmode);
  CTwoDActionButton yes, no;
  CTwoDText message;
};

// Built at every enter, deleted at exit.
class CMultiExitState : public CScreenState {
 public:
  CMultiExitState();
  void Exit() override { ScreenStateExitDelete(); }

 protected:
  CTwoDScreen* Build() override;
};
extern CMultiExitState g_multi_exit_state;

class CMultiplayerScreen : public CTwoDScreen {
 public:
  explicit CMultiplayerScreen(int vmode);
  CTwoDActionButton back, play, new_session;
};

class CMultiplayerState : public CScreenState {
 public:
  enum Pending { kNothing, kJoinDialog, kHostDialog };
  CMultiplayerState();
  // The page's frame, then the dialog a button asked for: it runs outside
  // the back buffer's lock, and the page is drawn whole after it.
  int Tick() override;
  void Exit() override { ScreenStateExitDelete(); }
  Pending pending = kNothing;

 protected:
  CTwoDScreen* Build() override;
};
extern CMultiplayerState g_multiplayer_state;

// ---- The road into a network game (MultiplayerConnect.cpp) ----

// The name the player flies under: the pilot's, else the account's, else
// "Player".
std::string DefaultPlayerName();
// Dialog 136, then the join it chose, or dialog 174 for its new game.
void RunJoinDialog();
// Dialog 174, then the session hosted.
void RunHostDialog(const std::string& player_name, const std::string& team_name);
// The window's own events while a network wait holds the lobby or the load;
// input waits for the page. 1 when a close is pending (left queued for the
// main loop).
int PumpWindowEvents();

// Joins the n-th session of the last enumeration in the chosen team (group
// id 0: the team of that name, made when the session has none), takes the
// host's settings and starts its mission through the loading road. 1 when
// the road is on its way; 0 with a box, no session and Network off.
int JoinNetGame(int session_index, uint32_t team_group, const std::string& team_name,
                const std::string& player_name);
// Opens a session on the settings' ports with the player in a team of that
// name, and starts the settings' mission through the loading road. 1, or 0
// with a box, no session and Network off.
int HostNetGame(const NetGameSettings& settings, const std::string& session_name, int max_players,
                const std::string& player_name, const std::string& team_name);
// The network game's mission ended and its session left; Network off. A
// mission flown without the network stays.
void LeaveNetGame();
