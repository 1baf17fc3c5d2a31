// The altitude readout's keys, widgets, ground probe and descent warning.
#include "game/hud/CHudAltitude.h"

#include <cmath>

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/Vehicle.h"
#include "qClass/kwQuery.h"
#include "qMath/qMthBound.h"
#include "qReader/qRdr.h"
#include "qSound/qSound.h"

HudAltitudeState g_hud_altitude;

namespace {

constexpr size_t kFaceLength = 29;

// (x0 y0) (x1 y1), or one list of four.
void readCorners(QRdrNode* block, const char* key, int32_t out[4]) {
  const QRdrNode* v = qRdrFindKey(block, key);
  if (!v || v->type != QRDR_LIST || !v->value.list) return;
  int corners[4];
  const QRdrNode* list = v->value.list;
  // Element 0 of a list holds a count that includes itself, so 3 means two entries, at indexes 1
  // and 2. The same holds for each inner pair, which needs at least 3.
  bool pairs = list[0].value.i == 3;
  for (int i = 0; pairs && i < 2; ++i) {
    const QRdrNode& pair = list[i + 1];
    pairs = pair.type == QRDR_LIST && pair.value.list && pair.value.list[0].value.i >= 3 &&
            pair.value.list[1].type == QRDR_INT && pair.value.list[2].type == QRDR_INT;
    if (pairs) {
      corners[2 * i] = pair.value.list[1].value.i;
      corners[2 * i + 1] = pair.value.list[2].value.i;
    }
  }
  // Anything other than two integer pairs is tried as four plain integers. The values are gathered
  // in a local array, so out keeps its old corners when both forms fail.
  if (!pairs && !HudReadInts(block, key, 4, corners)) return;
  for (int i = 0; i < 4; ++i) out[i] = corners[i];
}

void useFont(CTwoDText* text, const HudFont& f) { text->CreateFont(f.face.c_str(), f.height, f.weight, 0, 0, 0, 0); }

}  // namespace

float HudProbeRadarAltitude(Node* world, const CVehicle* v) {
  // The vehicle's own surface must not answer; its flag goes back to what
  // it was, so a vehicle set up without one does not gain one.
  Node* node = v->node;
  const bool had_surface = node && (node->flags & KW_ALTITUDE_SURFACE);
  if (had_surface) kwNodeSetAltitudeSurface(node, 0);
  KWHitList hits;
  hits.count = 0;
  // Without a world the result is set to 1, which takes the same path as a failed query: the flag
  // is restored first, then the no-ground value is returned.
  const int found = world ? kwDIAltitude(world, &hits, v->position.x, v->position.y, v->position.z) : 1;
  if (had_surface) kwNodeSetAltitudeSurface(node, 1);
  if (found != 0 || hits.count <= 0) return kHudNoGroundFeet;
  // The query gives every surface on the vertical line; one above the
  // aircraft (a bridge, the cloud layer) is no ground to read.
  bool below = false;
  // Holds the highest surface found so far and means nothing until below is set. With the vehicle
  // at y 50 and hits at 60, 20 and 30, the 60 is skipped, ground goes from 20 to 30, and the
  // result is 20 units, about 656 feet.
  float ground = 0;
  for (int i = 0; i < hits.count && i < KW_MAX_HITS; ++i) {
    const float y = hits.hits[i].point.y;
    if (y > v->position.y) continue;
    ground = below ? std::max(ground, y) : y;
    below = true;
  }
  return below ? (v->position.y - ground) * kHudFeetPerUnit : kHudNoGroundFeet;
}

void CHudAltitude::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "ALT1", &alt1[0], &alt1[1]);
    HudReadPair(b, "ALT2", &alt2[0], &alt2[1]);
    HudReadPair(b, "RPOS", &rpos[0], &rpos[1]);
    readCorners(b, "BORDER", border);
    HudReadFont(b, "ALT_FONT_L", kFaceLength, &font_large);
    HudReadFont(b, "ALT_FONT_S", kFaceLength, &font_small);
    HudReadFloats(b, "LOW_WARN", 3, low_warn);
  });
}

