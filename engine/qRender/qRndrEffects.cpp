// The full-screen effects on the buffer the video layer locked last: tint,
// sine waves, noise, the radial ripple, blur, the green filter and the
// particle lines; and the palette shade the 8-bit texture spans read.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "qRender/qRndrInternal.h"
#include "qRender/qRndrLine.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlRandom.h"

namespace {

QRndrEffects& F = qRndrState.fx;

// Random bytes per back-buffer column: enough for a row of noise to start
// anywhere in a stretch 25 rows long.
constexpr int kRandomPerColumn = 25;

// Pixels of a target area, left and top inclusive, right and bottom exclusive.
struct Area {
  int64_t left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};

QVidRect rectOr(const QVidRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return rect ? *rect : QVidRect{left, top, right, bottom};
}

// The rectangle cut to the target, with its right and bottom edges
// exclusive (add 1 to an inclusive edge before).
Area clampArea(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return Area{std::max<int64_t>(left, 0), std::max<int64_t>(top, 0), std::min<int64_t>(right, F.width),
              std::min<int64_t>(bottom, F.height)};
}

uint16_t* targetAt(int64_t x, int64_t y) { return F.pixels + y * F.row_length + x; }
uint16_t* copyAt(int64_t x, int64_t y) { return F.copy + y * F.width + x; }

// The copy buffer holds the whole target; it grows when a target larger
// than the back buffer is set (a screen's own buffer, a test).
bool ensureCopy() {
  int64_t need = int64_t{F.width} * F.height;
  if (need <= F.copy_size) return F.copy != nullptr || need == 0;
  if (need * 2 > INT32_MAX) return false;
  F.copy = static_cast<uint16_t*>(qUtlRealloc(F.copy, static_cast<int>(need * 2)));
  F.copy_size = static_cast<int32_t>(need);
  return true;
}

struct Masks {
  uint32_t red, green, blue;
};
Masks formatMasks() {
  return qRndrIs555() ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xF800, 0x07E0, 0x001F};
}

void freeBuffers() {
  qUtlFree(F.copy);
  qUtlFree(F.random);
  F.copy = nullptr;
  F.random = nullptr;
  F.copy_size = F.random_size = 0;
}

// ---- Waves ----

// The shift of wave line i: trunc(amplitude x sin(phase + i / period)).
int64_t waveShift(int amplitude, int period, int phase, int64_t i) {
  float angle = static_cast<float>(phase) + static_cast<float>(i) / static_cast<float>(period);
  return qRndrTruncate(static_cast<float>(amplitude) * std::sin(angle));
}

// Moves a line of pixels `stride` apart by t places toward its start (t > 0:
// places lo .. end - t - 1 take the pixel t further on) or by -t toward its
// end (t < 0: places last down to lo - t + 1 take the pixel -t before).
void shiftLine(uint16_t* p, int64_t stride, int64_t lo, int64_t end, int64_t last, int64_t t) {
  if (t > 0) {
    for (int64_t i = lo; i <= end - t - 1; ++i) p[i * stride] = p[(i + t) * stride];
  } else if (t < 0) {
    for (int64_t i = last; i >= lo - t + 1; --i) p[i * stride] = p[(i + t) * stride];
  }
}

// Columns move up for a positive shift, rows left for a negative one. Line
// first + j (a column from left, a row from top) belongs to wave line j mod
// period; each moves on its own.
void wave(int amplitude, int period, int phase, const QVidRect* rect, bool columns) {
  if (period <= 0) return;
  QRNDR_LOCK();
  if (!F.pixels) return;
  const QVidRect r = rectOr(rect, 0, 0, F.width - 1, F.height - 1);
  const int64_t first = columns ? r.left : r.top;
  const int64_t lines = std::min<int64_t>(columns ? r.right : r.bottom, columns ? F.width : F.height);
  const int64_t size = columns ? F.height : F.width;
  const int64_t lo = std::max(columns ? r.top : r.left, 0);
  const int64_t along = columns ? r.bottom : r.right;
  // A move toward the start reads up to along - 1; one toward the end writes along itself.
  const int64_t end = std::min(along, size), last = std::min(along, size - 1);
  const int64_t stride = columns ? F.row_length : 1, line_step = columns ? 1 : F.row_length;
  for (int64_t line = std::max<int64_t>(first, 0); line < lines; ++line) {
    const int64_t s = waveShift(amplitude, period, phase, (line - first) % period);
    shiftLine(F.pixels + line * line_step, stride, lo, end, last, columns ? s : -s);
  }
}

