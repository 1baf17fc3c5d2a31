// The scoreboard's layout values, its sorted rows and the program's calls.
#include "game/hud/CHudNetplay.h"

#include <algorithm>
#include <cmath>

#include "game/hud/CHud.h"
#include "game/hud/HudLayout.h"
#include "qNetwork/qNetwork.h"
#include "qReader/qRdr.h"

namespace {

// Red 64, green 191, blue 32, with red in the low byte. Only the headers keep this colour, since
// Relayout gives each row its player's own.
constexpr uint32_t kScoreColour = 64 | 191 << 8 | 32 << 16;
constexpr const char* kFace = "Arial";
constexpr int kWeight = 500;

// Element i (1-based) of a list node, or null.
QRdrNode* element(QRdrNode* list, int i) {
  // Item 0 of a list holds the item count, itself included, so a count of 7 means elements 1 to 6.
  // Any index outside that range gives null.
  if (!list || list->type != QRDR_LIST || !list->value.list) return nullptr;
  const int n = list->value.list[0].value.i;
  return i >= 1 && i < n ? &list->value.list[i] : nullptr;
}

// A list of three numbers; false (the values kept) for any other shape.
bool triple(QRdrNode* entry, int out[3]) {
  // Gathered in a local array first, so that a bad second or third number cannot leave out half
  // written.
  int v[3];
  for (int i = 0; i < 3; ++i) {
    QRdrNode* e = element(entry, i + 1);
    if (!e) return false;
    // A float is cut toward zero, so 7.9 gives 7. An infinity or NaN has no int value and rejects
    // the whole triple.
    if (e->type == QRDR_INT) v[i] = e->value.i;
    else if (e->type == QRDR_FLOAT && std::isfinite(e->value.f)) v[i] = static_cast<int>(e->value.f);
    else return false;
  }
  std::copy(v, v + 3, out);
  return true;
}

void construct(CTwoDText& t) {
  t.SetColors(kScoreColour, kScoreColour);
  t.CreateFont(kFace, 8, kWeight, 6, 0, 0, 0);
}

}  // namespace

CHudNetplay::CHudNetplay() {
  // Always ticked: its rows show only while players are on it, and the
  // after-action page ticks it with no HUD shown.
  group.SetActive(1);
  construct(player_header);
  construct(kills_header);
  player_header.SetText("Player");
  kills_header.SetText("Kills");
  player_header.Show(0);
  kills_header.Show(0);
  group.Add(&player_header);
  group.Add(&kills_header);
  for (Row& r : rows) {
    construct(r.name_text);
    construct(r.kills_text);
    r.name_text.Show(0);
    r.kills_text.Show(0);
    group.Add(&r.name_text);
    group.Add(&r.kills_text);
  }
}

void CHudNetplay::Read(QRdrNode* block) { ReadLayout(block); }

// Entries 1 and 2 each hold x, y and row step, for the two ends of the blend. Entries 3 to 6
// follow the order of pairs and hold one value's two ends; their third number must be there for
// triple to accept the entry, but it is not used. An entry that is missing or misshapen leaves the
// earlier values in place.
void CHudNetplay::ReadLayout(QRdrNode* block) {
  int v[3];
  if (triple(element(block, 1), v)) {
    x.from = v[0];
    y.from = v[1];
    row_step.from = v[2];
  }
  if (triple(element(block, 2), v)) {
    x.to = v[0];
    y.to = v[1];
    row_step.to = v[2];
  }
  Value* pairs[] = {&kills_dx, &fifth, &font_height, &font_width};
  for (int i = 0; i < 4; ++i)
    if (triple(element(block, 3 + i), v)) {
      pairs[i]->from = v[0];
      pairs[i]->to = v[1];
    }
  // Relayout reads only the current values, so they must be worked out from the new ends first.
  SetBlend(0);
  Relayout();
}

// 0 gives the from values and 1 the to values, cut toward zero: from 10 to 21 at 0.5 is 15.5, so
// 15. Nothing moves on the screen until Relayout runs.
void CHudNetplay::SetBlend(float f) {
  // The difference in float: a layout's ends may lie further apart than an
  // int holds; and the blend kept inside the int's range.
  for (Value* v : {&x, &y, &row_step, &kills_dx, &fifth, &font_height, &font_width}) {
    const float from = static_cast<float>(v->from);
    const float blended = std::trunc(from + f * (static_cast<float>(v->to) - from));
    // The upper bound is the largest float below 2 to the power 31. The largest int itself would
    // round up to that power as a float and overflow the cast.
    v->current = static_cast<int32_t>(std::clamp(blended, -2147483648.0f, 2147483520.0f));
  }
}

