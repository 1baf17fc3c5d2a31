// The radar scope: its layout keys, its widgets, the contacts gathered each
// frame and placed heading up, and the jamming picture.
#include "game/hud/CHudRadar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/Vehicle.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qMath/qMath.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"
#include "qUtil/qUtlList.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRandom.h"

// Each frame Update calls Place, which has GatherContacts copy the vehicles in range into the
// shared table and then sets a symbol for each contact and missile through PlaceAt. The symbols go
// into an off-screen picture that jamming distorts, and the outer group shows it with the rings
// and texts. Read has to come before Attach, which builds the widgets from the values read and
// binds the table; until then the range calls do nothing. The free functions at the end change the
// shared table or pass range steps to the current view's scope.
static_assert(HUD_FACT_MISSILES == HUD_RADAR_MISSILES * 4, "the facts hold every missile the scope may read");

namespace {

constexpr size_t kFaceLength = 31;
// One world unit is ten metres, which agrees with the 185.2 units in a nautical mile of 1852
// metres.
constexpr float kFeetPerUnit = 32.8084f;

// Layout colours keep their first component in the low byte. Symbols and rings take the packed
// pixel made here, while the texts are given the layout value as it is.
uint32_t pack(uint32_t rgb) { return qVidPackColor(rgb & 0xff, rgb >> 8 & 0xff, rgb >> 16 & 0xff); }

// The angle of the negated third matrix row in the horizontal plane, from +x towards +z: a row of
// (-1, 0, 0) gives 0 and (0, 0, -1) gives pi/2. Place measures missile directions the same way, so
// the angles can be subtracted from each other.
float headingOf(const CVehicle* v) { return std::atan2(-v->matrix.r[2][2], -v->matrix.r[2][0]); }

// Strictly inside range in the horizontal plane.
bool inRange(const Vec3& p, const Vec3& centre, float range) {
  // Comparing squares spares a square root, but it loses the sign of range, which therefore has to
  // be positive.
  const float dx = p.x - centre.x, dz = p.z - centre.z;
  return dx * dx + dz * dz < range * range;
}

void createFont(CTwoDText* text, const HudFont& f) {
  text->CreateFont(f.face.c_str(), f.height, f.weight, 0, 0, 0, 0);
}

}  // namespace

std::string HudRadarRangeText(float range) {
  const float n = range / kHudRadarUnitsPerMile;
  char out[32];
  // Taking 0.05 off first turns the one-decimal rounding into a cut: 2.58 miles becomes 2.53 and
  // reads 2.5. From 3 miles up the added 0.5 rounds to the nearest whole: 7.6 becomes 8.1 and
  // reads 8.
  if (n < 3) std::snprintf(out, sizeof out, "%.1f", static_cast<double>(n - 0.05f));
  else std::snprintf(out, sizeof out, "%d", static_cast<int>(std::trunc(n + 0.5f)));
  return out;
}

std::string HudRadarAltitudeLabel(float dy) {
  // A contact 100 units higher is 3280.84 feet up; with 500 added and scaled to thousands that is
  // 3.78, cut to 3 and shown as +3.
  const double thousands = std::trunc((static_cast<double>(dy) * kFeetPerUnit + 500) * 0.001);
  char out[32];
  // Casting a double beyond the range of int is undefined, so the clamp comes before the cast. The
  // plus flag signs zero as well: +0.
  std::snprintf(out, sizeof out, "%+d", static_cast<int>(std::clamp(thousands, -999999.0, 999999.0)));
  return out;
}

void CHudRadar::Ring::Render() {
  DrawBackground();
  qRndrCircle(x, y, radius, colour, 0);
}

CHudRadar::CHudRadar() {
  // The order is that of the symbol colour enum, which also indexes kColourKeys in Read, so a new
  // colour needs the same place in all three.
  const uint32_t defaults[kSymbolColours] = {
      HudRgb(40, 120, 255), HudRgb(255, 40, 40), HudRgb(200, 120, 40), HudRgb(40, 120, 255),
      HudRgb(255, 160, 0),  HudRgb(255, 255, 0), HudRgb(255, 255, 0),  HudRgb(255, 160, 0),
      HudRgb(255, 80, 80),  HudRgb(255, 80, 80), HudRgb(80, 255, 80)};
  std::copy(defaults, defaults + kSymbolColours, symbol_colours);
}

