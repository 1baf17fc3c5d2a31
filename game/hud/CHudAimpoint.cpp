// The aim marker, its turning lines, the pitch ladder and the velocity
// circle: the layout keys, the widgets, and the per-frame placement from the
// stored aim frame.
#include "game/hud/CHudAimpoint.h"

#include <cmath>

#include "game/hud/CHud.h"
#include "game/hud/Hud.h"
#include "game/settings/Settings.h"
#include "game/world/Vehicle.h"
#include "qError/qError.h"
#include "qImage/qImage.h"
#include "qMath/qMath.h"
#include "qMath/qMthBound.h"
#include "qModel/kModView.h"
#include "qReader/qRdr.h"

// Places the aim marker, its lines, the pitch ladder and the velocity circle on the screen from
// world-space data. Read takes the layout keys and Attach turns them into widgets; after that,
// HudSetAimpoint with command 2 hands the aim matrix, point and eye to StoreFrame. The next Update
// projects them and uses the frame up, so without a new one nothing is moved. Colours come from
// the owning HUD's current set, which must be filled before SetColors is called. g_hud_aim
// publishes the marker's screen position and whether the aimpoint is shown.
HudAimState g_hud_aim;

namespace {

constexpr size_t kFaceLength = 29;
constexpr float kLadderDistance = 1000.0f;  // world units ahead of the eye

int listSize(const QRdrNode* n) {
  // Entry 0 holds the list's length with itself included, so a list of three values stores 4 and
  // gives 3. A missing key, or anything but a list, gives 0.
  return n && n->type == QRDR_LIST && n->value.list ? n->value.list[0].value.i - 1 : 0;
}
const QRdrNode* item(const QRdrNode* n, int i) { return &n->value.list[i + 1]; }

// The first two strings of the key's list; the second may be missing.
bool readPair(QRdrNode* block, const char* key, std::string out[2]) {
  const QRdrNode* v = qRdrFindKey(block, key);
  const int n = listSize(v);
  if (n < 1 || item(v, 0)->type != QRDR_STRING) return false;
  out[0] = item(v, 0)->value.text;
  out[1] = n >= 2 && item(v, 1)->type == QRDR_STRING ? item(v, 1)->value.text : "";
  return true;
}

// A projected coordinate as a pixel: points far off the screen are held
// where the sums of the placement cannot overflow.
int toInt(float v) { return qMthBoundedInt(v, 1 << 24); }
// Screen coordinates, doubled on the pixel-doubled displays.
int screen(float v, bool replicate) { return toInt(v) * (replicate ? 2 : 1); }

}  // namespace

CHudAimpoint::CHudAimpoint() {
  for (CHudClipText& l : labels) l.SetAlignment(QTWOD_ALIGN_CENTRE);
}

CHudAimpoint::~CHudAimpoint() {
  // The order matters: the group lets go of the widgets and the marker of its image before the
  // images are released.
  group.Clear();
  marker.SetImage(nullptr);
  ReleaseBitmaps();
}

CHud& CHudAimpoint::Hud() const { return hud ? *hud : HudInstance(); }

void CHudAimpoint::BuildTemplates(float a, float b, float c, float d) {
  // Rows 0 and 1 are the two halves of a full rung, mirrored through the centre; rows 2 and 3 are
  // the shorter halves for rungs between the tens. With 10, 0, 50, 0 the full halves run from 10
  // to 50 and from -10 to -50, the short ones to 40 and -40.
  const Vec3 t[4][2] = {{{a, b, 0}, {c, d, 0}},
                        {{-a, -b, 0}, {-c, -d, 0}},
                        {{a, b, 0}, {0.8f * c, 0.8f * d, 0}},
                        {{-a, -b, 0}, {-0.8f * c, -0.8f * d, 0}}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) templates[i][j] = t[i][j];
}

int CHudAimpoint::LadderBase(float p) {
  // Rounds to the nearest 5 degrees. The cast cuts toward zero, so the half step takes the sign of
  // p: 13 gives 3.1, hence 15, and -13 gives -15.
  return 5 * static_cast<int>((p + (p < 0 ? -2.5f : 2.5f)) * 0.2f);
}

