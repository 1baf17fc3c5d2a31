// The objective markers over the 3D view and the ILS lamp.
#include "game/hud/CHudObjectives.h"

#include <algorithm>
#include <cmath>

#include "game/hud/CHud.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/CHudTargets.h"
#include "game/hud/Hud.h"
#include "game/hud/HudLayout.h"
#include "game/settings/Settings.h"
#include "qClass/kwNode.h"
#include "qImage/qImage.h"
#include "qModel/kModView.h"

// One lamp record for the whole program. HudSetIlsApproach writes it before the tick, Update uses
// the approach up and notes the result, and HudTakeIlsLampRun collects that afterwards.
HudIlsLamp g_hud_ils_lamp;
HudObjectiveNodes g_hud_objective_nodes;

namespace {

constexpr size_t kFaceLength = 255;
constexpr float kMinRadarAltitude = 200.0f;
// Fractions of full health, both inclusive: 0.6 still takes the good bar and 0.3 still the warning
// bar.
constexpr float kGoodHealth = 0.6f, kWarnHealth = 0.3f;

// Null until the HUD is initialised and has a current view, so each caller tests the result.
CHudObjectives* currentObjectives() {
  CHud& hud = HudInstance();
  return hud.initialised && hud.current_view ? hud.current_view->GetObjectives() : nullptr;
}

}  // namespace

// The label colour and font go into the marker list's shared display settings, so they hold for
// every view, while the clip rectangles belong to this element. A key that fails to read leaves
// the earlier value standing.
void CHudObjectives::Read(QRdrNode* block) {
  HudMarkerDisplay& d = HudMarkers().display;
  HudReadWithModes(block, GetVMode(), [this, &d](QRdrNode* b) {
    HudReadRgb(b, "PRIMARY_TEXT_COLOR", &d.label_color);
    HudFont font;
    if (HudReadFont(b, "PRIMARY_TEXT_FONT", kFaceLength, &font)) {
      d.font_face = font.face;
      d.font_height = font.height;
      d.font_weight = font.weight;
    }
    int rect[4];
    if (HudReadInts(b, "CLIP_RECT", 4, rect)) {
      clip_rect = {rect[0], rect[1], rect[2], rect[3]};
      // Right and bottom grow by one to turn the inclusive edges into exclusive ones: 639 becomes
      // 640.
      draw_clip = {rect[0], rect[1], rect[2] + 1, rect[3] + 1};
    }
  });
}

void CHudObjectives::Attach() {
  CHudElement::Attach();
  active = 1;
  sites_pending = 1;
  // The TARGET element's images are its layout's: a new mission's layout
  // has new ones.
  HudMarkers().display.images_pending = 1;
}

void CHudObjectives::Show() {
  CHudElement::Show();
  active = 1;
}

void CHudObjectives::Hide() {
  CHudElement::Hide();
  active = 0;
}

// Both conditions must hold: an approach told for this frame and a radar altitude of at least 200.
// At 199 the lamp stays off.
int CHudObjectives::IlsLampState() const {
  return g_hud_ils_lamp.approach && GetRadarAltitude() >= kMinRadarAltitude ? 2 : 0;
}