CHudRadar::~CHudRadar() {
  // The groups hold pointers to widgets that are members of this object, so both are emptied
  // before the picture is freed and the members are destroyed.
  scope_group.Clear();
  group.Clear();
  qImgFree(scope_image);
}

void CHudRadar::Read(QRdrNode* block) {
  static const char* const kColourKeys[kSymbolColours] = {
      "ALLIED_A_COLOR", "EMEMY_A_COLOR_L",  "EMEMY_A_COLOR_UL", "ALLIED_S_COLOR", "ENEMY_G_COLOR",    "P_OBJECTIVE_COLOR",
      "S_OBJECTIVE_COLOR", "ENEMY_S_COLOR", "HS_MISSILE_COLOR", "R_MISSILE_COLOR", "MY_MISSILE_COLOR"};
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &position[0], &position[1]);
    HudReadName(b, "BACKGROUND", 63, &background_name);
    HudReadName(b, "HILITE", 63, &hilite_name);
    if (QRdrNode* r = qRdrFindKey(b, "RANGES")) {
      float v[HUD_RADAR_RANGES];
      // The first element of a list holds its length plus one, so three ranges need a 4 there. A
      // value that is no list counts as 0 entries and ends in the report below.
      const int n = r->type == QRDR_LIST && r->value.list ? r->value.list[0].value.i - 1 : 0;
      bool good = n >= HUD_RADAR_RANGES;
      // The values are collected in v and copied only when all three pass, so a bad third range
      // cannot leave the first two changed. An entry that is neither int nor float becomes 0 and
      // fails; entries past the third are ignored.
      for (int i = 0; good && i < HUD_RADAR_RANGES; ++i) {
        const QRdrNode& e = r->value.list[i + 1];
        v[i] = e.type == QRDR_INT ? static_cast<float>(e.value.i) : e.type == QRDR_FLOAT ? e.value.f : 0.0f;
        good = v[i] > 0 && std::isfinite(v[i]);
      }
      // Every placement divides by the selected range.
      if (good) std::copy(v, v + HUD_RADAR_RANGES, read_ranges);
      else qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "RADAR RANGES needs three ranges above 0; the defaults are kept");
      // Set for a rejected list too, so that Attach writes this view's read_ranges to the shared
      // table instead of leaving the ranges another view put there.
      ranges_read = 1;
    }
    int pixels = 0;
    // The radius may be written as a list of one number or as a plain number.
    if (HudReadInts(b, "PIXEL_RAD", 1, &pixels) || qRdrGetInt(b, "PIXEL_RAD", &pixels)) {
      if (pixels >= 1) pixel_radius = pixels;
      else qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "RADAR PIXEL_RAD below 1; %d is kept", pixel_radius);
    }
    for (int i = 0; i < kSymbolColours; ++i) HudReadRgb(b, kColourKeys[i], &symbol_colours[i]);
    HudReadRgb(b, "ALT_DIFF_COLOR", &label_colour);
    HudReadFont(b, "ALT_DIFF_FONT", kFaceLength, &label_font);
    HudReadPair(b, "RANGE_TEXT_OFFSET", &range_text_offset[0], &range_text_offset[1]);
    HudReadRgb(b, "RANGE_TEXT_COLOR", &range_text_colour);
    HudReadFont(b, "RANGE_TEXT_FONT", kFaceLength, &range_text_font);
    HudReadRgb(b, "RING_COLOR", &ring_colour);
    HudReadName(b, "JAMMING_TEXT", 255, &jamming_string);
    HudReadFont(b, "JAMMING_TEXT_FONT", kFaceLength, &jamming_font);
    HudReadRgb(b, "JAMMING_TEXT_COLOR", &jamming_colour);
    float rate = 0;
    if (qRdrGetFloat(b, "JAMMING_TEXT_FLASHRATE", &rate)) jamming_flash_rate = rate;
  });
}

// Clamps for itself, because the index sits in a public, shared table. The table has to be bound
// already; Place checks that before anything gets here.
float CHudRadar::Range() const { return table->ranges[std::clamp(table->range_index, 0, HUD_RADAR_RANGES - 1)]; }

