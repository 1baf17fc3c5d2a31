// The stores page: its layout from WEAPON2, and the counts, names and
// selection the weapon layer pushes.
#include "game/hud/CHudStoresPage.h"

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/hud/CHudInstruments.h"
#include "game/hud/HudLayout.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qReader/qRdr.h"
#include "qVideo/qVideo.h"

#include <string>

// Draws the weapon stations as tags, counts and missile outlines, and keeps the counts, names and
// selection in one global state outside any page. The weapon layer's calls go through the current
// view's page, or change only the state when there is none; Refresh later brings a page in line
// with it. Read stores the layout, then Layout builds the widgets once at the display's position.
// SetCount and Select work together, because the count decides which pylon is highlighted.
HudStoresState g_hud_stores;

namespace {

constexpr size_t kFaceLength = 29;
// The count labels and the second gun label stand this far below.
constexpr int kRowStep = 7;
constexpr int kCentrePylon = 4;

// The list value of key, or null.
const QRdrNode* listValue(QRdrNode* block, const char* key) {
  const QRdrNode* v = qRdrFindKey(block, key);
  return v && v->type == QRDR_LIST && v->value.list ? v : nullptr;
}
// The first element of a list holds its length plus one, so the entries start at index 1 and
// listAt skips that element.
int listSize(const QRdrNode* v) { return v->value.list[0].value.i - 1; }
const QRdrNode* listAt(const QRdrNode* v, int i) { return &v->value.list[i + 1]; }

// Both numbers have to be integers; a float in either place makes the point invalid.
bool isPoint(const QRdrNode* p) {
  return p->type == QRDR_LIST && p->value.list && listSize(p) == 2 && listAt(p, 0)->type == QRDR_INT &&
         listAt(p, 1)->type == QRDR_INT;
}

// Exactly n points (x y) of key; a list of another length or shape is
// ignored with a report.
template <class Point>
bool readPoints(QRdrNode* block, const char* key, int n, Point* out) {
  // A missing key is no error and returns without a report. Every point is checked before the
  // first is stored, so a bad list leaves out as it was.
  const QRdrNode* v = listValue(block, key);
  if (!v) return false;
  bool ok = listSize(v) == n;
  for (int i = 0; ok && i < n; ++i) ok = isPoint(listAt(v, i));
  if (!ok) {
    qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "WEAPON2 %s wants %d points (x y); ignored", key, n);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    out[i].x = listAt(listAt(v, i), 0)->value.i;
    out[i].y = listAt(listAt(v, i), 1)->value.i;
  }
  return true;
}

template <class Point>
bool readPoint(QRdrNode* block, const char* key, Point* out) {
  return HudReadPair(block, key, &out->x, &out->y);
}

bool readPixel(QRdrNode* block, const char* key, uint32_t* pixel) {
  int v[3];
  if (!HudReadInts(block, key, 3, v)) return false;
  *pixel = qVidPackColor(v[0], v[1], v[2]);
  return true;
}

// The left and right pylon of a weapon station (the centre pylon twice for
// station 6).
int leftPylon(int station) { return station == 6 ? kCentrePylon : station - 2; }
// The pylons mirror each other around the centre: station 2 has pylons 0 and 8, station 5 has 3
// and 5, and station 6 has 4 for both.
int rightPylon(int station) { return station == 6 ? kCentrePylon : 10 - station; }
// Stations 0 and 1 are the guns; those after 6 are chaff and flares, which have no pylons.
bool isWeaponStation(int s) { return s >= 2 && s <= 6; }

}  // namespace

CHudStoresPage::CHudStoresPage() {
  for (Label* l : {&chaff, &flares}) l->SetAlignment(QTWOD_ALIGN_LEFT);
}

CHudStoresPage::~CHudStoresPage() {
  // The group and the background control let go of their pointers before the image they show is
  // released.
  group.Clear();
  background.SetImage(nullptr);
  qImgRelease(background_image);
}