int CHudAimpoint::LadderLabel(int angle) {
  int v = angle < 0 ? -angle : angle;
  // Past the vertical the numbers count down again: 95 is labelled 85.
  return v > 90 ? 180 - v : v;
}

void CHudAimpoint::Read(QRdrNode* block) {
  laid_out = 1;
  HudReadWithModes(block, GetVMode(), [this](QRdrNode* b) {
    readPair(b, "BITMAP", bitmap_names[0]);
    readPair(b, "BITMAP2", bitmap_names[1]);
    int rect[4];
    if (HudReadInts(b, "CLIP_RECT", 4, rect)) clip_rect = {rect[0], rect[1], rect[2], rect[3]};
    if (const QRdrNode* v = qRdrFindKey(b, "LINES"); listSize(v) > 0) {
      const int n = listSize(v);
      // The widget array holds kLines: the rest are left out, said once.
      if (n > kLines)
        qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "AIMPOINT LINES has %d entries; the first %d are used", n,
                   static_cast<int>(kLines));
      // A new list replaces the old one. A malformed entry is skipped without using up a slot.
      line_count = 0;
      for (int i = 0; i < n && line_count < kLines; ++i) {
        float e[4];
        if (!HudListFloats(item(v, i), 4, e)) continue;
        line_ends[line_count][0] = {e[0], e[1], 0};
        line_ends[line_count][1] = {e[2], e[3], 0};
        ++line_count;
      }
    }
    int count = 0;
    if (qRdrGetInt(b, "PITCH_LINE_COUNT", &count)) {
      if (count < 0) count = 0;
      // Odd counts go up by one, 5 to 6, because each rung takes two entries, one per half.
      count += count & 1;
      if (count > kPitchLines) {
        qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "AIMPOINT PITCH_LINE_COUNT %d is held to %d", count,
                   static_cast<int>(kPitchLines));
        count = kPitchLines;
      }
      pitch_line_count = count;
    }
    qRdrGetFloat(b, "HORIZON_WIDTH", &horizon_width);
    qRdrGetFloat(b, "TICK_LENGTH", &tick_length);
    qRdrGetFloat(b, "LABEL_OFFSET", &label_offset);
    HudReadFont(b, "LABEL_FONT", kFaceLength, &label_font);
    float pl[4];
    if (HudReadFloats(b, "PITCH_LINE", 4, pl)) BuildTemplates(pl[0], pl[1], pl[2], pl[3]);
    int radius = 0;
    if (qRdrGetInt(b, "VELOCITY_CIRCLE", &radius)) {
      // Within the screen: its square is the hit test's, and must not overflow.
      if (radius < 0 || radius > kMaxCircleRadius) {
        const int held = radius < 0 ? 0 : static_cast<int>(kMaxCircleRadius);
        qErrReport(QERR_DEFAULTED, __FILE__, __LINE__, "AIMPOINT VELOCITY_CIRCLE %d is held to %d", radius, held);
        radius = held;
      }
      velocity_circle.radius = radius;
      velocity_circle.hit_radius_squared = radius * radius;
    }
    int offsets[kVelocityLines * 4];
    if (HudReadInts(b, "VELOCITY_LINES", kVelocityLines * 4, offsets))
      for (int i = 0; i < kVelocityLines * 4; ++i) velocity_offsets[i / 4][i % 4] = offsets[i];
  });
}

void CHudAimpoint::ReleaseBitmaps() {
  // The marker must have dropped its image first, as in Detach and the destructor.
  for (auto& pair : bitmaps)
    for (QImgImage*& image : pair) image = image ? qImgRelease(image) : nullptr;
}

