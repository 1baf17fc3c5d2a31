// Image records: creation, release, sizes and flags, reading image data
// blocks, clearing masked pixels and resampling.
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "qImage/qImage.h"
#include "qImage/qImgInternal.h"
#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFile.h"
#include "qUtil/qUtlMemory.h"
#include "qVideo/qVideo.h"

namespace {

// 8 x 8, cells two pixels wide and one high; even rows start red, odd green.
constexpr std::array<uint16_t, 64> checkerboard() {
  std::array<uint16_t, 64> p{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) p[y * 8 + x] = (x / 2 + y) % 2 == 0 ? 0xF800 : 0x03E0;
  return p;
}
std::array<uint16_t, 64> g_default_pixels = checkerboard();

// Bit 0x04 is the default image's own; nothing reads it.
QImgImage g_default_image = {64, 8, 8, 0, QIMG_FLAG_16BIT | 0x04, 0, 0, 0, 0, g_default_pixels.data(),
                             nullptr, nullptr, 0.0f, 0, 0, 0, nullptr, 8};

bool fitsInFile(FILE* file, long long bytes) {
  if (bytes < 0 || bytes > INT_MAX) return false;
  long left = qUtlFileBytesLeft(file);
  return left < 0 || bytes <= left;
}

// Reads n bytes into out; true only when all of them came.
bool readBytes(FILE* file, void* out, size_t n) { return std::fread(out, 1, n, file) == n; }

// Reads n little-endian 16-bit values in place.
bool readWords(FILE* file, uint16_t* out, size_t n) {
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  size_t got = std::fread(bytes, 1, n * 2, file);
  // Already in place on a little-endian machine: a reader a word took most of a load.
  if constexpr (std::endian::native != std::endian::little)
    for (size_t i = 0; i < got / 2; ++i) out[i] = static_cast<uint16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
  return got == n * 2;
}

bool screenIs555() {
  int green = 0;
  qVidGetPixelBits(nullptr, &green, nullptr);
  return green == 5;
}

// Nearest-neighbour copy of a width x height block of elem-byte elements
// (rows stride elements apart) to n x n.
void* resampleBlock(const void* in, int elem, int stride, int width, int height, int n) {
  auto* out = static_cast<uint8_t*>(qUtlMalloc(n * n * elem));
  const auto* src = static_cast<const uint8_t*>(in);
  float fx = static_cast<float>(width) / static_cast<float>(n);
  float fy = static_cast<float>(height) / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    int row = static_cast<int>(static_cast<float>(i) * fy);
    for (int j = 0; j < n; ++j) {
      int col = static_cast<int>(static_cast<float>(j) * fx);
      std::memcpy(out + (static_cast<size_t>(i) * n + j) * elem,
                  src + (static_cast<size_t>(row) * stride + col) * elem, elem);
    }
  }
  return out;
}

}  // namespace

// ---- Records ----

QImgImage* qImgNew() {
  auto* image = static_cast<QImgImage*>(qUtlCalloc(1, sizeof(QImgImage)));
  std::lock_guard<std::mutex> hold(qImgState.images_lock);
  qImgState.images.insert(image);
  return image;
}

int qImgFree(QImgImage* image) {
  // The default image is static: freeing it would corrupt the heap.
  if (!image || image == &g_default_image) return 0;
  {
    std::lock_guard<std::mutex> hold(qImgState.images_lock);
    qImgState.images.erase(image);
  }
  if (image->surface && QVidDriverTable.image_surface_free) QVidDriverTable.image_surface_free(image);
  image->surface = nullptr;
  qImgFreeBuffers(image);
  std::memset(image, 0, sizeof *image);
  qUtlFree(image);
  return 0;
}

QImgImage* qImgRelease(QImgImage* image) {
  if (image != &g_default_image) qImgFree(image);
  return nullptr;
}

