// The MFD frame, the page pair and the health the damage page shows.
#include "game/hud/CHudMfd.h"

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qImage/qImage.h"

#include <utility>

HudMfdState g_hud_mfd;

namespace {
// The map is drawn this far inside the frame.
constexpr int kMapInset = 5;
// New damage that brings the damage page up, in percent, and how long it
// stays (seconds while it is shown).
constexpr int kDamageSwitch = 10;
constexpr float kDamageSeconds = 4.0f;

CHudView* currentView() {
  CHud& hud = HudInstance();
  return hud.initialised ? hud.current_view : nullptr;
}
}  // namespace

CHudMfd::CHudMfd() = default;

CHudMfd::~CHudMfd() {
  hilite.SetImage(nullptr);
  qImgRelease(hilite_image);
}

void CHudMfd::Read(QRdrNode* block) {
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &x, &y);
    hilite.SetImage(nullptr);
    HudReadImage(b, "HILITE", &hilite_image);
    hilite.SetImage(hilite_image);
    HudReadPair(b, "DIMS", &width, &height);
    if (QRdrNode* page = HudFindBlock(b, "WEAPON2")) stores_page.Read(page);
    if (QRdrNode* page = HudFindBlock(b, "DAMAGE_DISPLAY")) damage_page.Read(page);
    if (QRdrNode* page = HudFindBlock(b, "MAP"); page && map_page) map_page->Read(page);
    if (QRdrNode* page = HudFindBlock(b, "OBJ_LIST")) obj_list_page.Read(page);
  });
}

void CHudMfd::Attach() {
  // Every mission starts at the map with a new damage order; the widgets
  // are built once and kept.
  g_hud_mfd = {};
  CHudDamagePage::DrawOrder();
  if (map_page) {
    map_page->SetFrame(x, y, width, height);
    map_page->FitBounds();
  }
  if (attached) return;
  pages[HUD_MFD_STORES] = &stores_page;
  pages[HUD_MFD_DAMAGE] = &damage_page;
  pages[HUD_MFD_OBJECTIVES] = &obj_list_page;
  pages[HUD_MFD_MAP] = map_page;
  stores_page.Layout(x, y);
  damage_page.AttachAt(x, y);
  obj_list_page.AttachAt(x, y);
  hilite.SetPosition(x, y);
  hilite.Show(1);
  stores_page.Show();
  damage_page.active = 1;
  attached = 1;
}

void CHudMfd::Update(float dt) {
  if (display_flags & QTWOD_HIDDEN) return;
  ++ticks;
  const int page = g_hud_mfd.page;
  if (page < 0 || page >= HUD_MFD_PAGES) return;
  if (pages[page]) pages[page]->Update(dt);
  if (page == HUD_MFD_MAP) hilite.Update(dt);
}

void CHudMfd::Show() {
  CHudElement::Show();
  display_flags &= ~QTWOD_HIDDEN;
}

void CHudMfd::Hide() {
  CHudElement::Hide();
  display_flags |= QTWOD_HIDDEN;
}

void CHudMfd::FitMap() {
  ++map_fits;
  if (map_page)
    map_page->SetRect(x + kMapInset, y + kMapInset, x + width - kMapInset, y + height - kMapInset);
  if (stores_page.laid_out) stores_page.Refresh();
}

// ---- the page pair ----

void HudSetMfdPage(int page) {
  if (page < 0 || page >= HUD_MFD_PAGES) return;
  g_hud_mfd.prev_page = g_hud_mfd.page;
  g_hud_mfd.page = page;
}

int HudGetMfdPage() { return g_hud_mfd.page; }

void HudNextMfdPage() {
  g_hud_mfd.prev_page = g_hud_mfd.page;
  g_hud_mfd.page = g_hud_mfd.page >= HUD_MFD_MAP ? HUD_MFD_STORES : g_hud_mfd.page + 1;
}

void HudSwapMfdPage() { std::swap(g_hud_mfd.page, g_hud_mfd.prev_page); }

void HudMapFollowVehicle(CVehicle* vehicle) { CHudMapPage::FollowVehicle(vehicle); }

void HudSetHealth(float health) {
  HudDamageState& d = g_hud_damage;
  const int damage = HudDamagePercent(health);
  // Only new damage counts: a repair or a respawn lowers the damage, and
  // must not hold the next hits back.
  if (damage > d.last_damage) d.new_damage_sum += damage - d.last_damage;
  if (CHudView* v = currentView()) {
    CHudDamagePage& page = v->GetMfd()->damage_page;
    if (d.new_damage_sum >= kDamageSwitch) {
      // A hit while the page is already up from the last one only restarts
      // the time: the return still goes to the page before the first.
      if (!(page.return_pending && g_hud_mfd.page == HUD_MFD_DAMAGE)) page.saved_page = g_hud_mfd.page;
      page.return_pending = 1;
      page.return_time = kDamageSeconds;
      HudSetMfdPage(HUD_MFD_DAMAGE);
      d.new_damage_sum = 0;
    }
    page.SetHealth(health);
  }
  d.last_damage = damage;
}
