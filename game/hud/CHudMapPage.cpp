// The map file's reader, the page's frame and scale, the close zoom of
// theatre 2, and the drawing of the lines, the markers and the arrow; the
// mission's calls on the HUD's page.
#include "game/hud/CHudMapPage.h"

#include "game/hud/CHud.h"
#include "game/hud/CHudMarkers.h"
#include "game/hud/Hud.h"
#include "game/hud/HudLayout.h"
#include "game/world/Vehicle.h"
#include "platform/plat_file.h"
#include "qClass/kwWorld.h"
#include "qError/qError.h"
#include "qMath/qMthBound.h"
#include "qRender/qRender.h"
#include "qSound/qSound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Loads a theatre's line map, scales it to a frame and draws it with the navigation markers and an
// arrow for the followed vehicle. Loading builds a linked list of lines and widens extent to hold
// them; FitBounds derives the scale from extent and frame and opens the page, so it comes after
// both, and Update draws nothing until then. Draw settles scale, reference point and zoom first,
// because Transform reads them for whatever is placed on the page. Vehicle, world and mission
// number are globals, not page members.
CVehicle* g_map_vehicle = nullptr;
Node* g_map_world = nullptr;
// Starts at the limit, so the first draw in theatre 2 checks the zoom at once.
int32_t g_map_zoom_check_counter = 11;

namespace {
int32_t g_mission_id = 0;
}  // namespace

void HudSetMissionId(int id) { g_mission_id = id; }