void CHudRadar::Attach() {
  if (attached) return;
  CHudElement::Attach();
  if (!table) table = &HudInstance().radar_table;
  // The table is shared, so attaching one scope puts the selected range back to the minimum for
  // every view.
  table->range_index = table->min_range_index;
  // A view whose layout has no RADAR block has no scope.
  if (!laid_out) return;
  // The table holds world units, not miles: a range of 5 is stored as 926. Without a RANGES key it
  // keeps what it held.
  if (ranges_read)
    for (int i = 0; i < HUD_RADAR_RANGES; ++i) table->ranges[i] = read_ranges[i] * kHudRadarUnitsPerMile;
  table->noise_colours[0] = qVidPackColor(200, 10, 10);
  table->noise_colours[1] = qVidPackColor(10, 180, 6);
  table->noise_colours[2] = qVidPackColor(0, 100, 200);

  background_control.LoadImage(background_name.empty() ? nullptr : background_name.c_str());
  hilite_control.LoadImage(hilite_name.empty() ? nullptr : hilite_name.c_str());
  // Without a background image both sizes are 0: no scope picture is made and the centres fall on
  // the layout position itself.
  const int w = background_control.image ? background_control.image->width : 0;
  const int h = background_control.image ? background_control.image->height : 0;
  // Detach leaves the picture allocated, so one from an earlier Attach is freed here before its
  // pointer is replaced.
  qImgFree(scope_image);
  scope_image = nullptr;
  if (w > 0 && h > 0) {
    scope_image = qImgNew();
    qImgSetSize(scope_image, w, h);
    scope_image->row_length = w;
    // Two bytes a pixel with no padding between rows; the memset in Update counts on exactly this
    // size.
    scope_image->pixels = qUtlCalloc(static_cast<size_t>(w) * h, 2);
    scope_image->flags = QIMG_FLAG_16BIT | QIMG_FLAG_TRANSPARENT | QIMG_FLAG_OWN_PIXELS;
  }
  scope_group.image = scope_image;
  scope_control.SetImage(scope_image);
  scope_control.SetPosition(position[0], position[1]);
  scope_control.Show(1);
  scope_group.SetActive(1);
  // Symbols lie inside the scope picture and are placed from image_centre; rings and texts lie on
  // the screen and use screen_centre. With a position of 20 and a width of 128 that is 64 against
  // 84.
  image_centre[0] = w / 2;
  image_centre[1] = h / 2;
  screen_centre[0] = position[0] + w / 2;
  screen_centre[1] = position[1] + h / 2;
  background_control.SetPosition(position[0], position[1]);
  hilite_control.SetPosition(position[0], position[1]);
  background_control.Show(1);
  hilite_control.Show(1);

  jamming_text.SetColors(jamming_colour, jamming_colour);
  createFont(&jamming_text, jamming_font);
  jamming_text.SetAlignment(QTWOD_ALIGN_CENTRE);
  jamming_text.Printf("%s", jamming_string.c_str());
  // The height is only right once font and text are set, so this follows both.
  jamming_text.SetPosition(screen_centre[0], screen_centre[1] - jamming_text.GetHeight());
  jamming_text.SetFlashPeriod(jamming_flash_rate);
  jamming_text.Show(0);

  group.Add(&background_control);
  group.Add(&scope_control);
  for (Ring& r : rings) {
    r.SetPosition(screen_centre[0], screen_centre[1]);
    r.colour = pack(ring_colour);
    r.Show(0);
    group.Add(&r);
  }
  group.Add(&range_text);
  lock_ring.SetPosition(screen_centre[0], screen_centre[1]);
  lock_ring.colour = qVidPackColor(255, 0, 0);
  lock_ring.Show(0);
  group.Add(&lock_ring);
  group.Add(&jamming_text);
  group.Add(&hilite_control);

  table->range_index = table->min_range_index;

  // Type, size and colour hold only until Place sets them for a contact, but the label's font and
  // colours are set nowhere else.
  for (CHudSymbol& s : contact_symbols) {
    s.SetSize(3);
    s.SetType(HUD_SYMBOL_TRIANGLE);
    s.SetColour(qVidPackColor(255, 20, 20));
    createFont(&s.label, label_font);
    s.label.SetColors(label_colour, label_colour);
    s.Show(0);
    scope_group.Add(&s);
  }
  // Missiles keep this type and size; their labels stay hidden although PlaceAt moves them along.
  for (CHudSymbol& s : missile_symbols) {
    s.SetType(HUD_SYMBOL_ARROW);
    s.SetSize(2);
    s.label.Show(0);
    s.Show(0);
    scope_group.Add(&s);
  }
  range_text.SetColors(range_text_colour, range_text_colour);
  createFont(&range_text, range_text_font);
  range_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  range_text.SetPosition(position[0] + w + range_text_offset[0], position[1] + h + range_text_offset[1]);
  shown_contacts = 0;
  Show();
}

