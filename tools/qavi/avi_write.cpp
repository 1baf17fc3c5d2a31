// The AVI writer: headers from the reader's field lists, the movi list with
// interleaved frames and sound, the index, and the run-length encoder.
#include "avi_write.h"

#include <algorithm>

#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

void putId(QUtlByteWriter& w, const char id[4]) { w.put_bytes(id, 4); }

// A chunk: id, size, body and the pad byte of an odd size.
void chunk(QUtlByteWriter& w, const char id[4], const Bytes& body) {
  putId(w, id);
  // The size leaves out the pad byte: a 5-byte body records 5 but takes 14 bytes with its id, size
  // and pad.
  w.put_u32(static_cast<uint32_t>(body.size()));
  w.put_bytes(body.data(), body.size());
  if (body.size() & 1) w.put_u8(0);
}

// The type word belongs to the body, so the recorded size is 4 more than the items take.
void list(QUtlByteWriter& w, const char type[4], const Bytes& items) {
  Bytes body(type, type + 4);
  body.insert(body.end(), items.begin(), items.end());
  chunk(w, "LIST", body);
}

template <class R, class F>
Bytes record(R& r, F fields) {
  QUtlByteWriter w;
  QUtlFieldWriter io(w);
  fields(io, r);
  return w.bytes();
}

// Sound bytes for one frame, in whole blocks. The added block makes up for the rounded-down
// division, so sound doesn't lag behind the picture: 22050 samples per second at 15 frames with
// 2-byte blocks gives 1471 blocks, 2942 bytes. The 64-bit product avoids overflow.
uint32_t audioChunkBytes(const AviMovie& m) {
  const PlatWaveFormat& f = m.audio_format;
  uint64_t per_frame = uint64_t{f.samples_per_sec} * m.scale / std::max<uint32_t>(m.rate, 1) + 1;
  return static_cast<uint32_t>(per_frame * f.block_align);
}

}  // namespace

