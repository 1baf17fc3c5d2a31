// The lobby's dialogs: the sessions polled once a second with their teams
// and players, the player's and the team's names, and the host's choices.
#include "game/frontend/MultiplayerDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/mission/PilotFile.h"
#include "game/netgame/Netgame.h"
#include "platform/plat_sysinfo.h"
#include "qNetwork/qNetwork.h"
#include "qUtil/qLoc.h"

namespace {

// Drives two dialogs, one that picks a connection, session and team, and one that gathers a host's
// game settings; both leave their outcome in public fields. In the first, a chosen connection is
// selected in the network library, then a timer repeats the listing of sessions, and the teams and
// players follow the selected session. Item data carries the real keys from the lists to the
// network calls: connection pointers, session indexes and group ids. The join and new-game
// handlers stop the timer first and restart it when the player must correct something. The second
// dialog works its radio buttons from one table of groups.
constexpr char kErrorCaption[] = "Vantir Error";
constexpr char kNewTeam[] = "New Team";
constexpr char kPickTeam[] = "You must pick a team!";
constexpr char kPickSession[] = "You must pick a session type!";
constexpr char kNameYourself[] = "You must enter a name for yourself";
constexpr int kMissionTitleBase = 36943;  // + the mission number
// The upper bounds agree with the edit limits set in OnInitDialog: one digit holds 8 players,
// three digits hold 999 minutes.
constexpr int kMinPlayers = 2, kMaxPlayers = 8, kMinMinutes = 1, kMaxMinutes = 999;

template <typename T>
T* item(CDlgCmn* d, int id) {
  // The result is null both for an id without a control and for a control of another type, so
  // callers test the pointer before using it.
  return dynamic_cast<T*>(d->GetDlgItem(id));
}

void enable(CDlgCmn* d, int id, bool on) {
  if (CDlgControl* c = d->GetDlgItem(id)) c->enabled = on;
}

// The selected line's text, "" without one.
std::string selectedText(const CDlgListBox* list) {
  const int i = list ? list->GetCurSel() : -1;
  return i >= 0 ? list->items[static_cast<size_t>(i)].first : std::string();
}

// The line of that text, else the first.
void reselect(CDlgListBox* list, const std::string& text) {
  int at = 0;
  for (size_t i = 0; i < list->items.size(); ++i)
    if (list->items[i].first == text) {
      at = static_cast<int>(i);
      break;
    }
  list->SetCurSel(list->items.empty() ? -1 : at);
}

// A whole number in the field, held within the bounds; the fallback when
// the field holds none.
int numberIn(const CDlgControl* field, int fallback, int lo, int hi) {
  // With a fallback of 10 and bounds 1 to 999, "12" gives 12, "0" gives 1, and "" or "12a" gives
  // 10.
  if (!field || field->text.empty()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(field->text.c_str(), &end, 10);
  if (end == field->text.c_str() || *end != '\0') return fallback;
  // Clamping happens on the long, before the narrowing to int. Digits too many for a long saturate
  // in strtol and so end at a bound as well.
  return static_cast<int>(std::clamp<long>(v, lo, hi));
}

}  // namespace

int MultiplayerMessageBox(const char* text, const char* caption, unsigned type) {
  // The localised texts share one buffer: each is copied before the next.
  const std::string shown = QLocString(text);
  const std::string title = QLocString(caption);
  return GameMessageBox(nullptr, shown.c_str(), title.c_str(), type);
}

std::string NetNameFromText(const std::string& text) {
  std::string out;
  // Bytes above 0x7E fail one of the two comparisons whether char is signed or not, so accented
  // and multi-byte characters drop out entirely.
  for (char c : text)
    if (c >= 0x20 && c <= 0x7E) out += c;
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // Leading blanks go before the cut, so they use up none of the allowed length. Trailing blanks
  // go after it, because the cut itself can end on a blank. Blanks between words stay.
  out = out.substr(first, kNetNameMax);
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

std::string AccountTeamName(const std::string& account) {
  const std::string name = NetNameFromText(account);
  return name.empty() ? "Team" : name;
}

// ---- Dialog 136 ----

CMultiMissionsDialog::CMultiMissionsDialog(const std::string& name, PlatWindow* parent)
    : CDlgCmn(136, parent), player_name(NetNameFromText(name)) {}

int CMultiMissionsDialog::OnInitDialog() {
  CDlgCmn::OnInitDialog();
  LocaliseTexts();
  player_edit = item<CDlgEdit>(this, IDC_MP_PLAYER_NAME);
  team_edit = item<CDlgEdit>(this, IDC_MP_NEW_TEAM_NAME);
  connections = item<CDlgComboBox>(this, IDC_MP_CONNECTIONS);
  sessions = item<CDlgListBox>(this, IDC_MP_SESSIONS);
  teams = item<CDlgListBox>(this, IDC_MP_TEAMS);
  players = item<CDlgListBox>(this, IDC_MP_PLAYERS);
  for (CDlgEdit* e : {player_edit, team_edit})
    if (e) e->limit = kNetNameMax;
  if (player_edit) player_edit->text = player_name;
  // Puts the "New Team" line in place before any session is known, so the team list has a
  // selection from the start.
  RefreshTeams(-1);
  if (connections) {
    // A connection that comes back null is skipped, so a line's position may differ from the
    // connection's index. The pointer itself is therefore kept as item data and must stay valid
    // while the dialog is open.
    for (int i = 0; i < qNetEnumConnections(); ++i)
      if (const QNetConnection* c = qNetGetConnection(i))
        connections->AddString(QLocString(c->name), reinterpret_cast<uintptr_t>(c));
    // The one connection there is, chosen at once: the sessions show
    // without a click first.
    if (!connections->items.empty()) {
      connections->SetCurSel(0);
      OnConnectionChosen();
    }
  }
  return 1;
}

int CMultiMissionsDialog::RefreshSessions() {
  // Stopped for the length of the refresh and started again at its end, so the next poll comes a
  // full interval after this one has finished.
  KillTimer(kSessionTimer);
  const int n = qNetEnumSessions();
  if (sessions) {
    // The text is copied before the lines are cleared; it is what finds the selection again in the
    // new list.
    const std::string remembered = selectedText(sessions);
    sessions->items.clear();
    sessions->selection = -1;
    for (int i = 0; i < n; ++i) {
      int32_t current = 0, maximum = 0;
      qNetSessionPlayers(i, &current, &maximum);
      const char* name = qNetSessionName(i);
      // A peer's name is shown as it came, never read as a format.
      char line[160];
      // The longest line is 79 + 17 + 11 + 4 + 11 + 2 = 124 characters, which fits the buffer with
      // its terminator.
      std::snprintf(line, sizeof line, "%.79s  (Player Count: %d of %d )", name ? name : "", current, maximum);
      sessions->AddString(line, static_cast<uintptr_t>(i));
    }
    if (n > 0) reselect(sessions, remembered);
  }
  enable(this, IDC_MP_JOIN, n > 0);
  session_count = n;
  // With sessions listed, reselect has just left a valid line, so its item data can be read.
  // Otherwise -1 reduces the teams to "New Team" and empties the players.
  RefreshTeams(n > 0 && sessions ? static_cast<int>(sessions->GetItemData(sessions->GetCurSel())) : -1);
  SetTimer(kSessionTimer, kSessionPollMs);
  return n;
}

void CMultiMissionsDialog::RefreshTeams(int session_index) {
  // Counts what the network reports, while the list below leaves out groups of id 0 and adds a
  // line of its own; the two numbers need not agree.
  team_count = session_index >= 0 ? qNetEnumGroups(session_index) : 0;
  if (teams) {
    const std::string remembered = selectedText(teams);
    teams->items.clear();
    teams->selection = -1;
    uint32_t id = 0;
    const char* name = nullptr;
    // A group of id 0 is not listed, because data 0 already stands for a new team when OnJoin
    // reads the choice.
    for (int ok = team_count > 0 ? qNetFirstGroup(&id, &name) : 0; ok; ok = qNetNextGroup(&id, &name))
      if (id != 0) teams->AddString(std::string(name ? name : "").substr(0, kNetNameMax), id);
    teams->items.insert(teams->items.begin(), {QLocString(kNewTeam), 0});
    // The list holds at least "New Team" here, so a remembered team that has gone falls back to
    // that line.
    reselect(teams, remembered);
  }
  if (players) {
    players->items.clear();
    players->selection = -1;
    for (int i = 0; session_index >= 0 && i < QNET_LISTED; ++i) {
      const char* name = qNetSessionPlayerName(session_index, i);
      // The first missing name ends the list; no more than QNET_LISTED names are asked for.
      if (!name) break;
      players->AddString(std::string(name).substr(0, kNetNameMax));
    }
  }
}

void CMultiMissionsDialog::OnConnectionChosen() {
  KillTimer(kSessionTimer);
  const int i = connections ? connections->GetCurSel() : -1;
  const auto* entry = i >= 0 ? reinterpret_cast<const QNetConnection*>(connections->GetItemData(i)) : nullptr;
  // The timer was stopped above and stays stopped on this path, so nothing polls without a
  // connection.
  if (!entry) {
    // No connection: nothing to host on either.
    enable(this, IDC_MP_NEW_GAME, false);
    return;
  }
  // The connection is selected before the refresh, which enumerates sessions without naming a
  // connection.
  qNetSelectConnection(entry);
  if (RefreshSessions() >= 0) SetTimer(kSessionTimer, kSessionPollMs);
  enable(this, IDC_MP_NEW_GAME, true);
}

void CMultiMissionsDialog::refuse(const char* text) {
  // OnJoin has stopped the timer before it comes here, so the lists stand still until the box is
  // closed.
  MultiplayerMessageBox(text, kErrorCaption, MB_OK);
  // The list goes on refreshing: the player may pick again.
  SetTimer(kSessionTimer, kSessionPollMs);
}

bool CMultiMissionsDialog::checkPlayerName() {
  const std::string name = NetNameFromText(player_edit ? player_edit->text : player_name);
  // The cleaned text goes back into the field even when it is refused, whereas player_name changes
  // only on success and so keeps the last good name.
  if (player_edit) player_edit->text = name;
  if (name.empty()) {
    MultiplayerMessageBox(kNameYourself, kErrorCaption, MB_OK | MB_ICONERROR);
    if (player_edit) SetFocus(player_edit);
    return false;
  }
  player_name = name;
  return true;
}

void CMultiMissionsDialog::OnJoin() {
  KillTimer(kSessionTimer);
  const int team = teams ? teams->GetCurSel() : -1;
  if (team < 0) return refuse(kPickTeam);
  const int session = sessions ? sessions->GetCurSel() : -1;
  if (session < 0) return refuse(kPickSession);
  // Never a join without a name, however the field lost the focus.
  if (!checkPlayerName()) {
    SetTimer(kSessionTimer, kSessionPollMs);
    return;
  }
  team_group = static_cast<uint32_t>(teams->GetItemData(team));
  session_index = static_cast<int>(sessions->GetItemData(session));
  // Replaces a blank team name in the field before it is copied below. This happens for an
  // existing team too.
  OnNewTeamNameLeft();
  team_name = team_edit ? team_edit->text : AccountTeamName(platUserName());
  EndDialog(IDOK);
}

void CMultiMissionsDialog::OnNewGame() {
  KillTimer(kSessionTimer);
  if (!checkPlayerName()) {
    SetTimer(kSessionTimer, kSessionPollMs);
    return;
  }
  // Only the flag and the names are set on this path; session_index and team_group keep the values
  // they held.
  new_game = 1;
  OnNewTeamNameLeft();
  team_name = team_edit ? team_edit->text : AccountTeamName(platUserName());
  EndDialog(IDOK);
}

void CMultiMissionsDialog::OnPlayerNameLeft() {
  // Towards "Cancel" the dialog is going: no box to hold it.
  const CDlgControl* to = GetFocus();
  if (to && to->id == IDC_MP_CANCEL) {
    // The text is cleaned here without a check: a blank one passes in silence and player_name is
    // left alone.
    if (player_edit) player_edit->text = NetNameFromText(player_edit->text);
    return;
  }
  checkPlayerName();
}

void CMultiMissionsDialog::OnNewTeamNameLeft() {
  if (!team_edit) return;
  const std::string name = NetNameFromText(team_edit->text);
  team_edit->text = name.empty() ? AccountTeamName(platUserName()) : name;
}

void CMultiMissionsDialog::OnCommand(int id) {
  const CDlgControl* c = GetDlgItem(id);
  // Join and New Game act only if their control exists and is enabled, so a command for a greyed
  // button does nothing. Cancelling has no such condition.
  const bool live = c && c->enabled;
  switch (id) {
    case IDC_MP_JOIN:
      if (live) OnJoin();
      break;
    case IDC_MP_NEW_GAME:
      if (live) OnNewGame();
      break;
    case IDC_MP_CANCEL:
    case IDCANCEL: EndDialog(IDCANCEL); break;
    case IDOK: OnOK(); break;
    default: break;
  }
}

void CMultiMissionsDialog::OnOK() {
  if (const CDlgControl* join = GetDlgItem(IDC_MP_JOIN); join && join->enabled) OnJoin();
}

void CMultiMissionsDialog::OnNotify(int id, int code) {
  // A change of session lists its teams at once instead of waiting for the next poll.
  if (id == IDC_MP_CONNECTIONS && code == DLG_CBN_SELENDOK) OnConnectionChosen();
  else if (id == IDC_MP_SESSIONS && code == DLG_LBN_SELCHANGE && sessions)
    RefreshTeams(static_cast<int>(sessions->GetItemData(sessions->GetCurSel())));
  else if (id == IDC_MP_PLAYER_NAME && code == DLG_EN_KILLFOCUS) OnPlayerNameLeft();
  else if (id == IDC_MP_NEW_TEAM_NAME && code == DLG_EN_KILLFOCUS) OnNewTeamNameLeft();
}

void CMultiMissionsDialog::OnTimer(int id) {
  if (id == kSessionTimer) RefreshSessions();
}

void CMultiMissionsDialog::OnDestroy() {
  // Cancelling leaves the timer running, so it is stopped here, ahead of the base class: a refresh
  // works on the dialog's controls.
  KillTimer(kSessionTimer);
  CDlgCmn::OnDestroy();
}

// ---- Dialog 174 ----

CGameCreationDialog::CGameCreationDialog(const std::string& name, PlatWindow* parent)
    : CDlgCmn(174, parent), session_name(NetNameFromText(name)) {
  // choices is indexed by setting number, not by position in the table, so entries 0 to 2 stay 0
  // and are not used for the groups.
  for (const GameCreationGroup& g : kGameCreationGroups) choices[g.index] = g.default_choice;
  // Theatre and mission are packed into one number that Settings() splits again: 205 would be
  // theatre 2, mission 5. A mission number must stay below 100.
  location = kCampaignTheatre * 100 + kCampaignMissions[0];
}

int CGameCreationDialog::OnInitDialog() {
  CDlgCmn::OnInitDialog();
  LocaliseTexts();
  const struct {
    int id, limit;
    std::string text;
  } fields[] = {{IDC_GC_SESSION_NAME, kNetNameMax, session_name},
                {IDC_GC_MAX_PLAYERS, 1, std::to_string(max_players)},
                {IDC_GC_TIME_LIMIT, 3, std::to_string(minutes)}};
  for (const auto& f : fields)
    if (CDlgEdit* e = item<CDlgEdit>(this, f.id)) {
      e->limit = f.limit;
      e->text = f.text;
    }
  if (CDlgComboBox* where = item<CDlgComboBox>(this, IDC_GC_LOCATION)) {
    for (int m : kCampaignMissions)
      where->AddString(QLocMessage(kMissionTitleBase + m), static_cast<uintptr_t>(kCampaignTheatre * 100 + m));
    where->SetCurSel(0);
  }
  // The armour group starts at 1215 with 3 choices and default 1, so its range is 1215 to 1217 and
  // 1216 is checked.
  for (const GameCreationGroup& g : kGameCreationGroups)
    CheckRadioButton(g.first_id, g.first_id + g.choices - 1, g.first_id + choices[g.index]);
  return 1;
}

void CGameCreationDialog::OnCommand(int id) {
  // A click within a group just moves the check mark; the choice is stored when readFields runs.
  // Ids outside the groups go to the base class.
  for (const GameCreationGroup& g : kGameCreationGroups)
    if (id >= g.first_id && id < g.first_id + g.choices) {
      CheckRadioButton(g.first_id, g.first_id + g.choices - 1, id);
      return;
    }
  CDlgCmn::OnCommand(id);
}

void CGameCreationDialog::readFields() {
  const std::string typed = NetNameFromText(GetDlgItem(IDC_GC_SESSION_NAME) ? GetDlgItem(IDC_GC_SESSION_NAME)->text : "");
  // A blank field keeps the name the dialog was given, and the fixed name below serves when that
  // was blank too.
  if (!typed.empty()) session_name = typed;
  if (session_name.empty()) session_name = "Vantir";
  // The current value is the fallback, so an empty or malformed field leaves the number as it was.
  max_players = numberIn(GetDlgItem(IDC_GC_MAX_PLAYERS), max_players, kMinPlayers, kMaxPlayers);
  minutes = numberIn(GetDlgItem(IDC_GC_TIME_LIMIT), minutes, kMinMinutes, kMaxMinutes);
  if (const CDlgComboBox* where = item<CDlgComboBox>(this, IDC_GC_LOCATION); where && where->GetCurSel() >= 0)
    location = static_cast<int32_t>(where->GetItemData(where->GetCurSel()));
  // A group with nothing checked yields 0 and keeps its earlier choice. Otherwise the offset is
  // the value: 1224 in the group from 1222 gives 2.
  for (const GameCreationGroup& g : kGameCreationGroups)
    if (const int checked = GetCheckedRadioButton(g.first_id, g.first_id + g.choices - 1))
      choices[g.index] = checked - g.first_id;
}

void CGameCreationDialog::OnOK() {
  readFields();
  EndDialog(IDOK);
}

void CGameCreationDialog::OnDestroy() {
  // The base class goes first, because the data read below is what the combo box kept while it was
  // being destroyed. Without kept data, location stays as it was.
  CDlgCmn::OnDestroy();
  if (const auto* where = item<CItemDataComboBox>(this, IDC_GC_LOCATION); where && where->kept)
    location = static_cast<int32_t>(where->kept_data);
}

NetGameSettings CGameCreationDialog::Settings() const {
  NetGameSettings s;
  s.values[NET_SETTING_THEATRE] = location / 100;
  s.values[NET_SETTING_MISSION] = location % 100;
  s.values[NET_SETTING_MINUTES] = minutes;
  // Choices and settings share their index, so the values copy straight across. The session name
  // and the player limit are not among them and are read from the dialog's own fields.
  for (const GameCreationGroup& g : kGameCreationGroups) s.values[g.index] = choices[g.index];
  return s;
}
