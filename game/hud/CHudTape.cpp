// The heading tape.
#include "game/hud/CHudTape.h"

#include <cmath>
#include <cstdio>

#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/Vehicle.h"
#include "qError/qError.h"
#include "qReader/qRdr.h"
#include "qRender/qRender.h"


namespace {

// Draws a compass strip that slides under a fixed caret, and a mark for the selected navigation
// marker. Read takes the settings, and Attach needs them to create a fixed pool of hidden lines
// and labels. Update then hands the pool out again through LayOut when the heading has moved by a
// pixel or more, and places the marker at every call. Positions on the strip go through XOf, which
// measures from tape_heading, the heading last laid out.
constexpr size_t kFaceLength = 63;
constexpr double kDegrees = 57.29578;

// The smallest multiple of step strictly above floor(v).
int firstAbove(double v, int step) {
  // Integer division rounds towards zero, so negative values need their own branch to round down.
  // With a step of 10, 44.9 gives 50 and -5.5 gives 0; an exact -20 gives -10, not -20.
  const int f = static_cast<int>(std::floor(v));
  const int q = f >= 0 ? f / step : -((-f + step - 1) / step);  // floor(f / step)
  return (q + 1) * step;
}

double wrap180(double d) {
  // The result lies above -180 and up to 180: 350 becomes -10, -350 becomes 10 and -180 becomes
  // 180. std::fmod keeps the sign of its argument, hence a correction at both ends.
  d = std::fmod(d, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

void readTextBlock(QRdrNode* b, const char* key, CTwoDText* text, uint32_t rgb) {
  QRdrNode* block = HudFindBlock(b, key);
  // Without its block the text keeps the font, place and colours it had.
  if (!block) return;
  HudFont font;
  if (HudReadFont(block, "FONT", kFaceLength, &font))
    text->CreateFont(font.face.c_str(), font.height, font.weight, 0, 0, 0, 0);
  int x = 0, y = 0;
  if (HudReadPair(block, "LOC", &x, &y)) text->SetPosition(x, y);
  text->SetColors(rgb, rgb);
  text->SetAlignment(QTWOD_ALIGN_RIGHT);
}

}  // namespace

void CHudWaymarker::Render() {
  DrawBackground();
  Vec3 p[4];
  for (int i = 0; i < 4; ++i)
    p[i] = {static_cast<float>(x + points[i][0]), static_cast<float>(y + points[i][1]), 0};
  qRndrFillPolygon2D(p, 4, colour);
}

CHudTape::CHudTape() {
  range_text.SetAlignment(QTWOD_ALIGN_RIGHT);
  name_text.SetAlignment(QTWOD_ALIGN_RIGHT);
}

void CHudTape::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    HudReadPair(b, "POSITION", &position[0], &position[1]);
    qRdrGetInt(b, "WIDTH", &width);
    qRdrGetFloat(b, "PIX_PER_DEG", &pix_per_deg);
    qRdrGetInt(b, "MAJOR_TICK", &major_tick);
    qRdrGetInt(b, "MINOR_TICK", &minor_tick);
    qRdrGetInt(b, "MAJOR_HEIGHT", &major_height);
    qRdrGetInt(b, "MINOR_HEIGHT", &minor_height);
    qRdrGetInt(b, "TICK_TEXT_YOFF", &label_y_offset);
    HudReadFont(b, "TICK_TEXT_FONT", kFaceLength, &label_font);
    if (QRdrNode* c = HudFindBlock(b, "OBJECTIVE_CARET")) {
      int points[3][2];
      // Entry 0 of a list holds the list's length with itself counted, so the caret needs a length
      // of at least 4.
      bool good = c->value.list[0].value.i - 1 >= 3;
      for (int i = 0; good && i < 3; ++i) {
        QRdrNode* p = &c->value.list[i + 1];
        good = p->type == QRDR_LIST && p->value.list && p->value.list[0].value.i - 1 >= 2 &&
               p->value.list[1].type == QRDR_INT && p->value.list[2].type == QRDR_INT;
        if (good) points[i][0] = p->value.list[1].value.i, points[i][1] = p->value.list[2].value.i;
      }
      // Copied only once all three points are good, so a malformed block leaves the former caret
      // whole.
      if (good)
        for (int i = 0; i < 3; ++i) caret[i][0] = points[i][0], caret[i][1] = points[i][1];
    }
    if (HudReadPair(b, "WAYMARKER", &waymarker_w, &waymarker_h)) {
      const int w = waymarker_w, h = waymarker_h;
      // The corners hang down from the marker's position, with its left edge at x 0.
      const int points[4][2] = {{0, 0}, {0, h}, {w + 1, h}, {w + 1, 0}};
      for (int i = 0; i < 4; ++i) waymarker.points[i][0] = points[i][0], waymarker.points[i][1] = points[i][1];
      waymarker.colour = colors.bright_pixel;
    }
    readTextBlock(b, "WAYTEXT_TOP", &range_text, colors.rgb);
    readTextBlock(b, "WAYTEXT_BOTT", &name_text, colors.rgb);
  });
}

