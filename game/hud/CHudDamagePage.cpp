// The damage page and its marking of parts and systems.
#include "game/hud/CHudDamagePage.h"

#include <utility>

#include "game/hud/Hud.h"
#include "game/hud/HudLayout.h"
#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qReader/qRdr.h"
#include "qTwoD/CTwoDPrimitives.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlRandom.h"

// Shows overall health in percent and marks the aircraft's parts and systems as damaged or
// destroyed. Read loads images, places, font and colours; AttachAt adds the MFD corner and fills
// the group; SetHealth then turns a health value into marks by walking a shuffled order. That
// order and the hit flags lie in g_hud_damage, which the pages share, so DrawOrder has to run
// before SetHealth: until then every entry is 0 and names the first part alone.
HudDamageState g_hud_damage;

// Indexed like parts, kPartSystem and the values in damage_order, so a key can't move without the
// others.
const char* const kHudDamagePartKeys[HUD_DAMAGE_PARTS] = {
    "NOSE", "BODY", "LEFT_WING", "RIGHT_WING", "LEFT_TAIL", "RIGHT_TAIL", "LEFT_ENGINE", "RIGHT_ENGINE",
    "LEFT_ELEVATOR", "RIGHT_ELEVATOR"};
// Indexed like the enum below and like the messages that count up from kFirstSystemMessage.
const char* const kHudDamageSystemKeys[HUD_DAMAGE_SYSTEMS] = {
    "T_STRUCTURE", "T_COMPRESSOR", "T_AVIONICS", "T_ENGINE", "T_SURFACES", "T_WEAPONS", "T_HYDRAULICS", "T_OIL"};

namespace {

enum { kStructure, kCompressor, kAvionics, kEngine, kSurfaces, kWeapons, kHydraulics, kOil };
// The system each part colours.
constexpr int kPartSystem[HUD_DAMAGE_PARTS] = {kAvionics, kStructure, kCompressor, kWeapons, kSurfaces,
                                               kHydraulics, kEngine, kEngine, kOil, kOil};
// A system's index is added to it: T_AVIONICS, index 2, takes message 4102.
constexpr int kFirstSystemMessage = 4100;
// The last four system texts stand left of their position.
constexpr int kFirstRightAligned = kSurfaces;
constexpr size_t kFaceLength = 31;

// (damaged image, destroyed image, x, y); false unless the value has that
// shape.
bool readPart(QRdrNode* block, const char* key, std::string* damaged, std::string* destroyed, int* px, int* py) {
  const QRdrNode* v = qRdrFindKey(block, key);
  // A list's first element holds its length, itself included, so four values need a stored length
  // of at least 5.
  if (!v || v->type != QRDR_LIST || !v->value.list || v->value.list[0].value.i - 1 < 4) return false;
  const QRdrNode* e = v->value.list + 1;
  if (e[0].type != QRDR_STRING || e[1].type != QRDR_STRING || e[2].type != QRDR_INT || e[3].type != QRDR_INT)
    return false;
  *damaged = e[0].value.text;
  *destroyed = e[1].value.text;
  *px = e[2].value.i;
  *py = e[3].value.i;
  return true;
}

void replaceImage(QImgImage** slot, const std::string& name) {
  // The old image goes before the new one is loaded, so no control may still hold it; Read clears
  // the control first.
  qImgRelease(*slot);
  *slot = qTwoDLoadImage(name.c_str());
}

}  // namespace

CHudDamagePage::CHudDamagePage() {
  for (int i = kFirstRightAligned; i < HUD_DAMAGE_SYSTEMS; ++i) systems[i].text.SetAlignment(QTWOD_ALIGN_RIGHT);
}

CHudDamagePage::~CHudDamagePage() {
  // The group belongs to the base class and outlives this class's widgets, so it is emptied before
  // they are destroyed. In the same way each control drops its image before that image is
  // released.
  group.Clear();
  background.SetImage(nullptr);
  qImgRelease(background_image);
  for (Part& p : parts) {
    p.control.SetImage(nullptr);
    qImgRelease(p.damaged);
    qImgRelease(p.destroyed);
  }
}

void CHudDamagePage::Read(QRdrNode* block) {
  qImgAddPath("..\\data\\common\\images\\hud\\damage");
  HudReadPair(block, "POSITION", &x, &y);
  background.SetImage(nullptr);
  HudReadImage(block, "BACKGROUND", &background_image);
  background.SetImage(background_image);
  qRdrGetInt(block, "IDIOT_LEVEL", &idiot_level);
  for (int i = 0; i < HUD_DAMAGE_PARTS; ++i) {
    Part& p = parts[i];
    std::string damaged, destroyed;
    // A part that is absent or malformed keeps the images and place it had, since readPart writes
    // nothing until the whole entry has passed.
    if (!readPart(block, kHudDamagePartKeys[i], &damaged, &destroyed, &p.x, &p.y)) continue;
    p.control.SetImage(nullptr);
    replaceImage(&p.damaged, damaged);
    replaceImage(&p.destroyed, destroyed);
    p.control.SetImage(p.damaged);
  }
  HudReadFont(block, "TEXT_FONT", kFaceLength, &font);
  int c[9];
  if (HudReadInts(block, "FONT_COLORS", 9, c)) {
    good = HudRgb(c[0], c[1], c[2]);
    warn = HudRgb(c[3], c[4], c[5]);
    danger = HudRgb(c[6], c[7], c[8]);
  }
  for (int i = 0; i < HUD_DAMAGE_SYSTEMS; ++i) {
    System& s = systems[i];
    s.text.CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
    s.text.SetColors(good, good);
    // A system without a place still gets its font and colour, but no message is printed into it.
    if (!HudReadPair(block, kHudDamageSystemKeys[i], &s.x, &s.y)) continue;
    s.text.Printf("%s", QLocMessage(kFirstSystemMessage + i));
  }
  HudReadPair(block, "T_OVERALL", &overall_x, &overall_y);
  overall.CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
  overall.SetAlignment(QTWOD_ALIGN_LEFT);
}