void CHudRadar::Detach() {
  // Attach adds all the symbols to this group again, so it is emptied here to keep them from being
  // listed twice.
  scope_group.Clear();
  CHudElement::Detach();
}

void CHudRadar::Show() {
  CHudElement::Show();
  // Another view may have changed the shared range in the meantime, so rings and text are worked
  // out anew.
  if (table) Refresh();
}

void CHudRadar::Hide() {
  CHudElement::Hide();
  for (CHudSymbol& s : contact_symbols) s.Show(0);
}

void CHudRadar::Refresh() {
  if (!table) return;
  const int index = std::clamp(table->range_index, 0, HUD_RADAR_RANGES - 1);
  const float r = table->ranges[index];
  // The first ring marks the selected range, so its radius is pixel_radius whatever that range is.
  rings[0].radius = static_cast<int>(std::trunc(r / r * pixel_radius));
  rings[0].Show(1);
  if (index < HUD_RADAR_RANGES - 1) {
    // The second ring marks the next longer range at the current scale: with 5 selected, 10 next
    // and 60 pixels, 10 / 5 * 60 gives 120. The longest range has no next one, so the ring is
    // hidden there.
    rings[1].radius = static_cast<int>(std::trunc(table->ranges[index + 1] / r * pixel_radius));
    rings[1].Show(1);
  } else {
    rings[1].Show(0);
  }
  rings[2].Show(0);
  range_text.Printf("%s", HudRadarRangeText(r).c_str());
}

void CHudRadar::RangeUp() {
  if (!table) return;
  // Past the longest range the selection wraps to the minimum, not to 0: with a minimum of 1 the
  // index runs 1, 2, 1.
  if (++table->range_index > HUD_RADAR_RANGES - 1) table->range_index = table->min_range_index;
  Refresh();
}

void CHudRadar::RangeDown() {
  if (!table) return;
  if (--table->range_index < table->min_range_index) table->range_index = HUD_RADAR_RANGES - 1;
  Refresh();
}

void CHudRadar::SetMinRange(int index) {
  if (!table) return;
  // An index of 7 becomes 2. The selected range is raised to a new minimum above it and otherwise
  // left alone.
  table->min_range_index = std::clamp(index, 0, HUD_RADAR_RANGES - 1);
  if (table->range_index < table->min_range_index) table->range_index = table->min_range_index;
}

void CHudRadar::GatherContacts() {
  for (int i = 0; i < shown_contacts; ++i) contact_symbols[i].Show(0);
  shown_contacts = 0;
  table->contact_count = 0;
  // These pointers can outlive their vehicles, so they are looked up in the vehicle list before
  // anything is read through them.
  if (table->own_vehicle && !HudVehicleListed(table->own_vehicle)) table->own_vehicle = nullptr;
  if (table->locked_vehicle && !HudVehicleListed(table->locked_vehicle)) table->locked_vehicle = nullptr;
  CVehicle* own = table->own_vehicle;
  if (!own || !g_vehicle_refs) return;
  const float range = Range();
  QListNode* n = g_vehicle_refs->head;
  for (int k = 0; k < g_vehicle_refs->count && n; ++k, n = n->next) {
    auto* ref = static_cast<TargetRef*>(n->item);
    if (!ref || ref->kind != TARGET_VEHICLE || !ref->object) continue;
    auto* v = static_cast<CVehicle*>(ref->object);
    if (v == own || v == g_player_vehicle || v->state == VEHICLE_DEAD || v->hidden_from_sensors) continue;
    if (!inRange(v->target_point, own->position, range)) continue;
    // When the table is full the rest are dropped in list order, near or far. contact_symbols has
    // the same size, so one index serves both.
    if (table->contact_count >= HUD_RADAR_CONTACTS) break;
    RadarContact& c = table->contacts[table->contact_count++];
    c.position = v->target_point;
    c.heading = headingOf(v);
    c.domain = v->domain;
    c.team = ref->Team();
    c.locked = v == table->locked_vehicle;
  }
}