// ---- Ripple ----

struct Ripple {
  int64_t cx, cy, inner, outer;
  float amplitude, wavelength, phase;
  // d(r) and 1 / r for r from r_lo on; radii past the table are computed
  // as they come, with the same arithmetic.
  int64_t r_lo;
  std::vector<float> d, inv;

  float displacement(int64_t r) const {
    return amplitude * std::sin(static_cast<float>(r) / wavelength + phase);
  }
  void table(int64_t r_hi) {
    for (int64_t r = r_lo; r <= r_hi; ++r) {
      d.push_back(displacement(r));
      inv.push_back(1.0f / static_cast<float>(r));
    }
  }
  // The source offset of destination offset (x, y); itself outside the ring.
  void source(int64_t x, int64_t y, int64_t* sx, int64_t* sy) const {
    *sx = x;
    *sy = y;
    if (x <= -outer || x >= outer || y <= -outer || y >= outer) return;
    const int64_t q = x * x + y * y;
    if (q >= outer * outer || q <= inner * inner) return;
    // The square root's approximation: the float's exponent halved. It is
    // never below the true root, so no ring pixel moves further than d(r).
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(q));
    int64_t r = static_cast<int64_t>(std::bit_cast<float>((bits >> 1) + 0x1FC00000u));
    r = std::clamp(r, r_lo, outer);
    size_t i = static_cast<size_t>(r - r_lo);
    float k = i < d.size() ? d[i] * inv[i] : displacement(r) * (1.0f / static_cast<float>(r));
    *sx = x + qRndrTruncate(k * static_cast<float>(x));
    *sy = y + qRndrTruncate(k * static_cast<float>(y));
  }
};

void ripplePixel(int64_t dx, int64_t dy, int64_t sx, int64_t sy) {
  const QVidRect& b = F.ripple_bounds;
  int64_t tx = F.ripple_cx + dx, ty = F.ripple_cy + dy, fx = F.ripple_cx + sx, fy = F.ripple_cy + sy;
  if (tx < b.left || tx >= b.right || ty < b.top || ty >= b.bottom) return;
  if (fx < b.left || fx >= b.right || fy < b.top || fy >= b.bottom) return;
  *copyAt(tx, ty) = *targetAt(fx, fy);
}

// ---- Blur ----

// One pass over the area from src to dst (rows `stride` pixels apart in
// each): every pixel averaged with its neighbours along the pass, except
// the area's first and last line along it, which have none inside.
template <bool kHorizontal>
void blurPass(const uint16_t* src, int64_t src_stride, uint16_t* dst, int64_t dst_stride, const Area& a) {
  const Masks m = formatMasks();
  auto average = [&](uint32_t p, uint32_t c, uint32_t n) {
    uint32_t out = 0;
    for (uint32_t mask : {m.red, m.green, m.blue}) out |= (((p & mask) + 2 * (c & mask) + (n & mask)) >> 2) & mask;
    return static_cast<uint16_t>(out);
  };
  for (int64_t y = a.top; y < a.bottom; ++y) {
    const uint16_t* in = src + y * src_stride;
    uint16_t* out = dst + y * dst_stride;
    const bool edge_row = !kHorizontal && (y == a.top || y == a.bottom - 1);
    for (int64_t x = a.left; x < a.right; ++x) {
      if (edge_row || (kHorizontal && (x == a.left || x == a.right - 1))) {
        out[x] = in[x];
      } else if (kHorizontal) {
        out[x] = average(in[x - 1], in[x], in[x + 1]);
      } else {
        out[x] = average(in[x - src_stride], in[x], in[x + src_stride]);
      }
    }
  }
}

void copyBack(const Area& a) {
  for (int64_t y = a.top; y < a.bottom; ++y)
    std::memcpy(targetAt(a.left, y), copyAt(a.left, y), static_cast<size_t>(a.right - a.left) * 2);
}