// Hides the marker's four widgets, projects its position, then shows either the label with an
// optional health bar or an arrow at the edge. The final code decides: 0 is on the screen, and 1,
// 2, 4 and 8 are left, right, up and down. A code that combines several of these shows nothing.
void CHudObjectives::PlaceMarker(CHudMarker& m, bool forward) {
  const HudMarkerDisplay& d = HudMarkers().display;
  CHudClipText& label = m.label_text;
  // Colour and font are set once for each fresh label, not every frame.
  if (m.label_fresh) {
    label.SetColors(d.label_color, d.label_color);
    label.CreateFont(d.font_face.c_str(), d.font_height, d.font_weight, 0, 0, 0, 0);
    m.label_fresh = 0;
  }
  label.SetClipRect(&draw_clip);
  // Names are shown as they are: a "%" in one is no format.
  label.SetText(m.label.c_str());
  // Starting from all hidden keeps a marker that has just left the view from dragging its label
  // and health bar along with the arrow.
  for (CTwoDElement* e : {static_cast<CTwoDElement*>(&m.image), static_cast<CTwoDElement*>(&m.frame),
                          static_cast<CTwoDElement*>(&m.bar), static_cast<CTwoDElement*>(&label)})
    e->Show(0);
  Vec3 screen{0, 0, 0};
  int code = (project ? project : kModProjectToEdges)(&m.position, &screen);
  const bool replicate = GetReplicate() != 0;
  int x = HudScreenInt(screen.x, replicate), y = HudScreenInt(screen.y, replicate);
  const int x0 = clip_rect.left, y0 = clip_rect.top, x1 = clip_rect.right, y1 = clip_rect.bottom;
  // A point outside the rectangle overrides the projection's code, and the vertical test comes
  // last and wins: with the default rectangle, x -20 and y -5 give first 1, then 4, so the up
  // arrow. A point inside keeps the code the projection gave.
  if (x < x0) code = 1;
  else if (x > x1) code = 2;
  if (y < y0) code = 4;
  else if (y > y1) code = 8;
  // The height is asked for first because that renders the text, and rendered_width is only known
  // afterwards.
  const int hl = label.GetHeight();
  const int wl = label.rendered_width;
  m.image.SetClipRect(&draw_clip);
  m.frame.SetClipRect(&draw_clip);
  m.bar.SetClipRect(&draw_clip);
  if (code == 0) {
    QImgImage* symbol = d.images[HudMarkerDisplay::ON_SCREEN];
    const int w = HudImageWidth(symbol), h = HudImageHeight(symbol);
    m.image.SetImage(symbol);
    m.frame.SetImage(d.images[HudMarkerDisplay::FRAME]);
    m.image.SetPosition(x - w / 2, y - h / 2);
    const float health = m.health, maximum = m.health_maximum;
    m.progress_shown = m.health_known;
    // The symbol, frame and bar appear only for a marker whose health is known; any other marker
    // on the screen shows its label alone.
    if (m.progress_shown) {
      m.frame.SetPosition(m.image.x, m.image.y + h + 1);
      // A maximum of 0 counts as full health, which also avoids the division. The test below is
      // written as a negation so that a NaN becomes 1 as well.
      float p = maximum != 0 ? health / maximum : 1;
      if (!(p <= 1)) p = 1;
      if (p < 0) p = 0;
      QImgImage* bar = d.images[p >= kGoodHealth   ? HudMarkerDisplay::GOOD_BAR
                                : p >= kWarnHealth ? HudMarkerDisplay::WARN_BAR
                                                   : HudMarkerDisplay::DANGER_BAR];
      m.bar.SetImage(bar);
      // The bar is cut to the health share of the symbol's width less one, rounded to the nearest
      // whole: a symbol 41 wide at half health gives 20.
      m.bar_source = {0, 0, static_cast<int>(std::trunc((w - 1) * p + 0.5f)), HudImageHeight(bar)};
      // The bar keeps a pointer to this rectangle, so it has to be the marker's own field and not
      // a local.
      m.bar.source_rect = &m.bar_source;
      m.bar.SetPosition(m.frame.x + 1, m.frame.y + 1);
      for (CTwoDElement* e : {static_cast<CTwoDElement*>(&m.bar), static_cast<CTwoDElement*>(&m.frame),
                              static_cast<CTwoDElement*>(&m.image)})
        e->Show(1);
    }
    label.SetPosition(x - w / 2 - wl / 2, y - h / 2 - hl - 2);
    label.Show(1);
  } else if (code == 1 || code == 2 || code == 4 || code == 8) {
    const int which = code == 1   ? HudMarkerDisplay::LEFT
                      : code == 2 ? HudMarkerDisplay::RIGHT
                      : code == 4 ? HudMarkerDisplay::UP
                                  : HudMarkerDisplay::DOWN;
    QImgImage* arrow = d.images[which];
    const int w = HudImageWidth(arrow), h = HudImageHeight(arrow);
    if (code == 1 || code == 2) {
      const int cy = std::clamp(y, y0, y1);
      // The rectangle's right edge is inclusive, hence the + 1: an arrow 16 wide against edge 639
      // starts at 624 and fills the last column. The bottom edge below works the same way.
      m.image.SetPosition(code == 1 ? x0 : x1 - w + 1, cy - h / 2);
    } else {
      // A point beyond a corner has x outside as well, so the arrow's centre is held at the
      // nearest side.
      const int cx = std::clamp(x, x0, x1);
      m.image.SetPosition(cx - w / 2, code == 4 ? y0 : y1 - h + 1);
    }
    m.image.SetImage(arrow);
    // Off the view the arrow is what shows where the marker lies.
    m.image.Show(1);
  }
  if (forward)
    for (CTwoDElement* e : {static_cast<CTwoDElement*>(&m.image), static_cast<CTwoDElement*>(&label),
                            static_cast<CTwoDElement*>(&m.frame), static_cast<CTwoDElement*>(&m.bar)})
      e->Update(0);
}

