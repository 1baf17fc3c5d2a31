// qavi: movies for the demo and a movie's listing.
//   qavi list FILE.avi                  headers, chunks and streams
//   qavi make SOURCE OUT.avi [WAV]      the movie a source file describes
// A source holds one setting a line ('#' starts a comment):
//   size W H | fps N | frames N | scene NAME | image FILE.png
//   format rle8 | rgb8 | rgb16 | bitfields16 | rgb24 | palette shared | fitted
// Frames are drawn by the named scene over the image (when given), in the
// movies' shared palette (or one fitted to the movie's own colours) and
// run-length encoded unless another format is named.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "avi_write.h"
#include "platform/plat_file.h"
#include "qimg_png.h"

namespace {

struct Source {
  int width = 160, height = 120, fps = 15, frames = 30;
  std::string scene = "plain", image, format = "rle8", palette = "shared";
};

bool readSource(const char* path, Source& s) {
  std::ifstream in(path);
  if (!in) return false;
  std::string text, dir = path;
  size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
  for (int n = 1; std::getline(in, text); ++n) {
    if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream line(text);
    std::string key;
    if (!(line >> key)) continue;
    bool ok = true;
    if (key == "size") ok = static_cast<bool>(line >> s.width >> s.height);
    else if (key == "fps") ok = static_cast<bool>(line >> s.fps);
    else if (key == "frames") ok = static_cast<bool>(line >> s.frames);
    else if (key == "scene") ok = static_cast<bool>(line >> s.scene);
    else if (key == "format") ok = static_cast<bool>(line >> s.format);
    else if (key == "palette") ok = line >> s.palette && (s.palette == "shared" || s.palette == "fitted");
    else if (key == "image") ok = static_cast<bool>(line >> s.image), s.image = dir + s.image;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "%s:%d: cannot read \"%s\"\n", path, n, text.c_str());
      return false;
    }
  }
  bool known = s.format == "rle8" || s.format == "rgb8" || s.format == "rgb16" || s.format == "bitfields16" ||
               s.format == "rgb24";
  bool sane = known && s.width > 0 && s.width <= 640 && s.height > 0 && s.height <= 480 && s.fps > 0 && s.fps <= 60 &&
              s.frames > 0 && s.frames <= 1000;
  if (!sane) std::fprintf(stderr, "%s: format, size, fps or frames out of range\n", path);
  return sane;
}

// True when (x, y) lies inside the polygon of n points (xs, ys).
bool inside(const float* xs, const float* ys, int n, float x, float y) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++)
    if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i]) in = !in;
  return in;
}