// The area of a blur: the rectangle (default the whole target) on the target.
bool blurArea(const QVidRect* rect, Area* a) {
  if (!F.pixels || !ensureCopy()) return false;
  QVidRect r = rectOr(rect, 0, 0, F.width, F.height);
  *a = clampArea(r.left, r.top, r.right, r.bottom);
  return !a->empty();
}

template <bool kHorizontal>
void blurOnce(const QVidRect* rect) {
  QRNDR_LOCK();
  Area a;
  if (!blurArea(rect, &a)) return;
  blurPass<kHorizontal>(F.pixels, F.row_length, F.copy, F.width, a);
  copyBack(a);
}

// ---- Thick lines ----

// An alpha 0..1 as 8.16 fixed point on the 0..255 scale, held where every
// weight is long saturated so that steps times a line's length stay in range.
int64_t alphaFixed(double alpha) {
  double v = alpha * 255.0 * 65536.0;
  if (!(v == v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -1e9, 1e9));
}

template <bool k555>
void blendPoint(uint16_t* pixel, uint32_t colour, int64_t weight) {
  if (weight <= kRndrAlphaNone<k555>) return;
  if (weight >= kRndrAlphaFull) *pixel = static_cast<uint16_t>(colour);
  else *pixel = qRndrBlendPixel<k555>(colour, *pixel, static_cast<int32_t>(weight));
}

template <bool k555>
void thickLine(const Area& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour, float alpha_end,
               float alpha_start, int64_t width) {
  // The ends stay far enough inside for the whole stack to fit.
  const QRndrBox box{clip.left + width, clip.top + width, clip.right - width, clip.bottom - width};
  if (!qRndrClipToBox(&x0, &y0, &x1, &y1, box)) return;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const bool x_major = std::abs(dx) > std::abs(dy);
  const int64_t steps = x_major ? std::abs(dx) : std::abs(dy);
  const int64_t stack = (x_major ? dy : dx) < 0 ? -1 : 1;
  const int64_t start = alphaFixed(alpha_start);
  const int64_t step = alphaFixed((static_cast<double>(alpha_end) - alpha_start) / static_cast<double>(steps + 1));
  qRndrWalkLine(x0, y0, x1, y1, box, [&](int64_t k, int64_t x, int64_t y) {
    const int64_t weight = std::clamp<int64_t>((start + k * step) >> 16, 0, 255);
    for (int64_t j = 0; j < width; ++j) {
      int64_t px = x_major ? x : x + j * stack, py = x_major ? y + j * stack : y;
      if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) continue;
      blendPoint<k555>(targetAt(px, py), colour, weight);
    }
  });
}

int32_t toInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// ---- Buffers and target ----

void qRndrEffectsReset() {
  QRNDR_LOCK();
  freeBuffers();
  std::memset(&F, 0, sizeof F);
  F.shade_index = -1;
  F.shade_set = -1;
}

void qRndrEffectsAlloc() {
  QVidSize back = qVidGetBackSize();
  QRNDR_LOCK();
  freeBuffers();
  int64_t w = std::max<int64_t>(std::max(back.width, 0), F.width);
  int64_t h = std::max<int64_t>(std::max(back.height, 0), F.height);
  if (w * kRandomPerColumn <= INT32_MAX && w > 0) {
    F.random_size = static_cast<int32_t>(w * kRandomPerColumn);
    F.random = static_cast<uint8_t*>(qUtlMalloc(F.random_size));
    for (int32_t i = 0; i < F.random_size; ++i) F.random[i] = static_cast<uint8_t>(qUtlRand() & 0xFF);
  }
  if (w * h > 0 && w * h * 2 <= INT32_MAX) {
    F.copy_size = static_cast<int32_t>(w * h);
    F.copy = static_cast<uint16_t*>(qUtlMalloc(F.copy_size * 2));
  }
  F.pixels = nullptr;
  F.width = F.height = F.pitch = F.row_length = 0;
}

void qRndrEffectsFree() {
  QRNDR_LOCK();
  freeBuffers();
}