void qImgFreeBuffers(QImgImage* image) {
  if (!image) return;
  if (image->flags & QIMG_FLAG_OWN_PIXELS) {
    // Every owned block holds at least the image's bytes: a large one may
    // serve the next picture of that size (a page's pictures are read anew
    // for every page).
    const int bytes = qImgByteSize(image);
    if (bytes <= 0 || !qUtlSpareKeep(image->pixels, static_cast<size_t>(bytes))) qUtlFree(image->pixels);
    image->pixels = nullptr;
    image->flags &= static_cast<uint8_t>(~QIMG_FLAG_OWN_PIXELS);
  }
  if (image->flags & QIMG_FLAG_OWN_MASK) {
    qUtlFree(image->mask);
    image->mask = nullptr;
    image->flags &= static_cast<uint8_t>(~QIMG_FLAG_OWN_MASK);
  }
  if ((image->flags & QIMG_FLAG_OWN_PALETTE) && !(image->flags & QIMG_FLAG_SHARED_PALETTE)) {
    qUtlFree(image->palette);
    image->palette = nullptr;
    image->flags &= static_cast<uint8_t>(~QIMG_FLAG_OWN_PALETTE);
  }
}

QImgImage* qImgGetDefaultImage() { return &g_default_image; }

int qImgBytesPerPixel(const QImgImage* image) { return image && (image->flags & QIMG_FLAG_16BIT) ? 2 : 1; }

int qImgByteSize(const QImgImage* image) {
  if (!image) return 0;
  return image->palette_size != 0 ? image->pixel_count : qImgBytesPerPixel(image) * image->pixel_count;
}

void qImgSetSize(QImgImage* image, int width, int height) {
  if (!image) return;
  image->width = static_cast<int16_t>(width);
  image->height = static_cast<int16_t>(height);
  image->row_length = image->width;
  image->pixel_count = image->width * image->height;
}

void qImgSetFlags(QImgImage* image, int flags) {
  if (image) image->flags = static_cast<uint8_t>(flags);
}

void qImgSetTag(QImgImage* image, int tag) {
  if (image) image->tag = static_cast<uint8_t>(tag);
}

void qImgSetPixels(QImgImage* image, void* pixels, uint8_t* mask) {
  if (!image) return;
  image->pixels = pixels;
  image->mask = mask;
  if (mask) image->flags |= QIMG_FLAG_TRANSPARENT;
}

// ---- Image data blocks ----

int qImgReadHeader(FILE* file, QImgImage* image) {
  if (!file || !image) return -1;
  uint8_t bytes[QIMG_HEADER_SIZE];
  if (!readBytes(file, bytes, sizeof bytes)) return -1;
  QUtlByteReader r(bytes, sizeof bytes);
  uint8_t flags = r.get_u8();
  r.skip(3);
  int16_t width = r.get_i16();
  int16_t height = r.get_i16();
  uint8_t tag = r.get_u8();
  r.skip(3);
  int16_t palette_size = r.get_i16();
  uint16_t hw_flags = r.get_u16();
  // Nothing can address an image without pixels, or a negative palette.
  if (!r.ok() || width <= 0 || height <= 0 || palette_size < 0) return -1;
  qImgSetSize(image, width, height);
  image->flags = flags;
  image->tag = tag;
  image->palette_size = palette_size;
  image->hw_flags = hw_flags;
  return 0;
}

