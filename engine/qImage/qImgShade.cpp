// Shade sets and the palette table: 32-level blends toward one or two colours
// appended to every palette, so palette textures can be darkened, fogged or
// tinted by indexing further into their palette.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "qImage/qImage.h"
#include "qImage/qImgInternal.h"
#include "qImage/qImgTexture.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

QImgState qImgState;

namespace {

QImgState& g = qImgState;

int clampCount(int count) { return count < 0 ? 0 : count > QIMG_PALETTE_BASE ? QIMG_PALETTE_BASE : count; }

bool sameSet(const QImgShadeSet& a, const QImgShadeSet& b) {
  return a.first_r == b.first_r && a.first_g == b.first_g && a.first_b == b.first_b && a.second_r == b.second_r &&
         a.second_g == b.second_g && a.second_b == b.second_b && a.first_weight == b.first_weight &&
         a.second_weight == b.second_weight;
}

// Packing one colour takes the video lock, and a palette's levels are 8192
// colours. A pixel is its three channels' bits side by side, so each
// channel's 256 values are packed once for a pixel format (per thread: images
// load off the main thread too).
struct ChannelTables {
  int format[6] = {-1, -1, -1, -1, -1, -1};  // the bits and shifts they were packed for
  uint16_t packed[3][256] = {};
};

const ChannelTables& channelTables() {
  thread_local ChannelTables t;
  int format[6];
  qVidGetPixelBits(&format[0], &format[1], &format[2]);
  qVidGetPixelShifts(&format[3], &format[4], &format[5]);
  if (std::memcmp(format, t.format, sizeof format) != 0) {
    std::memcpy(t.format, format, sizeof format);
    for (int v = 0; v < 256; ++v) {
      t.packed[0][v] = static_cast<uint16_t>(qVidPackColor(v, 0, 0));
      t.packed[1][v] = static_cast<uint16_t>(qVidPackColor(0, v, 0));
      t.packed[2][v] = static_cast<uint16_t>(qVidPackColor(0, 0, v));
    }
  }
  return t;
}

// A colour's channels as the pixel format lays them out: 5 bits of red, 5 or
// 6 of green, 5 of blue.
struct Channels {
  uint32_t red, green, blue;
};

Channels channelsOf(uint32_t v, bool is555) {
  return is555 ? Channels{(v >> 10) & 31, (v >> 5) & 31, v & 31} : Channels{v >> 11, (v >> 5) & 63, v & 31};
}

// Each channel blends on its own and holds at most 64 values: blending those
// once each costs less than blending all three of 256 colours. A level is
// each channel's values blended and packed, and a colour's shade is its three
// channels' entries side by side.
struct ShadeLevel {
  uint16_t red[32], green[64], blue[32];
};

void blendLevel(const QImgShadeSet& set, int level, const ChannelTables& tables, ShadeLevel& out) {
  const float t = static_cast<float>(level) * 0.032258064f;
  const float s = 1.0f - t;
  const bool is555 = tables.format[1] == 5;
  // As qVidPackColorFloat holds a channel: a float outside int's range (or
  // NaN) has no integer value.
  auto channel = [](float v) { return v >= 0.0f ? static_cast<int>(std::min(v, 255.0f) + 0.5f) : 0; };
  const float first[3] = {set.first_r, set.first_g, set.first_b};
  const float second[3] = {set.second_r, set.second_g, set.second_b};
  auto blend = [&](int k, float c) {
    c = c + set.first_weight * s * (first[k] - c) + set.second_weight * t * (second[k] - c);
    return tables.packed[k][channel(c * 255.0f)];
  };
  for (uint32_t r = 0; r < 32; ++r)
    out.red[r] = blend(0, is555 ? static_cast<float>(r << 10) / (31.0f * 1024.0f)
                                : static_cast<float>(r << 11) / (31.0f * 2048.0f));
  for (uint32_t g = 0; g < (is555 ? 32u : 64u); ++g)
    out.green[g] =
        blend(1, is555 ? static_cast<float>(g << 5) / (31.0f * 32.0f) : static_cast<float>(g << 5) / (63.0f * 32.0f));
  for (uint32_t b = 0; b < 32; ++b) out.blue[b] = blend(2, static_cast<float>(b) / 31.0f);
}

void shadeColours(const ShadeLevel& level, bool is555, const uint16_t* colours, int count, uint16_t* out) {
  for (int i = 0; i < count; ++i) {
    const Channels c = channelsOf(colours[i], is555);
    out[i] = level.red[c.red] | level.green[c.green] | level.blue[c.blue];
  }
}

// A set's levels are the same for every palette it shades: the last few
// sets' are kept (per thread, with the pixel format they were packed for)
// rather than blended again for each palette, in the thread's own storage.
struct SetLevels {
  QImgShadeSet set;
  int format[6];
  ShadeLevel levels[QIMG_SHADE_LEVELS];
};
constexpr int kKeptSets = 4;

const ShadeLevel* setLevels(const QImgShadeSet& set, const ChannelTables& tables) {
  thread_local SetLevels kept[kKeptSets];
  thread_local int filled = 0, next = 0;
  for (int i = 0; i < filled; ++i)
    if (std::memcmp(&kept[i].set, &set, sizeof set) == 0 &&
        std::memcmp(kept[i].format, tables.format, sizeof tables.format) == 0)
      return kept[i].levels;
  SetLevels& k = kept[next];
  next = (next + 1) % kKeptSets;
  filled = std::max(filled, next == 0 ? kKeptSets : next);
  k.set = set;
  std::memcpy(k.format, tables.format, sizeof k.format);
  for (int l = 0; l < QIMG_SHADE_LEVELS; ++l) blendLevel(set, l, tables, k.levels[l]);
  return k.levels;
}

// The levels of sets first..last - 1, from the first count base colours.
void fillLevels(uint16_t* palette, int count, size_t first, size_t last) {
  const ChannelTables& tables = channelTables();
  const bool is555 = tables.format[1] == 5;
  for (size_t s = first; s < last; ++s) {
    const ShadeLevel* levels = setLevels(g.sets[s], tables);
    for (int l = 0; l < QIMG_SHADE_LEVELS; ++l)
      shadeColours(levels[l], is555, palette, count,
                   palette + QIMG_PALETTE_BASE + (s * QIMG_SHADE_LEVELS + l) * QIMG_PALETTE_BASE);
  }
}

// A palette that already holds every older set's levels, grown by the newest
// set's: one reallocation, so the buffer may move.
uint16_t* growByNewestSet(uint16_t* palette, int count) {
  palette = static_cast<uint16_t*>(qUtlRealloc(palette, qImgPaletteEntries() * 2));
  fillLevels(palette, clampCount(count), g.sets.size() - 1, g.sets.size());
  return palette;
}

}  // namespace

