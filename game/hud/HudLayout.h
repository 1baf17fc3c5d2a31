// Reading "hud_v2.qrd": the value shapes of its keys and the display-mode
// blocks ("MR" in mode 6, "HR" in mode 7) that every element reader applies.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct QRdrNode;

// The list that is the value of key, found depth-first below block; null
// when missing or not a list.
QRdrNode* HudFindBlock(QRdrNode* block, const char* key);
// read(block), then, while the display mode names a mode block ("MR" for 6,
// "HR" for 7) found inside the block last read, read(that block).
void HudReadWithModes(QRdrNode* block, int vmode, const std::function<void(QRdrNode*)>& read);
// The mode block's key for a display mode, or null.
const char* HudModeBlockKey(int vmode);

// Each getter leaves its outputs alone and returns false unless the key is
// found with a value of the right shape.
// A list of at least n integers (a position, size, rectangle or colour).
bool HudReadInts(QRdrNode* block, const char* key, int n, int* out);
// x y.
bool HudReadPair(QRdrNode* block, const char* key, int* x, int* y);
// R G B into an RGB word, red in the low byte.
bool HudReadRgb(QRdrNode* block, const char* key, uint32_t* rgb);
// face height weight [width]: the face cut to max_face characters; the
// width only when the list holds it.
struct HudFont {
  std::string face;
  int height = 0;
  int weight = 0;
  int width = 0;
};
bool HudReadFont(QRdrNode* block, const char* key, size_t max_face, HudFont* out);
// A list of at least n numbers, integers or finite floats: the list itself,
// or the value of key.
bool HudListFloats(const QRdrNode* list, int n, float* out);
bool HudReadFloats(QRdrNode* block, const char* key, int n, float* out);
// A name, bare or as the first element of a list, cut to max characters.
bool HudReadName(QRdrNode* block, const char* key, size_t max, std::string* out);

inline uint32_t HudRgb(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xff) | static_cast<uint32_t>(g & 0xff) << 8 | static_cast<uint32_t>(b & 0xff) << 16;
}

// The image named by key (bare or first in a list), loaded for the 2D
// library into *image, whose old image is released; false and nothing
// changes when the key is missing.
struct QImgImage;
bool HudReadImage(QRdrNode* block, const char* key, QImgImage** image);
