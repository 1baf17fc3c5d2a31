// The span and pixel fill routines: one horizontal run of 16-bit pixels from
// the texture span state's span_dest, flat, blended, textured (opaque,
// keyed, masked, translucent) or lit toward the current blend colour.
#include <emmintrin.h>

#include <cstring>

#include "qRender/qRndrInternal.h"

namespace {

QRndrTexSpanState& T = qRndrState.tex;

// Texel addressing: ((u >> 20) AND u_mask) + ((v AND v_mask) >> v_shift),
// the shift on u arithmetic, so the texture repeats both ways. The sign bit
// of v_mask is dropped so an index can never turn negative.
struct AnyWidth {
  int32_t u_mask, v_mask;
  int v_shift;
  int32_t operator()(uint32_t u, uint32_t v) const {
    return ((static_cast<int32_t>(u) >> 20) & u_mask) + ((static_cast<int32_t>(v) & v_mask) >> v_shift);
  }
};

template <int kLog2>
struct FixedWidth {
  int32_t v_mask;
  int32_t operator()(uint32_t u, uint32_t v) const {
    return ((static_cast<int32_t>(u) >> 20) & ((1 << kLog2) - 1)) + ((static_cast<int32_t>(v) & v_mask) >> (20 - kLog2));
  }
};

// Calls pixel(target pixel, texel index) along the run; u and v wrap as
// unsigned words.
template <class Address, class Pixel>
inline void walk(int32_t u, int32_t v, int count, Address address, Pixel pixel) {
  uint16_t* out = T.span_dest;
  uint32_t uu = static_cast<uint32_t>(u), vv = static_cast<uint32_t>(v);
  const uint32_t du = static_cast<uint32_t>(T.du), dv = static_cast<uint32_t>(T.dv);
  for (int i = 0; i < count; ++i) {
    pixel(out + i, address(uu, vv));
    uu += du;
    vv += dv;
  }
}

template <class Pixel>
inline void walkAnyWidth(int32_t u, int32_t v, int count, int v_shift, Pixel pixel) {
  walk(u, v, count, AnyWidth{T.u_mask, T.v_mask & 0x7FFFFFFF, v_shift}, pixel);
}

// The opaque, keyed and shaded routines: one loop per width from 8 to 1024
// with the mask and the shift as constants; other widths draw nothing.
template <class Pixel>
inline void walkByWidth(int32_t u, int32_t v, int count, Pixel pixel) {
  int32_t vm = T.v_mask & 0x7FFFFFFF;
  switch (T.u_mask) {
    case 7: walk(u, v, count, FixedWidth<3>{vm}, pixel); break;
    case 15: walk(u, v, count, FixedWidth<4>{vm}, pixel); break;
    case 31: walk(u, v, count, FixedWidth<5>{vm}, pixel); break;
    case 63: walk(u, v, count, FixedWidth<6>{vm}, pixel); break;
    case 127: walk(u, v, count, FixedWidth<7>{vm}, pixel); break;
    case 255: walk(u, v, count, FixedWidth<8>{vm}, pixel); break;
    case 511: walk(u, v, count, FixedWidth<9>{vm}, pixel); break;
    case 1023: walk(u, v, count, FixedWidth<10>{vm}, pixel); break;
    default: break;
  }
}

const uint16_t* texels() { return static_cast<const uint16_t*>(T.tex_pixels); }
const uint8_t* indices() { return static_cast<const uint8_t*>(T.tex_pixels); }

template <bool k555>
void flatBlend(uint32_t colour, int alpha, int count) {
  if (alpha <= kRndrAlphaNone<k555>) return;
  if (alpha >= kRndrAlphaFull) {
    qRndrFillFlat(colour, count);
    return;
  }
  uint16_t* out = T.span_dest;
  for (int i = 0; i < count; ++i) out[i] = qRndrBlendPixel<k555>(colour, out[i], alpha);
}

// Mask value m: below 8 the pixel stays, from 248 the source is copied.
template <bool k555>
inline void putMasked(uint16_t* out, uint32_t colour, int32_t m) {
  if (m < 8) return;
  if (m >= 248) *out = static_cast<uint16_t>(colour);
  else *out = qRndrBlendPixel<k555>(colour, *out, m);
}

// An amount on the global-alpha scale of the format.
template <bool k555>
inline void putAlpha(uint16_t* out, uint32_t colour, int32_t a) {
  if (a <= kRndrAlphaNone<k555>) return;
  if (a >= kRndrAlphaFull) *out = static_cast<uint16_t>(colour);
  else *out = qRndrBlendPixel<k555>(colour, *out, a);
}

template <bool k555>
void texMask(int32_t u, int32_t v, int count, int v_shift) {
  const uint16_t* tex = texels();
  const uint8_t* mask = T.tex_mask;
  if (!mask) return;
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) { putMasked<k555>(out, tex[i], mask[i]); });
}

