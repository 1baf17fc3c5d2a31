// The lobby's two dialogs: the connection, session, team and player's name
// of template 136, and the host's game settings of template 174.
#pragma once
#include <cstdint>
#include <string>

#include "game/frontend/Dialogs.h"
#include "game/netgame/NetMessages.h"

// The dialogs' message box over the game's window, of English texts that it
// localises.
int MultiplayerMessageBox(const char* text, const char* caption, unsigned type);

// The most characters a player, team or session name takes: what the
// network carries.
inline constexpr int kNetNameMax = 79;
// Text as a name for the network: only printable characters kept, cut to
// kNetNameMax, both ends trimmed; "" when nothing is left.
std::string NetNameFromText(const std::string& text);
// What a blank "New Team Name" becomes: the account's name made a network
// name, or "Team" when that leaves nothing.
std::string AccountTeamName(const std::string& account);

// Dialog 136's controls.
enum : int {
  IDC_MP_PLAYER_NAME = 1048,
  IDC_MP_JOIN = 1051,
  IDC_MP_CONNECTIONS = 1201,
  IDC_MP_SESSIONS = 1202,
  IDC_MP_NEW_GAME = 1203,
  IDC_MP_CANCEL = 1204,
  IDC_MP_TEAMS = 1235,
  IDC_MP_NEW_TEAM_NAME = 1236,
  IDC_MP_PLAYERS = 1237,
};

class CMultiMissionsDialog : public CDlgCmn {
 public:
  // The session list's refresh: timer 2, once a second.
  enum { kSessionTimer = 2, kSessionPollMs = 1000 };
  // The player's name the field starts with (trimmed and bounded).
  explicit CMultiMissionsDialog(const std::string& player_name = "", PlatWindow* parent = nullptr);

  int OnInitDialog() override;
  void OnCommand(int id) override;
  void OnNotify(int id, int code) override;
  void OnTimer(int id) override;
  // Enter joins while "Join" may be pressed, and does nothing else.
  void OnOK() override;
  void OnDestroy() override;

  // The sessions listed again; the selected line kept while its text is
  // the same, else the first. Timer 2 runs again afterwards. The count.
  int RefreshSessions();
  // "New Team" (data 0) first, then the session's teams (data: group id);
  // the players it listed beside them. -1: no session.
  void RefreshTeams(int session_index);
  void OnConnectionChosen();
  void OnJoin();
  void OnNewGame();
  void OnPlayerNameLeft();
  void OnNewTeamNameLeft();

  CDlgEdit* player_edit = nullptr;
  CDlgEdit* team_edit = nullptr;
  CDlgComboBox* connections = nullptr;
  CDlgListBox* sessions = nullptr;
  CDlgListBox* teams = nullptr;
  CDlgListBox* players = nullptr;

  // The results: the team's group id (0 a new team), the session's index,
  // the new-game flag, the counts of the last refresh, and the names as the
  // dialog closed.
  uint32_t team_group = 0;
  int session_index = -1;
  int new_game = 0;
  int session_count = 0;
  int team_count = 0;
  std::string player_name;
  std::string team_name;

 private:
  // The trimmed name, or a box and the focus back on the field: false.
  bool checkPlayerName();
  // The box of a refused join; the list refreshes on.
  void refuse(const char* text);
};

// Dialog 174's controls: the edits and the location, then each group's
// choices in the order they are listed.
enum : int {
  IDC_GC_SESSION_NAME = 1009,
  IDC_GC_LOCATION = 1204,
  IDC_GC_MAX_PLAYERS = 1205,
  IDC_GC_TIME_LIMIT = 1206,
  IDC_GC_FUEL = 1208,         // Normal, Unlimited
  IDC_GC_ORDNANCE = 1210,     // Guns Only, Normal Air to Air, Unlimited Ammo
  IDC_GC_SPEED = 1213,        // Normal, Fast
  IDC_GC_ARMOR = 1215,        // Light, Normal, Heavy
  IDC_GC_CEILING = 1218,      // 15,000 ft, 35,000 ft
  IDC_GC_RADAR_RANGE = 1220,  // 5 nm, 10 nm
  IDC_GC_VISIBILITY = 1222,   // Low, Medium, High
  IDC_GC_WEATHER = 1225,      // On, Off
};

// One radio group of dialog 174: the settings' index it fills, its first
// control and its number of choices; the choice's position is the value.
struct GameCreationGroup {
  int index, first_id, choices, default_choice;
};
inline constexpr GameCreationGroup kGameCreationGroups[] = {
    {3, IDC_GC_ARMOR, 3, 1},       {4, IDC_GC_CEILING, 2, 1}, {5, IDC_GC_FUEL, 2, 0},
    {6, IDC_GC_ORDNANCE, 3, 1},    {7, IDC_GC_RADAR_RANGE, 2, 1}, {8, IDC_GC_SPEED, 2, 0},
    {9, IDC_GC_VISIBILITY, 3, 2},  {10, IDC_GC_WEATHER, 2, 1},
};

class CGameCreationDialog : public CDlgCmn {
 public:
  static constexpr int kDefaultMinutes = 10;
  // The session's name the field starts with.
  explicit CGameCreationDialog(const std::string& session_name = "", PlatWindow* parent = nullptr);

  int OnInitDialog() override;
  void OnCommand(int id) override;
  // "Play": the fields are read, then the dialog closes.
  void OnOK() override;
  // The location's data is kept as the combo box goes.
  void OnDestroy() override;

  // The choices as the host's settings: 0 and 1 the location's theatre and
  // mission, 2 the minutes, 3 to 10 the groups.
  NetGameSettings Settings() const;

  std::string session_name;
  int max_players = 8;
  int minutes = kDefaultMinutes;
  int32_t location = 0;  // theatre x 100 + mission
  int choices[NET_SETTINGS_COUNT] = {};

 private:
  void readFields();
};
