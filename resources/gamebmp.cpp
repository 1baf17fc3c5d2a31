// Draws the splash bitmap "GAMEBMP": a dusk sky over the sea, the sun on the
// horizon with its reflection, a carrier's silhouette and a jet climbing away.
// Writes a 640 x 480 24-bit BMP to the path given, or the same picture at
// another size (small bitmaps for tests); no text in the picture.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qUtil/qUtlBytes.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kHorizon = 300;

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Point {
  double x, y;
};

bool inside(const std::vector<Point>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

bool inRect(double x, double y, double x0, double y0, double x1, double y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

const Rgb kSkyTop{12, 20, 58}, kSkyMid{92, 60, 120}, kSkyLow{246, 146, 72};
const Rgb kSeaTop{48, 66, 104}, kSeaLow{6, 14, 34};
const Rgb kSun{255, 226, 150}, kShadow{14, 16, 24};
const Point kSunCentre{470, kHorizon};
constexpr double kSunRadius = 38;

// The carrier: hull with a flared bow, the island, its mast and radar.
bool carrier(double x, double y) {
  static const std::vector<Point> hull = {{70, 292}, {455, 292}, {430, 306}, {412, 334}, {112, 334}, {96, 306}};
  if (inside(hull, x, y)) return true;
  if (inRect(x, y, 292, 252, 338, 292)) return true;  // island
  if (inRect(x, y, 286, 262, 344, 272)) return true;  // bridge
  if (inRect(x, y, 312, 214, 317, 252)) return true;  // mast
  if (inRect(x, y, 302, 226, 328, 230)) return true;  // radar
  if (inRect(x, y, 150, 286, 178, 292) || inRect(x, y, 210, 287, 232, 292)) return true;  // parked aircraft
  return false;
}

// A swept-wing jet, nose up and to the left.
bool jet(double x, double y) {
  // Drawn level about (0, 0), then rotated into place.
  const double angle = 0.35, cx = 190, cy = 128;
  double dx = x - cx, dy = y - cy;
  double u = dx * std::cos(angle) + dy * std::sin(angle);
  double v = -dx * std::sin(angle) + dy * std::cos(angle);
  static const std::vector<Point> body = {{-30, 0}, {-20, -2}, {24, -2}, {28, 0}, {24, 2}, {-20, 2}};
  static const std::vector<Point> wings = {{-4, 0}, {14, -18}, {20, -18}, {12, 0}, {20, 18}, {14, 18}};
  static const std::vector<Point> tail = {{16, 0}, {26, -9}, {30, -9}, {28, 0}, {30, 9}, {26, 9}};
  return inside(body, u, v) || inside(wings, u, v) || inside(tail, u, v);
}

Rgb pixel(int px, int py) {
  double x = px + 0.5, y = py + 0.5;
  if (carrier(x, y) || jet(x, y)) return kShadow;
  double sun_dx = x - kSunCentre.x, sun_dy = y - kSunCentre.y;
  double sun_d = std::sqrt(sun_dx * sun_dx + sun_dy * sun_dy);
  if (y < kHorizon) {
    double t = y / kHorizon;
    Rgb sky = t < 0.55 ? mix(kSkyTop, kSkyMid, t / 0.55) : mix(kSkyMid, kSkyLow, (t - 0.55) / 0.45);
    if (sun_d < kSunRadius) return kSun;
    return mix(sky, kSun, 0.55 * std::exp(-(sun_d - kSunRadius) / 60.0));  // glow
  }
  double t = (y - kHorizon) / (kHeight - kHorizon);
  Rgb sea = mix(kSeaTop, kSeaLow, std::sqrt(t));
  // The sun's path on the water: broken bands that widen towards the viewer.
  double half_width = 10 + t * 70;
  int band = static_cast<int>((y - kHorizon) / (2 + t * 6));
  double wobble = ((band * 37) % 11 - 5) * (1 + t * 3);
  if (std::fabs(x - kSunCentre.x - wobble) < half_width * (0.4 + 0.6 * ((band * 13) % 7) / 6.0) && band % 3 != 2)
    return mix(sea, kSun, 0.75 * (1 - t));
  return sea;
}

uint8_t byte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

}  // namespace

int main(int argc, char** argv) {
  int width = kWidth, height = kHeight;
  if (argc == 4) {
    width = std::atoi(argv[2]);
    height = std::atoi(argv[3]);
  }
  if ((argc != 2 && argc != 4) || width < 1 || width > kWidth || height < 1 || height > kHeight) {
    std::fprintf(stderr, "usage: gamebmp OUTPUT.bmp [WIDTH HEIGHT], at most %d x %d\n", kWidth, kHeight);
    return 2;
  }
  const uint32_t row_bytes = (width * 3 + 3) & ~3u;
  const uint32_t data_bytes = row_bytes * height;
  QUtlByteWriter w;
  w.put_u16(0x4D42);  // "BM"
  w.put_u32(14 + 40 + data_bytes);
  w.put_u32(0);
  w.put_u32(14 + 40);
  w.put_u32(40);
  w.put_i32(width);
  w.put_i32(height);  // positive: rows bottom to top
  w.put_u16(1);
  w.put_u16(24);
  w.put_u32(0);
  w.put_u32(data_bytes);
  w.put_i32(2835);  // 72 dpi
  w.put_i32(2835);
  w.put_u32(0);
  w.put_u32(0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x * kWidth / width, y * kHeight / height);
      w.put_u8(byte(c.b));
      w.put_u8(byte(c.g));
      w.put_u8(byte(c.r));
    }
    w.put_zeros(row_bytes - width * 3);
  }
  if (w.size() != 14 + 40 + data_bytes) {
    std::fprintf(stderr, "gamebmp: %s: the bitmap's size does not add up\n", argv[1]);
    return 1;
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(w.bytes().data(), 1, w.size(), f) == w.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "gamebmp: %s: cannot write\n", argv[1]);
  return ok ? 0 : 1;
}