template <bool k555>
void palMask(int32_t u, int32_t v, int count, int v_shift) {
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  const uint8_t* mask = T.tex_mask;
  if (!mask) return;
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) { putMasked<k555>(out, shades[idx[i]], mask[i]); });
}

template <bool k555>
void texAlpha(int32_t u, int32_t v, int count, int v_shift) {
  int32_t a = T.alpha;
  if (a <= kRndrAlphaNone<k555>) return;
  const uint16_t* tex = texels();
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) { putAlpha<k555>(out, tex[i], a); });
}

template <bool k555>
void palAlpha(int32_t u, int32_t v, int count, int v_shift) {
  int32_t a = T.alpha;
  if (a <= kRndrAlphaNone<k555>) return;
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) { putAlpha<k555>(out, shades[idx[i]], a); });
}

// Translucency 0..1; anything else (or not a number) is held to that range.
float alphaScale() {
  float s = T.alpha_scale;
  return s > 0.0f ? (s < 1.0f ? s : 1.0f) : 0.0f;
}

template <bool k555>
void texMaskAlpha(int32_t u, int32_t v, int count, int v_shift) {
  const uint16_t* tex = texels();
  const uint8_t* mask = T.tex_mask;
  if (!mask) return;
  float scale = alphaScale();
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) {
    putAlpha<k555>(out, tex[i], static_cast<int32_t>(mask[i] * scale + 0.5f));
  });
}

template <bool k555>
void palMaskAlpha(int32_t u, int32_t v, int count, int v_shift) {
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  const uint8_t* mask = T.tex_mask;
  if (!mask) return;
  float scale = alphaScale();
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) {
    putAlpha<k555>(out, shades[idx[i]], static_cast<int32_t>(mask[i] * scale + 0.5f));
  });
}

template <bool k555>
void texKeyAlpha(int32_t u, int32_t v, int count, int v_shift) {
  int32_t a = T.alpha;
  if (a <= kRndrAlphaNone<k555>) return;
  const uint16_t* tex = texels();
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) {
    uint16_t c = tex[i];
    if (c != 0) putAlpha<k555>(out, c, a);
  });
}

template <bool k555>
void palKeyAlpha(int32_t u, int32_t v, int count, int v_shift) {
  int32_t a = T.alpha;
  if (a <= kRndrAlphaNone<k555>) return;
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  walkAnyWidth(u, v, count, v_shift, [=](uint16_t* out, int32_t i) {
    uint8_t c = idx[i];
    if (c != 0) putAlpha<k555>(out, shades[c], a);
  });
}

// The lit blend keeps red and blue in one word, spread so that each channel
// times 31 fits in its own field, and green in the low field:
// ((pixel AND (red OR blue)) << 11) OR ((pixel AND green) >> 5), the layout
// of the blend colour's ramp.
template <bool k555>
[[gnu::always_inline]] inline void litPixel(uint16_t* px, uint32_t I, const QRndrColorRamp& b) {
  constexpr uint32_t kRedBlue = k555 ? 0x7C1F : 0xF81F;
  constexpr uint32_t kGreen = k555 ? 0x03E0 : 0x07E0;
  constexpr int kRedField = k555 ? 26 : 27;
  constexpr uint32_t kGreenBits = k555 ? 31 : 63;
  constexpr int kRedOut = k555 ? 10 : 11;
  const int32_t intensity = static_cast<int32_t>(I);
  if (intensity >= (256 << 16)) {
    *px = b.packed;
    return;
  }
  if (intensity < (8 << 16)) return;
  const uint32_t k = static_cast<uint32_t>((256 << 16) - intensity) >> 19;
  const uint32_t p = *px;
  const uint32_t word = ((p & kRedBlue) << 11) | ((p & kGreen) >> 5);
  const uint32_t sum = word * k + b.ramp[k];
  const uint32_t red = (sum >> kRedField) & 31, blue = (sum >> 16) & 31, green = (sum >> 5) & kGreenBits;
  *px = static_cast<uint16_t>((red << kRedOut) | (green << 5) | blue);
}