void qRndrSetEffectTarget(uint16_t* pixels, int width, int height, int pitch) {
  QRNDR_LOCK();
  F.pixels = pixels;
  F.pitch = pitch;
  F.row_length = pitch > 0 ? pitch / 2 : 0;
  // Nothing is drawn past the row a pitch holds.
  F.width = pixels ? std::clamp(width, 0, F.row_length) : 0;
  F.height = pixels ? std::max(height, 0) : 0;
}

// ---- Tint ----

void qRndrSetTint(uint32_t colour, const QVidRect* rect, double amount) {
  if (!(amount > 0.0)) amount = 0.0;
  if (amount > 1.0) amount = 1.0;
  QVidRect r;
  {
    QRNDR_LOCK();
    r = rectOr(rect, 0, 0, F.width - 1, F.height);
    if (!qVidHardwareMode) {
      F.tint_rect = r;
      F.tint_colour = static_cast<uint16_t>(colour);
      F.tint_amount = amount;
      F.tint_pending = 1;
      return;
    }
  }
  // The quad's right edge is exclusive.
  QVidRect quad{r.left, r.top, toInt32(int64_t{r.right} + 1), r.bottom};
  qVidSetTint(colour, &quad, amount);
}

void qRndrApplyTint() {
  QRNDR_LOCK();
  if (!F.tint_pending || !F.pixels) return;
  const QVidRect& r = F.tint_rect;
  const Area a = clampArea(r.left, r.top, int64_t{r.right} + 1, r.bottom);
  if (a.empty()) return;
  const uint32_t h = static_cast<uint32_t>(F.tint_amount * 32.0);
  const uint32_t c = static_cast<uint32_t>((1.0 - F.tint_amount) * 32.0);
  const Masks m = formatMasks();
  // Each channel in its own field: trunc(T x h / 32) + trunc(P x c / 32).
  uint32_t tint = 0;
  for (uint32_t mask : {m.red, m.green, m.blue}) tint |= ((F.tint_colour & mask) * h >> 5) & mask;
  for (int64_t y = a.top; y < a.bottom; ++y) {
    uint16_t* p = targetAt(0, y);
    for (int64_t x = a.left; x < a.right; ++x) {
      uint32_t v = p[x];
      uint32_t keep = (((v & m.red) * c >> 5) & m.red) + (((v & m.green) * c >> 5) & m.green) +
                      (((v & m.blue) * c >> 5) & m.blue);
      p[x] = static_cast<uint16_t>(tint + keep);
    }
  }
}

// ---- Waves ----

void qRndrWaveColumns(int amplitude, int period, int phase, const QVidRect* rect) {
  wave(amplitude, period, phase, rect, true);
}

void qRndrWaveRows(int amplitude, int period, int phase, const QVidRect* rect) {
  wave(amplitude, period, phase, rect, false);
}

// ---- Noise ----

void qRndrNoise(const QVidRect* rect, uint32_t colour1, double density, uint32_t colour2, uint32_t colour3) {
  QRNDR_LOCK();
  if (!F.pixels || !F.random || F.random_size <= 0) return;
  const QVidRect r = rectOr(rect, 0, 0, F.width - 1, F.height - 1);
  const Area a = clampArea(r.left, r.top, r.right, r.bottom);
  if (a.empty()) return;
  double scaled = density * 256.0;
  const int32_t threshold = !(scaled > 0.0) ? 0 : scaled >= 256.0 ? 256 : static_cast<int32_t>(scaled);
  const int64_t size = F.random_size, run = a.right - a.left;
  // A row reads run + 1 bytes from its start; the start leaves room for
  // them, and a run longer than the table wraps round it.
  const int64_t room = size - run - 1;
  for (int64_t y = a.top; y < a.bottom; ++y) {
    int64_t pos = room > 0 ? int64_t{qUtlRand()} * room / QUTL_RAND_MAX : 0;
    uint16_t* p = targetAt(0, y);
    for (int64_t x = a.left; x < a.right; ++x) {
      const uint8_t choice = F.random[pos];
      if (++pos == size) pos = 0;
      if (F.random[pos] < threshold)
        p[x] = static_cast<uint16_t>(choice <= 84 ? colour1 : choice > 170 ? colour3 : colour2);
    }
  }
}