std::vector<uint8_t> aviWrite(const AviMovie& m) {
  const bool sound = !m.audio.empty();
  const uint32_t streams = sound ? 2 : 1;
  uint32_t largest = 0;
  for (const Bytes& f : m.frames) largest = std::max(largest, static_cast<uint32_t>(f.size()));

  // The movi list and the index beside it.
  QUtlByteWriter movi, index;
  // The type word goes in first because index offsets count from it; the first chunk therefore
  // gets offset 4.
  putId(movi, "movi");
  auto add = [&](const char id[4], const uint8_t* data, size_t n, uint32_t flags) {
    // The index entry must be made before the chunk is appended, while movi.size() is still the
    // chunk's start. After a first frame of 10 bytes the next offset is 4 + 8 + 10 = 22.
    putId(index, id);
    index.put_u32(flags);
    index.put_u32(static_cast<uint32_t>(movi.size()));  // from the list's type word
    index.put_u32(static_cast<uint32_t>(n));
    chunk(movi, id, Bytes(data, data + n));
  };
  const uint32_t audio_step = sound ? audioChunkBytes(m) : 0;
  size_t audio_at = 0;
  for (size_t i = 0; i < m.frames.size(); ++i) {
    add("00dc", m.frames[i].data(), m.frames[i].size(), i == 0 ? 0x10u : 0u);
    if (sound && audio_at < m.audio.size()) {
      size_t n = std::min<size_t>(audio_step, m.audio.size() - audio_at);
      add("01wb", m.audio.data() + audio_at, n, 0x10u);
      audio_at += n;
    }
  }
  // Runs only when the sound outlasts the frames; with no frames at all, the whole sound is
  // written here.
  while (sound && audio_at < m.audio.size()) {
    size_t n = std::min<size_t>(audio_step, m.audio.size() - audio_at);
    add("01wb", m.audio.data() + audio_at, n, 0x10u);
    audio_at += n;
  }

  PlatAviMainHeader main;
  // Rounded down: 15 frames per second gives 66666. The stream header keeps the exact rate and
  // scale.
  main.micro_sec_per_frame = static_cast<uint32_t>(uint64_t{1000000} * m.scale / std::max<uint32_t>(m.rate, 1));
  main.flags = m.index ? PLAT_AVIF_HASINDEX : 0;
  main.total_frames = static_cast<uint32_t>(m.frames.size());
  main.streams = streams;
  main.suggested_buffer_size = largest;
  main.width = static_cast<uint32_t>(m.width);
  // A negative height marks top-down rows. This header takes the magnitude, while the bitmap
  // header below keeps the sign.
  main.height = static_cast<uint32_t>(m.height < 0 ? -m.height : m.height);

  PlatAviStreamHeader vh;
  vh.type = platFourCC('v', 'i', 'd', 's');
  vh.handler = m.compression == PLAT_BI_RLE8 ? platFourCC('m', 'r', 'l', 'e') : platFourCC('D', 'I', 'B', ' ');
  vh.scale = m.scale;
  vh.rate = m.rate;
  vh.length = static_cast<uint32_t>(m.frames.size());
  vh.suggested_buffer_size = largest;
  vh.quality = 0xFFFFFFFF;
  vh.right = static_cast<int16_t>(m.width);
  vh.bottom = static_cast<int16_t>(main.height);

  PlatAviBitmapHeader bh;
  bh.width = m.width;
  bh.height = m.height;
  bh.bit_count = m.bit_count;
  bh.compression = m.compression;
  // Size of the unpacked picture, each row rounded up to 4 bytes: 5 pixels of 24 bits are 15
  // bytes, stored as 16.
  bh.size_image = static_cast<uint32_t>((m.width * m.bit_count / 8 + 3) & ~3) * main.height;
  bh.clr_used = m.bit_count == 8 ? static_cast<uint32_t>(m.palette.size()) : 0;
  Bytes vf = record(bh, [](auto& io, auto& r) { platAviBitmapHeaderFields(io, r); });
  QUtlByteWriter extra;
  // The masks must directly follow the bitmap header, ahead of any colours.
  if (m.compression == PLAT_BI_BITFIELDS)
    for (uint32_t mask : m.masks) extra.put_u32(mask);
  for (uint32_t c : m.palette) extra.put_u32(c);
  vf.insert(vf.end(), extra.bytes().begin(), extra.bytes().end());

  QUtlByteWriter hdrl;
  chunk(hdrl, "avih", record(main, [](auto& io, auto& r) { platAviMainHeaderFields(io, r); }));
  QUtlByteWriter vstrl;
  chunk(vstrl, "strh", record(vh, [](auto& io, auto& r) { platAviStreamHeaderFields(io, r); }));
  chunk(vstrl, "strf", vf);
  // The video stream list goes in before the sound one, since the chunk ids 00 and 01 number the
  // streams in this order.
  list(hdrl, "strl", vstrl.bytes());
  if (sound) {
    const PlatWaveFormat& f = m.audio_format;
    PlatAviStreamHeader ah;
    ah.type = platFourCC('a', 'u', 'd', 's');
    // Rate over scale gives blocks per second, and the length is counted in blocks too: 176400 / 4
    // is 44100 for 16-bit stereo.
    ah.scale = f.block_align;
    ah.rate = f.avg_bytes_per_sec;
    ah.length = static_cast<uint32_t>(m.audio.size() / std::max<uint16_t>(f.block_align, 1));
    ah.suggested_buffer_size = m.suggested_audio_bytes ? m.suggested_audio_bytes : f.avg_bytes_per_sec;
    ah.quality = 0xFFFFFFFF;
    ah.sample_size = f.block_align;
    PlatWaveFormat wf = f;
    Bytes af = record(wf, [](auto& io, auto& r) { platAviWaveFormatFields(io, r); });
    af.push_back(0);  // cbSize: no extra bytes
    af.push_back(0);
    QUtlByteWriter astrl;
    chunk(astrl, "strh", record(ah, [](auto& io, auto& r) { platAviStreamHeaderFields(io, r); }));
    chunk(astrl, "strf", af);
    list(hdrl, "strl", astrl.bytes());
  }

  QUtlByteWriter body;
  putId(body, "AVI ");
  list(body, "hdrl", hdrl.bytes());
  // movi already starts with its type word, so it goes through chunk; list would add a second one.
  chunk(body, "LIST", movi.bytes());
  if (m.index) chunk(body, "idx1", index.bytes());
  QUtlByteWriter file;
  chunk(file, "RIFF", body.bytes());
  return file.bytes();
}

