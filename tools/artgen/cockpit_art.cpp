// The 2D cockpit's dashboard: three panels under the instruments, drawn as
// grey metal with a rim, rivets and dark dials; and the faces of the
// virtual cockpit's three displays, which the HUD draws its instruments on.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "qimg_png.h"

namespace {

constexpr int kPanelHeight = 160;
constexpr int kSideWidth = 214, kCentreWidth = 212;

// A display face: textures take power-of-two sizes, and the model shows
// only the top-left part, the one the layout places the instruments in.
constexpr int kDisplaySize = 256;
constexpr int kDisplayUsedWidth = 176, kDisplayUsedHeight = 160;

bool writePng(const std::string& path, const QimgRgba& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qimgWritePng(image, bytes, error)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Dark glass with a faint grid inside a grey rim around the shown part.
bool writeDisplay(const std::string& path) {
  QimgRgba image;
  image.width = image.height = kDisplaySize;
  image.rgba.assign(static_cast<size_t>(kDisplaySize) * kDisplaySize * 4, 0);
  for (int y = 0; y < kDisplaySize; ++y)
    for (int x = 0; x < kDisplaySize; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * kDisplaySize + x) * 4];
      p[3] = 255;
      if (x >= kDisplayUsedWidth || y >= kDisplayUsedHeight) continue;
      const bool rim = x < 2 || y < 2 || x >= kDisplayUsedWidth - 2 || y >= kDisplayUsedHeight - 2;
      const bool grid = x % 16 == 8 || y % 16 == 8;
      p[0] = static_cast<uint8_t>(rim ? 110 : grid ? 10 : 4);
      p[1] = static_cast<uint8_t>(rim ? 116 : grid ? 26 : 14);
      p[2] = static_cast<uint8_t>(rim ? 110 : grid ? 14 : 8);
    }
  return writePng(path, image);
}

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
  return writePng(path, image);
}

}  // namespace

bool writeCockpitArt(const std::string& dir) {
  return writePanel(dir + "dash_left.png", kSideWidth, 2) && writePanel(dir + "dash_centre.png", kCentreWidth, 1) &&
         writePanel(dir + "dash_right.png", kSideWidth, 2) && writeDisplay(dir + "displayl.png") &&
         writeDisplay(dir + "displaym.png") && writeDisplay(dir + "displayr.png");
}