void CHudAltitude::Attach() {
  if (attached) return;
  // A view with no block still attaches, but adds no widgets to its group.
  if (!laid_out) {
    CHudElement::Attach();
    return;
  }
  descending = 0;
  warning = 0;
  picture.SetPosition(border[0], border[1]);
  thousands_text.SetPosition(alt1[0], alt1[1]);
  units_text.SetPosition(alt2[0], alt2[1]);
  r_text.SetPosition(rpos[0], rpos[1]);
  const HudColors& c = (hud ? *hud : HudInstance()).current;
  const int x0 = border[0], y0 = border[1], x1 = border[2], y1 = border[3];
  // The first corner is repeated as the fifth point to close the outline.
  const int points[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  frame.count = 0;
  for (int i = 0; i < 5; ++i) frame.SetPoint(i, points[i][0], points[i][1]);
  frame.colour = c.pixel;
  useFont(&thousands_text, font_large);
  useFont(&units_text, font_small);
  useFont(&r_text, font_small);
  for (CTwoDText* t : {&thousands_text, &units_text, &r_text}) t->SetColors(c.rgb, c.rgb);
  thousands_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  units_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  r_text.Printf("%s", "R");
  for (CTwoDElement* e : {static_cast<CTwoDElement*>(&thousands_text), static_cast<CTwoDElement*>(&units_text),
                          static_cast<CTwoDElement*>(&r_text), static_cast<CTwoDElement*>(&frame)})
    group.Add(e);
  // Puts the lamp in step with the warning flag cleared above.
  HudSetAltitudeLamp(0);
  thousands_text.Show(1);
  units_text.Show(1);
  frame.Show(1);
  // Shown by the first altitude under 5000 ft.
  r_text.Show(0);
  low_alt_sound = qSndFind("low_alt_sg");
  low_alt_voice = nullptr;
  Show();
  CHudElement::Attach();
}

void CHudAltitude::Hide() {
  descending = 0;
  CHudElement::Hide();
}

void CHudAltitude::RefreshColors(const HudColors& c) {
  CHudElement::RefreshColors(c);
  for (CTwoDText* t : {&thousands_text, &units_text, &r_text}) t->SetColors(c.rgb, c.rgb);
  frame.colour = c.pixel;
}

// Picks the source, then splits the number over two right-aligned texts. Radar 3012 gives 3004
// after the 8 feet are taken off, shown as 3 and 004. The no-ground value of 6000 is over the 5000
// limit, so it leads to the height over the zero level and is not itself displayed.
void CHudAltitude::ShowAltitude(float radar, float y) {
  float shown = radar;
  if (radar < 5000) {
    r_text.Show(1);
  } else {
    shown = y * kHudFeetPerUnit;
    r_text.Show(0);
  }
  // Readings under 8 feet are held at 0, so the texts get no negative number.
  const float a = std::max(shown - 8, 0.0f);
  // Held far beyond any height a flight reaches, so the sums stay in range.
  const int thousands = qMthBoundedInt(a * 0.001f, 1 << 20);
  const int units = qMthBoundedInt(a - static_cast<float>(thousands) * 1000, 1 << 20);
  // Behind a thousands figure the units need leading zeros; alone they are padded with spaces and
  // the thousands text is emptied.
  if (thousands > 0) {
    thousands_text.Printf("%2d", thousands);
    units_text.Printf("%03d", units);
  } else {
    thousands_text.Printf("%s", "");
    units_text.Printf("%3d", units);
  }
}

// Adds up frame times and runs once the sum passes one second, dividing by the real sum so that
// the rate is in feet per second whatever the frame length. From 900 to 700 feet in 1.25 seconds
// is a rate of -160, which leaves 4.375 seconds to the ground and warns.
void CHudAltitude::DescentTest(float radar, float dt, bool gear_down) {
  HudAltitudeState& s = g_hud_altitude;
  s.rate_timer += dt;
  if (!(s.rate_timer > 1.0f)) return;
  const float rate = (radar - s.prev_radar_alt) / s.rate_timer;
  if (rate < 0 && !gear_down) {
    descending = 1;
    if (std::fabs(radar / rate) < 5) {
      warning = 1;
      // Reached again at each test while the danger lasts, so the sound repeats about once a
      // second.
      if (low_alt_sound) low_alt_voice = qSndPlay(low_alt_sound, 1.0f);
      HudSetAltitudeLamp(1);
    } else {
      warning = 0;
      HudSetAltitudeLamp(0);
    }
  } else if (descending) {
    // The descent has ended or the gear is down. Clearing descending makes this run once, so later
    // level tests leave the lamp alone.
    warning = 0;
    HudSetAltitudeLamp(0);
    descending = 0;
  }
  s.rate_timer = 0;
  // Changes only when a test runs, unlike last_radar_alt, which Update stores every time it
  // probes; the rate needs both ends of the same interval.
  s.prev_radar_alt = radar;
}

void CHudAltitude::Update(float dt) {
  CHud& owner = hud ? *hud : HudInstance();
  const CVehicle* v = owner.radar_table.own_vehicle;
  // The vehicle must be listed before its position is read. Without one the texts, the test clock
  // and the stored altitude stay as they were, and only the base update runs.
  if (v && HudVehicleListed(v)) {
    const float radar = HudProbeRadarAltitude(owner.world, v);
    ShowAltitude(radar, v->position.y);
    DescentTest(radar, dt, v->gear_down);
    g_hud_altitude.last_radar_alt = radar;
  }
  CHudElement::Update(dt);
}

// Gives the value of the last Update that probed, without a new probe; 0 before the first.
float GetRadarAltitude() { return g_hud_altitude.last_radar_alt; }