bool CHudTape::Valid() {
  // A MINOR_TICK of 0 is allowed and means no minor ticks, but MAJOR_TICK is a divisor and a loop
  // step and must be above 0. The test for a finite scale keeps infinity out of the conversions to
  // int.
  if (major_tick > 0 && width > 0 && pix_per_deg > 0 && std::isfinite(pix_per_deg) && minor_tick >= 0) return true;
  // A view without a tape block has no tape, and nothing to report.
  if (!invalid_reported && laid_out) {
    if (major_tick == 0) qErrReport(QERR_INTERNAL, __FILE__, __LINE__, "HUD Tape unable to read hud_v2.qrd. Divide by Zero.");
    else
      qErrReport(QERR_INTERNAL, __FILE__, __LINE__,
                 "HUD Tape needs WIDTH, PIX_PER_DEG and MAJOR_TICK above 0 and MINOR_TICK of 0 or more");
  }
  invalid_reported = 1;
  return false;
}

void CHudTape::Attach() {
  if (built) return;
  attached = 1;
  // A tape with no ticks to step by draws nothing at all.
  if (!Valid()) return;
  // WIDTH is in degrees, not pixels. A width of 60 with ticks at 10 and 5 makes 7 labels and 13
  // lines; major and minor ticks share the lines.
  const int label_count = width / major_tick + 1;
  const int line_count = minor_tick > 0 ? width / minor_tick + 1 : label_count;
  for (int i = 0; i < line_count; ++i) {
    lines.push_back(std::make_unique<CTwoDLine>(0, 0, 0, 0, colors.pixel));
    lines.back()->Show(0);
    // The group gets a bare pointer while the vector owns the line. The line itself stays put when
    // the vector grows.
    group.Add(lines.back().get());
  }
  for (int i = 0; i < label_count; ++i) {
    auto t = std::make_unique<CTwoDText>();
    t->SetAlignment(QTWOD_ALIGN_CENTRE);
    t->CreateFont(label_font.face.c_str(), label_font.height, label_font.weight, 0, 0, 0, 0);
    t->SetColors(colors.rgb, colors.rgb);
    t->Show(0);
    group.Add(t.get());
    labels.push_back(std::move(t));
  }
  for (CTwoDPolyline& p : polylines) {
    p.Show(0);
    group.Add(&p);
  }
  waymarker.Show(0);
  group.Add(&waymarker);
  range_text.Show(0);
  name_text.Show(0);
  group.Add(&range_text);
  group.Add(&name_text);
  // Makes the next Update lay the tape out whatever the heading, since everything was created
  // hidden.
  dirty = 1;
  built = 1;
}

void CHudTape::Detach() {
  if (!built) {
    CHudElement::Detach();
    return;
  }
  // The group is emptied before the vectors destroy the lines and labels it was given.
  group.Clear();
  lines.clear();
  labels.clear();
  dirty = 1;
  built = 0;
  attached = 0;
}

int CHudTape::XOf(double d) const {
  // position[0] is the tape's centre. At heading 90, 4 pixels a degree and a centre of 320, 100
  // degrees falls on x 360.
  return static_cast<int>(std::trunc((d - tape_heading) * pix_per_deg)) + position[0];
}