void setRgb(uint8_t rgb[3], float r, float g, float b) {
  auto c = [](float v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  rgb[0] = c(r), rgb[1] = c(g), rgb[2] = c(b);
}

// The introduction: the carrier steaming at sea under a pale sky, and the jet
// leaving its bow, climbing away and toward the viewer. All sizes are in
// 320 x 240 units, scaled to the movie's size.
void introColour(int px, int py, int w, int h, int f, int n, uint8_t rgb[3]) {
  const float sx = static_cast<float>(w) / 320, sy = static_cast<float>(h) / 240;
  const float x = static_cast<float>(px) / sx, y = static_cast<float>(py) / sy;
  const float t = static_cast<float>(f) / static_cast<float>(n > 1 ? n - 1 : 1);
  const float horizon = 100;
  if (y < horizon) {
    // An ordered dither over the gradient: the palette's few sky colours
    // mix instead of showing as bands.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    float k = y / horizon, d = static_cast<float>(bayer[py & 3][px & 3]) - 7.5f;
    setRgb(rgb, 70 + 110 * k + d, 110 + 90 * k + d, 170 + 55 * k + d);
  } else {
    float k = (y - horizon) / (240 - horizon);
    float wave = std::sin((x + static_cast<float>(f) * 3) * 0.09f + y * 0.7f) * std::sin(y * 0.23f);
    setRgb(rgb, 40 - 20 * k + 10 * wave, 80 - 30 * k + 12 * wave, 120 - 25 * k + 14 * wave);
  }
  // The carrier drifts right a little; its wake trails behind the stern.
  const float cx = 10 * t;
  const float hull_x[] = {40 + cx, 232 + cx, 252 + cx, 236 + cx, 52 + cx};
  const float hull_y[] = {127, 127, 124, 144, 144};
  const float deck_x[] = {36 + cx, 236 + cx, 256 + cx, 250 + cx, 40 + cx};
  const float deck_y[] = {121, 121, 119, 124, 127};
  const float island_x[] = {150 + cx, 170 + cx, 168 + cx, 154 + cx};
  const float island_y[] = {121, 121, 101, 101};
  const bool wake = x < 52 + cx && x > 52 + cx - 120 && std::fabs(y - 140) < 1.5f + (52 + cx - x) * 0.04f &&
                    std::sin(x * 0.5f + static_cast<float>(f)) > -0.3f;
  if (wake || (x > 236 + cx && x < 258 + cx && y > 138 && y < 145)) setRgb(rgb, 220, 228, 232);
  if (inside(hull_x, hull_y, 5, x, y)) setRgb(rgb, 92, 96, 102);
  if (inside(deck_x, deck_y, 5, x, y)) setRgb(rgb, 58, 60, 64);
  if (std::fabs(y - 121.5f) < 0.6f && x > 60 + cx && x < 240 + cx && static_cast<int>(x) % 12 < 7)
    setRgb(rgb, 230, 230, 210);  // the deck's centre line
  if (inside(island_x, island_y, 4, x, y)) setRgb(rgb, 104, 108, 114);
  if (std::fabs(x - 161 - cx) < 0.8f && y > 88 && y <= 101) setRgb(rgb, 70, 72, 76);
  // The jet: its nose along the climb, growing as it nears; a swept planform
  // in local units (u ahead, v to the side).
  const float jx = 250 + cx + 22 * t, jy = 118 - 78 * t * (0.6f + 0.4f * t);
  const float scale = 1.2f + 2.8f * t, climb = 0.35f + 0.25f * t;
  const float dx = (x - jx) / scale, dy = (y - jy) / scale;
  const float u = dx * std::cos(climb) - dy * std::sin(climb), v = dx * std::sin(climb) + dy * std::cos(climb);
  const float body_x[] = {9, 5, -8, -9, -8, 5}, body_y[] = {0, -1.1f, -1.2f, 0, 1.2f, 1.1f};
  const float wing_x[] = {2, -5, -6, -3}, wing_y[] = {0, -7, -7, 0};
  const float wing2_x[] = {2, -5, -6, -3}, wing2_y[] = {0, 3.5f, 3.5f, 0};
  const float tail_x[] = {-5.5f, -9, -9.5f, -8}, tail_y[] = {0, -3, -3, 0};
  if (inside(wing_x, wing_y, 4, u, v) || inside(wing2_x, wing2_y, 4, u, v)) setRgb(rgb, 120, 128, 140);
  if (inside(tail_x, tail_y, 4, u, v)) setRgb(rgb, 110, 118, 130);
  if (inside(body_x, body_y, 6, u, v)) setRgb(rgb, 150 + 20 * (v < 0), 158 + 20 * (v < 0), 170 + 20 * (v < 0));
  if (u > 2 && u < 5 && std::fabs(v + 0.3f) < 0.6f) setRgb(rgb, 40, 70, 110);  // the canopy
  if (u < -9 && u > -12 && std::fabs(v) < 0.8f * (u + 12) / 3) setRgb(rgb, 255, 170, 60);  // the afterburner
}

// A palette for these colours: median cut of their 15-bit histogram into at
// most 256 boxes, each the weighted mean of its colours.
std::vector<uint32_t> fitPalette(const std::vector<uint8_t>& rgb) {
  std::vector<uint32_t> count(32768);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) ++count[(rgb[i] >> 3) << 10 | (rgb[i + 1] >> 3) << 5 | rgb[i + 2] >> 3];
  std::vector<std::vector<uint16_t>> boxes(1);
  for (uint16_t c = 0; c < 32768; ++c)
    if (count[c]) boxes[0].push_back(c);
  auto channel = [](uint16_t c, int k) { return (c >> (10 - 5 * k)) & 31; };
  while (boxes.size() < 256) {
    size_t widest = 0;
    int axis = 0, range = 0;
    for (size_t b = 0; b < boxes.size(); ++b)
      for (int k = 0; k < 3; ++k) {
        int lo = 31, hi = 0;
        for (uint16_t c : boxes[b]) lo = std::min(lo, channel(c, k)), hi = std::max(hi, channel(c, k));
        if (hi - lo > range) range = hi - lo, widest = b, axis = k;
      }
    if (range == 0) break;
    std::vector<uint16_t>& box = boxes[widest];
    std::sort(box.begin(), box.end(), [&](uint16_t a, uint16_t b) { return channel(a, axis) < channel(b, axis); });
    uint64_t total = 0, half = 0;
    for (uint16_t c : box) total += count[c];
    size_t cut = 1;
    for (; cut + 1 < box.size() && (half += count[box[cut - 1]]) * 2 < total; ++cut) {}
    boxes.emplace_back(box.begin() + static_cast<ptrdiff_t>(cut), box.end());
    boxes[widest].resize(cut);
  }
  std::vector<uint32_t> palette;
  for (const auto& box : boxes) {
    uint64_t sum[3] = {0, 0, 0}, total = 0;
    for (uint16_t c : box) {
      for (int k = 0; k < 3; ++k) sum[k] += uint64_t{count[c]} * static_cast<uint64_t>(channel(c, k) * 255 / 31);
      total += count[c];
    }
    if (!total) continue;
    palette.push_back(static_cast<uint32_t>(sum[0] / total << 16 | sum[1] / total << 8 | sum[2] / total));
  }
  return palette;
}