namespace {
constexpr int32_t kMapVersion = 5;
// The version, one more word and six floats of extent: 4 + 4 + 24 bytes.
constexpr size_t kHeaderBytes = 32;
// Three colour bytes and a four-byte count before the points, and a four-byte word after them.
constexpr size_t kRecordFixedBytes = 11;
constexpr size_t kPointBytes = 12;
// A map file is read whole; anything larger is not a map.
constexpr long kMaxFileBytes = 64L << 20;
// The close zoom of theatre 2: its centre, the squared range inside which
// it is on, its factor, and the draws between checks.
constexpr float kZoomX = 2885, kZoomZ = 7070;
constexpr float kZoomRangeSquared = 2400.0f * 2400.0f;
constexpr float kZoomFactor = 4.0f;
constexpr int32_t kZoomCheckEvery = 11;
// The blink of a blinking line: lowered per draw, and its reload.
constexpr float kBlinkStep = 0.075f, kBlinkReload = 0.25f;

// Built byte by byte from little-endian data, so the address need not be aligned; with 11 fixed
// bytes per record it often is not.
int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
float getFloat(const uint8_t* p) {
  const int32_t v = get32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

uint32_t packRgb(uint32_t rgb) { return qVidPackColor(rgb & 0xff, rgb >> 8 & 0xff, rgb >> 16 & 0xff); }

// The world's partition limits: x into x0..x1, z into z1..z0 (the far z is
// the lower limit).
Vec3 clampToWorld(Vec3 p) {
  // Without a world there are no limits, and the point passes unchanged.
  if (!g_map_world) return p;
  int result = 0;
  auto* w = static_cast<World*>(kwNodeClassRecord(g_map_world, KW_CLASS_WORLD, &result, __FILE__, __LINE__));
  if (!w) return p;
  const float x0 = w->origin_x, x1 = w->origin_x + w->extent_x;
  // The z extent is taken to be negative: an origin of 10000 with an extent of -10000 allows 0 to
  // 10000, so a z of 12000 becomes 10000.
  const float z0 = w->origin_z, z1 = w->origin_z + w->extent_z;
  if (p.x < x0) p.x = x0;
  else if (p.x > x1) p.x = x1;
  if (p.z < z1) p.z = z1;
  else if (p.z > z0) p.z = z0;
  return p;
}

// A point beyond the frame lands on its edge, so far markers and the arrow stay on the page.
QRndrPoint clampToFrame(QRndrPoint s, const QVidRect& f) {
  if (s.x < f.left) s.x = f.left;
  else if (s.x > f.right) s.x = f.right;
  if (s.y < f.top) s.y = f.top;
  else if (s.y > f.bottom) s.y = f.bottom;
  return s;
}

// The hundreds of the mission number: 203 belongs to theatre 2.
int theatre() { return g_mission_id / 100; }

// The navigation marker as the map draws it; false past the last one.
bool mapMarker(int index, HudMapMarker* out) {
  const CHudMarker* m = HudGetMarker(index);
  if (!m) return false;
  out->position = m->position;
  out->kind = m->kind;
  out->selected = m->selected;
  // An objective is live only while awake, not completed and with a view; the other kinds are
  // always live.
  if (m->kind == HUD_MARKER_PRI || m->kind == HUD_MARKER_SEC) {
    const HudObjectiveFacts& f = m->Facts();
    out->live = f.awake && !f.completed && f.has_view;
  } else {
    out->live = 1;
  }
  return true;
}

}  // namespace

// ---- the records ----

int CMapLine::Read(const uint8_t* data, size_t size, size_t* at) {
  // Comparing what is left, rather than adding to *at, keeps the sum from overflowing and the
  // subtraction below from wrapping.
  if (*at > size || size - *at < kRecordFixedBytes) return 0;
  const size_t left = size - *at - kRecordFixedBytes;
  const uint8_t* p = data + *at;
  const int32_t n = get32(p + 3);
  // The count is checked before anything is made of it.
  if (n <= 0 || n > CHudMapPage::kMaxLinePoints || static_cast<size_t>(n) * kPointBytes > left) return 0;
  std::memcpy(color, p, 3);
  count = n;
  points = std::make_unique<Vec3[]>(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t* q = p + 7 + kPointBytes * static_cast<size_t>(i);
    points[i] = {getFloat(q), getFloat(q + 4), getFloat(q + 8)};
  }
  // With two points the record is 35 bytes long and this word starts at byte 31.
  record_word = get32(p + 7 + kPointBytes * static_cast<size_t>(n));
  // Two 16-bit pixels share the word: the low half colours the line, the high half the diamond and
  // the overlay.
  colors = (qVidPackColor(14, 196, 8) & 0xffff) | (qVidPackColor(1, 36, 0) & 0xffff) << 16;
  // Slots 0 and 2 hold the least x and z, 3 and 5 the greatest; heights are not gathered, as the
  // page is flat.
  bounds[0] = bounds[3] = points[0].x;
  bounds[2] = bounds[5] = points[0].z;
  bounds[1] = 0;
  for (int i = 1; i < n; ++i) {
    if (points[i].x < bounds[0]) bounds[0] = points[i].x;
    if (points[i].x > bounds[3]) bounds[3] = points[i].x;
    if (points[i].z < bounds[2]) bounds[2] = points[i].z;
    if (points[i].z > bounds[5]) bounds[5] = points[i].z;
  }
  *at += kRecordFixedBytes + kPointBytes * static_cast<size_t>(n);
  return 1;
}

void CMapLine::Draw(CHudMapPage* page) {
  if (blinking) {
    // Counted in draws, not seconds: from 0.25 the timer passes zero on the fourth draw.
    blink_time -= kBlinkStep;
    if (blink_time <= 0) {
      blink_time = kBlinkReload;
      // Swapping the halves exchanges the line's colour with that of the diamond and the overlay.
      colors = colors >> 16 | colors << 16;
    }
  }
  QRndrPoint* buffer = page->draw_buffer;
  for (int i = 0; i < count; ++i) buffer[i] = page->Transform(points[i]);
  // Closes the outline, so the buffer needs room for count + 1 points. The number passed on counts
  // segments, not points.
  buffer[count] = buffer[0];
  qRndrPolyline(buffer, count, &page->frame, colors & 0xffff);
  // An index outside the line means no diamond.
  if (marker_point >= 0 && marker_point < count) {
    const QRndrPoint c = page->Transform(points[marker_point]);
    const QRndrPoint diamond[5] = {{c.x - 4, c.y}, {c.x, c.y + 4}, {c.x + 4, c.y}, {c.x, c.y - 4}, {c.x - 4, c.y}};
    qRndrPolyline(diamond, 4, &page->frame, colors >> 16);
  }
  if (page->overlay) DrawOverlay(page);
}

void CMapLine::DrawOverlay(const CHudMapPage* page) const {
  // The projection's near depth is the camera's near clip.
  const float near_z = qMthProjection.k1;
  Matrix34 level;
  // Paired with the pop after the loop, so the loop must not return early.
  qMthPush(&level);
  qMthLoadInverseCamera();
  for (int i = 0; i < count; ++i) {
    // The remainder joins the last point to the first.
    Vec3 seg[2] = {points[i], points[(i + 1) % count]};
    qMthTransformPoints(seg, 2);
    // Past this test at least one end lies beyond the near depth, so at most one end needs moving.
    if (seg[0].z <= near_z && seg[1].z <= near_z) continue;
    // The end behind the near depth moves along the segment onto it.
    for (int k = 0; k < 2; ++k) {
      Vec3& behind = seg[k];
      const Vec3& ahead = seg[1 - k];
      if (behind.z > near_z) continue;
      // The ends lie on opposite sides of the near depth or one touches it, so the divisor is not
      // zero. With near 1, ahead at 5 and behind at -3, t is 0.5 and the new end is halfway.
      const float t = (near_z - ahead.z) / (behind.z - ahead.z);
      behind = {ahead.x + (behind.x - ahead.x) * t, ahead.y + (behind.y - ahead.y) * t, near_z};
    }
    Vec3 screen[2];
    qMthProjectPoints(seg, screen, 2);
    const QRndrPoint line[2] = {{qMthBoundedInt(screen[0].x * 2), qMthBoundedInt(screen[0].y * 2)},
                                {qMthBoundedInt(screen[1].x * 2), qMthBoundedInt(screen[1].y * 2)}};
    qRndrPolyline(line, 1, &page->frame, colors >> 16);
  }
  qMthPop();
}

// ---- the page ----

CHudMapPage::CHudMapPage() : reference(&own_point) { backdrop.Show(0); }

CHudMapPage::~CHudMapPage() {
  FreeLines();
  if (open) {
    scale_from = scale_to = scale;
    blend = 1.0f;
    open = 0;
    scaling = loaded;
  }
}

// Also zeroes the version and the extent, so a caller must fill those in after this call, not
// before.
void CHudMapPage::FreeLines() {
  while (lines) {
    CMapLine* next = lines->next;
    delete lines;
    lines = next;
  }
  version = header_word = 0;
  std::memset(extent, 0, sizeof extent);
  loaded = 0;
}

void CHudMapPage::Read(QRdrNode* block) {
  int x = frame.left, y = frame.top;
  if (HudReadPair(block, "POSITION", &x, &y)) {
    frame.left = x;
    frame.top = y;
  }
  int w = 0, h = 0;
  // The size is laid off from the left and top just read, so POSITION has to come first.
  if (HudReadPair(block, "DIMS", &w, &h)) {
    frame.right = frame.left + w;
    frame.bottom = frame.top + h;
  }
  uint32_t rgb = 0;
  if (HudReadRgb(block, "BACKDROP_COLOR", &rgb)) backdrop_color = packRgb(rgb);
}

// Keeps the size and moves only the frame; the centre and the backdrop are set by SetRect.
void CHudMapPage::SetPosition(int x, int y) {
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  frame = {x, y, x + w, y + h};
}

void CHudMapPage::SetRect(int left, int top, int right, int bottom) {
  frame = {left, top, right, bottom};
  centre_x = left + (right - left) / 2;
  centre_y = top + (bottom - top) / 2;
  // The backdrop reaches past the frame: left 100 and right 300 give a centre of 200 and a
  // backdrop from 93 to 308.
  backdrop.SetPoint(0, static_cast<float>(left - 7), static_cast<float>(top - 7));
  backdrop.SetPoint(1, static_cast<float>(left - 7), static_cast<float>(bottom + 7));
  backdrop.SetPoint(2, static_cast<float>(right + 8), static_cast<float>(bottom + 7));
  backdrop.SetPoint(3, static_cast<float>(right + 8), static_cast<float>(top - 7));
}

// With a map loaded the frame takes the whole rectangle and the backdrop is shown. Otherwise the
// page is reset to empty and the frame is drawn in by 7 on each side.
void CHudMapPage::SetFrame(int x, int y, int width, int height) {
  if (loaded) {
    SetRect(x, y, x + width, y + height);
    scale.x = scale.z = 0;
    zoom = 1.0f;
    backdrop.colour = backdrop_color;
    backdrop.Show(1);
    return;
  }
  FreeLines();
  version = kMapVersion;
  file_name.clear();
  open = 0;
  SetRect(x + 7, y + 7, x + width - 7, y + height - 7);
  scale.x = scale.z = 0;
  zoom = 1.0f;
  // This clears the global vehicle, so the one to follow must be given after this reset.
  FollowVehicle(nullptr);
  world = nullptr;
  snd_on = snd_off = nullptr;
  reference = &own_point;
}

int CHudMapPage::LoadMissionMap(int theatre_number) {
  // FitBounds does nothing while the page is open, so closing it here lets the new map be fitted.
  open = 0;
  // A later mission never draws the theatre before.
  FreeLines();
  char path[64];
  std::snprintf(path, sizeof path, "maps\\m%d.qmap", theatre_number);
  int read = OpenMapFile(path);
  if (!read) {
    std::snprintf(path, sizeof path, "..\\data\\common\\maps\\m%d.qmap", theatre_number);
    read = OpenMapFile(path);
  }
  if (!read) {
    // Built again so that the report names the first path, not the fallback.
    std::snprintf(path, sizeof path, "maps\\m%d.qmap", theatre_number);
    qErrFileFault(path, "the map file is missing or damaged: the map page shows none");
  }
  snd_on = qSndFind("snd_mapOn");
  snd_off = qSndFind("snd_mapOff");
  snd_click = qSndFind("snd_mapClick");
  return read;
}

int CHudMapPage::OpenMapFile(const char* path) {
  if (!path) return 0;
  FILE* f = platFopen(path, "rb");
  if (!f) return 0;
  file_name = path;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // A failed ftell gives -1 and stops here; an empty file passes and is turned down by
  // ReadMapFile's header check.
  ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Cannot read the map file %s", path);
    return 0;
  }
  return ReadMapFile(bytes.data(), bytes.size());
}

