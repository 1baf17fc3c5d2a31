// Writing image data blocks, library palettes and library files.
#include "qimg_block.h"

#include "qVideo/qVidImage.h"

// Serialises blocks, palettes and libraries field by field into a byte writer, so the layout on
// file never depends on struct padding. A library's blocks arrive already serialised and are
// copied in unchanged. Its directory comes before the data it points to, so the offsets are worked
// out from the block sizes first, and the later loops must write palettes and blocks in that same
// order.
void qimgPutBlock(QUtlByteWriter& out, const QimgBlock& block) {
  out.put_u8(block.flags);
  out.put_zeros(3);
  out.put_i16(block.width);
  out.put_i16(block.height);
  out.put_u8(block.tag);
  out.put_zeros(3);
  out.put_i16(block.palette_size);
  out.put_u16(block.hw_flags);
  // A palette size makes the pixels one-byte indices even with the 16-bit flag set, because that
  // flag then describes the palette's colours.
  const bool words = block.palette_size == 0 && (block.flags & QIMG_FLAG_16BIT);
  for (uint16_t v : block.pixels) words ? out.put_u16(v) : out.put_u8(static_cast<uint8_t>(v));
  if (block.flags & QIMG_FLAG_MASK_FOLLOWS) out.put_bytes(block.mask.data(), block.mask.size());
  if (block.palette_size != 0 && !(block.flags & QIMG_FLAG_SHARED_PALETTE))
    for (uint16_t v : block.palette)
      (block.flags & QIMG_FLAG_16BIT) ? out.put_u16(v) : out.put_u8(static_cast<uint8_t>(v));
}

std::vector<uint8_t> qimgBlockBytes(const QimgBlock& block) {
  QUtlByteWriter out;
  qimgPutBlock(out, block);
  return out.bytes();
}

void qimgPutPalette(QUtlByteWriter& out, const std::vector<uint16_t>& colours) {
  for (int i = 0; i < QIMG_LIBRARY_PALETTE_COLOURS; ++i)
    out.put_u16(i < static_cast<int>(colours.size()) ? colours[i] : 0);
}

std::vector<uint8_t> qimgLibraryBytes(const QimgLibrary& library) {
  const size_t count = library.entries.size();
  const size_t palettes = library.palettes.size();
  QUtlByteWriter out;
  out.put_zeros(4);
  out.put_u32(library.type);
  out.put_i32(static_cast<int32_t>(palettes));
  out.put_i32(static_cast<int32_t>(count));
  out.put_zeros(8);
  // With 2 entries and 1 palette the first block starts at 24 + 80 + 512 = 616; if it is 100 bytes
  // long, the second starts at 716.
  size_t offset =
      QIMG_LIBRARY_HEADER_BYTES + count * QIMG_LIBRARY_ENTRY_BYTES + palettes * QIMG_LIBRARY_PALETTE_COLOURS * 2;
  for (const QimgLibraryEntry& e : library.entries) {
    out.put_fixed_string(e.name, QIMG_LIBRARY_NAME_BYTES);
    out.put_u32(static_cast<uint32_t>(offset));
    out.put_i32(e.palette);
    offset += e.block.size();
  }
  for (const std::vector<uint16_t>& p : library.palettes) qimgPutPalette(out, p);
  for (const QimgLibraryEntry& e : library.entries) out.put_bytes(e.block.data(), e.block.size());
  return out.bytes();
}