// The index of the palette's colour nearest to (r, g, b).
uint8_t nearestIndex(const std::vector<uint32_t>& palette, uint8_t r, uint8_t g, uint8_t b) {
  int best = 0, best_distance = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    int dr = static_cast<int>(palette[i] >> 16 & 255) - r, dg = static_cast<int>(palette[i] >> 8 & 255) - g,
        db = static_cast<int>(palette[i] & 255) - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) best_distance = d, best = static_cast<int>(i);
  }
  return static_cast<uint8_t>(best);
}

// A scene's colour at (x, y) of frame f of n, over the background colour.
void sceneColour(const std::string& scene, int x, int y, int w, int h, int f, int n, uint8_t* rgb) {
  float t = static_cast<float>(f) / static_cast<float>(n);
  if (scene == "lightning") {
    // A dark sky, a bolt that flashes twice a loop.
    bool flash = f % (n / 2 > 0 ? n / 2 : 1) < 2;
    int bolt = w / 2 + static_cast<int>(12 * std::sin(y * 0.15f + f));
    bool on_bolt = std::abs(x - bolt) < 2 && y < h * 3 / 4;
    uint8_t sky = static_cast<uint8_t>(20 + 40 * y / h + (flash ? 80 : 0));
    rgb[0] = on_bolt ? 255 : sky / 2;
    rgb[1] = on_bolt ? 255 : sky / 2;
    rgb[2] = on_bolt ? 200 : sky;
  } else if (scene == "intro") {
    introColour(x, y, w, h, f, n, rgb);
  } else {
    rgb[0] = static_cast<uint8_t>(x * 255 / w);
    rgb[1] = static_cast<uint8_t>(y * 255 / h);
    rgb[2] = static_cast<uint8_t>(t * 255);
  }
}

// PCM data of a wave file; false when it is not a PCM wave the movies take.
bool readWave(const char* path, PlatWaveFormat& format, std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  if (!platReadFile(path, b) || b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4))
    return false;
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t{b[at + static_cast<size_t>(i)]} << (8 * i);
    return v;
  };
  bool have_format = false;
  for (size_t at = 12; b.size() - at >= 8;) {
    uint32_t size = le(at + 4, 4);
    size_t body = at + 8;
    if (size > b.size() - body) return false;
    if (!std::memcmp(&b[at], "fmt ", 4) && size >= 16) {
      format.format_tag = static_cast<uint16_t>(le(body, 2));
      format.channels = static_cast<uint16_t>(le(body + 2, 2));
      format.samples_per_sec = le(body + 4, 4);
      format.avg_bytes_per_sec = le(body + 8, 4);
      format.block_align = static_cast<uint16_t>(le(body + 12, 2));
      format.bits_per_sample = static_cast<uint16_t>(le(body + 14, 2));
      have_format = true;
    } else if (!std::memcmp(&b[at], "data", 4)) {
      data.assign(b.begin() + static_cast<ptrdiff_t>(body), b.begin() + static_cast<ptrdiff_t>(body + size));
    }
    at = body + size + (size & 1);
  }
  return have_format && format.format_tag == PLAT_WAVE_FORMAT_PCM && format.block_align &&
         data.size() % format.block_align == 0;
}

