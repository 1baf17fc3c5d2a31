// qimg: PNG art to the engine's image blocks and library palettes, and back.
//   qimg encode [--format 565|555] [--palette own|FILE] [--tag N] [--clamp u|v|uv] IN.png OUT
//   qimg palette [--format 565|555] IN.png OUT      256 colours, one per pixel in row order
//   qimg palette --screen IN.png OUT                  the same as 768 red, green, blue bytes
//   qimg decode [--format 565|555] [--palette FILE] IN OUT.png
//   qimg library [--palette FILE]... OUT.qbd NAME=BLOCK[@N]...
// --format names the screen the colours are kept for (565 by default);
// --palette own makes an 8-bit image with its own palette, a palette file an
// 8-bit image with that shared palette; without it the block is 16-bit. A
// PNG with alpha gets a mask (not with a palette of its own: such an image is
// opaque in the engine). A library packs blocks written by encode under
// their names (at most 31 characters, unique in any letter case) with the
// palette files given, in order; @N names the palette whose colours a
// block's pixels index (palette 0 is the first --palette), and a block
// encoded with a palette file needs one. A screen palette is what the video
// layer loads for the 8-bit modes ("SetPaletteName").
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_file.h"
#include "qImage/qImage.h"
#include "qVideo/qVideo.h"
#include "qimg_png.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: qimg encode [--format 565|555] [--palette own|FILE] [--tag N] [--clamp u|v|uv] IN.png OUT\n"
               "       qimg palette [--format 565|555 | --screen] IN.png OUT\n"
               "       qimg decode [--format 565|555] [--palette FILE] IN OUT.png\n"
               "       qimg library [--palette FILE]... OUT.qbd NAME=BLOCK[@N]...\n");
  return 2;
}

int fail(const std::string& path, const std::string& message) {
  std::fprintf(stderr, "qimg: %s: %s\n", path.c_str(), message.c_str());
  return 1;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = platFopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool readPng(const std::string& path, QimgRgba& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platReadFile(path.c_str(), bytes)) {
    error = "cannot read";
    return false;
  }
  return qimgReadPng(bytes, out, error);
}

// A library palette file: 256 little-endian 5-6-5 colours.
bool readPalette(const std::string& path, std::vector<uint16_t>& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platReadFile(path.c_str(), bytes)) {
    error = "cannot read";
    return false;
  }
  if (bytes.size() != QIMG_LIBRARY_PALETTE_COLOURS * 2) {
    error = "a palette file holds 512 bytes";
    return false;
  }
  QUtlByteReader in(bytes.data(), bytes.size());
  out.resize(QIMG_LIBRARY_PALETTE_COLOURS);
  for (uint16_t& v : out) v = in.get_u16();
  return true;
}

struct Args {
  QimgFormat format = QimgFormat::k565;
  std::string palette;  // "own", a palette file, or empty
  int tag = 0;
  uint16_t hw_flags = 0;
  bool screen = false;  // palette: red, green, blue bytes instead of 5-6-5 words
  std::vector<std::string> files;
};

bool parse(int argc, char** argv, Args& a) {
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--format" && has_value) {
      std::string v = argv[++i];
      if (v != "565" && v != "555") return false;
      a.format = v == "555" ? QimgFormat::k555 : QimgFormat::k565;
    } else if (arg == "--palette" && has_value) {
      a.palette = argv[++i];
    } else if (arg == "--tag" && has_value) {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 0);
      if (*end || v < 0 || v > 255) return false;
      a.tag = static_cast<int>(v);
    } else if (arg == "--clamp" && has_value) {
      std::string v = argv[++i];
      if (v != "u" && v != "v" && v != "uv") return false;
      a.hw_flags = static_cast<uint16_t>((v.find('u') != std::string::npos ? 1 : 0) |
                                         (v.find('v') != std::string::npos ? 2 : 0));
    } else if (arg == "--screen") {
      a.screen = true;
    } else if (arg.starts_with("--")) {
      return false;
    } else {
      a.files.push_back(arg);
    }
  }
  return a.files.size() == 2;
}

int encode(const Args& a) {
  QimgRgba image;
  std::string error;
  if (!readPng(a.files[0], image, error)) return fail(a.files[0], error);
  QimgOptions options;
  options.format = a.format;
  options.tag = static_cast<uint8_t>(a.tag);
  options.hw_flags = a.hw_flags;
  if (a.palette == "own") {
    options.kind = QimgKind::kOwnPalette;
  } else if (!a.palette.empty()) {
    options.kind = QimgKind::kSharedPalette;
    if (!readPalette(a.palette, options.shared_palette, error)) return fail(a.palette, error);
  }
  QimgBlock block;
  if (!qimgEncode(image, options, block, error)) return fail(a.files[0], error);
  if (!writeFile(a.files[1], qimgBlockBytes(block))) return fail(a.files[1], "cannot write");
  return 0;
}