int qImgPaletteEntries() { return QIMG_PALETTE_BASE + QIMG_SHADE_SET_SIZE * static_cast<int>(g.sets.size()); }

void qImgShadePalette(const QImgShadeSet* set, const uint16_t* colours, int count, int level, uint16_t* out) {
  if (!set || !colours || !out) return;
  const ChannelTables& tables = channelTables();
  const bool is555 = tables.format[1] == 5;
  ShadeLevel shade;
  blendLevel(*set, level, tables, shade);
  shadeColours(shade, is555, colours, count, out);
}

int qImgFindShadeSetExact(const QImgShadeSet* set) {
  if (!set) return -1;
  for (size_t i = 0; i < g.sets.size(); ++i)
    if (sameSet(g.sets[i], *set)) return static_cast<int>(i);
  return -1;
}

uint16_t* qImgExtendPalette(uint16_t* palette, int count) {
  if (!palette || g.sets.empty()) return palette;
  palette = static_cast<uint16_t*>(qUtlRealloc(palette, qImgPaletteEntries() * 2));
  fillLevels(palette, clampCount(count), 0, g.sets.size());
  return palette;
}

int qImgAddShadeSet(const QImgShadeSet* set) {
  if (!set) return -1;
  int found = qImgFindShadeSetExact(set);
  if (found >= 0) return found;
  // Palette buffers are sized in int bytes; past that no allocation can
  // succeed anyway.
  if ((QIMG_PALETTE_BASE + QIMG_SHADE_SET_SIZE * (static_cast<long long>(g.sets.size()) + 1)) * 2 > INT_MAX)
    qUtlOutOfMemory();
  g.sets.push_back(*set);
  const int index = static_cast<int>(g.sets.size()) - 1;

  // Each library palette grows once, where it is; the addresses it had are
  // only compared afterwards, never read.
  std::unordered_map<uintptr_t, uint16_t*> moved;
  for (uint16_t*& palette : g.palettes) {
    const auto old = reinterpret_cast<uintptr_t>(palette);
    palette = growByNewestSet(palette, QIMG_PALETTE_BASE);
    moved[old] = palette;
  }

  std::lock_guard<std::mutex> hold(g.images_lock);
  std::unordered_set<QImgImage*> users(g.images);
  // Table entries made outside qImgNew are users too.
  for (int i = 0; i < qImgTextureCount && i < QIMG_MAX_TEXTURES; ++i)
    if (qImgTextureTable[i].image) users.insert(qImgTextureTable[i].image);
  for (QImgImage* image : users) {
    if (!image->palette) continue;
    auto to = moved.find(reinterpret_cast<uintptr_t>(image->palette));
    if (to != moved.end()) {
      image->palette = to->second;
      continue;
    }
    // Only a buffer the image owns can move; a borrowed one is left alone.
    if (image->palette_size == 0 || (image->flags & QIMG_FLAG_SHARED_PALETTE) ||
        !(image->flags & QIMG_FLAG_OWN_PALETTE))
      continue;
    image->palette = growByNewestSet(image->palette, image->palette_size);
  }
  return index;
}

