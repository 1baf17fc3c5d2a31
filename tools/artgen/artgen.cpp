// Draws the demo art as PNG files into the directory given: tiling ground and
// sea textures (the ground with its palette), a carrier deck, three frames of a smoke puff (with alpha), the
// frames of the demo effects (with alpha), a title backdrop, a pointer, two crater floors, two frames of
// quicksand, the radar scope's face and bezel and the aim-point marks; with "dialog", the front end's menu
// backdrop, button looks, cursor and credits backdrop, the briefing screen's pictures and the compound
// controls' looks; with "closing FACE", the closing image, its words set in that TrueType face; with "hud",
// the HUD's warning lamps, MFD frame and damage page; with "models", the aircraft's bodies as world-script
// models.
// Every picture is a function of its pixel position (and the face), so the files are the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "aircraft_mesh.h"
#include "newgame_art.h"
#include "qfont_render.h"
#include "qimg_png.h"
#include "objectives_art.h"

namespace {

struct Rgba {
  double r, g, b, a = 255;
};

using Painter = std::function<Rgba(int x, int y)>;

uint8_t byte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

Rgba mix(Rgba a, Rgba b, double t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Smooth value noise that tiles with the given period.
double hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double noise(double x, double y, int period) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period); };
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

constexpr double kPi = 3.14159265358979;

Rgba sea(int x, int y) {
  double wave = std::sin((x + 2 * y) * 2 * kPi / 32) * 0.5 + noise(x / 8.0, y / 8.0, 8) * 0.5;
  return mix({10, 40, 90}, {60, 110, 160}, wave);
}

Rgba deck(int x, int y) {
  double grain = noise(x / 4.0, y / 4.0, 16) * 18;
  Rgba base{88 + grain, 90 + grain, 94 + grain};
  if (x >= 30 && x < 34 && (y / 8) % 2 == 0) return {230, 230, 230};  // centre line, dashed
  if (x < 2 || x >= 62) return {200, 180, 40};                        // edge line
  return base;
}

// The terrain palette: 256 greens and browns, one per pixel of a 16 x 16
// picture; the grass takes its colours from it, so it packs as an image of
// palette indices.
Rgba terrainColour(int i) {
  return i < 192 ? mix({30, 56, 14}, {128, 156, 56}, i / 191.0) : mix({70, 50, 30}, {150, 120, 80}, (i - 192) / 63.0);
}
Rgba terrainPalette(int x, int y) { return terrainColour(y * 16 + x); }

Rgba grass(int x, int y) {
  double n = noise(x / 6.0, y / 6.0, 16) * 0.7 + noise(x / 2.0, y / 2.0, 32) * 0.3;
  int i = static_cast<int>(n * 191.0 + 0.5);
  // Bare patches in the earth colours.
  if (noise(x / 16.0, y / 16.0, 4) > 0.8) i = 192 + i / 3;
  Rgba c = terrainColour(i);
  return {static_cast<double>(byte(c.r)), static_cast<double>(byte(c.g)), static_cast<double>(byte(c.b))};
}

// A crater's floor seen from above, the whole bowl across the picture:
// scorched at the centre, churned earth out to the rim, where it takes the
// ground's colour (grass, or bare earth for the default).
Painter crater(Rgba rim) {
  return [rim](int x, int y) {
    double dx = (x - 31.5) / 32.0, dy = (y - 31.5) / 32.0;
    double d = std::sqrt(dx * dx + dy * dy);
    double clod = noise(x / 3.0, y / 3.0, 32) * 0.35;
    Rgba earth = mix({44, 30, 20}, {112, 84, 56}, d + clod - 0.15);
    Rgba c = mix({18, 14, 12}, earth, d * 2.2);
    return mix(c, rim, (d - 0.78) * 4.5);
  };
}

// Tiling quicksand: ripples that shift by half a wave between the two frames.
Painter quicksand(int frame) {
  return [frame](int x, int y) {
    double ripple = std::sin((x + y + frame * 8) * 2 * kPi / 16) * 0.5 + 0.5;
    double grain = noise(x / 4.0, y / 4.0, 16) * 0.4;
    return mix({150, 120, 70}, {206, 176, 112}, ripple * 0.6 + grain);
  };
}

