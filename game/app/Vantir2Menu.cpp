// The frame's menus and the id ranges of their command groups.
#include "game/app/Vantir2Menu.h"

#include <string>

namespace {

// The first ids of the instant missions by theatre, and the step between
// two missions of one theatre.
struct TheatreIds {
  int first, step;
};
// The mission ids run in steps of two from each first id, so ten missions span 40045 to 40063,
// 40065 to 40083 and 40086 to 40104. The ranges must not overlap, or one id would name two
// missions.
constexpr TheatreIds kTheatres[3] = {{40045, 2}, {40065, 2}, {40086, 2}};
constexpr int kMissions = 10;

struct VideoMode {
  int mode, id;
  const char* text;
};
constexpr VideoMode kVideoModes[] = {{2, CMD_VMODE_2, "320x200x65K"}, {3, CMD_VMODE_3, "320x240x65K"},
                                     {4, CMD_VMODE_4, "640x400x65K"}, {5, CMD_VMODE_5, "640x480x65K"},
                                     {6, CMD_VMODE_6, "800x600x65K"}, {7, CMD_VMODE_7, "1024x768x65K"}};

MenuItem item(int id, const char* text, bool grayed = false, bool checked = false) {
  return MenuItem{id, text, grayed, checked, {}};
}

// A popup has id 0, so the frame never treats its title as a command and an id lookup cannot
// return it.
MenuItem popup(const char* text, std::vector<MenuItem> items) { return MenuItem{0, text, false, false, std::move(items)}; }

// With id 0 and no children, the frame's paint draws this as a line; an id 0 item that has
// children is drawn as a title instead.
MenuItem separator() { return MenuItem{}; }

MenuItem cdAudio() {
  std::vector<MenuItem> tracks{item(CMD_CD_DISABLED, "Disabled")};
  // Track ids follow the Disabled id directly: track 7 is 40003 + 7 = 40010. Track 1 starts
  // checked.
  for (int t = 1; t <= 10; ++t) tracks.push_back(item(CMD_CD_DISABLED + t, ("Track " + std::to_string(t)).c_str(), false, t == 1));
  return popup("CD Audio", std::move(tracks));
}

MenuItem accelerator() {
  return popup("Accelerator", {item(CMD_SOFTWARE, "Software - Kelvo"), item(CMD_ACCELERATOR_1, "Card1", true),
                               item(CMD_ACCELERATOR_2, "Card2", true), item(CMD_ACCELERATOR_3, "Card3", true)});
}

// Searches depth first, an item before its children. The pointer leads into the model's own
// vectors, so adding or removing items can leave it dangling.
MenuItem* findIn(std::vector<MenuItem>& items, int id) {
  for (MenuItem& i : items) {
    if (i.id == id && id != 0) return &i;
    if (MenuItem* found = findIn(i.items, id)) return found;
  }
  return nullptr;
}

// Erases the first match only and returns at once, because the erase invalidates the loop's
// iterator.
int removeIn(std::vector<MenuItem>& items, int id) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->id == id) {
      items.erase(it);
      return 1;
    }
    if (removeIn(it->items, id)) return 1;
  }
  return 0;
}

}  // namespace

// Takes the first theatre whose range holds the id. For 40069, theatre 1 gives offset 24, which is
// index 12 and too high; theatre 2 gives offset 4, so mission 3. The outputs stay untouched on
// false.
bool InstantMissionOf(int id, int* theatre, int* mission) {
  for (int t = 0; t < 3; ++t) {
    const int offset = id - kTheatres[t].first;
    // The negative test is needed because an id two below a theatre's first would pass the
    // remainder test.
    if (offset < 0 || offset % kTheatres[t].step != 0 || offset / kTheatres[t].step >= kMissions) continue;
    *theatre = t + 1;
    *mission = offset / kTheatres[t].step + 1;
    return true;
  }
  return false;
}

// The inverse of InstantMissionOf: theatre 2, mission 3 gives 40065 + 2 * 2 = 40069.
int InstantMissionCommand(int theatre, int mission) {
  if (theatre < 1 || theatre > 3 || mission < 1 || mission > kMissions) return 0;
  return kTheatres[theatre - 1].first + (mission - 1) * kTheatres[theatre - 1].step;
}