void CHudStoresPage::Read(QRdrNode* block) {
  readPoint(block, "POSITION", &position);
  // Reading may replace background_image, so the control lets go of the old one first and is given
  // the result afterwards.
  background.SetImage(nullptr);
  HudReadImage(block, "BACKGROUND", &background_image);
  background.SetImage(background_image);
  // BORDER_COLOR and BORDER_DIM are accepted; the page draws no border.
  if (const QRdrNode* v = listValue(block, "LINES")) {
    const int polylines = listSize(v);
    if (polylines > HUD_STORES_LINES)
      qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "WEAPON2 LINES: %d polylines, the first %d are kept",
                 polylines, HUD_STORES_LINES);
    // A LINES key replaces all earlier lines. Entries that are no list do not advance line_count,
    // so the kept lines stay without gaps.
    line_count = 0;
    for (int i = 0; i < polylines && line_count < HUD_STORES_LINES; ++i) {
      const QRdrNode* line = listAt(v, i);
      if (line->type != QRDR_LIST || !line->value.list) {
        qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "WEAPON2 LINES: entry %d is no point list; ignored", i);
        continue;
      }
      int n = 0;
      const int points = listSize(line);
      for (int k = 0; k < points; ++k) {
        const QRdrNode* p = listAt(line, k);
        if (!isPoint(p)) {
          qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "WEAPON2 LINES: a point of line %d is no (x y); ignored", i);
          continue;
        }
        const int px = listAt(p, 0)->value.i, py = listAt(p, 1)->value.i;
        // The point (0, 0) is an end mark and cannot be a corner. Testing it before the limit lets
        // a line of full length carry its end mark without a report.
        if (px == 0 && py == 0) break;  // ends the polyline
        if (n == HUD_STORES_LINE_POINTS) {
          qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "WEAPON2 LINES: line %d has over %d points; the rest are ignored",
                     i, HUD_STORES_LINE_POINTS);
          break;
        }
        lines[line_count][n++] = {px, py};
      }
      line_points[line_count++] = n;
    }
  }
  readPoints(block, "MISSILE_LG", HUD_SILHOUETTE_POINTS, missile_large);
  readPoints(block, "MISSILE_SM", HUD_SILHOUETTE_POINTS, missile_small);
  readPoints(block, "MISSILE_POS", HUD_STORES_SILHOUETTES, missile_pos);
  readPixel(block, "LINES_COLOR", &lines_pixel);
  readPixel(block, "SEL_COLOR", &select_pixel);
  readPoints(block, "STATION_TEXT_POS", HUD_PYLONS, station_text_pos);
  readPoint(block, "GUN_AMMO_POS", &gun_ammo_pos);
  readPoint(block, "CHAFF_POS", &chaff_pos);
  readPoint(block, "FLARE_POS", &flare_pos);
  HudReadFont(block, "ARM_FONT", kFaceLength, &arm_font);
  readPoint(block, "ARM_POS", &arm_pos);
  HudReadRgb(block, "ARM_COLOR", &arm_rgb);
  readPoint(block, "CUR_GUN_POS", &cur_gun_pos);
  readPoint(block, "CUR_MIS_POS", &cur_mis_pos);
}