// ---- Ripple ----

void qRndrRipplePixel(int dx, int dy, int sx, int sy) {
  QRNDR_LOCK();
  if (!F.pixels || !ensureCopy()) return;
  ripplePixel(dx, dy, sx, sy);
}

void qRndrRipple(int cx, int cy, int inner, int outer, int amplitude, float wavelength, float phase,
                 const QVidRect* rect) {
  QRNDR_LOCK();
  if (!F.pixels || !ensureCopy()) return;
  Ripple w;
  w.outer = std::max(outer, 0);
  w.inner = std::clamp<int64_t>(inner, 0, w.outer);
  if (w.inner == w.outer) return;
  w.cx = cx;
  w.cy = cy;
  w.amplitude = static_cast<float>(amplitude);
  w.wavelength = wavelength;
  w.phase = phase;

  const QVidRect r = rectOr(rect, 0, 0, F.width - 1, F.height - 1);
  const Area bounds = clampArea(r.left, r.top, r.right, r.bottom);
  if (bounds.empty()) return;
  // No pixel moves further than |amplitude|.
  const int64_t reach = w.outer + std::abs(int64_t{amplitude});
  if (w.cx + reach < bounds.left || w.cx - reach >= bounds.right || w.cy + reach < bounds.top ||
      w.cy - reach >= bounds.bottom)
    return;
  F.ripple_bounds = QVidRect{toInt32(bounds.left), toInt32(bounds.top), toInt32(bounds.right), toInt32(bounds.bottom)};
  F.ripple_cx = cx;
  F.ripple_cy = cy;

  // What is written: the square of half-side outer, cut to the bounds.
  const Area square{std::max(w.cx - w.outer, bounds.left), std::max(w.cy - w.outer, bounds.top),
                    std::min(w.cx + w.outer + 1, bounds.right), std::min(w.cy + w.outer + 1, bounds.bottom)};
  if (square.empty()) return;
  w.r_lo = std::max<int64_t>(w.inner - 1, 1);
  // Radii beyond any the target shows are computed as they come.
  w.table(std::min<int64_t>(w.outer, w.r_lo + 2 * (int64_t{F.width} + F.height)));

  const bool inside = w.cx - reach >= bounds.left && w.cx + reach < bounds.right && w.cy - reach >= bounds.top &&
                      w.cy + reach < bounds.bottom;
  if (inside) {
    // One octant computed, its eight mirror images written: the source
    // offsets mirror with the destinations, trunc being odd.
    for (int64_t y = 0; y <= w.outer; ++y) {
      for (int64_t x = y; x <= w.outer; ++x) {
        int64_t sx = 0, sy = 0;
        w.source(x, y, &sx, &sy);
        const int64_t images[8][4] = {{x, y, sx, sy},     {-x, y, -sx, sy},  {x, -y, sx, -sy},  {-x, -y, -sx, -sy},
                                      {y, x, sy, sx},     {-y, x, -sy, sx},  {y, -x, sy, -sx},  {-y, -x, -sy, -sx}};
        for (const auto& m : images) *copyAt(w.cx + m[0], w.cy + m[1]) = *targetAt(w.cx + m[2], w.cy + m[3]);
      }
    }
  } else {
    // Near the bounds: each destination inside them once, and a pixel whose
    // source lies outside keeps its own value.
    for (int64_t y = square.top; y < square.bottom; ++y)
      std::memcpy(copyAt(square.left, y), targetAt(square.left, y), static_cast<size_t>(square.right - square.left) * 2);
    for (int64_t y = square.top; y < square.bottom; ++y) {
      for (int64_t x = square.left; x < square.right; ++x) {
        int64_t sx = 0, sy = 0;
        w.source(x - w.cx, y - w.cy, &sx, &sy);
        ripplePixel(x - w.cx, y - w.cy, sx, sy);
      }
    }
  }
  copyBack(square);
}

// ---- Blur ----

void qRndrBlurColumns(const QVidRect* rect) { blurOnce<true>(rect); }
void qRndrBlurRows(const QVidRect* rect) { blurOnce<false>(rect); }