int qImgReadData(FILE* file, QImgImage* image, int bytes_per_pixel) {
  if (!file || !image) return -1;
  int own = qImgBytesPerPixel(image);
  int b = bytes_per_pixel == 0 ? own : bytes_per_pixel;
  if (b > own) return 0;
  if (b < own) return -1;
  if (!image->pixels || image->pixel_count <= 0) return -1;

  int size = qImgByteSize(image);
  bool words = b == 2 && image->palette_size == 0;
  if (!(words ? readWords(file, static_cast<uint16_t*>(image->pixels), image->pixel_count)
              : readBytes(file, image->pixels, size)))
    return -1;

  if (image->flags & QIMG_FLAG_MASK_FOLLOWS) {
    if (!fitsInFile(file, image->pixel_count)) return -1;
    if (image->flags & QIMG_FLAG_OWN_MASK) qUtlFree(image->mask);
    image->mask = static_cast<uint8_t*>(qUtlMalloc(image->pixel_count));
    image->flags |= QIMG_FLAG_OWN_MASK;
    if (!readBytes(file, image->mask, image->pixel_count)) return -1;
  }

  if (!(image->flags & QIMG_FLAG_SHARED_PALETTE) && image->palette_size != 0) {
    if (!fitsInFile(file, static_cast<long long>(image->palette_size) * b)) return -1;
    if (image->flags & QIMG_FLAG_OWN_PALETTE) qUtlFree(image->palette);
    // Room for every shade level from the start, zeroed: indices are 8-bit
    // whatever the count, and a shaded lookup may reach any level even of a
    // palette that is never extended.
    int entries = image->palette_size > qImgPaletteEntries() ? image->palette_size : qImgPaletteEntries();
    image->palette = static_cast<uint16_t*>(qUtlCalloc(entries, 2));
    // A palette image read from a file is 8-bit and opaque from here on. Its
    // mask is neither owned nor meaningful any more, so it goes now rather
    // than leak; ownership of the pixels stays with whoever holds it.
    if (image->flags & QIMG_FLAG_OWN_MASK) qUtlFree(image->mask);
    image->mask = nullptr;
    image->flags = static_cast<uint8_t>(QIMG_FLAG_OWN_PALETTE | (image->flags & QIMG_FLAG_OWN_PIXELS));
    bool ok = b == 2 ? readWords(file, image->palette, image->palette_size)
                     : readBytes(file, image->palette, image->palette_size);
    if (!ok) return -1;
  }

  if (b == 2 && !(image->flags & QIMG_FLAG_SHARED_PALETTE)) {
    bool has_palette = image->palette_size != 0 && image->palette;
    if (screenIs555()) {
      uint16_t* v = has_palette ? image->palette : static_cast<uint16_t*>(image->pixels);
      int n = has_palette ? image->palette_size : image->pixel_count;
      for (int i = 0; i < n; ++i) v[i] = qImgConvert565To555(v[i]);
    }
    if (has_palette) image->palette = qImgExtendPalette(image->palette, image->palette_size);
  }
  return 0;
}

QImgImage* qImgRead(FILE* file) {
  if (!file) return nullptr;
  QImgImage* image = qImgNew();
  if (qImgReadHeader(file, image) != 0 || !fitsInFile(file, qImgByteSize(image))) {
    qImgFree(image);
    return nullptr;
  }
  image->pixels = qUtlSpareCalloc(static_cast<size_t>(qImgByteSize(image)));
  image->flags |= QIMG_FLAG_OWN_PIXELS;
  // A block cut anywhere gives no image at all, so the caller takes the
  // default one instead of drawing a half-read record.
  if (qImgReadData(file, image, qImgBytesPerPixel(image)) != 0) {
    qImgFree(image);
    return nullptr;
  }
  return image;
}

// ---- Conversions ----

uint16_t qImgConvert565To555(uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x1F)); }

void qImgClearMaskedPixels(QImgImage* image) {
  if (!image || image->palette_size != 0 || !image->pixels || !image->mask) return;
  int elem = qImgBytesPerPixel(image);
  int stride = image->row_length > 0 ? image->row_length : image->width;
  auto* px = static_cast<uint8_t*>(image->pixels);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (image->mask[y * image->width + x] == 0)
        std::memset(px + (static_cast<size_t>(y) * stride + x) * elem, 0, elem);
}

void qImgResample(QImgImage* image, int n) {
  // The default image is shared by every missing texture: it keeps its size.
  if (!image || image == &g_default_image || !image->pixels || n <= 0 || n > INT16_MAX || image->width <= 0 ||
      image->height <= 0)
    return;
  // Palette images resample their 8-bit indices.
  int elem = image->palette_size != 0 ? 1 : qImgBytesPerPixel(image);
  if (static_cast<long long>(n) * n * elem > INT_MAX) return;
  int stride = image->row_length > 0 ? image->row_length : image->width;
  void* pixels = resampleBlock(image->pixels, elem, stride, image->width, image->height, n);
  void* mask = image->mask ? resampleBlock(image->mask, 1, image->width, image->width, image->height, n) : nullptr;
  uint8_t owned = image->flags & (QIMG_FLAG_OWN_PIXELS | QIMG_FLAG_OWN_MASK);
  image->flags &= static_cast<uint8_t>(~QIMG_FLAG_OWN_MASK);
  image->flags |= QIMG_FLAG_OWN_PIXELS;
  if (owned & QIMG_FLAG_OWN_PIXELS) qUtlFree(image->pixels);
  if (owned & QIMG_FLAG_OWN_MASK) qUtlFree(image->mask);
  image->pixels = pixels;
  image->mask = static_cast<uint8_t*>(mask);
  if (mask) image->flags |= QIMG_FLAG_OWN_MASK;
  qImgSetSize(image, n, n);
}