void CHudStoresPage::Layout(int mfd_x, int mfd_y) {
  // Here laid_out means that the widgets exist, so a second call changes nothing, not even for
  // another display position.
  if (laid_out) return;
  const int ox = position.x + mfd_x, oy = position.y + mfd_y;
  background.SetPosition(ox, oy);
  background.Show(1);
  group.Add(&background);
  for (int i = 0; i < line_count; ++i) {
    CTwoDPolyline& l = outline[i];
    // Emptied first so that only the points set below belong to the line.
    l.count = 0;
    for (int k = 0; k < line_points[i]; ++k) l.SetPoint(k, ox + lines[i][k].x, oy + lines[i][k].y);
    l.colour = lines_pixel;
    l.Show(1);
    group.Add(&l);
  }
  for (int k = 0; k < HUD_STORES_SILHOUETTES; ++k) {
    CTwoDPolyline& s = silhouettes[k];
    // The outermost pylons, 0 and 8, get the large shape; 8 is silhouette 7, because the centre
    // pylon has none.
    const Point* shape = k == 0 || k == 7 ? missile_large : missile_small;
    s.count = 0;
    for (int i = 0; i < HUD_SILHOUETTE_POINTS; ++i)
      s.SetPoint(i, ox + missile_pos[k].x + shape[i].x, oy + missile_pos[k].y + shape[i].y);
    s.colour = lines_pixel;
    s.Show(1);
    group.Add(&s);
  }
  auto place = [this](Label* l, int x, int y, const char* text, int alignment) {
    l->SetPosition(x, y);
    l->SetAlignment(alignment);
    l->Printf("%s", text);
    l->font_number = kNormalFont;
    l->Show(1);
    group.Add(l);
  };
  for (int p = 0; p < HUD_PYLONS; ++p)
    place(&tags[p], ox + station_text_pos[p].x, oy + station_text_pos[p].y, "9M", QTWOD_ALIGN_CENTRE);
  place(&chaff, ox + chaff_pos.x, oy + chaff_pos.y, "C 00", QTWOD_ALIGN_LEFT);
  place(&flares, ox + flare_pos.x, oy + flare_pos.y, "F 00", QTWOD_ALIGN_LEFT);
  // The counts hang one row below their tags. The letters and zeros given here are only fillers
  // until SetCount and SetNames print real values.
  for (int p = 0; p < HUD_PYLONS; ++p)
    if (Label* c = CountLabel(p))
      place(c, ox + station_text_pos[p].x, oy + station_text_pos[p].y + kRowStep, "E", QTWOD_ALIGN_CENTRE);
  for (int g = 0; g < 2; ++g)
    place(&gun_ammo[g], ox + gun_ammo_pos.x, oy + gun_ammo_pos.y + g * kRowStep, "0000", QTWOD_ALIGN_CENTRE);
  // The three texts differ only in place, size and first wording, so one loop sets them up; the
  // two lower entries are two units smaller than the title.
  struct {
    CTwoDText* text;
    Point at;
    int height;
    const char* shows;
  } texts[] = {{&arm_title, arm_pos, arm_font.height, "ARM"},
               {&current_gun, cur_gun_pos, arm_font.height - 2, "NONE"},
               {&current_weapon, cur_mis_pos, arm_font.height - 2, "NONE"}};
  for (auto& t : texts) {
    t.text->CreateFont(arm_font.face.c_str(), t.height, arm_font.weight, 0, 0, 0, 0);
    t.text->SetColors(arm_rgb, arm_rgb);
    t.text->SetAlignment(QTWOD_ALIGN_CENTRE);
    t.text->SetPosition(ox + t.at.x, oy + t.at.y);
    t.text->Printf("%s", t.shows);
    t.text->Show(1);
    group.Add(t.text);
  }
  group.SetActive(1);
  laid_out = 1;
  attached = 1;
}

// The centre pylon has no count, so pylons above it move down by one: pylon 3 uses label 3 and
// pylon 5 uses label 4. Callers have to expect null for the centre.
CHudStoresPage::Label* CHudStoresPage::CountLabel(int pylon) {
  if (pylon < 0 || pylon >= HUD_PYLONS || pylon == kCentrePylon) return nullptr;
  return &pylon_counts[pylon < kCentrePylon ? pylon : pylon - 1];
}

CTwoDPolyline* CHudStoresPage::Silhouette(int pylon) {
  if (pylon < 0 || pylon >= HUD_PYLONS || pylon == kCentrePylon) return nullptr;
  return &silhouettes[pylon < kCentrePylon ? pylon : pylon - 1];
}

// tag, count_shown, silhouette: 1 show, 0 hide.
void CHudStoresPage::ShowPylon(int pylon, int tag, int count_shown, int silhouette) {
  // The pylon indexes tags without a check, so it has to be a valid one; only the count and the
  // outline may be absent.
  tags[pylon].Show(tag);
  if (Label* c = CountLabel(pylon)) c->Show(count_shown);
  if (CTwoDPolyline* s = Silhouette(pylon)) s->Show(silhouette);
}