int CHudMapPage::ReadMapFile(const uint8_t* data, size_t size) {
  // A header cut short is no map: the next path is tried.
  if (size < kHeaderBytes) {
    qErrReport(QERR_DATA, __FILE__, __LINE__, "Map file header cut short (%d bytes, wanted %d)\n",
               static_cast<int>(size), static_cast<int>(kHeaderBytes));
    return 0;
  }
  const int32_t found = get32(data);
  if (found != kMapVersion) {
    qErrReport(QERR_DATA, "map", 0, "Incorrect Map File Version (found %d, wanted %d)\n", found, kMapVersion);
    return 0;
  }
  // Reached only after the size and version checks, so a rejected file leaves the present lines
  // alone.
  FreeLines();
  version = found;
  header_word = get32(data + 4);
  for (int i = 0; i < 6; ++i) extent[i] = getFloat(data + 8 + 4 * i);
  size_t at = kHeaderBytes;
  for (;;) {
    auto* line = new CMapLine;
    // The first record that does not fit ends the reading, whether the data ran out or is damaged.
    // The lines before it are kept, and the map counts as loaded even with none.
    if (!line->Read(data, size, &at)) {
      delete line;
      break;
    }
    // Added at the head, so the lines are drawn in the reverse of the file's order.
    line->next = lines;
    lines = line;
    // The header's extent can only grow here, never shrink to the lines.
    if (line->bounds[0] < extent[0]) extent[0] = line->bounds[0];
    if (line->bounds[2] < extent[2]) extent[2] = line->bounds[2];
    if (line->bounds[3] > extent[3]) extent[3] = line->bounds[3];
    if (line->bounds[5] > extent[5]) extent[5] = line->bounds[5];
  }
  loaded = 1;
  return 1;
}