std::vector<uint8_t> aviPackRows(const void* pixels, int width, int height, int bytes_per_pixel) {
  const auto* p = static_cast<const uint8_t*>(pixels);
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytes_per_pixel);
  // Three pixels of 3 bytes make 9, padded to 12; the padding keeps the zeros the buffer was
  // filled with.
  const size_t padded = (row + 3) & ~size_t{3};
  Bytes out(padded * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    std::copy_n(p + static_cast<size_t>(height - 1 - y) * row, row, out.begin() + static_cast<ptrdiff_t>(padded * y));
  return out;
}

// Goes through the rows from the bottom up and at each position picks a skip, a run or literal
// pixels, in that order of preference. Without a previous frame nothing is skipped; with one, the
// result only decodes properly on top of that frame.
std::vector<uint8_t> aviEncodeRle8(const uint8_t* indices, int width, int height, const uint8_t* previous) {
  Bytes out;
  for (int fy = 0; fy < height; ++fy) {
    const size_t row = static_cast<size_t>(height - 1 - fy) * static_cast<size_t>(width);
    const uint8_t* s = indices + row;
    const uint8_t* old = previous ? previous + row : nullptr;
    auto unchanged = [&](int x) {
      int n = 0;
      while (old && x + n < width && s[x + n] == old[x + n]) ++n;
      return n;
    };
    // Counts the pixel itself, so at least 1, and stops at 255 because the run length is stored in
    // one byte.
    auto same = [&](int x) {
      int n = 1;
      while (x + n < width && n < 255 && s[x + n] == s[x]) ++n;
      return n;
    };
    int x = 0;
    while (x < width) {
      int u = unchanged(x);
      if (u == width - x) break;  // the end of the line keeps the rest
      // A skip code takes four bytes, so shorter unchanged stretches are coded as ordinary pixels.
      if (u >= 4) {
        while (u > 0) {
          // The distance is one byte, so 600 pixels become skips of 255, 255 and 90.
          int dx = std::min(u, 255);
          out.insert(out.end(), {0, 2, static_cast<uint8_t>(dx), 0});
          x += dx;
          u -= dx;
        }
        continue;
      }
      int r = same(x);
      if (r >= 3) {
        out.insert(out.end(), {static_cast<uint8_t>(r), s[x]});
        x += r;
        continue;
      }
      // Literal pixels up to the next run or skip.
      int n = 0;
      while (x + n < width && n < 255 && same(x + n) < 3 && unchanged(x + n) < 4) ++n;
      // After a zero byte the values 0, 1 and 2 mean end of line, end of picture and skip, so a
      // literal block needs at least 3 pixels. Fewer are written as runs of one.
      if (n < 3) {
        for (int i = 0; i < std::max(n, 1); ++i) out.insert(out.end(), {1, s[x + i]});
        x += std::max(n, 1);
        continue;
      }
      out.insert(out.end(), {0, static_cast<uint8_t>(n)});
      out.insert(out.end(), s + x, s + x + n);
      // Literal blocks are padded to an even length: 5 pixels take 2 + 5 + 1 bytes.
      if (n & 1) out.push_back(0);
      x += n;
    }
    // The last line gets no end-of-line code, as the end-of-picture code after the loop closes it.
    if (fy + 1 < height) out.insert(out.end(), {0, 0});
  }
  out.insert(out.end(), {0, 1});
  return out;
}

// 252 colours and 4 greys fill all 256 entries. aviNearestIndex computes its index from this loop
// order, blue fastest and red slowest, so the two must change together.
std::vector<uint32_t> aviMoviePalette() {
  std::vector<uint32_t> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 7; ++g)
      for (int b = 0; b < 6; ++b)
        p.push_back(static_cast<uint32_t>((r * 255 / 5) << 16 | (g * 255 / 6) << 8 | (b * 255 / 5)));
  for (uint32_t grey : {0x40u, 0x80u, 0xA0u, 0xE0u}) p.push_back(grey << 16 | grey << 8 | grey);
  return p;
}

// Adding 127 rounds to the nearest level: red 128 gives 767 / 255 = 3, the level 153. White gives
// 210 + 36 + 5 = 251, the highest result, so the greys from 252 on are never returned.
uint8_t aviNearestIndex(uint8_t r, uint8_t g, uint8_t b) {
  int ri = (r * 5 + 127) / 255, gi = (g * 6 + 127) / 255, bi = (b * 5 + 127) / 255;
  return static_cast<uint8_t>(ri * 42 + gi * 6 + bi);
}