int qImgFindShadeSet(const float* rgb) {
  if (!rgb) return -1;
  QImgShadeSet set{0.0f, 0.0f, 0.0f, rgb[0], rgb[1], rgb[2], 0.0f, 1.0f};
  return qImgFindShadeSetExact(&set);
}

int qImgGetShadeSetCount() { return static_cast<int>(g.sets.size()); }

const QImgShadeSet* qImgGetShadeSet(int index) {
  return index >= 0 && index < static_cast<int>(g.sets.size()) ? &g.sets[index] : nullptr;
}

// ---- The palette table ----

int qImgAddLibraryPalette(uint16_t* palette) {
  if (!palette) return -1;
  // Every palette in the table carries every set's levels: adding a set
  // grows only by the new one.
  g.palettes.push_back(qImgExtendPalette(palette, QIMG_PALETTE_BASE));
  return static_cast<int>(g.palettes.size()) - 1;
}

uint16_t* qImgGetLibraryPalette(int index) {
  return index >= 0 && index < static_cast<int>(g.palettes.size()) ? g.palettes[index] : nullptr;
}

int qImgGetLibraryPaletteCount() { return static_cast<int>(g.palettes.size()); }

void qImgFreePalettes() {
  // Fonts and 2D art found in the libraries outlive the table: each keeps a
  // copy of its palette, its own from now on.
  const int entries = qImgPaletteEntries();
  std::unordered_set<uintptr_t> table;
  for (uint16_t* p : g.palettes) table.insert(reinterpret_cast<uintptr_t>(p));
  {
    std::lock_guard<std::mutex> hold(g.images_lock);
    std::unordered_set<QImgImage*> users(g.images);
    for (int i = 0; i < qImgTextureCount && i < QIMG_MAX_TEXTURES; ++i)
      if (qImgTextureTable[i].image) users.insert(qImgTextureTable[i].image);
    for (QImgImage* image : users) {
      if (!image->palette || !table.count(reinterpret_cast<uintptr_t>(image->palette))) continue;
      auto* copy = static_cast<uint16_t*>(qUtlMalloc(entries * 2));
      std::memcpy(copy, image->palette, static_cast<size_t>(entries) * 2);
      image->palette = copy;
      image->flags = static_cast<uint8_t>((image->flags & ~QIMG_FLAG_SHARED_PALETTE) | QIMG_FLAG_OWN_PALETTE);
    }
  }
  for (uint16_t* p : g.palettes) qUtlFree(p);
  g.palettes.clear();
  g.sets.clear();
  // Every library reads its palettes into the table again when next opened.
  for (auto& library : g.texture_libraries) library->palette_base = -1;
  for (auto& library : g.image_libraries) library->palette_base = -1;
}