int CHudMapPage::FitBounds() {
  if (open) return 0;
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // Both axes are fitted to the shorter side, each by its own scale: a 400 by 300 frame and an
  // extent of 10000 by 15000 give 0.03 for x and 0.02 for z.
  const float m = static_cast<float>(w < h ? w : h);
  const float dx = extent[3] - extent[0], dz = extent[5] - extent[2];
  scale_from = scale;
  // An extent without width or depth draws nothing, never at an infinite scale.
  scale_to.x = dx > 0 && std::isfinite(m / dx) ? m / dx : 0;
  scale_to.z = dz > 0 && std::isfinite(m / dz) ? m / dz : 0;
  // A full blend makes the next Draw use the new scale at once, without a glide.
  blend = 1.0f;
  open = 1;
  if (loaded) scaling = 1;
  return 1;
}

void CHudMapPage::FollowVehicle(CVehicle* vehicle) { g_map_vehicle = vehicle; }

void CHudMapPage::Update(float dt) {
  if (!open) return;
  ++ticks;
  backdrop.Update(dt);
  Draw(dt);
}

// The reference point, or the zoom point while zoomed, falls on the frame's centre. With centre_x
// 200, scale 0.03 and a point 1000 to its right, the result is 230, or 320 at zoom 4.
QRndrPoint CHudMapPage::Transform(const Vec3& p) const {
  const float X = zoom_on ? zoom_point.x : reference->x;
  const float Z = zoom_on ? zoom_point.z : reference->z;
  return {qMthBoundedInt(static_cast<float>(centre_x) + (p.x - X) * scale.x * zoom),
          qMthBoundedInt(static_cast<float>(centre_y) + (p.z - Z) * scale.z * zoom)};
}