int palette(const Args& a) {
  if (!a.palette.empty()) return usage();
  QimgRgba image;
  std::string error;
  if (!readPng(a.files[0], image, error)) return fail(a.files[0], error);
  std::vector<uint16_t> colours;
  if (!qimgPaletteFromRgba(image, a.format, colours, error)) return fail(a.files[0], error);
  QUtlByteWriter out;
  if (a.screen) {
    for (size_t i = 0; i < colours.size(); ++i)
      for (int c = 0; c < 3; ++c) out.put_u8(i * 4 < image.rgba.size() ? image.rgba[i * 4 + c] : 0);
  } else {
    qimgPutPalette(out, colours);
  }
  if (!writeFile(a.files[1], out.bytes())) return fail(a.files[1], "cannot write");
  return 0;
}

// Reads the block as the engine does on a screen of the chosen format.
int decode(const Args& a) {
  if (a.format == QimgFormat::k555)
    qVidSetPixelFormat(5, 5, 5, 0x7C00, 0x03E0, 0x001F);
  else
    qVidSetPixelFormat(5, 6, 5, 0xF800, 0x07E0, 0x001F);
  std::vector<uint16_t> shared;
  std::string error;
  if (!a.palette.empty()) {
    if (!readPalette(a.palette, shared, error)) return fail(a.palette, error);
    // Library palettes are converted for the screen as they are opened.
    if (a.format == QimgFormat::k555)
      for (uint16_t& v : shared) v = qImgConvert565To555(v);
  }
  FILE* f = platFopen(a.files[0].c_str(), "rb");
  if (!f) return fail(a.files[0], "cannot read");
  QImgImage* image = qImgRead(f);
  std::fclose(f);
  if (!image) return fail(a.files[0], "not an image block, or cut short");
  if (image->flags & QIMG_FLAG_SHARED_PALETTE) image->palette = shared.empty() ? nullptr : shared.data();
  QimgRgba rgba;
  bool ok = qimgDecodeImage(image, a.format, rgba, error);
  if (image->flags & QIMG_FLAG_SHARED_PALETTE) image->palette = nullptr;
  qImgRelease(image);
  if (!ok) return fail(a.files[0], error);
  std::vector<uint8_t> png;
  if (!qimgWritePng(rgba, png, error)) return fail(a.files[1], error);
  if (!writeFile(a.files[1], png)) return fail(a.files[1], "cannot write");
  return 0;
}

bool libraryEntry(const std::string& entry, int palettes, QimgLibraryEntry& out, std::string& error) {
  size_t eq = entry.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "an entry is NAME=BLOCK[@N]";
    return false;
  }
  out.name = entry.substr(0, eq);
  std::string file = entry.substr(eq + 1);
  size_t at = file.rfind('@');
  if (at != std::string::npos) {
    char* end = nullptr;
    long n = std::strtol(file.c_str() + at + 1, &end, 10);
    if (at + 1 == file.size() || *end || n < 0 || n >= palettes) {
      error = "no palette " + file.substr(at + 1);
      return false;
    }
    out.palette = static_cast<int32_t>(n);
    file.resize(at);
  }
  if (out.name.size() >= QIMG_LIBRARY_NAME_BYTES) {
    error = "name longer than 31 characters";
    return false;
  }
  if (!platReadFile(file.c_str(), out.block)) {
    error = file + ": cannot read";
    return false;
  }
  if (out.block.size() < 16) {
    error = file + ": not an image block";
    return false;
  }
  const bool shared = (out.block[0] & QIMG_FLAG_SHARED_PALETTE) && (out.block[12] | out.block[13]) != 0;
  if (shared && out.palette < 0) {
    error = file + ": its pixels index a library palette; name it with @N";
    return false;
  }
  return true;
}

int library(int argc, char** argv) {
  QimgLibrary lib;
  std::vector<std::string> rest;
  std::string error;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--palette" && i + 1 < argc) {
      std::string path = argv[++i];
      lib.palettes.emplace_back();
      if (!readPalette(path, lib.palettes.back(), error)) return fail(path, error);
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      rest.push_back(arg);
    }
  }
  if (rest.size() < 2) return usage();
  for (size_t i = 1; i < rest.size(); ++i) {
    QimgLibraryEntry entry;
    if (!libraryEntry(rest[i], static_cast<int>(lib.palettes.size()), entry, error)) return fail(rest[i], error);
    for (const QimgLibraryEntry& e : lib.entries)
      if (strcasecmp(e.name.c_str(), entry.name.c_str()) == 0) return fail(rest[i], "name given twice");
    lib.entries.push_back(std::move(entry));
  }
  if (!writeFile(rest[0], qimgLibraryBytes(lib))) return fail(rest[0], "cannot write");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  if (std::string(argv[1]) == "library") return library(argc, argv);
  Args a;
  if (!parse(argc, argv, a)) return usage();
  std::string command = argv[1];
  if (a.screen && command != "palette") return usage();
  if (command == "encode") return encode(a);
  if (command == "palette") return palette(a);
  if (command == "decode") return decode(a);
  return usage();
}
