// Writes a small TrueType face for ttf_fuzz: the glyphs from ' ' to '~' of a
// face (with their components), its hinting programs and metrics, in a face
// a few tens of kilobytes long. The full faces are hundreds of kilobytes, and
// the fuzzer spends its time copying and parsing what the strip never uses.
//   ttf_seeds FACE OUT
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "ttf_seeds: %s\n", what.c_str());
  std::exit(1);
}

// Values are big-endian, as in every TrueType table. A read that would pass the end stops the
// program, and get32 gets the same check through its two calls.
uint16_t get16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) fail("a table ends early");
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
uint32_t get32(const Bytes& b, size_t at) { return static_cast<uint32_t>(get16(b, at)) << 16 | get16(b, at + 2); }
// Overwrites in place without a bounds check, so the offset must already lie within b; append16 is
// the one that grows it.
void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void append16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void append32(Bytes& b, uint32_t v) {
  append16(b, v >> 16);
  append16(b, v & 0xFFFF);
}

Bytes table(FT_Face face, FT_ULong tag, bool required) {
  FT_ULong size = 0;
  // With a null buffer and size 0, FreeType only reports the table's length; the second call then
  // fills a buffer of that size.
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &size) || size == 0) {
    if (required) fail("the face lacks a table it needs");
    return {};
  }
  Bytes b(size);
  if (FT_Load_Sfnt_Table(face, tag, 0, b.data(), &size)) fail("cannot read a table");
  return b;
}

// Composite glyphs name their components: flags, glyph index, then
// arguments and a transform whose sizes the flags give.
template <typename Visit>
void forComponents(const Bytes& glyph, Visit visit) {
  // A negative contour count marks a composite glyph. Empty and simple glyphs return here without
  // a visit.
  if (glyph.size() < 10 || static_cast<int16_t>(get16(glyph, 0)) >= 0) return;
  size_t at = 10;
  for (;;) {
    uint16_t flags = get16(glyph, at);
    visit(at + 2);
    // The step covers flags and index (4 bytes), arguments (words or bytes), then a transform of
    // 2, 4 or 8 bytes if present. Flags 0x0029 give 4 + 4 + 2 = 10.
    at += 4 + ((flags & 0x0001) ? 4 : 2);
    if (flags & 0x0008) at += 2;
    else if (flags & 0x0040) at += 4;
    else if (flags & 0x0080) at += 8;
    if (!(flags & 0x0020)) break;
  }
}