void CHudAimpoint::Attach() {
  if (attached) return;
  if (!laid_out) {
    CHudElement::Attach();
    return;
  }
  const HudColors& c = Hud().current;
  for (CHudClipText& l : labels) {
    l.CreateFont(label_font.face.c_str(), label_font.height, label_font.weight, 0, 0, 0, 0);
    l.SetColors(c.rgb, c.rgb);
    l.SetClipRect(&clip_rect);
  }
  for (CHudLine* set : {lines, rungs, rung_ticks}) {
    const int n = set == lines ? static_cast<int>(kLines) : static_cast<int>(kPitchLines);
    for (int i = 0; i < n; ++i) {
      set[i].clipping = 1;
      set[i].clip_rect = &clip_rect;
    }
  }
  for (CHudLine& l : velocity_lines) {
    l.clipping = 1;
    l.clip_rect = &clip_rect;
  }
  ReleaseBitmaps();
  // The first index is the colour set (BITMAP light, BITMAP2 dark), the second the aim mode: entry
  // 0 for mode 1, entry 1 for any other.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 2; ++i)
      bitmaps[p][i] = bitmap_names[p][i].empty() ? nullptr : qImgFind(bitmap_names[p][i].c_str());
  QImgImage* const* pair = bitmaps[current_pair];
  marker.SetImage(pair[1] ? pair[1] : pair[0]);
  marker.SetClipRect(&clip_rect);
  group.Add(&marker);
  marker.Show(1);
  for (int i = 0; i < line_count; ++i) {
    lines[i].colour = c.pixel;
    group.Add(&lines[i]);
    lines[i].Show(1);
  }
  for (int i = 0; i < pitch_line_count; ++i) {
    for (CHudLine* l : {&rungs[i], &rung_ticks[i]}) {
      l->colour = c.pixel;
      group.Add(l);
      l->Show(1);
    }
  }
  for (int i = 0; i < pitch_line_count; ++i) {
    group.Add(&labels[i]);
    labels[i].Show(1);
  }
  velocity_circle.colour = c.pixel;
  // Holds until PlaceVelocity has a projected point; that method also decides whether the circle
  // and its lines are shown.
  velocity_circle.SetPosition(320, 240);
  group.Add(&velocity_circle);
  for (CHudLine& l : velocity_lines) {
    l.colour = c.pixel;
    group.Add(&l);
  }
  current_pair = 0;
  dark_colors = 0;
  frame_stored = 0;
  CHudElement::Attach();
}

void CHudAimpoint::Detach() {
  if (!attached) return;
  CHudElement::Detach();
  marker.SetImage(nullptr);
  ReleaseBitmaps();
  current_pair = 0;
  dark_colors = 0;
}

void CHudAimpoint::SetColors(int dark) {
  const HudColors& c = Hud().current;
  for (CHudClipText& l : labels) l.SetColors(c.rgb, c.rgb);
  for (CHudLine& l : lines) l.colour = c.pixel;
  for (CHudLine& l : rungs) l.colour = c.pixel;
  for (CHudLine& l : rung_ticks) l.colour = c.pixel;
  for (CHudLine& l : velocity_lines) l.colour = c.pixel;
  velocity_circle.colour = c.pixel;
  current_pair = dark ? 1 : 0;
  dark_colors = dark ? 1 : 0;
}

void CHudAimpoint::StoreFrame(int mode, const Matrix34& matrix, const Vec3& point, const Vec3& eye) {
  aim_mode = mode;
  aim_matrix = matrix;
  aim_point = point;
  eye_point = eye;
  frame_stored = 1;
}

