// The 2D cockpit's dashboard: three panels under the instruments, drawn as
// grey metal with a rim, rivets and dark dials.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "qimg_png.h"

namespace {

constexpr int kPanelHeight = 160;
constexpr int kSideWidth = 214, kCentreWidth = 212;

bool writePanel(const std::string& path, int width, int dials) {
  QimgRgba image;
  image.width = width;
  image.height = kPanelHeight;
  image.rgba.resize(static_cast<size_t>(width) * kPanelHeight * 4);
  const double step = static_cast<double>(width) / (dials + 1);
  for (int y = 0; y < kPanelHeight; ++y)
    for (int x = 0; x < width; ++x) {
      // Brushed metal, lighter towards the top edge.
      int v = 70 + (kPanelHeight - y) / 8 + ((x * 7 + y * 3) % 5);
      if (y < 4) v = 130;  // the rim
      for (int d = 1; d <= dials; ++d) {
        const double dx = x - step * d, dy = y - 80.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r < 30) v = r > 27 ? 150 : 20;
      }
      const bool rivet = (x % 48 == 10) && (y % 64 == 12);
      if (rivet) v = 170;
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v + 4);
      p[2] = static_cast<uint8_t>(v + 10);
      p[3] = 255;
    }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qimgWritePng(image, bytes, error)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool writeCockpitArt(const std::string& dir) {
  return writePanel(dir + "dash_left.png", kSideWidth, 2) && writePanel(dir + "dash_centre.png", kCentreWidth, 1) &&
         writePanel(dir + "dash_right.png", kSideWidth, 2);
}