// Sums big-endian words modulo 2^32, with missing tail bytes taken as zero: 01 02 03 04 05 gives
// 0x01020304 + 0x05000000 = 0x06020304.
uint32_t checksum(const Bytes& b) {
  uint32_t sum = 0;
  for (size_t i = 0; i < b.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < b.size() ? b[i + k] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: ttf_seeds FACE OUT");
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) fail("cannot open the face");

  Bytes head = table(face, TTAG_head, true), hhea = table(face, TTAG_hhea, true), maxp = table(face, TTAG_maxp, true);
  Bytes hmtx = table(face, TTAG_hmtx, true), loca = table(face, TTAG_loca, true), glyf = table(face, TTAG_glyf, true);
  Bytes post = table(face, TTAG_post, true);
  const bool long_loca = get16(head, 50) == 1;
  const uint16_t metrics = get16(hhea, 34);
  const uint16_t glyph_count = get16(maxp, 4);
  auto glyphBytes = [&](uint32_t g) {
    if (g >= glyph_count) fail("a glyph index past the face's glyphs");
    // Glyph g lies between entries g and g + 1. Short entries store half the offset, so 150 means
    // byte 300. Equal offsets give an empty glyph.
    uint32_t from = long_loca ? get32(loca, 4 * g) : 2u * get16(loca, 2 * g);
    uint32_t to = long_loca ? get32(loca, 4 * g + 4) : 2u * get16(loca, 2 * g + 2);
    if (from > to || to > glyf.size()) fail("a glyph outside the glyph table");
    return Bytes(glyf.begin() + from, glyf.begin() + to);
  };

  // The glyphs kept, in their new order: the missing glyph, the characters,
  // then the components they use.
  std::vector<uint32_t> kept = {0};
  std::map<uint32_t, uint16_t> renumbered = {{0, 0}};
  auto keep = [&](uint32_t g) {
    // The new index is the position g is about to take in kept. A repeated glyph fails to emplace
    // and keeps its first number.
    if (renumbered.emplace(g, static_cast<uint16_t>(kept.size())).second) kept.push_back(g);
  };
  std::vector<uint16_t> char_glyphs;
  for (FT_ULong c = ' '; c <= '~'; ++c) {
    FT_UInt g = FT_Get_Char_Index(face, c);
    keep(g);
    char_glyphs.push_back(renumbered[g]);
  }
  // keep appends to kept during the loop, so components of components are reached too. Each glyph
  // enters once, so the loop ends; indexing stays valid when the vector reallocates.
  for (size_t i = 0; i < kept.size(); ++i) {
    Bytes g = glyphBytes(kept[i]);
    forComponents(g, [&](size_t at) { keep(get16(g, at)); });
  }

  Bytes new_glyf, new_loca, new_hmtx;
  for (uint32_t old : kept) {
    Bytes g = glyphBytes(old);
    // The loop above kept every component, so at() finds each one. Only the index changes, never
    // the glyph's length.
    forComponents(g, [&](size_t at) { put16(g, at, renumbered.at(get16(g, at))); });
    append32(new_loca, static_cast<uint32_t>(new_glyf.size()));
    new_glyf.insert(new_glyf.end(), g.begin(), g.end());
    while (new_glyf.size() % 4) new_glyf.push_back(0);
    // Glyphs past the full metrics share the last advance and have only a bearing. With metrics =
    // 3, glyph 5 takes its advance from byte 8 and its bearing from byte 16.
    uint32_t m = std::min<uint32_t>(old, metrics - 1u);
    append16(new_hmtx, get16(hmtx, 4 * m));
    append16(new_hmtx, old < metrics ? get16(hmtx, 4 * old + 2) : get16(hmtx, 4u * metrics + 2 * (old - metrics)));
  }
  // The extra entry marks the end of the last glyph, since a glyph's length comes from the entry
  // after it.
  append32(new_loca, static_cast<uint32_t>(new_glyf.size()));
  const uint16_t count = static_cast<uint16_t>(kept.size());
  // Both halves must be zero while the checksums are taken, for the head table as well as for the
  // whole file.
  put16(head, 8, 0);  // the whole-file checksum, filled in below
  put16(head, 10, 0);
  // The new offsets are written as 32-bit values, and below, every kept glyph has a full metric,
  // so these fields must agree.
  put16(head, 50, 1);
  put16(hhea, 34, count);
  put16(maxp, 4, count);
  // Format 3: no glyph names.
  post.resize(32);
  put16(post, 0, 3);
  put16(post, 2, 0);

  // One segment maps ' ' to '~' through the glyph array; the last ends the map.
  Bytes cmap;
  append16(cmap, 0);
  append16(cmap, 1);
  append16(cmap, 3);
  append16(cmap, 1);
  append32(cmap, 12);
  // 16 bytes of single fields, four arrays of two 16-bit entries, then the glyphs: 16 + 16 + 2 *
  // 95 = 222.
  const uint16_t length = static_cast<uint16_t>(16 + 4 * 4 + 2 * char_glyphs.size());
  // The range offset 4 counts from its own position, over itself and the final 0, to the first
  // glyph. The last segment's delta of 1 wraps 0xFFFF to glyph 0.
  for (uint32_t v : {4u, uint32_t(length), 0u, 4u, 4u, 1u, 0u, uint32_t('~'), 0xFFFFu, 0u, uint32_t(' '), 0xFFFFu,
                     0u, 1u, 4u, 0u})
    append16(cmap, v);
  for (uint16_t g : char_glyphs) append16(cmap, g);

  // The map iterates by ascending tag, the order the table directory requires.
  std::map<uint32_t, Bytes> tables = {{TTAG_head, head}, {TTAG_hhea, hhea}, {TTAG_maxp, maxp},
                                      {TTAG_hmtx, new_hmtx}, {TTAG_loca, new_loca}, {TTAG_glyf, new_glyf},
                                      {TTAG_cmap, cmap}, {TTAG_post, post}};
  for (FT_ULong tag : {TTAG_OS2, TTAG_cvt, TTAG_fpgm, TTAG_prep, TTAG_gasp})
    if (Bytes b = table(face, tag, false); !b.empty()) tables[static_cast<uint32_t>(tag)] = b;

  Bytes out;
  const uint16_t n = static_cast<uint16_t>(tables.size());
  // Finds the largest power of two not above n for the directory's search fields: 13 tables give
  // power 8, log2 3, and fields 128, 3 and 80.
  uint16_t power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  append32(out, 0x00010000);
  append16(out, n);
  append16(out, power * 16u);
  append16(out, log2);
  append16(out, n * 16u - power * 16u);
  size_t offset = 12 + 16u * n;
  for (const auto& [tag, b] : tables) {
    append32(out, tag);
    append32(out, checksum(b));
    append32(out, static_cast<uint32_t>(offset));
    append32(out, static_cast<uint32_t>(b.size()));
    // The directory holds the unpadded length, but the offset moves by the padded one, matching
    // the padding written below.
    offset += (b.size() + 3) / 4 * 4;
  }
  size_t head_at = 0;
  for (const auto& [tag, b] : tables) {
    if (tag == TTAG_head) head_at = out.size();
    out.insert(out.end(), b.begin(), b.end());
    while (out.size() % 4) out.push_back(0);
  }
  // Added to the zeroed field, this makes the whole file sum to 0xB1B0AFBA. The head table's
  // directory checksum stays the one taken with the field at zero.
  uint32_t adjust = 0xB1B0AFBAu - checksum(out);
  put16(out, head_at + 8, adjust >> 16);
  put16(out, head_at + 10, adjust & 0xFFFF);

  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FILE* f = std::fopen(argv[2], "wb");
  // Buffered bytes may fail to reach the disk only at closing, so the result of fclose counts as
  // well.
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) fail("cannot write");
  return 0;
}