void CHudDamagePage::AttachAt(int mfd_x, int mfd_y) {
  if (attached) return;
  // The corner is added into x and y themselves, so a second pass while attached would shift the
  // whole page twice.
  x += mfd_x;
  y += mfd_y;
  group.Add(&background);
  group.SetActive(1);
  background.SetPosition(x, y);
  for (Part& p : parts) {
    p.control.SetImage(p.damaged);
    p.control.SetPosition(p.x + x, p.y + y);
    group.Add(&p.control);
    p.control.Show(0);
  }
  for (System& s : systems) {
    s.text.SetColors(good, good);
    s.text.SetPosition(s.x + x, s.y + y);
    s.text.Show(1);
    group.Add(&s.text);
  }
  overall.SetPosition(overall_x + x, overall_y + y);
  overall.Show(1);
  group.Add(&overall);
  attached = 1;
}

void CHudDamagePage::DrawOrder() {
  int32_t* order = g_hud_damage.damage_order;
  // i / 2 gives 0, 0, 1, 1 and so on up to 9, 9, so each part occurs twice. The next loop is a
  // Fisher-Yates shuffle: it walks from the end and swaps each entry with one at or before it.
  for (int i = 0; i < HUD_DAMAGE_ORDER; ++i) order[i] = i / 2;
  for (int i = HUD_DAMAGE_ORDER - 1; i > 0; --i) std::swap(order[i], order[qUtlRand() % (i + 1)]);
}

int HudDamagePercent(float health) { return static_cast<int>(100.0 - static_cast<double>(health) * 100.0); }

void CHudDamagePage::SetHealth(float health) {
  active = 1;
  const int damage = HudDamagePercent(health);
  // Taken from the truncated damage, so that the two add up to 100: health 0.97 gives damage 2 and
  // shows 98 %.
  const int percent = 100 - damage;
  HudSetSysDmgLamp(percent < idiot_level ? 1 : 0);
  // Cleared on each call, because the marking loop uses the flag to tell a part's second
  // appearance from its first.
  for (int32_t& hit : g_hud_damage.part_hit) hit = 0;
  overall.Printf("%d %%", percent);
  overall.Show(1);
  // Both tests are strict: exactly 60 is already warn and exactly 30 is danger.
  const uint32_t colour = percent > 60 ? good : percent > 30 ? warn : danger;
  overall.SetColors(colour, colour);
  // Every 5 % marks one more entry of the order: a part drawn once is
  // damaged, twice destroyed. The marks are worked out before any widget
  // changes, so that a text is rendered again only when its colour does.
  // Below one step the aircraft shows whole again (a repair, a respawn).
  const int steps = damage / 5;
  int marks[HUD_DAMAGE_PARTS] = {};
  uint32_t system_colours[HUD_DAMAGE_SYSTEMS];
  for (uint32_t& c : system_colours) c = good;
  // Damage 12 gives 2 steps and reads entries 0 to 2; if these are 3, 7, 3, part 3 ends destroyed
  // and part 7 damaged, which turns the weapons text to danger and the engine text to warn.
  for (int k = 0; steps >= 1 && k <= steps && k < HUD_DAMAGE_ORDER; ++k) {
    const int p = g_hud_damage.damage_order[k];
    if (p < 0 || p >= HUD_DAMAGE_PARTS) continue;
    marks[p] = g_hud_damage.part_hit[p] ? 2 : 1;
    g_hud_damage.part_hit[p] = 1;
    // Where two parts share a system, the later entry colours it.
    system_colours[kPartSystem[p]] = marks[p] == 2 ? danger : warn;
  }
  for (int p = 0; p < HUD_DAMAGE_PARTS; ++p) {
    Part& part = parts[p];
    QImgImage* look = marks[p] == 2 ? part.destroyed : part.damaged;
    if (part.control.image != look) part.control.SetImage(look);
    part.control.Show(marks[p] ? 1 : 0);
  }
  for (int i = 0; i < HUD_DAMAGE_SYSTEMS; ++i) {
    systems[i].text.SetColors(system_colours[i], system_colours[i]);
    systems[i].text.Show(1);
  }
}

void CHudDamagePage::Update(float dt) {
  ++ticks;
  if (return_pending) {
    return_time -= dt;
    if (return_time <= 0) {
      // Cleared before the page switch, so that one countdown returns once.
      return_pending = 0;
      HudSetMfdPage(saved_page);
    }
  }
  // SetHealth sets active. While it is zero the group isn't updated, yet the ticks and the return
  // countdown above run on.
  if (active) group.Update(dt);
}