void qRndrBlurBoth(const QVidRect* rect) {
  QRNDR_LOCK();
  Area a;
  if (!blurArea(rect, &a)) return;
  blurPass<false>(F.pixels, F.row_length, F.copy, F.width, a);
  blurPass<true>(F.copy, F.width, F.pixels, F.row_length, a);
}

void qRndrBlur(const QVidRect* rect, int type) {
  if (type == 1) qRndrBlurColumns(rect);
  else if (type == 2) qRndrBlurRows(rect);
  else qRndrBlurBoth(rect);
}

// ---- Green filter ----

void qRndrGreenFilter(const QVidRect* rect) {
  if (qVidHardwareMode) {
    uint32_t green = 0;
    {
      QRNDR_LOCK();
      green = formatMasks().green;
    }
    if (!rect) {
      qVidSetTint(green, nullptr, 0.3);
      return;
    }
    QVidRect quad{rect->left, rect->top, toInt32(int64_t{rect->right} + 1), rect->bottom};
    qVidSetTint(green, &quad, 0.3);
    return;
  }
  QRNDR_LOCK();
  if (!F.pixels) return;
  const QVidRect r = rectOr(rect, 0, 0, F.width - 1, F.height - 1);
  const Area a = clampArea(r.left, r.top, int64_t{r.right} + 1, r.bottom);
  const uint16_t green = static_cast<uint16_t>(formatMasks().green);
  for (int64_t y = a.top; y < a.bottom; ++y) {
    uint16_t* p = targetAt(0, y);
    for (int64_t x = a.left; x < a.right; ++x) p[x] &= green;
  }
}

// ---- Particle lines ----

void qRndrThickLine(const QVidRect* clip, int x0, int y0, int x1, int y1, uint32_t colour, float alpha_end,
                    float alpha_start, int width) {
  QRNDR_LOCK();
  if (!F.pixels || width <= 0) return;
  const QVidRect r = rectOr(clip, 0, 0, F.width, F.height);
  const Area a = clampArea(r.left, r.top, r.right, r.bottom);
  if (a.empty()) return;
  if (qRndrIs555()) thickLine<true>(a, x0, y0, x1, y1, colour, alpha_end, alpha_start, width);
  else thickLine<false>(a, x0, y0, x1, y1, colour, alpha_end, alpha_start, width);
}

void qRndrDrawLines(const QRndrLineRecord* records, int count, const QVidRect* rect) {
  if (!records) return;
  QRNDR_LOCK();
  for (int i = 0; i < count; ++i) {
    const QRndrLineRecord& l = records[i];
    qRndrThickLine(rect, toInt32(int64_t{l.x} + l.dx), toInt32(int64_t{l.y} + l.dy), l.x, l.y, l.colour, l.alpha_end,
                   l.alpha_start, l.width);
  }
}

// ---- Palette shade ----

void qRndrSetShade(const QImgShadeSet* record, float intensity) {
  int32_t index = -1;
  if (record) {
    int32_t set = qImgAddShadeSet(record);
    float level = intensity * 0.125f;
    int32_t l = !(level > 0.0f) ? 0 : level >= 31.0f ? 31 : static_cast<int32_t>(level);
    index = set * 32 + l;
  }
  QRNDR_LOCK();
  F.shade_index = index;
}

void qRndrSetShadeRGB(const Vec3* rgb, float intensity) {
  if (!rgb) {
    qRndrSetShade(nullptr, intensity);
    return;
  }
  // A blend toward that colour alone.
  const QImgShadeSet set{0.0f, 0.0f, 0.0f, rgb->x, rgb->y, rgb->z, 0.0f, 1.0f};
  qRndrSetShade(&set, intensity);
}

void qRndrSetShadeSet(const QImgShadeSet* record) {
  int32_t set = record ? qImgAddShadeSet(record) : -1;
  QRNDR_LOCK();
  F.shade_set = set;
}

int32_t qRndrGetShadeIndex() {
  QRNDR_LOCK();
  return F.shade_index;
}

int32_t qRndrGetShadeSet() {
  QRNDR_LOCK();
  return F.shade_set;
}