void CHudTape::LayOut(double heading) {
  tape_heading = heading;
  dirty = 0;
  const int half = width / 2;
  // These ends are not wrapped, so they may lie below 0 or above 360; only the label text is
  // brought back into 0..359.
  const double left = tape_heading - half, right = tape_heading + half;
  for (auto& l : lines) l->Show(0);
  for (auto& t : labels) t->Show(0);
  size_t next_line = 0, next_label = 0;
  const int base = position[1];
  // Major ticks come first so that they get their lines before the minor ticks can use up the
  // pool.
  for (int d = firstAbove(left, major_tick); d < right; d += major_tick) {
    if (next_line >= lines.size() || next_label >= labels.size()) break;
    const int x = XOf(d);
    CTwoDLine& line = *lines[next_line++];
    line.SetEnds(x, base, x, base - major_height);
    line.Show(1);
    CTwoDText& label = *labels[next_label++];
    static const char* const kCardinals[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // The added 360 makes a negative remainder positive: -45 becomes 315, which is entry 7, NW.
    const int a = (d % 360 + 360) % 360;
    if (a % 45 == 0) label.Printf("%s", kCardinals[a / 45]);
    else label.Printf("%03d", a);
    label.SetPosition(x, base + label_y_offset);
    label.Show(1);
  }
  if (minor_tick > 0)
    for (int d = firstAbove(left, minor_tick); d < right; d += minor_tick) {
      // The major pass has already drawn this tick.
      if (d % major_tick == 0) continue;
      // Ticks that do not divide evenly could want more lines than the
      // width made: the rest go undrawn.
      if (next_line >= lines.size()) break;
      const int x = XOf(d);
      CTwoDLine& line = *lines[next_line++];
      line.SetEnds(x, base, x, base - minor_height);
      line.Show(1);
    }
  CTwoDPolyline& c = polylines[0];
  for (int i = 0; i < 3; ++i) c.SetPoint(i, position[0] + caret[i][0], position[1] + caret[i][1]);
  c.colour = colors.pixel;
  c.Show(1);
}

void CHudTape::PlaceMarker(const HudTapeMarker& m) {
  range_text.Printf("%.2f WPNT", static_cast<double>(m.range));
  name_text.Printf("%s", m.name.c_str());
  range_text.Show(1);
  name_text.Show(1);
  const int half = width / 2;
  // Both the test and the place take the short way round, so a marker
  // across north is not pinned to the tape's end.
  const double d = wrap180(static_cast<double>(m.bearing) - tape_heading);
  if (std::fabs(d) < half) {
    // The place is counted from tape_heading plus the short way, not from the raw bearing, so XOf
    // gets 370 in that case and puts the mark to the right of the centre.
    waymarker.SetPosition(XOf(tape_heading + d), position[1]);
  } else {
    // A marker outside the strip, or exactly at its end, is held 3 pixels beyond it: with a width
    // of 60, 4 pixels a degree and a centre of 320, at x 443 or 197.
    const double end = half * static_cast<double>(pix_per_deg) + 3;
    waymarker.SetPosition(static_cast<int>(std::trunc(d > 0 ? position[0] + end : position[0] - end)), position[1]);
  }
  waymarker.Show(1);
}

void CHudTape::Update(float dt) {
  ++ticks;
  if (!built || !group.active || !g_current_vehicle) return;
  const double h = GetMatrixHeading(&g_current_vehicle->matrix) * kDegrees + 90;
  // At 4 pixels a degree the strip is laid out again after a quarter of a degree. Smaller turns
  // leave tape_heading alone, so they add up until they make a pixel, and the marker stays in line
  // with the ticks as drawn.
  if (dirty || std::fabs(h - tape_heading) * pix_per_deg >= 1) LayOut(h);
  HudTapeMarker marker;
  if (HudTapeSelectedMarker(&marker)) {
    PlaceMarker(marker);
  } else {
    // The tape itself still shows without a marker.
    waymarker.Show(0);
    range_text.Show(0);
    name_text.Show(0);
  }
  group.Update(dt);
}

void CHudTape::RefreshColors(const HudColors& c) {
  CHudElement::RefreshColors(c);
  if (!built) return;
  // The colours are changed in place, so no new layout is needed; the waymarker alone takes the
  // bright pixel.
  for (auto& l : lines) l->colour = c.pixel;
  polylines[0].colour = c.pixel;
  for (auto& t : labels) t->SetColors(c.rgb, c.rgb);
  range_text.SetColors(c.rgb, c.rgb);
  name_text.SetColors(c.rgb, c.rgb);
  waymarker.colour = c.bright_pixel;
}