// A puff that grows and thins out frame by frame.
Painter smoke(int frame) {
  return [frame](int x, int y) {
    double dx = x - 15.5, dy = y - 15.5;
    double radius = 8.0 + frame * 3.0;
    double d = std::sqrt(dx * dx + dy * dy) / radius;
    double wisp = noise((x + frame * 5) / 4.0, y / 4.0, 8) * 0.4;
    double a = (1.0 - d + wisp) * (255 - frame * 50);
    double grey = 150 + frame * 25;
    return Rgba{grey, grey, grey, a < 0 ? 0 : a};
  };
}

// The effects' frames, 32 x 32 with alpha, frame 0 first. A fireball that
// swells from white-hot to a dark red edge and breaks up as it burns out.
Painter explosion(int frame) {
  return [frame](int x, int y) {
    double dx = x - 15.5, dy = y - 15.5;
    double d = std::sqrt(dx * dx + dy * dy) / (9.0 + frame * 2.0);
    double flame = noise((x + frame * 7) / 3.0, (y + frame * 3) / 3.0, 16);
    double heat = 1.0 - d - frame * 0.15 + (flame - 0.5) * 0.5;
    Rgba c = heat > 0.6 ? mix({255, 190, 80}, {255, 250, 210}, (heat - 0.6) / 0.4)
                        : mix({120, 20, 0}, {255, 190, 80}, heat / 0.6);
    c.a = heat <= 0 ? 0 : heat > 0.25 ? 255 : heat / 0.25 * 255;
    return c;
  };
}

// Spray thrown up from the water, falling back and thinning.
Painter splash(int frame) {
  return [frame](int x, int y) {
    double dx = (x - 15.5) / (5.0 + frame * 3.0), up = (31 - y) / (24.0 - frame * 4.0);
    double body = 1.0 - dx * dx - up * up * up;
    double foam = noise(x / 2.5, (y + frame * 9) / 2.5, 16);
    double a = (body + (foam - 0.5) * 0.6) * (255 - frame * 60);
    return Rgba{200 + foam * 55, 225 + foam * 30, 255, a < 0 ? 0 : a};
  };
}

// A four-pointed star of gun fire; the second frame turned half-way.
Painter flash(int frame) {
  return [frame](int x, int y) {
    double dx = x - 15.5, dy = y - 15.5;
    if (frame) {
      double rx = (dx + dy) * 0.7071, ry = (dy - dx) * 0.7071;
      dx = rx;
      dy = ry;
    }
    double star = std::min(std::fabs(dx), std::fabs(dy)) * 0.6 + std::sqrt(dx * dx + dy * dy) * 0.12;
    double a = (1.0 - star / 3.0) * 255;
    return Rgba{255, 240 - star * 20, 150 - star * 30, a < 0 ? 0 : a};
  };
}

// White steam that billows and fades.
Painter steam(int frame) {
  return [frame](int x, int y) {
    double dx = x - 15.5, dy = y - 20.0 + frame * 3.0;
    double d = std::sqrt(dx * dx * 0.6 + dy * dy) / (7.0 + frame * 3.0);
    double wisp = noise((x + frame * 4) / 3.0, (y + frame * 6) / 3.0, 16) * 0.5;
    double a = (1.0 - d + wisp) * (230 - frame * 60);
    double white = 225 + wisp * 60;
    return Rgba{white, white, white, a < 0 ? 0 : a};
  };
}

// The title backdrop: a dusk sky over the sea.
Rgba backdrop(int x, int y) {
  const int horizon = 300;
  if (y < horizon) {
    double t = static_cast<double>(y) / horizon;
    Rgba sky =
        t < 0.6 ? mix({12, 20, 58}, {92, 60, 120}, t / 0.6) : mix({92, 60, 120}, {246, 146, 72}, (t - 0.6) / 0.4);
    double dx = x - 470, dy = y - horizon;
    if (dx * dx + dy * dy < 38 * 38) return {255, 226, 150};
    return sky;
  }
  double t = static_cast<double>(y - horizon) / (480 - horizon);
  Rgba water = mix({48, 66, 104}, {6, 14, 34}, t);
  if (std::fabs(x - 470) < 40 * (1 - t) && (y / 3) % 2 == 0) water = mix(water, {255, 226, 150}, 0.5 * (1 - t));
  return water;
}

// An arrow pointer; see-through around it.
Rgba pointer(int x, int y) {
  bool inside = x <= y && x + y / 2 < 14 && y < 14;
  bool edge = inside && (x == 0 || x == y || x + y / 2 >= 12 || y == 13);
  if (!inside) return {0, 0, 0, 0};
  return edge ? Rgba{0, 0, 0} : Rgba{255, 255, 255};
}