// Eight pixels a step, each channel in a 16-bit lane: (c k + C (31 - k)) >> 5
// is what the packed sum gives, since no field carries into the next. That
// holds when the ramp is the blend colour's times 31 - k with each channel in
// its own field; another ramp goes one pixel at a time.
template <bool k555>
void lit(uint16_t* dest, int count, int32_t level, int32_t level_step) {
  constexpr int kRedField = k555 ? 21 : 22;
  constexpr uint32_t kFields = (31u << kRedField) | (31u << 11) | (k555 ? 31u : 63u);
  const QRndrColorRamp& b = qRndrState.blend;
  uint32_t I = static_cast<uint32_t>(level);
  const uint32_t step = static_cast<uint32_t>(level_step);
  int i = 0;
  const uint32_t one = b.ramp[30];
  if (count >= 8 && (one & ~kFields) == 0 && b.ramp[0] == 31 * one && b.ramp[31] == 0) {
    const __m128i red = _mm_set1_epi16(static_cast<int16_t>(one >> kRedField));
    const __m128i green = _mm_set1_epi16(static_cast<int16_t>(one & (k555 ? 31 : 63)));
    const __m128i blue = _mm_set1_epi16(static_cast<int16_t>((one >> 11) & 31));
    const __m128i full = _mm_set1_epi32((256 << 16) - 1), dark = _mm_set1_epi32(8 << 16);
    const __m128i top = _mm_set1_epi32(256 << 16), thirty_one = _mm_set1_epi16(31);
    const __m128i low5 = _mm_set1_epi16(31), green_bits = _mm_set1_epi16(k555 ? 31 : 63);
    const __m128i packed = _mm_set1_epi16(static_cast<int16_t>(b.packed));
    const __m128i lanes = _mm_set_epi32(static_cast<int32_t>(3 * step), static_cast<int32_t>(2 * step),
                                        static_cast<int32_t>(step), 0);
    const __m128i four = _mm_set1_epi32(static_cast<int32_t>(4 * step));
    for (; i + 8 <= count; i += 8, I += 8 * step) {
      const __m128i lo = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(I)), lanes);
      const __m128i hi = _mm_add_epi32(lo, four);
      // Signed, as the one-pixel path compares.
      const __m128i bright = _mm_packs_epi32(_mm_cmpgt_epi32(lo, full), _mm_cmpgt_epi32(hi, full));
      const __m128i kept = _mm_packs_epi32(_mm_cmplt_epi32(lo, dark), _mm_cmplt_epi32(hi, dark));
      // k in 0..31 where the pixel is mixed; other lanes are thrown away.
      const __m128i k = _mm_packs_epi32(_mm_srli_epi32(_mm_sub_epi32(top, lo), 19),
                                        _mm_srli_epi32(_mm_sub_epi32(top, hi), 19));
      const __m128i rest = _mm_sub_epi16(thirty_one, k);
      __m128i* at = reinterpret_cast<__m128i*>(dest + i);
      const __m128i p = _mm_loadu_si128(at);
      auto mix = [&](__m128i c, __m128i colour) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, k), _mm_mullo_epi16(colour, rest)), 5);
      };
      const __m128i r = mix(_mm_and_si128(_mm_srli_epi16(p, k555 ? 10 : 11), low5), red);
      const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(p, 5), green_bits), green);
      const __m128i bl = mix(_mm_and_si128(p, low5), blue);
      __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, k555 ? 10 : 11), _mm_slli_epi16(g, 5)), bl);
      out = _mm_or_si128(_mm_and_si128(bright, packed), _mm_andnot_si128(bright, out));
      out = _mm_or_si128(_mm_and_si128(kept, p), _mm_andnot_si128(kept, out));
      _mm_storeu_si128(at, out);
    }
  }
  for (; i < count; ++i, I += step) litPixel<k555>(dest + i, I, b);
}

}  // namespace

// Pairs of pixels as 32-bit words, four pixels a step, after an odd first
// pixel and an odd pair.
void qRndrFillFlat(uint32_t colour, int count) {
  uint16_t* p = T.span_dest;
  if (count <= 0) return;
  const uint16_t c = static_cast<uint16_t>(colour);
  if (reinterpret_cast<uintptr_t>(p) & 2) {
    *p++ = c;
    --count;
  }
  const uint32_t pair = c | (static_cast<uint32_t>(c) << 16);
  if ((count >> 1) & 1) {
    std::memcpy(p, &pair, 4);
    p += 2;
    count -= 2;
  }
  const uint64_t quad = pair | (static_cast<uint64_t>(pair) << 32);
  // Four quads at a time, which the compiler stores as wide words.
  const uint64_t block[4] = {quad, quad, quad, quad};
  for (; count >= 16; count -= 16, p += 16) std::memcpy(p, block, sizeof block);
  for (; count >= 4; count -= 4, p += 4) std::memcpy(p, &quad, 8);
  if (count) *p = c;
}

