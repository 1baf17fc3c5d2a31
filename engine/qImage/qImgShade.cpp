// Shade sets and the palette table: 32-level blends toward one or two colours
// appended to every palette, so palette textures can be darkened, fogged or
// tinted by indexing further into their palette.
#include <cstring>
#include <vector>

#include "qImage/qImage.h"
#include "qImage/qImgTexture.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

namespace {

std::vector<QImgShadeSet> g_sets;
std::vector<uint16_t*> g_palettes;
// Library palettes replaced by a grown copy. Images outside the texture table
// (fonts, 2D screens) may still point at them, so they live until the table
// is emptied.
std::vector<uint16_t*> g_retired;

int paletteEntries() { return QIMG_PALETTE_BASE + QIMG_SHADE_SET_SIZE * static_cast<int>(g_sets.size()); }

int clampCount(int count) { return count < 0 ? 0 : count > QIMG_PALETTE_BASE ? QIMG_PALETTE_BASE : count; }

// Every level of every set, from the first count base colours.
void fillLevels(uint16_t* palette, int count) {
  for (size_t s = 0; s < g_sets.size(); ++s)
    for (int l = 0; l < QIMG_SHADE_LEVELS; ++l)
      qImgShadePalette(&g_sets[s], palette, count, l,
                       palette + QIMG_PALETTE_BASE + (s * QIMG_SHADE_LEVELS + l) * QIMG_PALETTE_BASE);
}

bool sameSet(const QImgShadeSet& a, const QImgShadeSet& b) {
  return a.first_r == b.first_r && a.first_g == b.first_g && a.first_b == b.first_b && a.second_r == b.second_r &&
         a.second_g == b.second_g && a.second_b == b.second_b && a.first_weight == b.first_weight &&
         a.second_weight == b.second_weight;
}

}  // namespace

void qImgShadePalette(const QImgShadeSet* set, const uint16_t* colours, int count, int level, uint16_t* out) {
  if (!set || !colours || !out) return;
  const float t = static_cast<float>(level) * 0.032258064f;
  const float s = 1.0f - t;
  int green = 0;
  qVidGetPixelBits(nullptr, &green, nullptr);
  const bool is555 = green == 5;
  const float first[3] = {set->first_r, set->first_g, set->first_b};
  const float second[3] = {set->second_r, set->second_g, set->second_b};
  for (int i = 0; i < count; ++i) {
    uint32_t v = colours[i];
    float c[3];
    if (is555) {
      c[0] = static_cast<float>(v & 0x7C00) / (31.0f * 1024.0f);
      c[1] = static_cast<float>(v & 0x03E0) / (31.0f * 32.0f);
    } else {
      c[0] = static_cast<float>(v & 0xF800) / (31.0f * 2048.0f);
      c[1] = static_cast<float>(v & 0x07E0) / (63.0f * 32.0f);
    }
    c[2] = static_cast<float>(v & 0x1F) / 31.0f;
    for (int k = 0; k < 3; ++k)
      c[k] = c[k] + set->first_weight * s * (first[k] - c[k]) + set->second_weight * t * (second[k] - c[k]);
    Vec3 rgb{c[0] * 255.0f, c[1] * 255.0f, c[2] * 255.0f};
    out[i] = static_cast<uint16_t>(qVidPackColorFloat(&rgb));
  }
}

int qImgFindShadeSetExact(const QImgShadeSet* set) {
  if (!set) return -1;
  for (size_t i = 0; i < g_sets.size(); ++i)
    if (sameSet(g_sets[i], *set)) return static_cast<int>(i);
  return -1;
}

uint16_t* qImgExtendPalette(uint16_t* palette, int count) {
  if (!palette || g_sets.empty()) return palette;
  palette = static_cast<uint16_t*>(qUtlRealloc(palette, paletteEntries() * 2));
  fillLevels(palette, clampCount(count));
  return palette;
}

int qImgAddShadeSet(const QImgShadeSet* set) {
  if (!set) return -1;
  int found = qImgFindShadeSetExact(set);
  if (found >= 0) return found;
  g_sets.push_back(*set);
  const int index = static_cast<int>(g_sets.size()) - 1;

  // Every level is recomputed, not only the new set's: a palette that was
  // never extended (an 8-bit one) would otherwise keep unset levels.
  for (int i = 0; i < qImgTextureCount && i < QIMG_MAX_TEXTURES; ++i) {
    QImgImage* image = qImgTextureTable[i].image;
    // Only a buffer the image owns can move; a borrowed one is left alone.
    if (!image || image->palette_size == 0 || (image->flags & QIMG_FLAG_SHARED_PALETTE) || !image->palette ||
        !(image->flags & QIMG_FLAG_OWN_PALETTE))
      continue;
    image->palette = qImgExtendPalette(image->palette, image->palette_size);
  }

  for (uint16_t*& palette : g_palettes) {
    auto* grown = static_cast<uint16_t*>(qUtlMalloc(paletteEntries() * 2));
    std::memcpy(grown, palette, QIMG_PALETTE_BASE * 2);
    fillLevels(grown, QIMG_PALETTE_BASE);
    for (int i = 0; i < qImgTextureCount && i < QIMG_MAX_TEXTURES; ++i) {
      QImgImage* image = qImgTextureTable[i].image;
      if (image && image->palette == palette) image->palette = grown;
    }
    g_retired.push_back(palette);
    palette = grown;
  }
  return index;
}

int qImgFindShadeSet(const float* rgb) {
  if (!rgb) return -1;
  QImgShadeSet set{0.0f, 0.0f, 0.0f, rgb[0], rgb[1], rgb[2], 0.0f, 1.0f};
  return qImgFindShadeSetExact(&set);
}

int qImgGetShadeSetCount() { return static_cast<int>(g_sets.size()); }

const QImgShadeSet* qImgGetShadeSet(int index) {
  return index >= 0 && index < static_cast<int>(g_sets.size()) ? &g_sets[index] : nullptr;
}

// ---- The palette table ----

int qImgAddLibraryPalette(uint16_t* palette) {
  g_palettes.push_back(palette);
  return static_cast<int>(g_palettes.size()) - 1;
}

uint16_t* qImgGetLibraryPalette(int index) {
  return index >= 0 && index < static_cast<int>(g_palettes.size()) ? g_palettes[index] : nullptr;
}

int qImgGetLibraryPaletteCount() { return static_cast<int>(g_palettes.size()); }

void qImgFreePalettes() {
  for (uint16_t* p : g_palettes) qUtlFree(p);
  for (uint16_t* p : g_retired) qUtlFree(p);
  g_palettes.clear();
  g_retired.clear();
  g_sets.clear();
}
