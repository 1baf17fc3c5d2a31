// The objective art: the MFD objective list's background, and the demo
// mission's objective pictures (a ground target and the carrier), each a
// function of its pixel position.
#include "objectives_art.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "qimg_png.h"

namespace {

struct Colour {
  int r, g, b;
};

// The page: dark glass with faint row rules every 20 pixels from y 5.
Colour listGlass(int x, int y) {
  const int shade = 22 - y * 12 / 120;
  const bool rule = y >= 5 && (y - 5) % 20 == 19 && x >= 3 && x < 147;
  return rule ? Colour{12, 48, 20} : Colour{4, shade, 8};
}

// A framed reconnaissance picture: sky over ground, the subject drawn on it.
Colour picture(int x, int y, bool carrier) {
  if (x < 2 || y < 2 || x >= 94 || y >= 62) return {150, 140, 90};
  const bool below = y > 36;
  Colour c = below ? (carrier ? Colour{20, 50, 100} : Colour{60, 90, 40}) : Colour{120, 150, 190};
  if (carrier) {
    if (y >= 30 && y < 38 && x >= 14 + (38 - y) && x < 82) c = {90, 92, 96};  // the hull
    if (y >= 22 && y < 30 && x >= 56 && x < 64) c = {70, 72, 76};               // the island
  } else {
    const double d = std::hypot(x - 48.0, (y - 38.0) * 1.6);
    if (d < 12 && y <= 38) c = {80, 78, 70};  // the bunker's dome
    if (std::fabs(d - 18) < 1.0) c = {230, 40, 30};  // the target ring
  }
  return c;
}

template <class Paint>
bool write(const std::string& path, int width, int height, Paint paint) {
  QimgRgba image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Colour c = paint(x, y);
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      p[3] = 255;
    }
  std::vector<uint8_t> png;
  std::string error;
  if (!qimgWritePng(image, png, error)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool writeObjectivesArt(const std::string& dir) {
  return write(dir + "mfd_objlist.png", 150, 120, listGlass) &&
         write(dir + "obj_target.png", 96, 64, [](int x, int y) { return picture(x, y, false); }) &&
         write(dir + "obj_carrier.png", 96, 64, [](int x, int y) { return picture(x, y, true); });
}