void CHudAimpoint::PlaceMarker(bool replicate) {
  Vec3 s;
  // Without a projection the marker, its lines and the published position keep their last values.
  if (kModProjectToEdge(&aim_point, &s) != 0) return;
  const int x = screen(s.x, replicate), y = screen(s.y, replicate);
  QImgImage* const* pair = bitmaps[current_pair];
  QImgImage* image = aim_mode == 1 ? pair[0] : pair[1];
  if (image != marker.image) marker.SetImage(image);
  marker.SetPosition(x, y);
  g_hud_aim.aim_screen_x = x;
  g_hud_aim.aim_screen_y = y;
  if (line_count == 0) return;
  // The line ends are offsets around the aim point, so the matrix is moved there first. This
  // changes the stored copy, from which PlaceLadder later takes just the angles.
  aim_matrix.t = aim_point;
  Vec3 ends[kLines * 2], projected[kLines * 2];
  for (int i = 0; i < line_count; ++i) {
    ends[2 * i] = line_ends[i][0];
    ends[2 * i + 1] = line_ends[i][1];
  }
  qMthPush(&aim_matrix);
  qMthTransformPoints(ends, line_count * 2);
  qMthPop();
  kModProjectPoints(ends, projected, line_count * 2);
  const uint32_t colour = aim_mode == 1 ? 0 : Hud().current.pixel;
  for (int i = 0; i < line_count; ++i) {
    lines[i].SetEnds(screen(projected[2 * i].x, replicate), screen(projected[2 * i].y, replicate),
                     screen(projected[2 * i + 1].x, replicate), screen(projected[2 * i + 1].y, replicate));
    lines[i].colour = colour;
  }
}

void CHudAimpoint::PlaceLadder(bool replicate) {
  Angles angles;
  qMthMatrixToAngles(&aim_matrix, &angles);
  const float pitch = angles.x, heading = angles.y;
  // The top rung's angle; the loop steps down from it by 5. With 12 entries (6 rungs) and a pitch
  // of 12 degrees it is 10 + 5 * 3 = 25, and the rungs run 25, 20, 15, 10, 5, 0 around the pitch.
  int angle = LadderBase(pitch / kQMthDegree) + 5 * ((pitch_line_count + 1) / 4);
  const HudColors& c = Hud().current;
  const bool dark = Hud().dark_mode != 0;
  Matrix34 base;
  qMthPush(&base);
  qMthLoadIdentity();
  qMthTranslate(eye_point.x, eye_point.y, eye_point.z);
  qMthRotateY(heading);
  qMthRotateX(pitch);
  for (int r = 0; 2 * r < pitch_line_count; ++r, angle -= 5) {
    const int v = LadderLabel(angle);
    const bool tens = v % 10 == 0;
    // The label offset of a short rung is scaled by 1 / 0.8 to keep the gap: for lines starting at
    // the centre, 0.2 * 50 and 0.25 * 40 are both 10.
    const float scale = tens ? 1.0f : 1.25f;
    Vec3 points[4] = {templates[tens ? 0 : 2][0], templates[tens ? 0 : 2][1], templates[tens ? 1 : 3][0],
                      templates[tens ? 1 : 3][1]};
    Matrix34 rung;
    qMthPushCopy(&rung);
    // The base already holds the pitch, so only the difference is added: at pitch 12 the rung for
    // 25 turns 13 more. The base has no roll, which keeps the rungs parallel to the horizon.
    qMthRotateX(static_cast<float>(angle) * kQMthDegree - pitch);
    qMthTranslate(0, 0, -kLadderDistance);
    qMthTransformPoints(points, 4);
    qMthPop();
    const bool below = angle < 0;
    // Below the horizon the light set uses dashes and the bright colour; the dark set keeps those
    // rungs solid and in the normal colour.
    const bool dashed = below && !dark;
    for (int h = 0; h < 2; ++h) {
      Vec3 s[2];
      const int codes = kModProjectPoints(&points[2 * h], s, 2);
      const int x0 = screen(s[0].x, replicate), y0 = screen(s[0].y, replicate);
      int xe = screen(s[1].x, replicate), ye = screen(s[1].y, replicate);
      const int dx = xe - x0, dy = ye - y0;
      // The horizon rung is drawn longer at its outer end: horizon_width 2 and dx 40 add 80. dx
      // and dy keep the old length, so the tick and label offsets do not grow with it.
      if (v == 0) {
        xe = toInt(static_cast<float>(xe) + horizon_width * static_cast<float>(dx));
        ye = toInt(static_cast<float>(ye) + horizon_width * static_cast<float>(dy));
      }
      CHudLine& line = rungs[2 * r + h];
      CHudLine& tick = rung_ticks[2 * r + h];
      line.SetEnds(x0, y0, xe, ye);
      line.colour = tick.colour = dashed ? c.bright_pixel : c.pixel;
      line.dashes = dashed ? 11 : 0;
      tick.dashes = dashed ? 3 : 0;
      // The tick is the rung's direction turned by a right angle. dx has opposite signs on the two
      // halves, so t must too: with length 0.1, dx 40 and -40 both move y by -4, and below the
      // horizon by +4.
      float t = h == 0 ? -tick_length : tick_length;
      if (below) t = -t;
      tick.SetEnds(xe, ye, toInt(static_cast<float>(xe) - t * static_cast<float>(dy)),
                   toInt(static_cast<float>(ye) + t * static_cast<float>(dx)));
      CHudClipText& label = labels[2 * r + h];
      // A nonzero code for the pair hides the number; the line and tick are already set by then.
      if (codes != 0) {
        label.Show(0);
        continue;
      }
      label.Printf("%d", v);
      const float k = label_offset * scale;
      label.SetPosition(toInt(static_cast<float>(xe) + k * static_cast<float>(dx)),
                        toInt(static_cast<float>(ye) + k * static_cast<float>(dy)) - label.GetHeight() / 2);
      label.Show(1);
    }
  }
  qMthPop();
}