// The radar scope's face: a dark disc with a faint cross, see-through
// outside; and its bezel, a bright rim drawn over everything else.
constexpr int kScope = 128;
double scopeRadius(int x, int y) { return std::hypot(x - kScope / 2 + 0.5, y - kScope / 2 + 0.5); }
Rgba radarScope(int x, int y) {
  const double r = scopeRadius(x, y);
  if (r > kScope / 2 - 2) return {0, 0, 0, 0};
  const bool cross = x == kScope / 2 || y == kScope / 2;
  return cross ? Rgba{14, 60, 20} : mix(Rgba{4, 26, 10}, Rgba{2, 12, 6}, r / (kScope / 2));
}
Rgba radarHilite(int x, int y) {
  const double r = scopeRadius(x, y);
  if (r < kScope / 2 - 5 || r > kScope / 2 - 1) return {0, 0, 0, 0};
  return mix(Rgba{150, 160, 150}, Rgba{60, 70, 60}, (x + y) / (2.0 * kScope));
}

// The gun's aim-point marks, pointing with their top-left corner where the
// HUD places them: a filled wedge while the gun ray hits, its outline while
// not, in the HUD's light and dark colours.
constexpr int kAimMark = 10;
Painter aimMark(Rgba colour, bool filled) {
  return [colour, filled](int x, int y) {
    const bool inside = x + y < kAimMark;
    const bool edge = x == 0 || y == 0 || x + y == kAimMark - 1;
    return inside && (filled || edge) ? colour : Rgba{0, 0, 0, 0};
  };
}

