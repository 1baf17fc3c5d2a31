// The impact cross: its keys, widgets and placement, and the calls of the
// cockpit feed.
#include "game/hud/CHudGbMarker.h"

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "qMath/qMthBound.h"
#include "qModel/kModView.h"
#include "qReader/qRdr.h"

// Projects a world point to the screen at each update and places a cross there, with a guide line
// from the aimpoint's circle. Read and Attach prepare both widgets hidden. The free functions act
// on the current view's marker: HudSetGbMarkerPoint gives the point and HudShowGbMarker reveals
// it. Update then follows the point until a projection fails, which hides both.
void CHudGbMarker::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    qRdrGetInt(b, "CROSS_SIZE", &cross_size);
    int rect[4];
    if (HudReadInts(b, "CLIP_RECT", 4, rect)) clip_rect = {rect[0], rect[1], rect[2], rect[3]};
  });
}

void CHudGbMarker::Attach() {
  if (attached) return;
  if (!laid_out) {
    CHudElement::Attach();
    return;
  }
  const HudColors& c = (hud ? *hud : HudInstance()).current;
  cross.SetSize(cross_size);
  cross.SetType(HUD_SYMBOL_CROSS);
  cross.SetColour(c.pixel);
  // Both widgets get the member's address, so a rectangle read later applies to them without
  // another Attach.
  cross.outline.clip_rect = &clip_rect;
  cross.label.Show(0);
  cross.Show(0);
  group.Add(&cross);
  guide.colour = c.pixel;
  guide.clipping = 1;
  guide.clip_rect = &clip_rect;
  guide.Show(0);
  group.Add(&guide);
  cross_shown = 0;
  CHudElement::Attach();
}

void CHudGbMarker::Detach() { CHudElement::Detach(); }

void CHudGbMarker::RefreshColors(const HudColors& c) {
  CHudElement::RefreshColors(c);
  cross.SetColour(c.pixel);
  guide.colour = c.pixel;
}

void CHudGbMarker::ShowCross(int on) {
  cross_shown = on ? 1 : 0;
  cross.Show(cross_shown);
  guide.Show(cross_shown);
}

void CHudGbMarker::Update(float dt) {
  // The marker follows the aimpoint's visibility, whatever ShowCross last set.
  group.SetActive(g_hud_aim.aimpoint_shown);
  if (!group.active || cross.Hidden()) return;
  Vec3 s;
  if (kModProjectToEdges(&point, &s) != 0) {
    // Hidden until the next HudShowGbMarker.
    cross.Show(0);
    guide.Show(0);
    return;
  }
  const int k = GetReplicate() ? 2 : 1;
  // Bounded to 2^24 before the doubling, so the product stays well inside an int; with Replicate
  // on, 160 becomes 320.
  const int x = qMthBoundedInt(s.x, 1 << 24) * k, y = qMthBoundedInt(s.y, 1 << 24) * k;
  cross.SetPosition(x, y);
  cross.Show(1);
  CHud& owner = hud ? *hud : HudInstance();
  const CHudAimpoint* aim = owner.current_view ? owner.current_view->GetAimpoint() : nullptr;
  // The line needs the circle as its start, so without a valid one the cross stands alone.
  if (aim && aim->circle_valid) {
    guide.SetEnds(aim->circle_x, aim->circle_y, x, y);
    guide.Show(1);
  } else {
    guide.Show(0);
  }
  CHudElement::Update(dt);
}

namespace {
CHudGbMarker* currentMarker() {
  CHud& hud = HudInstance();
  // Null before the HUD is initialised or without a current view, which turns the three calls
  // below into no-ops.
  return hud.initialised && hud.current_view ? hud.current_view->GetGbMarker() : nullptr;
}
}  // namespace

void HudShowGbMarker() {
  if (CHudGbMarker* m = currentMarker()) {
    m->ShowCross(1);
    HudInstance().gb_cross = 1;
  }
}

void HudHideGbMarker() {
  if (CHudGbMarker* m = currentMarker()) {
    m->ShowCross(0);
    HudInstance().gb_cross = 0;
  }
}

void HudSetGbMarkerPoint(float x, float y, float z) {
  if (CHudGbMarker* m = currentMarker()) m->point = {x, y, z};
}