void CHudStoresPage::SetCount(int s, int n) {
  if (s < 0 || s >= HUD_STATIONS) return;
  HudStoresState& st = g_hud_stores;
  // Stored before anything else, because Select below reads the count from the state.
  st.counts[s] = n;
  if (s < 2) {
    if (n > 0) gun_ammo[s].Printf("%d", n);
    else gun_ammo[s].Printf("%s", "0000");
  } else if (isWeaponStation(s)) {
    const int left = leftPylon(s), right = rightPylon(s);
    const int shape = st.flags[s] ? 1 : 0;
    if (n > 1) {
      // The odd round goes to the right: 5 splits into 2 and 3, and 3 into 1 and 2. A count is
      // shown only for a pylon with at least two rounds, so with 3 the left label stays hidden.
      const int half = n / 2, rest = n - n / 2;
      if (Label* c = CountLabel(left)) c->Printf("%d", half);
      if (Label* c = CountLabel(right)) c->Printf("%d", rest);
      ShowPylon(left, 1, n >= 4, shape);
      // For station 6 both pylons are the same one, which is already done.
      if (right != left) ShowPylon(right, 1, rest >= 2, shape);
    } else if (s == 6) {
      tags[kCentrePylon].Show(n > 0);
    } else {
      ShowPylon(left, 0, 0, 0);
      // One round left hangs on the right pylon.
      if (n <= 0) ShowPylon(right, 0, 0, 0);
      else ShowPylon(right, 1, 0, shape);
    }
  } else if (s == HUD_STATION_CHAFF) {
    chaff.Printf("C %d", n);
  } else {
    flares.Printf("F %d", n);
  }
  if (s == st.selected_gun) {
    if (current_weapons) current_weapons->gun_count.Printf("%d", n);
  } else if (s == st.selected_station) {
    // A new count can move the highlight to the other pylon, so the selected station is selected
    // again. This also drops the locked target, so a count change here ends the lock.
    if (current_weapons) current_weapons->missile_count.Printf("%d", n);
    HudSetLockedTarget(nullptr);
    Select(s);
  }
}

// The station's pylons back to the normal look.
void CHudStoresPage::Normal(int s) {
  if (!isWeaponStation(s)) return;
  for (int p : {leftPylon(s), rightPylon(s)}) {
    // The outline colour is touched only for stations with a flag, the same ones for which Select
    // changes it.
    if (g_hud_stores.flags[s])
      if (CTwoDPolyline* sil = Silhouette(p)) sil->colour = lines_pixel;
    tags[p].font_number = kNormalFont;
    if (Label* c = CountLabel(p)) c->font_number = kNormalFont;
  }
}

void CHudStoresPage::Select(int s) {
  if (s < 0 || s >= HUD_STATIONS) return;
  HudStoresState& st = g_hud_stores;
  // Guns have a selection of their own: choosing one leaves the weapon station and the locked
  // target alone.
  if (s < 2) {
    st.selected_gun = s;
    current_gun.Printf("%s", st.long_names[s].c_str());
    if (current_weapons) {
      current_weapons->gun_name.Printf("%s", st.short_names[s].c_str());
      current_weapons->gun_count.Printf("%d", st.counts[s]);
    }
    gun_ammo[s].font_number = kHighlightFont;
    gun_ammo[1 - s].font_number = kNormalFont;
    return;
  }
  HudSetLockedTarget(nullptr);
  // The readout names what fires next, not the station named last.
  if (current_weapons) {
    current_weapons->missile_count.Printf("%d", st.counts[s]);
    if (s < HUD_STATION_CHAFF) current_weapons->missile_name.Printf("%s", st.short_names[s].c_str());
  }
  // The old station is reset before the new pylon is lit. When the same station is selected again,
  // the other order would wipe out the new highlight.
  if (st.selected_station > 1) Normal(st.selected_station);
  if (s < HUD_STATION_CHAFF) {
    // An odd count takes the right pylon and an even one the left, matching the split in SetCount.
    // From 3 rounds (1 and 2) the right is lit, at 2 (1 and 1) the left, and the last round is on
    // the right.
    const int pylon = st.counts[s] % 2 ? rightPylon(s) : leftPylon(s);
    tags[pylon].font_number = kHighlightFont;
    if (Label* c = CountLabel(pylon)) c->font_number = kHighlightFont;
    if (st.flags[s])
      if (CTwoDPolyline* sil = Silhouette(pylon)) sil->colour = select_pixel;
    current_weapon.Printf("%s", st.long_names[s].c_str());
    HudSetWepsModeLamp(st.flags[s] ? 0 : 2);
  }
  // Written last, since the reset above needs the station selected before. Chaff and flares also
  // end up here, without a highlight or a new name.
  st.selected_station = s;
}