bool writePicture(const std::string& path, int width, int height, const Painter& paint) {
  QimgRgba image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgba c = paint(x, y);
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = byte(c.a);
    }
  std::vector<uint8_t> png;
  std::string error;
  if (!qimgWritePng(image, png, error)) {
    std::fprintf(stderr, "artgen: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "artgen: %s: cannot write\n", path.c_str());
  return ok;
}

// ---- The head-up display's lamps, MFD frame and damage page ----

// A 3 x 5 pixel alphabet for the lamp captions: each glyph five rows of
// three bits, the high bit on the left.
int glyphRow(char c, int row) {
  static const struct {
    char c;
    unsigned char rows[5];
  } kGlyphs[] = {{'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}},
                 {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'I', {7, 2, 2, 2, 7}}, {'K', {5, 5, 6, 5, 5}},
                 {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
                 {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'W', {5, 5, 7, 7, 5}},
                 {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'2', {6, 1, 2, 4, 7}}};
  for (const auto& g : kGlyphs)
    if (g.c == c) return g.rows[row];
  return 0;
}

// True where the caption, centred in a width x height box, has a pixel.
bool captionPixel(const std::string& text, int width, int height, int x, int y) {
  const int w = static_cast<int>(text.size()) * 4 - 1;
  const int cx = x - (width - w) / 2, cy = y - (height - 5) / 2;
  if (cx < 0 || cy < 0 || cx >= w || cy >= 5 || cx % 4 == 3) return false;
  return (glyphRow(text[cx / 4], cy) >> (2 - cx % 4)) & 1;
}

constexpr int kLampWidth = 32, kLampHeight = 14;

// A lamp face: off a dark glass with a dim caption, on lit in its colour
// with a dark caption.
Painter lamp(const std::string& caption, Rgba lit, bool on) {
  return [caption, lit, on](int x, int y) {
    if (x == 0 || y == 0 || x == kLampWidth - 1 || y == kLampHeight - 1) return Rgba{90, 96, 90};
    const bool ink = captionPixel(caption, kLampWidth, kLampHeight, x, y);
    if (!on) return ink ? Rgba{70, 80, 70} : Rgba{18, 24, 18};
    return ink ? Rgba{20, 16, 8} : mix(lit, {255, 255, 255}, 0.15 * (1.0 - y / double(kLampHeight)));
  };
}

constexpr int kMfdWidth = 160, kMfdHeight = 130;

// The MFD's bezel: a two-pixel grey frame, open inside.
Rgba mfdHilite(int x, int y) {
  const bool edge = x < 2 || y < 2 || x >= kMfdWidth - 2 || y >= kMfdHeight - 2;
  return edge ? mix(Rgba{170, 176, 170}, Rgba{70, 76, 70}, (x + y) / double(kMfdWidth + kMfdHeight))
              : Rgba{0, 0, 0, 0};
}

constexpr int kPageWidth = 150, kPageHeight = 120;

// A page's dark glass.
Rgba mfdGlass(int, int y) { return mix(Rgba{6, 22, 10}, Rgba{2, 10, 4}, y / double(kPageHeight)); }

// The damage page's parts: their rectangles in the page (x y w h), in the
// part order of the layout.
struct PartBox {
  const char* name;
  int x, y, w, h;
};
constexpr PartBox kDamageParts[] = {
    {"dmg_nose", 71, 14, 8, 14},          {"dmg_body", 69, 28, 12, 44},       {"dmg_lwing", 37, 44, 32, 12},
    {"dmg_rwing", 81, 44, 32, 12},        {"dmg_ltail", 66, 82, 4, 14},       {"dmg_rtail", 80, 82, 4, 14},
    {"dmg_lengine", 62, 64, 7, 16},       {"dmg_rengine", 81, 64, 7, 16},     {"dmg_lelevator", 50, 88, 16, 6},
    {"dmg_relevator", 84, 88, 16, 6}};

// The background: the glass with the whole aircraft outlined dimly.
Rgba damageBackground(int x, int y) {
  for (const PartBox& p : kDamageParts) {
    const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
    const bool edge = inside && (x == p.x || y == p.y || x == p.x + p.w - 1 || y == p.y + p.h - 1);
    if (edge) return {24, 110, 30};
  }
  return mfdGlass(x, y);
}

// A part filled in the colour of its state, with a darker rim.
Painter damagePart(const PartBox& p, Rgba fill) {
  return [p, fill](int x, int y) {
    const bool rim = x == 0 || y == 0 || x == p.w - 1 || y == p.h - 1;
    return rim ? mix(fill, {0, 0, 0}, 0.4) : fill;
  };
}

bool writeHudArt(const std::string& dir) {
  static const struct {
    const char* name;
    const char* caption;
    Rgba lit;
  } kLamps[] = {{"weps", "WEPS", {255, 170, 0}}, {"ils", "ILS", {40, 220, 60}},   {"stall", "STALL", {255, 40, 30}},
                {"sysdmg", "SYSDMG", {255, 40, 30}}, {"gear", "GEAR", {40, 220, 60}}, {"flaps", "FLAPS", {40, 220, 60}},
                {"brake", "BRAKE", {255, 170, 0}}, {"fuel", "FUEL", {255, 170, 0}}, {"time", "TIMEX2", {60, 160, 255}},
                {"alt", "ALT", {255, 40, 30}}};
  bool ok = true;
  for (const auto& l : kLamps) {
    const std::string base = dir + "lamp_" + l.name;
    ok = ok && writePicture(base + "_off.png", kLampWidth, kLampHeight, lamp(l.caption, l.lit, false)) &&
         writePicture(base + "_on.png", kLampWidth, kLampHeight, lamp(l.caption, l.lit, true));
  }
  ok = ok && writePicture(dir + "mfd_hilite.png", kMfdWidth, kMfdHeight, mfdHilite) &&
       writePicture(dir + "mfd_stores.png", kPageWidth, kPageHeight, mfdGlass) &&
       writePicture(dir + "dmg_background.png", kPageWidth, kPageHeight, damageBackground);
  for (const PartBox& p : kDamageParts)
    ok = ok && writePicture(dir + p.name + ".png", p.w, p.h, damagePart(p, {240, 200, 30})) &&
         writePicture(dir + p.name + "_x.png", p.w, p.h, damagePart(p, {230, 30, 20}));
  return ok;
}

// ---- The front end's dialog pages ----

// The pages' backdrop: the title's dusk, darkened towards the left where
// the pages' controls stand.
Rgba pageBackdrop(int x, int y) { return mix(backdrop(x, y), {0, 0, 0}, 0.55 * (1.0 - x / 640.0)); }

// The main menu's: the same with a framed panel behind its buttons.
Rgba menuBackdrop(int x, int y) {
  Rgba c = pageBackdrop(x, y);
  const bool frame = x >= 36 && x < 284 && y >= 96 && y < 420;
  if (!frame) return c;
  const bool edge = x < 38 || x >= 282 || y < 98 || y >= 418;
  return edge ? Rgba{200, 170, 90} : mix(c, {10, 16, 40}, 0.6);
}

// A bevelled button face of one colour: light upper-left edge, dark lower-right.
Painter buttonFace(Rgba face, int width, int height) {
  return [face, width, height](int x, int y) {
    if (x < 2 || y < 2) return mix(face, {255, 255, 255}, 0.5);
    if (x >= width - 2 || y >= height - 2) return mix(face, {0, 0, 0}, 0.6);
    return mix(face, {0, 0, 0}, 0.25 * y / height);
  };
}

// The dusk with a gold-framed panel in the middle: the credits page's
// backdrop ("credits_back"), and under the closing words the closing image's.
Rgba closingPanel(int x, int y) {
  Rgba c = backdrop(x, y);
  const bool panel = x >= 120 && x < 520 && y >= 140 && y < 340;
  if (!panel) return c;
  const bool edge = x < 124 || x >= 516 || y < 144 || y >= 336;
  return edge ? Rgba{200, 170, 90} : mix(c, {90, 20, 10}, 0.7);
}

// The closing image "market1": the panel with the game's name and the
// demo's farewell, each line centred on it with its baseline at the row
// given, set in the face given on the command line.
struct ClosingLine {
  const char* text;
  int size, baseline;
  Rgba ink;
};
constexpr ClosingLine kClosingLines[] = {{"Vantir II: Ember Gate", 30, 212, {246, 210, 120}},
                                         {"Thank you for flying", 20, 262, {255, 255, 255}},
                                         {"the demonstration", 20, 290, {255, 255, 255}}};

bool writeClosingArt(const std::string& dir, const std::string& face) {
  struct Laid {
    QfontLine line;
    int left, top;
    Rgba ink;
  };
  std::vector<Laid> laid;
  for (const ClosingLine& l : kClosingLines) {
    Laid d;
    std::string error;
    if (!qfontRenderLine(face, l.size, l.text, d.line, error)) {
      std::fprintf(stderr, "artgen: %s: %s\n", face.c_str(), error.c_str());
      return false;
    }
    d.left = 320 - d.line.width / 2;
    d.top = l.baseline - d.line.baseline;
    d.ink = l.ink;
    laid.push_back(std::move(d));
  }
  return writePicture(dir + "market1.png", 640, 480, [&laid](int x, int y) {
    for (const Laid& d : laid) {
      const int lx = x - d.left, ly = y - d.top;
      if (lx >= 0 && ly >= 0 && lx < d.line.width && ly < d.line.height &&
          d.line.ink[static_cast<size_t>(ly) * d.line.width + lx])
        return d.ink;
    }
    return closingPanel(x, y);
  });
}

// The confirmation's panel "mx_panel": deep blue under a gold frame, a
// little lighter towards the top where the question stands.
Rgba confirmationPanel(int x, int y) {
  constexpr int w = 392, h = 184;
  const bool edge = x < 3 || x >= w - 3 || y < 3 || y >= h - 3;
  if (edge) return x < 1 || y < 1 || x >= w - 1 || y >= h - 1 ? Rgba{90, 70, 30} : Rgba{210, 176, 96};
  return mix(Rgba{24, 40, 96}, {6, 10, 34}, y / static_cast<double>(h));
}

// The lobby's picture "mp_network": a dark scope with its rings, four jets'
// blips on it and the links between them.
Rgba networkPicture(int x, int y) {
  constexpr int w = 240, h = 180;
  const double cx = w / 2.0, cy = h / 2.0, dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  const double r = std::sqrt(dx * dx + dy * dy), radius = 84;
  if (r > radius + 2) return {4, 8, 20};
  if (r > radius) return {210, 176, 96};
  Rgba c = mix(Rgba{6, 40, 24}, {2, 14, 8}, r / radius);
  for (double ring : {28.0, 56.0})
    if (std::fabs(r - ring) < 0.7) c = {30, 120, 60};
  if (std::fabs(dx) < 0.6 || std::fabs(dy) < 0.6) c = {30, 120, 60};
  const double blips[4][2] = {{-46, -30}, {38, -42}, {50, 34}, {-30, 48}};
  for (int i = 0; i < 4; ++i) {
    const double* a = blips[i];
    const double* b = blips[(i + 1) % 4];
    // The link from this blip to the next: near the segment between them.
    const double lx = b[0] - a[0], ly = b[1] - a[1];
    const double t = std::clamp(((dx - a[0]) * lx + (dy - a[1]) * ly) / (lx * lx + ly * ly), 0.0, 1.0);
    const double ex = dx - a[0] - t * lx, ey = dy - a[1] - t * ly;
    if (ex * ex + ey * ey < 0.5) c = {120, 230, 140};
  }
  for (const auto& b : blips)
    if ((dx - b[0]) * (dx - b[0]) + (dy - b[1]) * (dy - b[1]) < 16) return {246, 210, 120};
  return c;
}

// The HUD's target symbols: boxes, edge arrows and lock symbols in the light
// and dark colour sets, the armour bars and their frame; transparent around
// the strokes.
constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kHudLight{24, 240, 16}, kHudDark{200, 60, 24}, kHudBright{160, 255, 150}, kHudFriend{40, 120, 255};

Painter targetBox(Rgba c, int size) {
  return [c, size](int x, int y) {
    const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
    const bool corner = (x < 6 || x >= size - 6) && (y < 6 || y >= size - 6);
    return edge && corner ? c : kClear;
  };
}
Painter friendRing(int size) {
  return [size](int x, int y) {
    const double r = std::hypot(x - size / 2.0 + 0.5, y - size / 2.0 + 0.5);
    return std::fabs(r - (size / 2.0 - 1.5)) < 0.8 ? kHudFriend : kClear;
  };
}
// A filled triangle pointing to the side: 0 left, 1 right, 2 up, 3 down.
Painter arrow(Rgba c, int size, int side) {
  return [c, size, side](int x, int y) {
    int along = side == 0 ? x : side == 1 ? size - 1 - x : side == 2 ? y : size - 1 - y;
    int across = side < 2 ? y : x;
    const int half = size / 2;
    return std::abs(across - half) <= along / 2 ? c : kClear;
  };
}
Painter lockDiamond(int size) {
  return [size](int x, int y) {
    const int d = std::abs(x - size / 2) + std::abs(y - size / 2);
    const bool ring = d == size / 2 - 1 || d == size / 2 - 2;
    const bool dot = std::abs(x - size / 2) <= 1 && std::abs(y - size / 2) <= 1;
    return ring || dot ? kHudBright : kClear;
  };
}
Painter solid(Rgba c) {
  return [c](int, int) { return c; };
}
Painter outline(Rgba c, int w, int h) {
  return [c, w, h](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1 ? c : kClear; };
}

bool writeTargetArt(const std::string& dir) {
  struct Picture {
    const char* name;
    int w, h;
    Painter paint;
  };
  const char* const sides[] = {"l", "r", "u", "d"};
  const Picture pictures[] = {
      {"tgt_threat", 24, 24, targetBox(kHudLight, 24)},   {"tgt_threat2", 24, 24, targetBox(kHudDark, 24)},
      {"tgt_friend", 24, 24, friendRing(24)},            {"tgt_armor_frame", 24, 5, outline(kHudLight, 24, 5)},
      {"tgt_goodbar", 22, 3, solid({40, 230, 40})},      {"tgt_warnbar", 22, 3, solid({240, 210, 30})},
      {"tgt_dangerbar", 22, 3, solid({240, 40, 30})},    {"tgt_lockon", 28, 28, lockDiamond(28)}};
  for (int side = 0; side < 4; ++side) {
    const std::string s = sides[side];
    if (!writePicture(dir + "tgt_" + s + "_threat.png", 12, 12, arrow(kHudLight, 12, side)) ||
        !writePicture(dir + "tgt_" + s + "_threat2.png", 12, 12, arrow(kHudDark, 12, side)) ||
        !writePicture(dir + "tgt_" + s + "_lockon.png", 14, 14, arrow(kHudBright, 14, side)))
      return false;
  }
  for (const Picture& p : pictures)
    if (!writePicture(dir + p.name + ".png", p.w, p.h, p.paint)) return false;
  return true;
}

bool writeBriefingArt(const std::string& dir);

// The pages' backdrop "vantir2d" and the main menu's "vantir2m", the four looks of a button, the cursor,
// the closing image and the multiplayer pages' pictures, for the dialog
// image library; and the briefing's art.
bool writeDialogArt(const std::string& dir) {
  return writePicture(dir + "vantir2d.png", 640, 480, pageBackdrop) &&
         writePicture(dir + "vantir2m.png", 640, 480, menuBackdrop) &&
         writePicture(dir + "dlg_button.png", 200, 32, buttonFace({40, 60, 120}, 200, 32)) &&
         writePicture(dir + "dlg_button_roll.png", 200, 32, buttonFace({70, 110, 200}, 200, 32)) &&
         writePicture(dir + "dlg_button_press.png", 200, 32, buttonFace({200, 150, 60}, 200, 32)) &&
         writePicture(dir + "dlg_button_off.png", 200, 32, buttonFace({70, 70, 76}, 200, 32)) &&
         writePicture(dir + "dlg_cursor.png", 16, 16, pointer) &&
         writePicture(dir + "credits_back.png", 640, 480, closingPanel) &&
         writePicture(dir + "mx_panel.png", 392, 184, confirmationPanel) &&
         writePicture(dir + "mp_network.png", 240, 180, networkPicture) && writeBriefingArt(dir);
}

// ---- The briefing screen and the pages' compound controls ----

// The briefing's backdrop: the dusk, dimmed, with a dark band at the foot
// where the loading gauge stands.
Rgba briefingBackdrop(int x, int y) {
  Rgba c = mix(backdrop(x, y), {0, 0, 0}, 0.6);
  return y >= 410 ? mix(c, {4, 8, 20}, 0.7) : c;
}

// Frame n of 4 around the message: its gold edge grows in from the corners.
Painter briefingFrame(int n) {
  return [n](int x, int y) {
    constexpr int w = 400, h = 220;
    const bool edge = x < 3 || x >= w - 3 || y < 3 || y >= h - 3;
    const int reach = (w / 2) * n / 4;
    const bool lit = edge && (x < reach || x >= w - reach || y < h * n / 8 || y >= h - h * n / 8);
    if (lit) return Rgba{210, 176, 96};
    return edge ? Rgba{40, 36, 30} : Rgba{6, 12, 30};
  };
}

// A picture of the theatre: snow under a grey sky, hills and a dark ridge.
Painter tundraPicture(int seed) {
  return [seed](int x, int y) {
    const double hill = 60 + 14 * std::sin((x + seed * 37) * 2 * kPi / 160) + 8 * noise(x / 12.0, seed, 16);
    if (y < hill) return mix(Rgba{150, 160, 176}, {210, 216, 226}, y / hill);
    const double snow = 200 + 40 * noise(x / 6.0, y / 6.0, 16);
    const Rgba ground{snow, snow, snow + 10};
    return y < hill + 6 ? mix(Rgba{70, 76, 86}, ground, (y - hill) / 6) : ground;
  };
}

// The gauge: a bar from red to green.
Rgba briefingGauge(int x, int y) {
  if (y < 1 || y >= 11) return {20, 20, 20};
  return mix({200, 40, 20}, {40, 200, 60}, x / 200.0);
}

// Frame n of 4 of the radar sweep beside the gauge.
Painter briefingSweep(int n) {
  return [n](int x, int y) {
    const double dx = x - 12, dy = y - 12, r = std::sqrt(dx * dx + dy * dy);
    if (r > 11) return Rgba{0, 0, 0, 0};
    double a = std::atan2(dy, dx) - n * kPi / 2;
    a = std::fmod(a + 4 * kPi, 2 * kPi);
    return mix(Rgba{20, 220, 80}, {0, 40, 10}, a / (2 * kPi));
  };
}

// The list's highlighted row, the edit field's caret, the slider's thumb and
// its step buttons: left and right for a slider that lies, up and down (and
// their lit looks under the pointer) for one that stands beside a list.
bool writeControlArt(const std::string& dir) {
  enum Side { kLeft, kRight, kUp, kDown };
  auto arrow = [](Side side, bool lit) {
    return [side, lit](int x, int y) {
      const int along = side == kLeft ? x : side == kRight ? 15 - x : side == kUp ? y : 15 - y;
      const int across = side == kLeft || side == kRight ? y : x;
      if (std::abs(across - 8) <= along / 2 && along > 3 && along < 13)
        return lit ? Rgba{255, 244, 200} : Rgba{246, 210, 120};
      return buttonFace(lit ? Rgba{70, 100, 180} : Rgba{40, 60, 120}, 16, 16)(x, y);
    };
  };
  return writePicture(dir + "dlg_listrow.png", 200, 16, buttonFace({70, 110, 200}, 200, 16)) &&
         writePicture(dir + "dlg_caret.png", 2, 14, [](int, int) { return Rgba{255, 255, 255}; }) &&
         writePicture(dir + "dlg_thumb.png", 12, 16, buttonFace({200, 150, 60}, 12, 16)) &&
         writePicture(dir + "dlg_step_dec.png", 16, 16, arrow(kLeft, false)) &&
         writePicture(dir + "dlg_step_inc.png", 16, 16, arrow(kRight, false)) &&
         writePicture(dir + "dlg_step_up.png", 16, 16, arrow(kUp, false)) &&
         writePicture(dir + "dlg_step_down.png", 16, 16, arrow(kDown, false)) &&
         writePicture(dir + "dlg_step_up_lit.png", 16, 16, arrow(kUp, true)) &&
         writePicture(dir + "dlg_step_down_lit.png", 16, 16, arrow(kDown, true));
}

// The briefing's backdrop, message frames, theatre pictures, gauge and sweep.
bool writeBriefingArt(const std::string& dir) {
  bool ok = writePicture(dir + "brief_back.png", 640, 480, briefingBackdrop) &&
            writePicture(dir + "brief_tundra1.png", 160, 120, tundraPicture(1)) &&
            writePicture(dir + "brief_tundra2.png", 160, 120, tundraPicture(2)) &&
            writePicture(dir + "brief_gauge.png", 200, 12, briefingGauge);
  for (int n = 1; ok && n <= 4; ++n)
    ok = writePicture(dir + "brief_frame" + std::to_string(n) + ".png", 400, 220, briefingFrame(n)) &&
         writePicture(dir + "brief_sweep" + std::to_string(n) + ".png", 24, 24, briefingSweep(n - 1));
  return ok && writeControlArt(dir);
}

}  // namespace

bool writeDialogSkinArt(const std::string& dir);  // dlgskin_art.cpp
// The 2D cockpit's dashboard panels and the virtual cockpit's display faces (cockpit_art.cpp).
bool writeCockpitArt(const std::string& dir);
// The loadout page's pictures (loadout_art.cpp).
bool writeLoadoutArt(const std::string& dir);

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "dlgskin") return writeDialogSkinArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "dialog") return writeDialogArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "hud") return writeHudArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "cockpit") return writeCockpitArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "loadout") return writeLoadoutArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "objectives") return writeObjectivesArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "models") return writeAircraftModels(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "newgame") return writeNewGameArt(std::string(argv[2]) + "/") ? 0 : 1;
  if (argc == 4 && std::string(argv[1]) == "closing")
    return writeClosingArt(std::string(argv[2]) + "/", argv[3]) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: artgen OUTDIR\n       artgen dialog OUTDIR\n       artgen closing OUTDIR FACE\n"
                 "       artgen hud OUTDIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = writePicture(dir + "sea.png", 64, 64, sea) && writePicture(dir + "deck.png", 64, 64, deck) &&
            writePicture(dir + "terrain_palette.png", 16, 16, terrainPalette) &&
            writePicture(dir + "grass.png", 64, 64, grass) && writePicture(dir + "smoke_1.png", 32, 32, smoke(0)) &&
            writePicture(dir + "smoke_2.png", 32, 32, smoke(1)) &&
            writePicture(dir + "smoke_3.png", 32, 32, smoke(2)) &&
            writePicture(dir + "vantir2.png", 640, 480, backdrop) && writePicture(dir + "pointer.png", 16, 16, pointer) &&
            writePicture(dir + "crater.png", 64, 64, crater({112, 84, 56})) &&
            writePicture(dir + "crater_grass.png", 64, 64, crater({70, 100, 34})) &&
            writePicture(dir + "qsand_a.png", 64, 64, quicksand(0)) &&
            writePicture(dir + "qsand_b.png", 64, 64, quicksand(1)) &&
            writePicture(dir + "radar_scope.png", kScope, kScope, radarScope) &&
            writePicture(dir + "radar_hilite.png", kScope, kScope, radarHilite) &&
            writePicture(dir + "aim_hit.png", kAimMark, kAimMark, aimMark({24, 240, 16}, true)) &&
            writePicture(dir + "aim_miss.png", kAimMark, kAimMark, aimMark({24, 240, 16}, false)) &&
            writePicture(dir + "aim_hit_dark.png", kAimMark, kAimMark, aimMark({200, 60, 24}, true)) &&
            writePicture(dir + "aim_miss_dark.png", kAimMark, kAimMark, aimMark({200, 60, 24}, false));
  ok = ok && writeTargetArt(dir);
  struct Frames {
    const char* name;
    Painter (*painter)(int);
    int count;
  };
  const Frames effects[] = {
      {"expl", explosion, 4}, {"splash", splash, 3}, {"flash", flash, 2}, {"smoke", smoke, 3}, {"steam", steam, 3}};
  for (const Frames& f : effects)
    for (int i = 0; ok && i < f.count; ++i)
      ok = writePicture(dir + f.name + "_" + static_cast<char>('a' + i) + ".png", 32, 32, f.painter(i));
  return ok ? 0 : 1;
}