void qRndrFillFlatBlend565(uint32_t colour, int alpha, int count) { flatBlend<false>(colour, alpha, count); }
void qRndrFillFlatBlend555(uint32_t colour, int alpha, int count) { flatBlend<true>(colour, alpha, count); }

void qRndrFillTex(int32_t u, int32_t v, int count, int) {
  const uint16_t* tex = texels();
  walkByWidth(u, v, count, [=](uint16_t* out, int32_t i) { *out = tex[i]; });
}

void qRndrFillPal(int32_t u, int32_t v, int count, int) {
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  walkByWidth(u, v, count, [=](uint16_t* out, int32_t i) { *out = shades[idx[i]]; });
}

// The level picks one of the 32 shade levels of 256 entries (intensity / 8).
void qRndrFillPalShaded(int32_t u, int32_t v, int count, int) {
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  uint32_t level = static_cast<uint32_t>(T.level);
  const uint32_t step = static_cast<uint32_t>(T.level_step);
  walkByWidth(u, v, count, [&](uint16_t* out, int32_t i) {
    *out = shades[(((static_cast<int32_t>(level) >> 19) & 31) << 8) + idx[i]];
    level += step;
  });
}

void qRndrFillTexKey(int32_t u, int32_t v, int count, int) {
  const uint16_t* tex = texels();
  walkByWidth(u, v, count, [=](uint16_t* out, int32_t i) {
    uint16_t c = tex[i];
    if (c != 0) *out = c;
  });
}

void qRndrFillPalKey(int32_t u, int32_t v, int count, int) {
  const uint8_t* idx = indices();
  const uint16_t* shades = T.tex_shades;
  walkByWidth(u, v, count, [=](uint16_t* out, int32_t i) {
    uint8_t c = idx[i];
    if (c != 0) *out = shades[c];
  });
}

void qRndrFillTexMask565(int32_t u, int32_t v, int count, int v_shift) { texMask<false>(u, v, count, v_shift); }
void qRndrFillTexMask555(int32_t u, int32_t v, int count, int v_shift) { texMask<true>(u, v, count, v_shift); }
void qRndrFillPalMask565(int32_t u, int32_t v, int count, int v_shift) { palMask<false>(u, v, count, v_shift); }
void qRndrFillPalMask555(int32_t u, int32_t v, int count, int v_shift) { palMask<true>(u, v, count, v_shift); }
void qRndrFillTexAlpha565(int32_t u, int32_t v, int count, int v_shift) { texAlpha<false>(u, v, count, v_shift); }
void qRndrFillTexAlpha555(int32_t u, int32_t v, int count, int v_shift) { texAlpha<true>(u, v, count, v_shift); }
void qRndrFillPalAlpha565(int32_t u, int32_t v, int count, int v_shift) { palAlpha<false>(u, v, count, v_shift); }
void qRndrFillPalAlpha555(int32_t u, int32_t v, int count, int v_shift) { palAlpha<true>(u, v, count, v_shift); }
void qRndrFillTexMaskAlpha565(int32_t u, int32_t v, int count, int v_shift) {
  texMaskAlpha<false>(u, v, count, v_shift);
}
void qRndrFillTexMaskAlpha555(int32_t u, int32_t v, int count, int v_shift) {
  texMaskAlpha<true>(u, v, count, v_shift);
}
void qRndrFillPalMaskAlpha565(int32_t u, int32_t v, int count, int v_shift) {
  palMaskAlpha<false>(u, v, count, v_shift);
}
void qRndrFillPalMaskAlpha555(int32_t u, int32_t v, int count, int v_shift) {
  palMaskAlpha<true>(u, v, count, v_shift);
}

// One routine for both formats: the thresholds follow the target's.
void qRndrFillTexKeyAlpha(int32_t u, int32_t v, int count, int v_shift) {
  if (qRndrIs555()) texKeyAlpha<true>(u, v, count, v_shift);
  else texKeyAlpha<false>(u, v, count, v_shift);
}

void qRndrFillPalKeyAlpha565(int32_t u, int32_t v, int count, int v_shift) {
  palKeyAlpha<false>(u, v, count, v_shift);
}
void qRndrFillPalKeyAlpha555(int32_t u, int32_t v, int count, int v_shift) {
  palKeyAlpha<true>(u, v, count, v_shift);
}

void qRndrFillLit565(uint16_t* dest, int count, int32_t level, int32_t level_step) {
  lit<false>(dest, count, level, level_step);
}
void qRndrFillLit555(uint16_t* dest, int count, int32_t level, int32_t level_step) {
  lit<true>(dest, count, level, level_step);
}