// Settles the lamp first, then places the markers. The lamp part needs no view, so it runs even
// when the markers cannot be placed. An inactive element leaves ran untouched, which tells the
// owner that no lamp ran.
void CHudObjectives::Update(float dt) {
  ++ticks;
  if (!active) return;
  HudIlsLamp& lamp = g_hud_ils_lamp;
  // Must come before the approach is cleared below, since IlsLampState reads it.
  lamp.lit = IlsLampState();
  lamp.ran = 1;
  // A told approach is this frame's: a frame its owner skipped lights nothing.
  lamp.approach = 0;
  HudSetIlsLamp(lamp.lit);
  // The view that holds this element; the program's current one when it
  // stands in no view.
  CHudView* view = dynamic_cast<CHudView*>(parent);
  if (!view) view = HudInstance().initialised ? HudInstance().current_view : nullptr;
  HudMarkerDisplay& d = HudMarkers().display;
  // Without a view the request stays pending and is met at the first update that has one.
  if (d.images_pending && view) {
    HudTakeMarkerImages(*view->GetTargets());
    d.images_pending = 0;
  }
  if (!view) return;
  CHudMarkers& list = HudMarkers();
  const bool forward = view->hud->virtual_cockpit_view.forward != 0;
  for (int i = 0; i < list.Count(); ++i) {
    CHudMarker& m = *list.Get(i);
    const bool shown = m.kind == MARKER_LANDING || m.kind == MARKER_WAYPOINT || list.Selectable(i);
    if (!shown) {
      // PlaceMarker is skipped for these, so their widgets from an earlier frame have to be hidden
      // here.
      for (CTwoDElement* e : {static_cast<CTwoDElement*>(&m.image), static_cast<CTwoDElement*>(&m.frame),
                              static_cast<CTwoDElement*>(&m.bar), static_cast<CTwoDElement*>(&m.label_text)})
        e->Show(0);
      continue;
    }
    PlaceMarker(m, forward);
  }
  group.Update(dt);
}

// Copies pointers, not images, so they must be taken again when the TARGET element's images
// change. The first five follow the set's order: on screen, left, right, up, down.
void HudTakeMarkerImages(const CHudTargets& t) {
  HudMarkerDisplay& d = HudMarkers().display;
  d.images[HudMarkerDisplay::ON_SCREEN] = t.current_set[0];
  d.images[HudMarkerDisplay::LEFT] = t.current_set[1];
  d.images[HudMarkerDisplay::RIGHT] = t.current_set[2];
  d.images[HudMarkerDisplay::UP] = t.current_set[3];
  d.images[HudMarkerDisplay::DOWN] = t.current_set[4];
  d.images[HudMarkerDisplay::FRAME] = t.images[CHudTargets::ARMOR_FRAME];
  d.images[HudMarkerDisplay::GOOD_BAR] = t.images[CHudTargets::GOODBAR];
  d.images[HudMarkerDisplay::WARN_BAR] = t.images[CHudTargets::WARNBAR];
  d.images[HudMarkerDisplay::DANGER_BAR] = t.images[CHudTargets::DANGERBAR];
}

void HudShowObjectives(int flag) {
  CHudObjectives* o = currentObjectives();
  if (!o) return;
  if (flag == 1) o->Show();
  else if (flag == 0) o->Hide();
}

void HudObjectiveEvent(int, int) {}

// Calls in a row with the same index append, and an eleventh node is dropped. A different index
// starts again at slot 0 with a count of 1, so node_count speaks only for last_objective. An index
// outside 0 to 24 is ignored.
void HudAddObjectiveNode(int index, Node* node) {
  HudObjectiveNodes& t = g_hud_objective_nodes;
  if (index < 0 || index >= HUD_OBJECTIVE_INDICES) return;
  if (index == t.last_objective) {
    if (t.node_count >= HUD_OBJECTIVE_NODE_SLOTS) return;
    t.slots[index][t.node_count++] = node;
    return;
  }
  t.last_objective = index;
  t.node_count = 1;
  t.slots[index][0] = node;
}

void HudSetIlsApproach(int approach) { g_hud_ils_lamp.approach = approach; }

// Tells the owner beforehand whether Update will get as far as the lamp: the element must be
// active and a child of the current view, and that view active too.
bool HudIlsLampDue() {
  CHudObjectives* o = currentObjectives();
  if (!o || !o->active) return false;
  // The tick reaches the element only as a child of the active view.
  CHudView* view = HudInstance().current_view;
  return o->parent == view && view->active;
}

// True once after each attach; taking the request clears it, so a second call gives false.
bool HudTakeLandingSitesAsk() {
  CHudObjectives* o = currentObjectives();
  if (!o || !o->sites_pending) return false;
  o->sites_pending = 0;
  return true;
}

// The lit value is written even when no lamp ran, and is then the one from the last run, so the
// result has to be checked. A null lit is allowed.
bool HudTakeIlsLampRun(int* lit) {
  HudIlsLamp& lamp = g_hud_ils_lamp;
  const bool ran = lamp.ran != 0;
  if (lit) *lit = lamp.lit;
  lamp.ran = 0;
  return ran;
}