void CHudMapPage::Draw(float dt) {
  frame_time = dt;
  if (scaling) {
    blend += frame_time;
    if (blend >= 1.0f) {
      blend = 1.0f;
      scaling = 0;
    }
  }
  scale.x = scale_from.x + (scale_to.x - scale_from.x) * blend;
  scale.y = scale_from.y + (scale_to.y - scale_from.y) * blend;
  scale.z = scale_from.z + (scale_to.z - scale_from.z) * blend;

  const int t = theatre();
  reference = &own_point;
  // Theatres above 2 are centred on the world's origin, the others on the middle of their extent.
  if (t > 2) {
    own_point.x = own_point.z = 0;
  } else {
    // This is the midpoint: an extent from 2000 to 8000 gives 2000 + 3000 = 5000.
    own_point.x = extent[0] - (extent[3] - extent[0]) * -0.5f;
    own_point.z = extent[2] - (extent[5] - extent[2]) * -0.5f;
  }
  if (t == 2) {
    // Once in twelve draws: the draw that finds the count at 11 checks and
    // starts it again from 0.
    if (g_map_zoom_check_counter < kZoomCheckEvery) {
      ++g_map_zoom_check_counter;
    } else {
      g_map_zoom_check_counter = 0;
      if (g_map_vehicle) {
        const float dx = g_map_vehicle->position.x - kZoomX, dz = g_map_vehicle->position.z - kZoomZ;
        // Zoom factor and zoom point change together here and hold until the next check.
        if (dx * dx + dz * dz >= kZoomRangeSquared) {
          zoom = 1.0f;
          zoom_on = 0;
        } else {
          zoom_on = 1;
          zoom_point = {kZoomX, 0, kZoomZ};
          zoom = kZoomFactor;
        }
      }
    }
  } else {
    zoom = 1.0f;
    zoom_on = 0;
  }

  // Without the world or the vehicle nothing on the page has a place.
  const bool placed = g_map_world && g_map_vehicle;
  if (placed)
    for (CMapLine* l = lines; l; l = l->next) l->Draw(this);
  // The return also matters for the arrow below, which reads the vehicle without another test.
  if (!loaded || !placed) {
    qRndrDrawText("Map Not Loaded", 50, 10, 0);
    return;
  }

  for (int i = 0, n = HudMarkerCount(); i < n; ++i) {
    HudMapMarker m;
    if (!mapMarker(i, &m)) continue;
    uint32_t rgb = 0;
    if (m.kind == HUD_MARKER_PRI || m.kind == HUD_MARKER_SEC) {
      if (!m.live) continue;
      rgb = m.kind == HUD_MARKER_PRI ? HudRgb(255, 0, 0) : HudRgb(255, 255, 0);
    } else {
      rgb = HudRgb(0, 0, 255);
    }
    DrawMarker(m.position, rgb, m.selected, m.kind);
  }

  // Held to the world first and to the frame second, so the arrow stays visible at the edge when
  // the zoom leaves the vehicle outside.
  const QRndrPoint s = clampToFrame(Transform(clampToWorld(g_map_vehicle->position)), frame);
  const float a = -GetMatrixHeading(&g_map_vehicle->matrix) - 1.570796326795f;
  const float ca = std::cos(a), sa = std::sin(a);
  // Unturned, the tip at 0, -8 points up the page, as y grows downwards.
  const float shape[3][2] = {{-4, 4}, {0, -8}, {4, 4}};
  for (int i = 0; i < 3; ++i) {
    const float px = shape[i][0], py = shape[i][1];
    // The turned offsets are cut to whole pixels before they are added to the position.
    arrow.SetPoint(i, static_cast<float>(s.x + static_cast<int>(px * ca + py * sa)),
                   static_cast<float>(s.y + static_cast<int>(py * ca - px * sa)));
  }
  arrow.colour = qVidPackColor(200, 200, 200);
  arrow.Render();
}