int make(const char* source, const char* out, const char* wave) {
  Source s;
  if (!readSource(source, s)) return 1;
  QimgRgba image;
  if (!s.image.empty()) {
    std::vector<uint8_t> png;
    std::string error;
    if (!platReadFile(s.image.c_str(), png) || !qimgReadPng(png, image, error)) {
      std::fprintf(stderr, "qavi: cannot read the image %s %s\n", s.image.c_str(), error.c_str());
      return 1;
    }
  }
  AviMovie m;
  m.width = s.width;
  m.height = s.height;
  m.rate = static_cast<uint32_t>(s.fps);
  const bool indexed = s.format == "rle8" || s.format == "rgb8";
  m.compression = s.format == "rle8" ? PLAT_BI_RLE8 : s.format == "bitfields16" ? PLAT_BI_BITFIELDS : PLAT_BI_RGB;
  m.bit_count = indexed ? 8 : s.format == "rgb24" ? 24 : 16;
  // Every frame's colours first: a fitted palette is made from all of them.
  const size_t pixels = static_cast<size_t>(s.width * s.height);
  std::vector<uint8_t> colours(pixels * 3 * static_cast<size_t>(s.frames));
  for (int f = 0; f < s.frames; ++f)
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        uint8_t* rgb = &colours[(static_cast<size_t>(f) * pixels + static_cast<size_t>(y * s.width + x)) * 3];
        sceneColour(s.scene, x, y, s.width, s.height, f, s.frames, rgb);
        if (image.width > 0 && x < image.width && y < image.height) {
          const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
          if (p[3] > 127) rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
        }
      }
  const bool fitted = indexed && s.palette == "fitted";
  if (indexed) m.palette = fitted ? fitPalette(colours) : aviMoviePalette();
  std::vector<int> nearest(fitted ? 32768 : 0, -1);  // by 15-bit colour
  std::vector<uint8_t> frame(pixels), previous, direct;
  for (int f = 0; f < s.frames; ++f) {
    for (size_t i = 0; i < pixels; ++i) {
      const uint8_t* rgb = &colours[(static_cast<size_t>(f) * pixels + i) * 3];
      if (fitted) {
        int& slot = nearest[static_cast<size_t>((rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3)];
        if (slot < 0) slot = nearestIndex(m.palette, rgb[0], rgb[1], rgb[2]);
        frame[i] = static_cast<uint8_t>(slot);
      } else {
        frame[i] = aviNearestIndex(rgb[0], rgb[1], rgb[2]);
      }
      if (m.bit_count == 24) {
        direct.insert(direct.end(), {rgb[2], rgb[1], rgb[0]});
      } else if (m.bit_count == 16) {
        bool f565 = m.compression == PLAT_BI_BITFIELDS;
        auto p = static_cast<uint16_t>(f565 ? (rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | rgb[2] >> 3
                                            : (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3);
        direct.insert(direct.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)});
      }
    }
    if (m.compression == PLAT_BI_RLE8)
      m.frames.push_back(aviEncodeRle8(frame.data(), s.width, s.height, previous.empty() ? nullptr : previous.data()));
    else if (indexed) m.frames.push_back(aviPackRows(frame.data(), s.width, s.height, 1));
    else m.frames.push_back(aviPackRows(direct.data(), s.width, s.height, m.bit_count / 8));
    previous = frame;
    direct.clear();
  }
  if (wave) {
    if (!readWave(wave, m.audio_format, m.audio)) {
      std::fprintf(stderr, "qavi: %s is not a PCM wave file\n", wave);
      return 1;
    }
    // The sound lasts as long as the pictures.
    uint64_t want = uint64_t{m.audio_format.avg_bytes_per_sec} * static_cast<uint64_t>(s.frames) / m.rate;
    want -= want % m.audio_format.block_align;
    m.audio.resize(static_cast<size_t>(want), m.audio_format.bits_per_sample == 8 ? 0x80 : 0);
  }
  if (!platWriteFile(out, aviWrite(m))) {
    std::fprintf(stderr, "qavi: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

int listMovie(const char* path) {
  int result = 0;
  PlatAvi* avi = platAviOpen(path, &result);
  if (!avi) {
    std::fprintf(stderr, "qavi: %s: %s\n", path, platAviResultText(result));
    return 1;
  }
  for (const std::string& l : platAviDescribe(avi)) std::printf("%s\n", l.c_str());
  PlatAviVideoInfo v;
  int r = platAviVideo(avi, &v);
  if (r == PLAT_AVI_OK)
    std::printf("video: %dx%d, %u bits, compression %u, %u frames at %u/%u, buffer %u\n", v.width, v.height,
                v.format.bit_count, v.format.compression, v.frames, v.header.rate, v.header.scale, v.buffer_bytes);
  else std::printf("video: %s\n", platAviResultText(r));
  PlatAviAudioInfo a;
  r = platAviAudio(avi, &a);
  if (r == PLAT_AVI_OK)
    std::printf("audio: %u Hz, %u bits, %u channels, %u samples\n", a.format.samples_per_sec,
                a.format.bits_per_sample, a.format.channels, a.samples);
  else std::printf("audio: %s\n", platAviResultText(r));
  platAviClose(avi);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return listMovie(argv[2]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "make") == 0) return make(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  std::fprintf(stderr, "usage: qavi list FILE.avi | qavi make SOURCE OUT.avi [WAV]\n");
  return 2;
}
