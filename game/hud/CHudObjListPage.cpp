// The objective list page.
#include "game/hud/CHudObjListPage.h"

#include "game/hud/CHudMarkers.h"
#include "qImage/qImage.h"
#include "qVideo/qVideo.h"

namespace {

constexpr size_t kFaceLength = 31;
// Room for a row's two text lines, which LayOut sets 10 apart.
constexpr int kRowHeight = 20;
constexpr int kAreaMargin = 3;
// Indexed by marker kind, as is the colour table below, so both must keep the order of the kind
// values.
const char* const kKindTexts[HUD_MARKER_KINDS] = {"PRI", "SEC", "LZ", "WP"};
const uint32_t kKindColours[HUD_MARKER_KINDS] = {HudRgb(255, 0, 0), HudRgb(255, 255, 0), HudRgb(0, 0, 255),
                                                 HudRgb(0, 0, 255)};

template <class F>
void eachText(CHudObjListPage::Row& r, F f) {
  for (CTwoDText* t : {&r.kind_text, &r.name_text, &r.range_text, &r.heading_text}) f(*t);
}

}  // namespace

CHudObjListPage::CHudObjListPage() = default;

// The group belongs to the base class and outlives the widgets declared here, so it is emptied
// before they go. The background lets go of its image before the image is released.
CHudObjListPage::~CHudObjListPage() {
  group.Clear();
  background.SetImage(nullptr);
  qImgRelease(background_image);
}

void CHudObjListPage::Read(QRdrNode* block) {
  HudReadPair(block, "POSITION", &position[0], &position[1]);
  background.SetImage(nullptr);
  HudReadImage(block, "BACKGROUND", &background_image);
  background.SetImage(background_image);
  HudReadFont(block, "TEXT_FONT", kFaceLength, &font);
}

// Needs the font from Read. Emptying the group first keeps a later mission's attach from adding
// the widgets twice. Only the first seven rows get a font and join the group, so Fill must not go
// past them.
void CHudObjListPage::AttachAt(int at_x, int at_y) {
  mfd_x = at_x;
  mfd_y = at_y;
  group.Clear();
  group.Add(&background);
  for (int i = 0; i < HUD_OBJLIST_SHOWN; ++i)
    eachText(rows[i], [this](CTwoDText& t) {
      t.CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
      t.Show(0);
      group.Add(&t);
    });
  highlight.Show(0);
  group.Add(&highlight);
  group.SetActive(1);
  LayOut();
  attached = 1;
}

void CHudObjListPage::LayOut() {
  // The layout is read anew every mission: the place is worked out from it
  // each time rather than moved once.
  x = position[0] + mfd_x;
  y = position[1] + mfd_y;
  background.SetPosition(x, y);
  background.Show(1);
  // Without an image both sizes are 0; the rows still get their places, which depend only on the
  // left and top edges.
  const int w = background_image ? background_image->width : 0;
  const int h = background_image ? background_image->height : 0;
  area = {x + kAreaMargin, y, x + w - kAreaMargin, y + h};
  for (int j = 0; j < HUD_OBJLIST_SHOWN; ++j) {
    // With the area's top at 50, row 2 has its first line at 95 and its second at 105.
    const int ry = area.top + 5 + j * kRowHeight;
    Row& r = rows[j];
    r.kind_text.SetPosition(area.left + 5, ry);
    r.name_text.SetPosition(area.left + 35, ry);
    r.range_text.SetPosition(area.left + 7, ry + 10);
    r.heading_text.SetPosition(area.left + 95, ry + 10);
  }
}

// Here i walks the markers and j the rows; j moves on only when a marker is listed, so skipped
// markers leave no gap. Markers past the seventh listed one are not shown.
void CHudObjListPage::Fill() {
  CHudMarkers& list = HudMarkers();
  int j = 0;
  bool boxed = false;
  for (int i = 0; i < list.Count() && j < HUD_OBJLIST_SHOWN; ++i) {
    Row& r = rows[j];
    // Hidden before the tests below, so a skipped marker leaves the row blank until another marker
    // takes it.
    eachText(r, [](CTwoDText& t) { t.Show(0); });
    const CHudMarker& m = *list.Get(i);
    if (m.kind < 0 || m.kind >= HUD_MARKER_KINDS) continue;
    // Primary and secondary targets are listed only while selectable; landing sites and waypoints
    // need no such test.
    if ((m.kind == MARKER_PRIMARY || m.kind == MARKER_SECONDARY) && !list.Selectable(i)) continue;
    const std::string name = m.kind == MARKER_WAYPOINT ? m.waypoint.label
                             : m.kind == MARKER_LANDING ? m.label
                                                        : m.Facts().lines[0];
    r.kind_text.SetText(kKindTexts[m.kind]);
    // Names are shown as they are: a "%" in one is no format.
    r.name_text.SetText(name.c_str());
    r.range_text.Printf("RNG %.2f", static_cast<double>(m.range));
    r.heading_text.Printf("HDG %.0f", static_cast<double>(m.bearing));
    const uint32_t c = kKindColours[m.kind];
    eachText(r, [c](CTwoDText& t) {
      t.SetColors(c, c);
      t.Show(1);
    });
    if (m.selected) {
      const int top = r.kind_text.y;
      r.heading_text.GetHeight();  // renders the text, so that its width is known
      const int right = r.heading_text.x + r.heading_text.rendered_width;
      const int bottom = r.range_text.y + r.range_text.GetHeight();
      // The box hugs the texts, while the highlight runs the full width of the area at the same
      // height.
      row_box = {r.kind_text.x, top, right, bottom};
      // The fifth point repeats the first to close the outline.
      const int corners[5][2] = {{area.left, top}, {area.right, top}, {area.right, bottom}, {area.left, bottom},
                                 {area.left, top}};
      for (int k = 0; k < 5; ++k) highlight.SetPoint(k, corners[k][0], corners[k][1]);
      highlight.colour = qVidPackColor(0, 255, 0);
      boxed = true;
    }
    ++j;
  }
  // Rows left over from a longer list would show stale markers.
  for (int k = j; k < HUD_OBJLIST_SHOWN; ++k) eachText(rows[k], [](CTwoDText& t) { t.Show(0); });
  // Stays hidden too when the selected marker was skipped or came after the last row.
  highlight.Show(boxed ? 1 : 0);
}

// The order matters: Fill takes the highlight's corners from the positions LayOut sets, and the
// group runs last, with this frame's texts.
void CHudObjListPage::Update(float dt) {
  ++ticks;
  LayOut();
  Fill();
  group.Update(dt);
}