void CHudMapPage::DrawMarker(const Vec3& position, uint32_t rgb, int selected, int kind) {
  struct Look {
    int selected_type, plain_type, size;
  };
  static constexpr Look kLooks[4] = {{HUD_SYMBOL_OCTAGON, HUD_SYMBOL_OCTAGON_OUTLINE, 2},
                                     {HUD_SYMBOL_OCTAGON, HUD_SYMBOL_OCTAGON_OUTLINE, 2},
                                     {HUD_SYMBOL_SQUARE, HUD_SYMBOL_SQUARE_OUTLINE, 3},
                                     {HUD_SYMBOL_PLUS, HUD_SYMBOL_PLUS_OUTLINE, 1}};
  // The kind picks a row of the table, so an unknown one is refused first, and the rows must keep
  // the order of the marker kinds.
  if (kind < 0 || kind > HUD_MARKER_WP) return;
  const QRndrPoint s = clampToFrame(Transform(clampToWorld(position)), frame);
  const Look& look = kLooks[kind];
  symbol.SetColour(packRgb(rgb));
  symbol.SetType(selected ? look.selected_type : look.plain_type);
  symbol.SetSize(look.size);
  symbol.SetPosition(s.x, s.y);
  symbol.Render();
}

// ---- the mission's calls ----

void LoadMissionMap(int theatre_number) { HudInstance().map_page.LoadMissionMap(theatre_number); }
// Sets the page's own member; clamping and the test for a placed page use g_map_world, which
// HudMapSetWorld sets.
void SetMapPageWorld(Node* node) { HudInstance().map_page.world = node; }
void HudMapSetWorld(Node* node) { g_map_world = node; }
void FitBounds() { HudInstance().map_page.FitBounds(); }
