// The loadout page's pictures ("artgen loadout OUTDIR"): its backdrop with
// the preview's frame, a small plate per weapon of the radio items (plain and
// chosen), the empty item, the disabled plate, the fill bars and the preset
// toggles. Each a function of the pixel position, the same on every build.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qimg_png.h"

namespace {

// Paints small pictures pixel by pixel and writes them as PNG files. Each picture is a function
// from a pixel position to a colour; save calls it for each pixel, encodes the result and writes
// it out. The paint functions keep no state, so the order of the pixels doesn't matter.
// writeLoadoutArt runs the whole set and stops writing at the first failure.
struct LoColour {
  int r, g, b;
};

LoColour blend(LoColour a, LoColour b, double t) {
  // Clamping t keeps the result between a and b, so channels that start within 0 to 255 stay there
  // and survive the cast to uint8_t in save. Fractions are cut off, not rounded.
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

template <class Paint>
bool save(const std::string& path, int w, int h, Paint paint) {
  // The buffer starts at 255 throughout and the loop sets only red, green and blue, so alpha stays
  // opaque.
  QimgRgba image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const LoColour c = paint(x, y);
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b);
    }
  std::vector<uint8_t> png;
  std::string error;
  // The file is opened only once encoding has succeeded, so a failed encode leaves an existing
  // picture untouched.
  FILE* f = qimgWritePng(image, png, error) ? std::fopen(path.c_str(), "wb") : nullptr;
  const bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Buffered bytes may reach the disk only at the close, so its result counts as well.
  if (f && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "artgen: %s: cannot write %s\n", path.c_str(), error.c_str());
  return ok;
}

constexpr int kPlateW = 46, kPlateH = 24;

// What a weapon looks like on its plate.
enum class Shape { Gun, Missile, Pod, Bomb, Tank, Heavy, Empty };
// The number names the output file and picks the tone, so a repeated number would overwrite an
// earlier plate.
struct WeaponLook {
  int number;
  Shape shape;
};
constexpr WeaponLook kWeapons[] = {{0, Shape::Gun},      {1, Shape::Gun},      {2, Shape::Gun},     {3, Shape::Gun},
                                   {4, Shape::Missile},  {7, Shape::Missile},  {14, Shape::Missile}, {15, Shape::Pod},
                                   {8, Shape::Pod},      {25, Shape::Bomb},    {27, Shape::Bomb},   {10, Shape::Bomb},
                                   {5, Shape::Bomb},     {18, Shape::Tank},    {6, Shape::Heavy},   {20, Shape::Heavy},
                                   {11, Shape::Heavy}};

bool inEllipse(int x, int y, double cx, double cy, double rx, double ry) {
  // The radii must not be zero; points exactly on the outline count as inside.
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool shapeAt(Shape s, int x, int y) {
  switch (s) {
    case Shape::Gun: return (y >= 11 && y <= 13 && x >= 4 && x <= 42) || (x >= 4 && x <= 16 && y >= 8 && y <= 16);
    // Body, rounded nose and a tail fin whose half-height shrinks from 5 at x = 8 to 1 at x = 12.
    case Shape::Missile:
      return (y >= 10 && y <= 13 && x >= 8 && x <= 36) || inEllipse(x, y, 37, 11.5, 4, 1.8) ||
             (x >= 8 && x <= 12 && std::abs(y - 11) <= 5 - (x - 8));
    // The holes fall at x = 12, 18, 24, 30, 36 and y = 9, 13, 17.
    case Shape::Pod: return x >= 10 && x <= 36 && y >= 7 && y <= 17 && !((x - 12) % 6 == 0 && (y - 9) % 4 == 0);
    case Shape::Bomb: return inEllipse(x, y, 24, 12, 13, 5.5) || (x >= 8 && x <= 11 && std::abs(y - 12) <= 6);
    case Shape::Tank: return inEllipse(x, y, 23, 12, 18, 7);
    case Shape::Heavy: return inEllipse(x, y, 23, 12, 19, 4.5) || (x >= 6 && x <= 9 && std::abs(y - 12) <= 7);
    case Shape::Empty: return (y == 12 && x >= 15 && x <= 31);
  }
  return false;
}

// The plate: a dark face, or the chosen one's gold edge and lighter face; the
// weapon's tone from its number, so each plate differs.
auto plate(Shape s, int number, bool chosen) {
  return [=](int x, int y) {
    const bool edge = x < 2 || y < 2 || x >= kPlateW - 2 || y >= kPlateH - 2;
    if (edge) return chosen ? LoColour{220, 176, 80} : LoColour{70, 80, 100};
    const LoColour face = chosen ? LoColour{50, 64, 100} : LoColour{20, 26, 40};
    if (!shapeAt(s, x, y)) return face;
    // The remainder runs from 0 to 6, so t covers 0 to 1. Number 4 gives t = 0.67 and red 166; 7
    // and 14 both give t = 0.
    const LoColour tone = blend({200, 204, 210}, {150, 190, 120}, (number % 7) / 6.0);
    return chosen ? blend(tone, {255, 255, 255}, 0.3) : tone;
  };
}

// The page: a dark panel with the preview's frame in the top left corner.
LoColour backdrop(int x, int y) {
  // The black 320 by 240 opening must be tested before the larger rectangle, which then shows only
  // as a 3-pixel border.
  if (x >= 6 && x < 326 && y >= 5 && y < 245) return {0, 0, 0};
  if (x >= 3 && x < 329 && y >= 2 && y < 248) return {150, 130, 80};
  return blend({18, 24, 38}, {8, 12, 20}, y / 480.0);
}

}  // namespace

bool writeLoadoutArt(const std::string& dir) {
  // The file name is appended directly, so dir must end in a separator.
  bool ok = save(dir + "lo_back.png", 640, 480, backdrop);
  for (const WeaponLook& w : kWeapons) {
    char name[32];
    std::snprintf(name, sizeof name, "lo_wep_%02d", w.number);
    ok = ok && save(dir + name + ".png", kPlateW, kPlateH, plate(w.shape, w.number, false)) &&
         save(dir + name + "_on.png", kPlateW, kPlateH, plate(w.shape, w.number, true));
  }
  ok = ok && save(dir + "lo_empty.png", kPlateW, kPlateH, plate(Shape::Empty, 0, false)) &&
       save(dir + "lo_empty_on.png", kPlateW, kPlateH, plate(Shape::Empty, 0, true)) &&
       save(dir + "lo_off.png", kPlateW, kPlateH, [](int x, int y) {
         return (x + y) % 4 == 0 ? LoColour{60, 60, 64} : LoColour{34, 34, 38};
       });
  // Red at the left to green at the right: x = 100 gives 130, 130, 55.
  ok = ok && save(dir + "lo_fill.png", 200, 20, [](int x, int) { return blend({200, 60, 30}, {60, 200, 80}, x / 200.0); }) &&
       save(dir + "lo_fill_back.png", 200, 20, [](int x, int y) {
         return x < 1 || y < 1 || x >= 199 || y >= 19 ? LoColour{90, 96, 110} : LoColour{24, 28, 36};
       });
  for (bool on : {false, true}) {
    ok = ok && save(dir + (on ? "lo_toggle_on.png" : "lo_toggle.png"), 140, 28, [on](int x, int y) {
      const bool edge = x < 2 || y < 2 || x >= 138 || y >= 26;
      if (edge) return on ? LoColour{220, 176, 80} : LoColour{70, 80, 100};
      return on ? LoColour{120, 90, 40} : LoColour{36, 48, 80};
    });
  }
  return ok;
}