void CHudStoresPage::SetNames(int s) {
  if (s < 0 || s >= HUD_STATIONS) return;
  HudStoresState& st = g_hud_stores;
  if (isWeaponStation(s)) {
    // Station 6 passes its one pylon twice, which does no harm; it has no outline to show.
    for (int p : {leftPylon(s), rightPylon(s)}) {
      tags[p].Printf("%s", st.tags[s].c_str());
      if (s != 6)
        if (CTwoDPolyline* sil = Silhouette(p)) sil->Show(st.flags[s] ? 1 : 0);
    }
  }
  if (s == st.selected_gun) {
    if (current_weapons) current_weapons->gun_name.Printf("%s", st.short_names[s].c_str());
    current_gun.Printf("%s", st.long_names[s].c_str());
  } else if (s == st.selected_station) {
    if (current_weapons) current_weapons->missile_name.Printf("%s", st.short_names[s].c_str());
    current_weapon.Printf("%s", st.long_names[s].c_str());
  }
}

void CHudStoresPage::Refresh() {
  HudStoresState& st = g_hud_stores;
  // All stations are reset, not just the selected one: the selection may have changed in the state
  // without this page, and Select would reset only the station recorded there.
  for (int s = 2; s <= 6; ++s)
    for (int p : {leftPylon(s), rightPylon(s)}) {
      tags[p].Printf("%s", st.tags[s].c_str());
      tags[p].font_number = kNormalFont;
    }
  for (CTwoDPolyline& sil : silhouettes) sil.colour = lines_pixel;
  for (int g = 0; g < 2; ++g) gun_ammo[g].font_number = kNormalFont;
  // The counts go first because they show and hide the pylons; the two Select calls then light the
  // gun and the pylon that fit them.
  for (int s = 0; s < HUD_STATIONS; ++s) SetCount(s, st.counts[s]);
  Select(st.selected_gun);
  Select(st.selected_station);
}

void CHudStoresPage::Update(float dt) {
  ++ticks;
  if (timed) {
    time_left -= dt;
    if (time_left <= 0) {
      // Cleared before the swap, so that a timed display swaps the page away once and not again on
      // the next frame.
      timed = 0;
      HudSwapMfdPage();
    }
  }
  group.Update(dt);
}

// ---- the weapon layer's calls ----

namespace {
// Null before the HUD is initialised or while it has no view; the callers then leave their values
// in the state alone.
CHudStoresPage* currentPage() {
  CHud& hud = HudInstance();
  return hud.initialised && hud.current_view ? hud.current_view->GetStoresPage() : nullptr;
}
}  // namespace

void HudShowStoresPage(float seconds) {
  CHudStoresPage* page = currentPage();
  if (!page) return;
  // Shown already: a timed display only runs longer; one the player chose
  // stays without a timer, so that it does not swap away by itself.
  if (HudGetMfdPage() == HUD_MFD_STORES) {
    // The remaining time is replaced, not added to.
    if (page->timed) page->time_left = seconds;
    return;
  }
  page->timed = 1;
  page->time_left = seconds;
  HudSetMfdPage(HUD_MFD_STORES);
}

void HudSelectStation(int station) {
  if (station < 0 || station >= HUD_STATIONS) return;
  // Selecting the same station again would drop the locked target for nothing. A gun is not caught
  // here, because it is kept in selected_gun.
  if (station == g_hud_stores.selected_station) return;
  if (CHudStoresPage* page = currentPage()) page->Select(station);
  else if (station < 2) g_hud_stores.selected_gun = station;
  else g_hud_stores.selected_station = station;
}

void HudSetStationCount(int station, int count) {
  // An unchanged count stops here, since SetCount on the selected station would clear the lock.
  if (station < 0 || station >= HUD_STATIONS || count == g_hud_stores.counts[station]) return;
  if (CHudStoresPage* page = currentPage()) page->SetCount(station, count);
  else g_hud_stores.counts[station] = count;
}

void HudSetStationNames(int station, const char* long_name, const char* tag, const char* short_name, int flag) {
  if (station < 0 || station >= HUD_STATIONS) return;
  HudStoresState& st = g_hud_stores;
  // Null names become empty and long ones are cut to their limit. All of it is stored before the
  // page is called, because SetNames reads from the state.
  st.long_names[station] = std::string(long_name ? long_name : "").substr(0, HUD_STATION_LONG_NAME);
  st.tags[station] = std::string(tag ? tag : "").substr(0, HUD_STATION_TAG);
  st.short_names[station] = std::string(short_name ? short_name : "").substr(0, HUD_STATION_SHORT_NAME);
  // Only the low eight bits count: 0x100 is stored as 0 and so means no flag.
  st.flags[station] = flag & 0xff;
  if (CHudStoresPage* page = currentPage()) page->SetNames(station);
}
