// The new-game page's art: a light list frame, on which the rows' dark text
// stands, and the name field, both with a bevelled edge.
#include "newgame_art.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "qimg_png.h"

namespace {

// A light panel of the size, its edge lit at the top left and shaded at the
// bottom right.
bool writePanel(const std::string& path, int width, int height) {
  QimgRgba image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t shade = static_cast<uint8_t>(214 - 20 * y / height);
      if (x < 2 || y < 2) shade = 250;
      else if (x >= width - 2 || y >= height - 2) shade = 96;
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = shade, p[1] = shade, p[2] = static_cast<uint8_t>(shade - 10), p[3] = 255;
    }
  std::vector<uint8_t> png;
  std::string error;
  FILE* f = nullptr;
  const bool ok = qimgWritePng(image, png, error) && (f = std::fopen(path.c_str(), "wb")) != nullptr &&
                  std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f && std::fclose(f) != 0) return false;
  if (!ok) std::fprintf(stderr, "artgen: %s: cannot write it %s\n", path.c_str(), error.c_str());
  return ok;
}

}  // namespace

bool writeNewGameArt(const std::string& dir) {
  return writePanel(dir + "ng_list.png", 230, 212) && writePanel(dir + "ng_field.png", 220, 26);
}
