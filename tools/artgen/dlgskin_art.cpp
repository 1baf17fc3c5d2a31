// The skinned dialogs' bitmaps, as 24-bit BMP files (the dialogs read BMPs,
// not the image library): the player-name dialog's background, its buttons'
// and choices' state images with their masks, and the About box's icon.
// A mask is white where the background shows through and black where the
// image does.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qUtil/qUtlBytes.h"

namespace {

struct Rgb {
  double r, g, b;
};
using Paint = std::function<Rgb(int x, int y)>;
using Keep = std::function<bool(int x, int y)>;  // true: the background shows

uint8_t channel(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

Rgb mix(Rgb a, Rgb b, double t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool writeBmp(const std::string& path, int w, int h, const Paint& paint) {
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  QUtlByteWriter out;
  out.put_u16(0x4D42);
  out.put_u32(54 + row * static_cast<uint32_t>(h));
  out.put_u32(0);
  out.put_u32(54);
  out.put_u32(40);
  out.put_i32(w);
  out.put_i32(h);  // bottom-up
  out.put_u16(1);
  out.put_u16(24);
  for (int i = 0; i < 6; ++i) out.put_u32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = paint(x, y);
      out.put_u8(channel(c.b));
      out.put_u8(channel(c.g));
      out.put_u8(channel(c.r));
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < row; ++pad) out.put_u8(0);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.bytes().data()), static_cast<std::streamsize>(out.bytes().size()));
  return static_cast<bool>(file);
}

// The image and its mask; outside the shape the image is black, so that the
// masked draw leaves the background exactly as it was.
bool writeMasked(const std::string& base, int w, int h, const Paint& paint, const Keep& keep) {
  return writeBmp(base + ".bmp", w, h, [&](int x, int y) { return keep(x, y) ? Rgb{0, 0, 0} : paint(x, y); }) &&
         writeBmp(base + "M.bmp", w, h, [&](int x, int y) { return keep(x, y) ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
}

// Outside a rectangle with cut corners of `cut` pixels.
Keep cutCorners(int w, int h, int cut) {
  return [=](int x, int y) {
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    return dx + dy < cut;
  };
}

constexpr int kBackW = 520, kBackH = 340;

Rgb background(int x, int y) {
  const Rgb top{18, 30, 70}, low{6, 10, 26}, rim{120, 140, 170};
  const int edge = std::min({x, y, kBackW - 1 - x, kBackH - 1 - y});
  if (edge < 3) return rim;
  Rgb c = mix(top, low, y / double(kBackH));
  if (y > 8 && y < 60) c = mix(c, Rgb{40, 70, 130}, 0.5 + 0.5 * std::sin(y * 0.4));  // the title band
  if (y >= 255 && y <= 329 && x >= 124 && x <= 408) c = Rgb{30, 36, 50};              // the movie's frame
  return c;
}

// A button face of the hue, raised (up, focus, disabled) or pressed (down).
Paint buttonFace(Rgb hue, int w, int h, char state) {
  return [=](int x, int y) {
    const bool pressed = state == 'D';
    Rgb c = state == 'X' ? Rgb{90, 90, 96} : mix(hue, Rgb{hue.r / 3, hue.g / 3, hue.b / 3}, y / double(h));
    const bool top_left = x < 2 || y < 2, bottom_right = x >= w - 2 || y >= h - 2;
    if (top_left) c = pressed ? Rgb{20, 20, 30} : Rgb{220, 230, 250};
    if (bottom_right) c = pressed ? Rgb{220, 230, 250} : Rgb{20, 20, 30};
    if (state == 'F' && !top_left && !bottom_right && (x < 4 || y < 4 || x >= w - 4 || y >= h - 4)) c = {250, 210, 40};
    return c;
  };
}

// A choice: a lamp at the left, lit while pressed or checked.
Paint choiceFace(int h, char state) {
  return [=](int x, int y) {
    const double dx = x - 14, dy = y - h / 2.0;
    if (dx * dx + dy * dy <= 36) return state == 'D' ? Rgb{60, 250, 80} : state == 'X' ? Rgb{70, 70, 70} : Rgb{20, 70, 30};
    Rgb c{14, 22, 48};
    if (y == 0 || y == h - 1) c = state == 'F' ? Rgb{250, 210, 40} : Rgb{70, 90, 130};
    return c;
  };
}

// The program's icon: a jet over a blue disc.
constexpr int kIcon = 32;
bool onDisc(int x, int y) {
  const double dx = x - 15.5, dy = y - 15.5;
  return dx * dx + dy * dy <= 15.5 * 15.5;
}
Rgb icon(int x, int y) {
  const double u = x - 15.5, v = y - 15.5;
  const bool body = std::fabs(u) < 2 && v > -12 && v < 11;
  const bool wings = v > -2 && v < 6 && std::fabs(u) < 2 + (v + 2) * 1.5;
  const bool tail = v > 6 && v < 11 && std::fabs(u) < 6;
  if (body || wings || tail) return {235, 235, 240};
  return mix(Rgb{40, 90, 200}, Rgb{10, 30, 90}, (u + v + 31) / 62.0);
}

}  // namespace

bool writeDialogSkinArt(const std::string& dir) {
  bool ok = writeMasked(dir + "in_back", kBackW, kBackH, background, cutCorners(kBackW, kBackH, 12)) &&
            writeMasked(dir + "MYICON", kIcon, kIcon, icon, [](int x, int y) { return !onDisc(x, y); });
  for (char state : {'U', 'D', 'F', 'X'}) {
    const std::string s(1, state);
    ok = ok && writeMasked(dir + "in_start" + s, 96, 32, buttonFace({60, 120, 200}, 96, 32, state), cutCorners(96, 32, 5)) &&
         writeMasked(dir + "in_cancel" + s, 96, 32, buttonFace({170, 60, 50}, 96, 32, state), cutCorners(96, 32, 5)) &&
         writeBmp(dir + "in_choice" + s + ".bmp", 180, 28, choiceFace(28, state));
  }
  return ok;
}
