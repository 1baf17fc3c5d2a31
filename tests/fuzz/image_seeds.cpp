// Draws the PNG art that the image tool turns into the image reader's
// starting corpus: a 16-bit tile, a see-through sprite, a palette swatch
// and art drawn from it. Small, so every cut of every block replays fast.
#include <cstdio>
#include <string>
#include <vector>

#include "qimg_png.h"

namespace {

bool save(const std::string& path, const QimgRgba& image) {
  std::vector<uint8_t> png;
  std::string error;
  if (!qimgWritePng(image, png, error)) {
    std::fprintf(stderr, "image_seeds: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "image_seeds: cannot write %s\n", path.c_str());
  return ok;
}

QimgRgba draw(int w, int h, bool alpha, int colours) {
  QimgRgba image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
      const int c = (x * 7 + y * 3) % colours;
      p[0] = static_cast<uint8_t>(c * 37);
      p[1] = static_cast<uint8_t>(255 - c * 11);
      p[2] = static_cast<uint8_t>(c * 90);
      p[3] = !alpha ? 255 : (x + y) % 5 == 0 ? 0 : (x + y) % 5 == 1 ? 128 : 255;
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: image_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The swatch holds the first eight colours that draw() uses in row 0.
  QimgRgba swatch = draw(8, 1, false, 8);
  bool ok = save(dir + "/tile.png", draw(8, 8, false, 64)) && save(dir + "/sprite.png", draw(6, 5, true, 16)) &&
            save(dir + "/swatch.png", swatch) && save(dir + "/few.png", draw(5, 4, false, 8)) &&
            save(dir + "/cutout.png", draw(5, 4, true, 8));
  return ok ? 0 : 1;
}