void CHudAimpoint::PlaceVelocity(bool replicate) {
  const CVehicle* v = g_player_vehicle;
  Vec3 s;
  bool on_screen = false;
  if (v) {
    Vec3 direction = v->velocity;
    // Zero speed gives no direction, so +z is used to still have a point to project.
    if (qMthNormalize(&direction) == 0.0f) direction = {0, 0, 1};
    Vec3 point;
    qMthAddScaled(&v->position, &direction, kLadderDistance, &point);
    on_screen = kModProjectToEdges(&point, &s) == 0;
  }
  if (!on_screen) {
    velocity_circle.Show(0);
    for (CHudLine& l : velocity_lines) l.Show(0);
    circle_valid = 0;
    return;
  }
  const int x = screen(s.x, replicate), y = screen(s.y, replicate);
  velocity_circle.SetPosition(x, y);
  // Attach gives the circle no clip rectangle, so it is shown only with its centre strictly
  // inside; the lines clip themselves.
  velocity_circle.Show(x > clip_rect.left && x < clip_rect.right && y > clip_rect.top && y < clip_rect.bottom);
  for (int i = 0; i < kVelocityLines; ++i) {
    const int32_t* o = velocity_offsets[i];
    velocity_lines[i].SetEnds(x + o[0], y + o[1], x + o[2], y + o[3]);
    velocity_lines[i].Show(1);
  }
  circle_x = x;
  // One radius below the circle's position: y 240 and radius 8 give 248.
  circle_y = y + velocity_circle.radius;
  // Means that the point was projected, not that the circle is visible.
  circle_valid = 1;
}

void CHudAimpoint::Update(float dt) {
  if (!group.active || !frame_stored) return;
  const bool replicate = GetReplicate() != 0;
  PlaceMarker(replicate);
  if (pitch_line_count > 0) PlaceLadder(replicate);
  PlaceVelocity(replicate);
  CHudElement::Update(dt);
  frame_stored = 0;
}

void HudSetAimpoint(int command, int mode, const Matrix34* matrix, const Vec3* point, const Vec3* eye) {
  CHud& hud = HudInstance();
  if (!hud.initialised || !hud.current_view) return;
  CHudAimpoint* aim = hud.current_view->GetAimpoint();
  switch (command) {
    case 0:
      aim->Hide();
      hud.current_view->GetGbMarker()->group.SetActive(0);
      g_hud_aim.aimpoint_shown = 0;
      break;
    case 1:
      aim->Show();
      hud.current_view->GetGbMarker()->group.SetActive(1);
      g_hud_aim.aimpoint_shown = 1;
      break;
    case 2:
      // A frame with a null part is dropped. Frames go to the current view's aimpoint only, so
      // after a switch the new view waits for its own.
      if (matrix && point && eye) aim->StoreFrame(mode, *matrix, *point, *eye);
      break;
    default: break;
  }
}
