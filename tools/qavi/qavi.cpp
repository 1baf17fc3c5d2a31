// qavi: movies for the demo and a movie's listing.
//   qavi list FILE.avi                  headers, chunks and streams
//   qavi make SOURCE OUT.avi [WAV]      the movie a source file describes
// A source holds one setting a line ('#' starts a comment):
//   size W H | fps N | frames N | scene NAME | image FILE.png
//   format rle8 | rgb8 | rgb16 | bitfields16 | rgb24
// Frames are drawn by the named scene over the image (when given), in the
// movies' one palette and run-length encoded unless another format is named.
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
  std::string scene = "plain", image, format = "rle8";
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

// A scene's colour at (x, y) of frame f of n, over the background colour.
void sceneColour(const std::string& scene, int x, int y, int w, int h, int f, int n, uint8_t rgb[3]) {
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
    // A carrier's deck sliding under a horizon as a dot of a jet climbs.
    int horizon = h / 2;
    int jet_x = static_cast<int>(t * w), jet_y = horizon - static_cast<int>(t * h / 3);
    bool jet = std::abs(x - jet_x) < 4 && std::abs(y - jet_y) < 2;
    if (jet) rgb[0] = rgb[1] = rgb[2] = 255;
    else if (y < horizon) rgb[0] = 40, rgb[1] = static_cast<uint8_t>(80 + y * 80 / h), rgb[2] = 200;
    else rgb[0] = 10, rgb[1] = 40, rgb[2] = static_cast<uint8_t>(((x + f * 4) / 16 + y / 8) % 2 ? 120 : 90);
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
  if (indexed) m.palette = aviMoviePalette();
  std::vector<uint8_t> frame(static_cast<size_t>(s.width * s.height)), previous, direct;
  for (int f = 0; f < s.frames; ++f) {
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        uint8_t rgb[3];
        sceneColour(s.scene, x, y, s.width, s.height, f, s.frames, rgb);
        if (image.width > 0 && x < image.width && y < image.height) {
          const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
          if (p[3] > 127) rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
        }
        frame[static_cast<size_t>(y * s.width + x)] = aviNearestIndex(rgb[0], rgb[1], rgb[2]);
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