void CHudNetplay::restyle(CTwoDText& t, uint32_t colour) {
  t.SetColors(colour, colour);
  t.CreateFont(kFace, font_height.current, kWeight, font_width.current, 0, 0, 0);
  t.MarkDirty();
  t.Show(1);
}

// Sorts the entries and writes the first eight into the row widgets. Rows belong to places and not
// to players, so each call sets text, colour, font and position anew.
void CHudNetplay::Relayout() {
  // More kills come first, and a tie goes to the higher id: with 2 kills each, player 5 stands
  // above player 3.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.kills != b.kills ? a.kills > b.kills : a.id > b.id;
  });
  const size_t shown = std::min<size_t>(entries.size(), kRows);
  for (size_t i = 0; i < kRows; ++i) {
    Row& r = rows[i];
    // A row without an entry is hidden, or a removed player's text would stay on the screen.
    if (i >= shown) {
      r.name_text.Show(0);
      r.kills_text.Show(0);
      continue;
    }
    const Entry& e = entries[i];
    // The header takes the first line, so row 0 lies one step below it: with y 100 and a step of
    // 12, the rows run from 112 to 196.
    const int row_y = y.current + static_cast<int>(i + 1) * row_step.current;
    restyle(r.name_text, e.colour);
    restyle(r.kills_text, e.colour);
    r.name_text.Printf("%s", e.name.c_str());
    r.name_text.SetPosition(x.current, row_y);
    r.kills_text.Printf("%d", e.kills);
    r.kills_text.SetPosition(x.current + kills_dx.current, row_y);
  }
  if (entries.empty()) return;
  for (CTwoDText* header : {&player_header, &kills_header}) {
    header->CreateFont(kFace, font_height.current, kWeight, font_width.current, 0, 0, 0);
    header->MarkDirty();
    header->Show(1);
  }
  player_header.SetPosition(x.current, y.current);
  kills_header.SetPosition(x.current + kills_dx.current, y.current);
}

// A null name becomes an empty one and a long name is cut to 63 bytes. The kills start at 0
// whatever the record holds; UpdatePlayer brings in the count.
void CHudNetplay::AddPlayer(const HudScorePlayer& p) {
  std::string name = p.name ? p.name : "";
  if (name.size() > kNameMax) name.resize(kNameMax);
  entries.push_back({p.id, name, 0, p.colour});
  Relayout();
}

void CHudNetplay::UpdatePlayer(const HudScorePlayer& p) {
  const size_t n = std::min<size_t>(entries.size(), kRows);
  for (size_t i = 0; i < n; ++i)
    if (entries[i].id == p.id) {
      entries[i].kills = p.kills;
      entries[i].colour = p.colour;
      break;
    }
  Relayout();
}

void CHudNetplay::RemovePlayer(int32_t id) {
  const size_t n = std::min<size_t>(entries.size(), kRows);
  for (size_t i = 0; i < n; ++i)
    if (entries[i].id == id) {
      // The erase shifts the later entries and makes n stale, so the loop must end here.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  Relayout();
}

// Sorts first, so that the front entry is the leader. On a tie only the higher id leads, and an
// empty board has no leader.
int CHudNetplay::Leads(int32_t local_id) {
  if (entries.empty()) return 0;
  Relayout();
  return entries.front().id == local_id ? 1 : 0;
}

void HudScoreboardSetBlend(float f) {
  CHudNetplay& s = HudInstance().scoreboard;
  s.SetBlend(f);
  s.Relayout();
}
void HudScoreboardTick(float dt) { HudInstance().scoreboard.group.Update(dt); }
void HudScoreboardAdd(const HudScorePlayer& player) { HudInstance().scoreboard.AddPlayer(player); }
void HudScoreboardUpdate(const HudScorePlayer& player) { HudInstance().scoreboard.UpdatePlayer(player); }
void HudScoreboardRemove(int32_t id) { HudInstance().scoreboard.RemovePlayer(id); }
int HudScoreboardLocalLeads() {
  return HudInstance().scoreboard.Leads(static_cast<int32_t>(qNetGetLocalId()));
}