void CHudRadar::PlaceAt(float dx, float dz, float heading, CHudSymbol* s) {
  // The quarter turn puts the own heading at the top. Facing +x (heading 0) with a contact ahead
  // at half the range and 60 pixels, X is 30 and Z is 0, so U is about 0 and V about -30: straight
  // above the centre. A contact towards +z gets a positive U and lands on the right.
  const float r = Range(), a = heading + kQMthPi / 2;
  const float X = dx / r * pixel_radius, Z = dz / r * pixel_radius;
  const float U = X * std::cos(a) + Z * std::sin(a), V = Z * std::cos(a) - X * std::sin(a);
  const int px = static_cast<int>(std::trunc(image_centre[0] + U)), py = static_cast<int>(std::trunc(image_centre[1] + V));
  s->SetPosition(px, py);
  s->label.SetPosition(px + 3, py);
}

void CHudRadar::Place() {
  if (!table) return;
  GatherContacts();
  CVehicle* own = table->own_vehicle;
  // GatherContacts has already hidden the contact symbols, so only the missiles and the lock-on
  // ring are left to hide.
  if (!own) {
    for (CHudSymbol& s : missile_symbols) s.Show(0);
    lock_ring.Show(0);
    return;
  }
  const float h = headingOf(own);
  for (int i = 0; i < table->contact_count; ++i) {
    const RadarContact& c = table->contacts[i];
    CHudSymbol& s = contact_symbols[i];
    const bool allied = c.team == TEAM_ALLIED;
    uint32_t rgb = 0;
    if (c.domain == DOMAIN_GROUND) {
      s.SetType(HUD_SYMBOL_SQUARE);
      rgb = symbol_colours[allied ? ALLIED_A : ENEMY_G];
      s.label.Show(0);
    } else if (c.domain == DOMAIN_SEA) {
      s.SetType(HUD_SYMBOL_KITE);
      rgb = symbol_colours[allied ? ALLIED_S : ENEMY_S];
      s.label.Show(0);
    } else {
      // Every domain other than ground and sea is drawn this way, and only these contacts show a
      // height label.
      s.SetType(HUD_SYMBOL_CHEVRON);
      rgb = symbol_colours[allied ? ALLIED_A : EMEMY_A_L];
      s.label.Printf("%s", HudRadarAltitudeLabel(c.position.y - own->position.y).c_str());
      s.label.Show(1);
    }
    s.SetSize(2);
    s.SetColour(pack(rgb));
    PlaceAt(c.position.x - own->position.x, c.position.z - own->position.z, h, &s);
    // Only the types after the square in the enum are turned. The angle is relative to the own
    // heading, so a contact on the same course gets 0.
    if (s.type > HUD_SYMBOL_SQUARE) s.SetAngle(h - c.heading);
    if (c.locked) s.StartBlink(table->lock_blink_time, table->lock_blink_phase);
    else s.StopBlink();
    s.Show(1);
  }
  shown_contacts = table->contact_count;

  int used = 0;
  {
    const HudRadarMissile* missiles = HudFacts().missiles;
    const int n = std::clamp(HudFacts().missile_count, 0, static_cast<int>(HUD_FACT_MISSILES));
    // Skipped missiles use up no symbol, so the scan may go well past the hundredth entry before
    // the symbols run out.
    for (int i = 0; i < n && used < HUD_RADAR_MISSILES; ++i) {
      const HudRadarMissile& m = missiles[i];
      // Launcher kind 1 is left off the scope. Kind 0 is coloured by heat_seeking, any other kind
      // as MY_MISSILE.
      if (m.launcher_kind == 1 || !inRange(m.position, own->position, Range())) continue;
      CHudSymbol& s = missile_symbols[used++];
      PlaceAt(m.position.x - own->position.x, m.position.z - own->position.z, h, &s);
      s.SetAngle(h - std::atan2(m.direction.z, m.direction.x));
      s.SetColour(pack(symbol_colours[m.launcher_kind != 0 ? MY_MISSILE : m.heat_seeking ? HS_MISSILE : R_MISSILE]));
      s.Show(1);
    }
  }
  // Missile symbols are not hidden at the start of a frame as contacts are, so the ones left over
  // from last time go here.
  for (int i = used; i < HUD_RADAR_MISSILES; ++i) missile_symbols[i].Show(0);

  const float lock = HudFacts().lock_on_range;
  const int width = scope_image ? scope_image->width : 0;
  if (lock > 0 && std::isfinite(lock)) {
    // A lock-on range of 463 units on the 926 unit scale gives 30 of 60 pixels. The cap below
    // holds the ring within the picture: 200 pixels of width allow at most 93.
    const int radius = static_cast<int>(std::trunc(std::trunc(lock) / Range() * pixel_radius));
    lock_ring.radius = std::min(radius, (width - 12) / 2 - 1);
    lock_ring.Show(1);
  } else {
    lock_ring.Show(0);
  }
}