// Goes through the table because the ids do not follow the mode numbers: mode 6 is 529 and mode 7
// is 528.
int VideoModeCommand(int mode) {
  for (const VideoMode& m : kVideoModes)
    if (m.mode == mode) return m.id;
  return 0;
}

int VideoModeOf(int id) {
  for (const VideoMode& m : kVideoModes)
    if (m.id == id) return m.mode;
  return 0;
}

MenuItem* CMenuModel::Find(int id) { return findIn(popups, id); }
const MenuItem* CMenuModel::Find(int id) const { return const_cast<CMenuModel*>(this)->Find(id); }
// Id 0 is refused here since popups and separators share it; removeIn would otherwise erase the
// first popup of the bar.
int CMenuModel::Remove(int id) { return id ? removeIn(popups, id) : 0; }

// An id the model lacks is ignored, as in Enable and SetText, so callers need not know which of
// the two menus is in use.
void CMenuModel::Check(int id, bool on) {
  if (MenuItem* i = Find(id)) i->checked = on;
}

void CMenuModel::Enable(int id, bool on) {
  if (MenuItem* i = Find(id)) i->grayed = !on;
}

void CMenuModel::SetText(int id, const std::string& text) {
  if (MenuItem* i = Find(id)) i->text = text;
}

CMenuModel BuildDemoMenu() {
  CMenuModel m;
  m.popups = {
      popup("&Game", {item(CMD_NEW_GAME, "&New Game"), item(CMD_MULTIPLAYER, "&Multiplayer", true),
                      item(CMD_INSTANT_ACTION, "Instant Action", true)}),
      popup("&Video Mode", {item(CMD_VMODE_3, "320x240x65K", true), item(CMD_VMODE_5, "640x480x65K", false, true),
                            item(CMD_VMODE_6, "800x600x65K", true), item(CMD_VMODE_7, "1024x768x65K", true)}),
      popup("&Options", {cdAudio(), item(CMD_JOYSTICK, "Joystick"), accelerator()}),
      popup("&Help", {item(CMD_ABOUT, "About Vantir II: Ember Gate")}),
  };
  return m;
}

CMenuModel BuildFullMenu() {
  std::vector<MenuItem> game{item(CMD_NEW_GAME, "&New Game"), item(CMD_FAST_START, "&Fast Start"),
                             item(CMD_OPEN, "&Open..."), item(CMD_MULTIPLAYER, "&Multiplayer"),
                             item(CMD_INSTANT_ACTION, "Instant Action")};
  const char* const theatres[3] = {"Tundra", "Desert", "Jungle"};
  // Theatres and missions count from 1, as InstantMissionCommand expects; only the name array is
  // indexed from 0.
  for (int t = 1; t <= 3; ++t) {
    std::vector<MenuItem> missions;
    for (int n = 1; n <= kMissions; ++n)
      missions.push_back(item(InstantMissionCommand(t, n), ("Mission " + std::to_string(n)).c_str()));
    game.push_back(popup(theatres[t - 1], std::move(missions)));
  }
  game.push_back(separator());
  game.push_back(item(CMD_CLOSE, "E&xit"));
  std::vector<MenuItem> modes;
  for (const VideoMode& v : kVideoModes) modes.push_back(item(v.id, v.text));
  CMenuModel m;
  m.popups = {
      popup("&Game", std::move(game)),
      popup("&Video Mode", std::move(modes)),
      popup("&Options", {cdAudio(), item(CMD_FULL_HUD, "Full &HUD", false, true), item(CMD_USE_QBD_FILES, "Use QBD Files"),
                         item(CMD_USE_QBD_TEXTURES, "Use QBD Textures"), item(CMD_FULLSCREEN, "&Fullscreen"),
                         item(CMD_JOYSTICK, "Joystick"), accelerator()}),
      popup("&Help", {item(CMD_MANUAL, "&Manual"), item(CMD_ABOUT, "About Vantir II: Ember Gate")}),
  };
  return m;
}