void CHudRadar::Update(float dt) {
  ++ticks;
  if (!group.active || !table) return;
  Place();
  if (scope_image && table->own_vehicle) {
    // The picture keeps its pixels between frames, so it is cleared before the symbols are drawn
    // into it.
    std::memset(scope_image->pixels, 0, static_cast<size_t>(scope_image->width) * scope_image->height * 2);
    scope_group.Update(dt);
    // The factor is stored unchecked by HudSetRadarJamming; a value that is not finite counts as
    // no jamming.
    const float jam = std::clamp(std::isfinite(table->jamming) ? table->jamming : 0.0f, 0.0f, 1.0f);
    if (jam > 0) {
      int tw = 0, th = 0, bits = 0, pitch = 0;
      // The effects work on one global target, so the current one is saved, swapped for the scope
      // picture and put back afterwards. They run after the symbols are drawn, so those are
      // distorted too.
      uint16_t* target = qRndrGetTarget(&tw, &th, &bits, &pitch);
      qRndrSetEffectTarget(static_cast<uint16_t*>(scope_image->pixels), scope_image->width, scope_image->height,
                           scope_image->width * 2);
      const QVidRect whole{0, 0, scope_image->width - 1, scope_image->height - 1};
      const int amplitude = static_cast<int>(jam * 30);
      qRndrWaveColumns(amplitude, 8, qUtlRand(), &whole);
      qRndrWaveRows(amplitude, 8, qUtlRand(), &whole);
      qRndrNoise(&whole, table->noise_colours[0], jam - 0.4, table->noise_colours[1], table->noise_colours[2]);
      qRndrSetEffectTarget(target, tw, th, pitch);
    }
    jamming_text.Show(jam > 0.3f ? 1 : 0);
  } else if (scope_image) {
    // Without an own vehicle nothing is drawn, and clearing keeps the last contacts from staying
    // on the scope.
    std::memset(scope_image->pixels, 0, static_cast<size_t>(scope_image->width) * scope_image->height * 2);
  }
  // Comes last so that the outer group shows the picture finished above.
  group.Update(dt);
}

void HudSetOwnVehicle(CVehicle* vehicle) { HudInstance().radar_table.own_vehicle = vehicle; }
CVehicle* HudOwnVehicle() { return HudInstance().radar_table.own_vehicle; }

// Compares addresses and never reads through v, so a pointer to a vehicle already gone may be
// passed; null gives false.
bool HudVehicleListed(const CVehicle* v) {
  for (const CVehicle* w = g_vehicle_list.first; w; w = w->next)
    if (w == v) return true;
  return false;
}

// Drops the kept pointers to this vehicle. The contacts need no such care, since they hold copied
// values and no pointer.
void HudForgetVehicle(const CVehicle* vehicle) {
  RadarContactTable& table = HudInstance().radar_table;
  if (table.own_vehicle == vehicle) table.own_vehicle = nullptr;
  if (table.locked_vehicle == vehicle) table.locked_vehicle = nullptr;
  if (g_map_vehicle == vehicle) g_map_vehicle = nullptr;
}
void HudSetRadarJamming(float factor) { HudInstance().radar_table.jamming = factor; }

namespace {
// Null without a current view, in which case the range calls below are dropped.
CHudRadar* currentRadar() {
  CHud& hud = HudInstance();
  return hud.current_view ? hud.current_view->GetRadar() : nullptr;
}
}  // namespace

void RadarRangeUp() {
  if (CHudRadar* r = currentRadar()) r->RangeUp();
}
void RadarRangeDown() {
  if (CHudRadar* r = currentRadar()) r->RangeDown();
}
void HudSetRadarMinRange(int index) {
  if (CHudRadar* r = currentRadar()) r->SetMinRange(index);
}
