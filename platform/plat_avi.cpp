// The AVI reader and the frame decompressors. The whole file is read and every
// chunk is checked against its list and the bytes left before a stream is
// described; later reads only follow offsets checked here.
#include "platform/plat_avi.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/plat_file.h"

namespace {

// Reads an AVI file held in memory into a PlatAvi and turns its video frames into 16-bit pixels.
// parse walks the nested chunks for the stream headers, gathers the video and audio chunks from
// the index or else from the movi list, and then checks each chosen stream separately. The reading
// calls follow stored offsets into the file's bytes, so those bytes must stay unchanged while the
// PlatAvi lives. The decoder is an object of its own: platAviDecompressBegin copies the format and
// builds lookup tables, and platAviDecompress writes one frame at a time into the caller's buffer.
constexpr uint32_t kRiff = platFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kAvi = platFourCC('A', 'V', 'I', ' ');
constexpr uint32_t kList = platFourCC('L', 'I', 'S', 'T');
constexpr uint32_t kHdrl = platFourCC('h', 'd', 'r', 'l');
constexpr uint32_t kStrl = platFourCC('s', 't', 'r', 'l');
constexpr uint32_t kMovi = platFourCC('m', 'o', 'v', 'i');
constexpr uint32_t kRec = platFourCC('r', 'e', 'c', ' ');
constexpr uint32_t kAvih = platFourCC('a', 'v', 'i', 'h');
constexpr uint32_t kStrh = platFourCC('s', 't', 'r', 'h');
constexpr uint32_t kStrf = platFourCC('s', 't', 'r', 'f');
constexpr uint32_t kIdx1 = platFourCC('i', 'd', 'x', '1');
constexpr uint32_t kVids = platFourCC('v', 'i', 'd', 's');
constexpr uint32_t kAuds = platFourCC('a', 'u', 'd', 's');

// Little-endian fields over checked bytes: a read past the end gives 0 and
// marks the reader failed.
class FieldReader {
 public:
  explicit FieldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  void u16(uint16_t& v, const char*) { v = static_cast<uint16_t>(get(2)); }
  void i16(int16_t& v, const char*) { v = static_cast<int16_t>(get(2)); }
  void u32(uint32_t& v, const char*) { v = static_cast<uint32_t>(get(4)); }
  void i32(int32_t& v, const char*) { v = static_cast<int32_t>(get(4)); }
  bool ok() const { return ok_; }

 private:
  uint32_t get(size_t n) {
    // at_ never passes the size, so the subtraction cannot wrap. After one failure the later reads
    // give 0 too, even if they would fit.
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    // Building the value byte by byte makes it independent of the machine's byte order: 34 12
    // gives 0x1234.
    for (size_t i = 0; i < n; ++i) v |= uint32_t{bytes_[at_ + i]} << (8 * i);
    at_ += n;
    return v;
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Reads four bytes unchecked; the caller must have made sure they exist.
uint32_t le32(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

std::string fourccText(uint32_t id) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>(id >> (8 * i));
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

struct Chunk {
  size_t offset;  // of the data
  uint32_t size;
};

struct Stream {
  PlatAviStreamHeader header;
  // A view into PlatAvi::bytes, not a copy, so it is valid only as long as that vector keeps its
  // storage.
  std::span<const uint8_t> format;
  bool has_header = false;
};

// The chunk's stream number from its id ("01wb"), or -1.
int streamOf(uint32_t id) {
  // The first character is in the lowest byte: "12dc" gives a = 1 and b = 2, so stream 12.
  int a = static_cast<int>(id & 0xFF) - '0', b = static_cast<int>(id >> 8 & 0xFF) - '0';
  return (a >= 0 && a <= 9 && b >= 0 && b <= 9) ? a * 10 + b : -1;
}
uint32_t kindOf(uint32_t id) { return id >> 16; }
// Written in the same byte order as an id shifted right by 16, so they compare directly with
// kindOf.
constexpr uint32_t kKindDb = 'd' | 'b' << 8, kKindDc = 'd' | 'c' << 8, kKindWb = 'w' | 'b' << 8;

}  // namespace

struct PlatAvi {
  std::vector<uint8_t> bytes;
  PlatAviMainHeader main;
  std::vector<Stream> streams;
  size_t movi_begin = 0, movi_end = 0;  // the movi list's items
  int video = -1, audio = -1;
  // Kept per stream, so a file with an unusable audio stream can still deliver its video, and the
  // reverse.
  int video_result = PLAT_AVI_ERR_NO_STREAM, audio_result = PLAT_AVI_ERR_NO_STREAM;
  PlatAviVideoInfo vinfo;
  PlatAviAudioInfo ainfo;
  std::vector<Chunk> frames, audio_chunks;
  std::vector<uint64_t> audio_starts;  // byte offset of each audio chunk in the stream
  uint64_t audio_bytes = 0;
  std::vector<std::string> listing;
};

namespace {

// Calls item(id, data offset, size) for each chunk of [begin, end); false when
// a header or a size does not fit, or when item refuses.
template <class F>
bool walk(const std::vector<uint8_t>& b, size_t begin, size_t end, F item) {
  size_t at = begin;
  while (at < end) {
    // Lengths are compared by subtracting from the space left, not by adding to an offset, so a
    // huge size field cannot overflow the check.
    if (end - at < 8) return false;
    uint32_t id = le32(&b[at]), size = le32(&b[at + 4]);
    size_t data = at + 8;
    if (size > end - data) return false;
    if (!item(id, data, size)) return false;
    // A chunk header at 100 with size 5 has its data at 108 and ends at 113; the pad byte then
    // puts the next header at 114.
    at = data + size;
    if ((size & 1) && at < end) ++at;  // the pad byte; a last odd chunk may lack it
  }
  return true;
}

// The listing is built during parsing, two spaces to a level, and is what platAviDescribe returns.
void line(PlatAvi& a, int depth, const std::string& text) { a.listing.push_back(std::string(2 * depth, ' ') + text); }

bool readStreamList(PlatAvi& a, size_t begin, size_t end) {
  Stream s;
  bool ok = walk(a.bytes, begin, end, [&](uint32_t id, size_t data, uint32_t size) {
    std::span<const uint8_t> body(a.bytes.data() + data, size);
    if (id == kStrh) {
      if (size < PLAT_AVI_STREAM_HEADER_BYTES) return false;
      FieldReader r(body);
      platAviStreamHeaderFields(r, s.header);
      s.has_header = true;
      line(a, 3, "strh " + fourccText(s.header.type) + " rate " + std::to_string(s.header.rate) + " scale " +
                     std::to_string(s.header.scale) + " length " + std::to_string(s.header.length));
    } else if (id == kStrf) {
      s.format = body;
      line(a, 3, "strf " + std::to_string(size) + " bytes");
    } else {
      line(a, 3, fourccText(id) + " " + std::to_string(size));
    }
    return true;
  });
  if (!ok || !s.has_header) return false;
  if (a.streams.size() >= 100) return false;  // chunk ids hold two digits
  // The position in this vector is the stream number that chunk ids refer to, so streams of
  // unknown type must be stored as well.
  a.streams.push_back(s);
  return true;
}

bool readHeaderList(PlatAvi& a, size_t begin, size_t end) {
  bool have_main = false;
  bool ok = walk(a.bytes, begin, end, [&](uint32_t id, size_t data, uint32_t size) {
    if (id == kAvih) {
      if (size < PLAT_AVI_MAIN_HEADER_BYTES) return false;
      FieldReader r(std::span<const uint8_t>(a.bytes.data() + data, size));
      platAviMainHeaderFields(r, a.main);
      have_main = true;
      line(a, 2, "avih " + std::to_string(a.main.width) + "x" + std::to_string(a.main.height) + ", " +
                     std::to_string(a.main.total_frames) + " frames, " + std::to_string(a.main.streams) +
                     " streams");
      return true;
    }
    if (id == kList) {
      if (size < 4) return false;
      uint32_t type = le32(&a.bytes[data]);
      line(a, 2, "LIST " + fourccText(type) + " " + std::to_string(size));
      // Lists of other types are noted and passed over. A stream list that fails makes the header
      // list fail, and with it the open.
      return type != kStrl || readStreamList(a, data + 4, data + size);
    }
    line(a, 2, fourccText(id) + " " + std::to_string(size));
    return true;
  });
  return ok && have_main;
}

// Sorts a chunk into the chosen video or audio stream and drops the rest. The test for n >= 0 is
// needed because both streamOf and an absent stream use -1, which would otherwise match each
// other.
void addMediaChunk(PlatAvi& a, uint32_t id, size_t data, uint32_t size) {
  int n = streamOf(id);
  uint32_t kind = kindOf(id);
  if (n >= 0 && n == a.video && (kind == kKindDb || kind == kKindDc)) a.frames.push_back({data, size});
  else if (n >= 0 && n == a.audio && kind == kKindWb) a.audio_chunks.push_back({data, size});
}

bool scanMovi(PlatAvi& a) {
  a.frames.clear();
  a.audio_chunks.clear();
  return walk(a.bytes, a.movi_begin, a.movi_end, [&](uint32_t id, size_t data, uint32_t size) {
    if (id != kList) {
      addMediaChunk(a, id, data, size);
      return true;
    }
    // A list too short for its type word fails the scan; a list that is not "rec " is skipped
    // without failing.
    if (size < 4 || le32(&a.bytes[data]) != kRec) return size >= 4;
    // Groups are opened one level deep: a list inside a "rec " list is ignored.
    return walk(a.bytes, data + 4, data + size, [&](uint32_t rid, size_t rdata, uint32_t rsize) {
      if (rid != kList) addMediaChunk(a, rid, rdata, rsize);
      return true;
    });
  });
}

// The index, when every entry names a chunk that is where it says; else the
// movi list is scanned instead.
bool useIndex(PlatAvi& a, size_t begin, uint32_t size) {
  if (size % 16 || size == 0) return false;
  size_t movi_list = a.movi_begin - 4;  // offsets count from the list's type word
  std::vector<Chunk> frames, audio;
  // Index offsets may count from the movi list's type word or from the start of the file, so both
  // are tried. With the type word at 2048, the first chunk has offset 4 in the first form and 2052
  // in the second. One base must fit all the entries.
  for (int base_kind = 0; base_kind < 2; ++base_kind) {
    size_t base = base_kind == 0 ? movi_list : 0;
    frames.clear();
    audio.clear();
    bool ok = true;
    for (size_t e = begin; e < begin + size && ok; e += 16) {
      uint32_t id = le32(&a.bytes[e]), offset = le32(&a.bytes[e + 8]), bytes = le32(&a.bytes[e + 12]);
      if (id == kList) continue;
      size_t at = base + offset;
      // The order of these tests matters: the position must lie in the movi list with eight bytes
      // left before the id and size there can be read.
      ok = at >= a.movi_begin && at <= a.movi_end && a.movi_end - at >= 8 && le32(&a.bytes[at]) == id &&
           le32(&a.bytes[at + 4]) == bytes && bytes <= a.movi_end - at - 8;
      if (!ok) break;
      int n = streamOf(id);
      uint32_t kind = kindOf(id);
      if (n >= 0 && n == a.video && (kind == kKindDb || kind == kKindDc)) frames.push_back({at + 8, bytes});
      else if (n >= 0 && n == a.audio && kind == kKindWb) audio.push_back({at + 8, bytes});
    }
    if (ok) {
      // The lists are stored only once the whole index has passed, so a refused index leaves
      // nothing behind from its partial results.
      a.frames = std::move(frames);
      a.audio_chunks = std::move(audio);
      return true;
    }
  }
  return false;
}

// An empty mask gives 0 because counting its zeros would give 32, which is not a valid shift for a
// 32-bit value.
int maskShift(uint32_t m) { return m ? std::countr_zero(m) : 0; }
int maskBits(uint32_t m) { return std::popcount(m); }
// A solid run of ones plus 1 is a power of two: 0x07E0 shifts down to 0x3F, and 0x40 has one bit.
// 0x0A00 shifts down to 5, and 6 has two bits, so it is refused. Zero is refused as well.
bool contiguous(uint32_t m) { return m && std::has_single_bit((m >> maskShift(m)) + 1); }

int checkVideo(PlatAvi& a) {
  const Stream& s = a.streams[static_cast<size_t>(a.video)];
  PlatAviVideoInfo& v = a.vinfo;
  v.header = s.header;
  if (s.format.size() < PLAT_AVI_BITMAP_HEADER_BYTES) return PLAT_AVI_ERR_DAMAGED;
  FieldReader r(s.format);
  platAviBitmapHeaderFields(r, v.format);
  const PlatAviBitmapHeader& f = v.format;
  // The frame time divides by both.
  if (s.header.rate == 0 || s.header.scale == 0) return PLAT_AVI_ERR_DAMAGED;
  // Above 2000 frames a second the frame time rounds to 0 ms: no real movie.
  if (uint64_t{s.header.rate} / 2 + uint64_t{s.header.scale} * 1000 < s.header.rate) return PLAT_AVI_ERR_DAMAGED;
  // The header states its own size, which may be larger than the fixed fields. It must fit in the
  // chunk because the masks or the palette are looked for right behind it.
  if (f.size < PLAT_AVI_BITMAP_HEADER_BYTES || f.size > s.format.size()) return PLAT_AVI_ERR_DAMAGED;
  // A negative height means the rows are stored top to bottom. Limiting it here also keeps the
  // negation below from overflowing.
  if (f.width < 1 || f.width > PLAT_AVI_MAX_SIZE || f.height == 0 || f.height < -PLAT_AVI_MAX_SIZE ||
      f.height > PLAT_AVI_MAX_SIZE)
    return PLAT_AVI_ERR_DAMAGED;
  v.width = f.width;
  v.height = f.height < 0 ? -f.height : f.height;
  bool rgb8 = f.compression == PLAT_BI_RGB && f.bit_count == 8;
  bool rle8 = f.compression == PLAT_BI_RLE8 && f.bit_count == 8;
  bool rgb16 = f.compression == PLAT_BI_RGB && f.bit_count == 16;
  bool fields16 = f.compression == PLAT_BI_BITFIELDS && f.bit_count == 16;
  bool rgb24 = f.compression == PLAT_BI_RGB && f.bit_count == 24;
  if (!(rgb8 || rle8 || rgb16 || fields16 || rgb24)) return PLAT_AVI_ERR_UNSUPPORTED;
  if (rle8 && f.height < 0) return PLAT_AVI_ERR_DAMAGED;  // run-length frames are bottom-up only
  size_t extra = f.size;  // masks or the palette follow the header
  if (fields16) {
    if (s.format.size() - extra < 12) return PLAT_AVI_ERR_DAMAGED;
    uint32_t all = 0;
    for (int i = 0; i < 3; ++i) {
      v.masks[i] = le32(&s.format[extra + 4 * static_cast<size_t>(i)]);
      // Each mask must be one solid run, share no bit with the others and lie in the low 16 bits.
      // Refusing an empty mask matters later, since channelFrom divides by the mask's largest
      // value.
      if (!contiguous(v.masks[i]) || (v.masks[i] & all) || v.masks[i] > 0xFFFF) return PLAT_AVI_ERR_DAMAGED;
      all |= v.masks[i];
    }
  } else if (rgb16) {
    // Uncompressed 16-bit frames carry no masks and use five bits per channel, with the top bit
    // unused.
    v.masks[0] = 0x7C00;
    v.masks[1] = 0x03E0;
    v.masks[2] = 0x001F;
  }
  if (rgb8 || rle8) {
    // A colour count of 0 stands for the full 256. The bytes left are divided by 4, so the count
    // is never multiplied before it is checked.
    uint32_t count = f.clr_used ? f.clr_used : 256;
    if (count > 256 || (s.format.size() - extra) / 4 < count) return PLAT_AVI_ERR_DAMAGED;
    for (uint32_t i = 0; i < count; ++i) v.palette[i] = le32(&s.format[extra + 4 * i]) & 0xFFFFFF;
    v.palette_count = static_cast<int>(count);
  }
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are stored
  // in 16.
  uint32_t row = (static_cast<uint32_t>(v.width) * f.bit_count / 8 + 3) & ~3u;
  uint32_t raw = row * static_cast<uint32_t>(v.height);
  if (s.header.suggested_buffer_size > PLAT_AVI_MAX_BUFFER) return PLAT_AVI_ERR_DAMAGED;
  // Without a suggested size, one uncompressed frame sets the limit. platAviFrameView refuses a
  // frame chunk larger than this value.
  v.buffer_bytes = s.header.suggested_buffer_size ? s.header.suggested_buffer_size : raw;
  if (a.frames.empty() || a.frames.size() > PLAT_AVI_MAX_FRAMES) return PLAT_AVI_ERR_DAMAGED;
  // A header that promises more frames than the list holds is cut to them.
  v.frames = static_cast<uint32_t>(a.frames.size());
  // The smaller count wins: 100 chunks with a header length of 90 give 90 frames, and a length of
  // 0 leaves all 100.
  if (s.header.length && s.header.length < v.frames) v.frames = s.header.length;
  return PLAT_AVI_OK;
}

int checkAudio(PlatAvi& a) {
  const Stream& s = a.streams[static_cast<size_t>(a.audio)];
  PlatAviAudioInfo& au = a.ainfo;
  au.header = s.header;
  if (s.format.size() < PLAT_AVI_WAVE_FORMAT_BYTES) return PLAT_AVI_ERR_DAMAGED;
  FieldReader r(s.format);
  platAviWaveFormatFields(r, au.format);
  const PlatWaveFormat& f = au.format;
  if (f.format_tag != PLAT_WAVE_FORMAT_PCM) return PLAT_AVI_ERR_UNSUPPORTED;
  if ((f.channels != 1 && f.channels != 2) || (f.bits_per_sample != 8 && f.bits_per_sample != 16))
    return PLAT_AVI_ERR_UNSUPPORTED;
  // The block size must agree with the format, for example 4 bytes for 16-bit stereo. This also
  // rules out 0, by which the code below divides, and the rate limits keep the bytes per second
  // within 32 bits.
  if (f.block_align != f.channels * f.bits_per_sample / 8 || f.samples_per_sec < 1000 ||
      f.samples_per_sec > 192000)
    return PLAT_AVI_ERR_DAMAGED;
  a.audio_starts.clear();
  uint64_t total = 0;
  // Records where each chunk begins in the joined stream: sizes 100, 60 and 40 give starts 0, 100
  // and 160. platAviReadAudio searches these, so they must stay in step with audio_chunks.
  for (const Chunk& c : a.audio_chunks) {
    a.audio_starts.push_back(total);
    total += c.size;
  }
  // An incomplete block at the end is left out: 4099 bytes in blocks of 4 count as 4096.
  a.audio_bytes = total - total % f.block_align;
  au.samples = static_cast<uint32_t>(std::min<uint64_t>(a.audio_bytes / f.block_align, UINT32_MAX));
  // The ring is twice this: at least a quarter of a second, so that a frame
  // never passes more than half of it.
  uint32_t per_sec = static_cast<uint32_t>(f.samples_per_sec) * f.block_align;
  uint32_t least = per_sec / 4;
  // For 16-bit mono at 22050 Hz a second is 44100 bytes and the least is 11025, so a suggestion of
  // 4096 is raised to 11025 and then cut to whole blocks, 11024.
  uint32_t want = std::clamp(s.header.suggested_buffer_size, least, PLAT_AVI_MAX_BUFFER);
  au.buffer_bytes = std::max<uint32_t>(want - want % f.block_align, f.block_align);
  return PLAT_AVI_OK;
}

int parse(PlatAvi& a) {
  const auto& b = a.bytes;
  if (b.size() < 12 || le32(&b[0]) != kRiff || le32(&b[8]) != kAvi) return PLAT_AVI_ERR_DAMAGED;
  uint32_t riff = le32(&b[4]);
  // The RIFF size counts from behind the size field, hence the 8. It must cover at least the type
  // word, and bytes beyond the RIFF chunk are ignored.
  if (riff < 4 || riff > b.size() - 8) return PLAT_AVI_ERR_DAMAGED;
  line(a, 0, "RIFF AVI  " + std::to_string(riff));
  bool have_header = false, have_movi = false;
  size_t idx_at = 0;
  uint32_t idx_size = 0;
  bool have_idx = false;
  bool ok = walk(b, 12, 8 + size_t{riff}, [&](uint32_t id, size_t data, uint32_t size) {
    if (id == kList) {
      if (size < 4) return false;
      uint32_t type = le32(&b[data]);
      line(a, 1, "LIST " + fourccText(type) + " " + std::to_string(size));
      if (type == kHdrl) {
        // A second header list makes the file damaged, while a second movi list or index is merely
        // passed over.
        if (have_header) return false;
        have_header = true;
        return readHeaderList(a, data + 4, data + size);
      }
      if (type == kMovi && !have_movi) {
        have_movi = true;
        a.movi_begin = data + 4;
        a.movi_end = data + size;
      }
      return true;
    }
    line(a, 1, fourccText(id) + " " + std::to_string(size));
    // The index is only noted here. Checking it needs the movi bounds and the chosen streams,
    // which are known after the walk.
    if (id == kIdx1 && !have_idx) {
      have_idx = true;
      idx_at = data;
      idx_size = size;
    }
    return true;
  });
  if (!ok || !have_header || !have_movi) return PLAT_AVI_ERR_DAMAGED;
  // The first stream of each type is taken. This has to come before the chunks are gathered,
  // because they are sorted by these two numbers.
  for (size_t i = 0; i < a.streams.size(); ++i) {
    if (a.streams[i].header.type == kVids && a.video < 0) a.video = static_cast<int>(i);
    if (a.streams[i].header.type == kAuds && a.audio < 0) a.audio = static_cast<int>(i);
  }
  if (!(have_idx && useIndex(a, idx_at, idx_size)) && !scanMovi(a)) return PLAT_AVI_ERR_DAMAGED;
  line(a, 1, "movi: " + std::to_string(a.frames.size()) + " video chunks, " + std::to_string(a.audio_chunks.size()) +
                 " audio chunks");
  // A failed stream check does not fail the open; platAviVideo and platAviAudio report the stored
  // result.
  if (a.video >= 0) a.video_result = checkVideo(a);
  if (a.audio >= 0) a.audio_result = checkAudio(a);
  return PLAT_AVI_OK;
}

}  // namespace

const char* platAviResultText(int result) {
  switch (result) {
    case PLAT_AVI_OK: return "no error";
    case PLAT_AVI_ERR_FILE: return "the file cannot be read";
    case PLAT_AVI_ERR_DAMAGED: return "the file is damaged";
    case PLAT_AVI_ERR_NO_STREAM: return "no such stream";
    case PLAT_AVI_ERR_UNSUPPORTED: return "a format this reader does not take";
    case PLAT_AVI_ERR_RANGE: return "past the stream's end";
    case PLAT_AVI_ERR_TOO_BIG: return "a chunk larger than its buffer";
    case PLAT_AVI_ERR_DECODE: return "frame data that leave the frame";
    default: return "unknown";
  }
}

// Takes over the bytes and parses them in their final place, since the stream formats point into
// them. On failure nothing is left to close, and result may be null in either case.
PlatAvi* platAviOpenMemory(std::vector<uint8_t> bytes, int* result) {
  auto* a = new PlatAvi;
  a->bytes = std::move(bytes);
  int r = parse(*a);
  if (result) *result = r;
  if (r != PLAT_AVI_OK) {
    delete a;
    return nullptr;
  }
  return a;
}

PlatAvi* platAviOpen(const char* path, int* result) {
  FILE* f = path ? platFopen(path, "rb") : nullptr;
  if (!f) {
    if (result) *result = PLAT_AVI_ERR_FILE;
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  // Stays -1 when the seek to the end fails, which the size test below treats as an unreadable
  // file.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  bool ok = size >= 0 && size <= PLAT_AVI_MAX_FILE && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    // An empty file passes here without a read and is then refused by parse as damaged.
    ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) {
    if (result) *result = size > PLAT_AVI_MAX_FILE ? PLAT_AVI_ERR_DAMAGED : PLAT_AVI_ERR_FILE;
    return nullptr;
  }
  return platAviOpenMemory(std::move(bytes), result);
}

void platAviClose(PlatAvi* avi) { delete avi; }

int platAviVideo(const PlatAvi* avi, PlatAviVideoInfo* out) {
  if (!avi) return PLAT_AVI_ERR_NO_STREAM;
  if (avi->video_result == PLAT_AVI_OK && out) *out = avi->vinfo;
  return avi->video_result;
}

// Hands out a pointer into the file's bytes without copying; it is valid until platAviClose. The
// outputs are cleared first, so after an error they hold null and 0.
int platAviFrameView(const PlatAvi* avi, uint32_t index, const uint8_t** data, uint32_t* bytes) {
  if (data) *data = nullptr;
  if (bytes) *bytes = 0;
  if (!avi || avi->video_result != PLAT_AVI_OK) return PLAT_AVI_ERR_NO_STREAM;
  if (index >= avi->vinfo.frames) return PLAT_AVI_ERR_RANGE;
  const Chunk& c = avi->frames[index];
  if (c.size > avi->vinfo.buffer_bytes) return PLAT_AVI_ERR_TOO_BIG;
  if (data) *data = avi->bytes.data() + c.offset;
  if (bytes) *bytes = c.size;
  return PLAT_AVI_OK;
}

int platAviReadFrame(const PlatAvi* avi, uint32_t index, void* buffer, uint32_t size, uint32_t* bytes) {
  if (bytes) *bytes = 0;
  const uint8_t* data = nullptr;
  uint32_t n = 0;
  int r = platAviFrameView(avi, index, &data, &n);
  if (r != PLAT_AVI_OK) return r;
  // A null buffer is accepted for an empty frame, which has nothing to copy.
  if (n > size || (n && !buffer)) return PLAT_AVI_ERR_TOO_BIG;
  if (n) std::memcpy(buffer, data, n);
  if (bytes) *bytes = n;
  return PLAT_AVI_OK;
}

int platAviAudio(const PlatAvi* avi, PlatAviAudioInfo* out) {
  if (!avi) return PLAT_AVI_ERR_NO_STREAM;
  if (avi->audio_result == PLAT_AVI_OK && out) *out = avi->ainfo;
  return avi->audio_result;
}

// first and count are in sample blocks, not bytes. The request is served across chunk borders, and
// the part of it beyond the stream is filled with silence.
int platAviReadAudio(const PlatAvi* avi, uint32_t first, uint32_t count, void* out, uint32_t out_bytes,
                     uint32_t* read) {
  if (read) *read = 0;
  if (!avi || avi->audio_result != PLAT_AVI_OK) return PLAT_AVI_ERR_NO_STREAM;
  const uint32_t block = avi->ainfo.format.block_align;
  // The product is formed in 64 bits, so a large count cannot wrap around and pass the size test.
  if (!out || uint64_t{count} * block > out_bytes) return PLAT_AVI_ERR_TOO_BIG;
  auto* dst = static_cast<uint8_t*>(out);
  uint64_t from = uint64_t{first} * block, to = from + uint64_t{count} * block;
  uint64_t stop = std::min(to, avi->audio_bytes);
  uint64_t at = from;
  if (at < stop) {
    // upper_bound finds the first chunk starting after the position, so the one before it holds
    // the position. With starts 0, 100 and 160, position 120 gives chunk 1, and in is 20. Where
    // empty chunks share a start, the last of them is chosen, which is the one with data.
    size_t i = static_cast<size_t>(std::upper_bound(avi->audio_starts.begin(), avi->audio_starts.end(), at) -
                                   avi->audio_starts.begin()) - 1;
    while (at < stop && i < avi->audio_chunks.size()) {
      const Chunk& c = avi->audio_chunks[i];
      uint64_t in = at - avi->audio_starts[i];
      uint64_t n = std::min<uint64_t>(c.size - in, stop - at);
      std::memcpy(dst + (at - from), avi->bytes.data() + c.offset + in, static_cast<size_t>(n));
      at += n;
      ++i;
    }
  }
  // Past the end: silence, never what the buffer held before.
  std::memset(dst + (at - from), avi->ainfo.format.bits_per_sample == 8 ? 0x80 : 0, static_cast<size_t>(to - at));
  // Counts the blocks that came from the file, without the silence, so a smaller number than count
  // tells the caller that the stream has ended.
  if (read) *read = static_cast<uint32_t>((at - from) / block);
  return PLAT_AVI_OK;
}

// ---- Decompressing ----

struct PlatAviDecoder {
  int width = 0, height = 0;
  bool bottom_up = true;
  uint32_t compression = 0;
  int bits = 0;
  bool same16 = false;          // 16-bit input already in the screen format
  bool from555to565 = false;    // the usual pair, by shifts (the table gives the same)
  std::vector<uint16_t> table;  // palette (256) or 16-bit input (65536)
  // Channel values already shifted to their place in a screen pixel, so that a pixel is three
  // lookups joined by OR.
  uint16_t r8[256], g8[256], b8[256];
};

namespace {

// An 8-bit channel into the bits of a screen mask.
uint16_t channelTo(uint32_t mask, uint32_t c8) {
  int bits = maskBits(mask), shift = maskShift(mask);
  // Keeps the channel's highest bits. With the six-bit mask 0x07E0, 128 becomes 32 and, shifted by
  // 5, 0x0400.
  uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
  return static_cast<uint16_t>((v << shift) & mask);
}

// A channel of a 16-bit input pixel as 8 bits.
uint32_t channelFrom(uint32_t mask, uint32_t pixel) {
  int bits = maskBits(mask);
  uint32_t v = (pixel & mask) >> maskShift(mask), top = (1u << bits) - 1;
  // Scales to the full range with rounding, so the largest value becomes exactly 255: for five
  // bits, 31 gives 255 and 16 gives 4095 / 31 = 132.
  return (v * 255 + top / 2) / top;
}

// n pixels of one colour, four to a store: a run-length frame is mostly runs.
void fillPixels(uint16_t* p, int n, uint16_t v) {
  // The multiplication repeats the pixel in all four 16-bit lanes: 0x1234 becomes
  // 0x1234123412341234.
  const uint64_t four = v * 0x0001000100010001ull;
  for (; n >= 4; n -= 4, p += 4) std::memcpy(p, &four, 8);
  for (; n > 0; --n) *p++ = v;
}

uint16_t* rowOf(const PlatAviDecoder* d, uint16_t* out, int pitch, int file_row) {
  // In a 480-row bottom-up frame, file row 0 goes to screen row 479. The pitch is in bytes, hence
  // the casts around the addition.
  int y = d->bottom_up ? d->height - 1 - file_row : file_row;
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y) * pitch);
}

// Decodes byte pairs: 03 05 draws three pixels of palette entry 5, while a first byte of 0 starts
// a command. Pixels that are skipped or never reached keep what the buffer held, so a frame that
// stores just the changes needs the previous picture still in out.
int decodeRle8(const PlatAviDecoder* d, const uint8_t* p, const uint8_t* end, uint16_t* out, int pitch) {
  const uint16_t* pal = d->table.data();
  int x = 0, y = 0;
  while (end - p >= 2) {
    int n = p[0], c = p[1];
    p += 2;
    if (n > 0) {
      // Checked before the row address is formed, so a run can neither start below the last row
      // nor cross the right edge.
      if (y >= d->height || n > d->width - x) return PLAT_AVI_ERR_DECODE;
      uint16_t* row = rowOf(d, out, pitch, y);
      fillPixels(row + x, n, pal[c]);
      x += n;
      continue;
    }
    if (c == 0) {  // end of line
      x = 0;
      // y may reach the height here without an error, as after the last row; pixels drawn from
      // that position are refused.
      ++y;
    } else if (c == 1) {  // end of frame
      return PLAT_AVI_OK;
    } else if (c == 2) {  // skip right and up
      if (end - p < 2) return PLAT_AVI_ERR_DECODE;
      x += p[0];
      y += p[1];
      p += 2;
      // A skip may end exactly at the right edge, or at the start of the line after the last one,
      // but no further.
      if (x > d->width || y > d->height || (y == d->height && x > 0)) return PLAT_AVI_ERR_DECODE;
    } else {  // c literal pixels, padded to a word
      size_t take = static_cast<size_t>(c) + (c & 1);
      if (static_cast<size_t>(end - p) < static_cast<size_t>(c) || y >= d->height || c > d->width - x)
        return PLAT_AVI_ERR_DECODE;
      uint16_t* row = rowOf(d, out, pitch, y) + x;
      for (int i = 0; i < c; ++i) row[i] = pal[p[i]];
      x += c;
      // Three literal pixels take four bytes with the pad. At the end of the data the pad may be
      // absent, so the step is limited to what is left.
      p += std::min(take, static_cast<size_t>(end - p));
    }
  }
  return PLAT_AVI_OK;  // a frame may end with its data instead of the end mark
}

int decodeRaw(const PlatAviDecoder* d, const uint8_t* p, uint32_t bytes, uint16_t* out, int pitch) {
  const size_t row_bytes = (static_cast<size_t>(d->width) * static_cast<size_t>(d->bits) / 8 + 3) & ~size_t{3};
  // Dividing the bytes by the row size checks that all rows are present without a product that
  // could overflow. Surplus bytes after the last row are ignored.
  if (bytes / row_bytes < static_cast<size_t>(d->height)) return PLAT_AVI_ERR_DECODE;
  for (int y = 0; y < d->height; ++y) {
    const uint8_t* s = p + static_cast<size_t>(y) * row_bytes;
    uint16_t* o = rowOf(d, out, pitch, y);
    if (d->bits == 8) {
      for (int x = 0; x < d->width; ++x) o[x] = d->table[s[x]];
    } else if (d->bits == 16) {
      if (d->same16) {
        std::memcpy(o, s, static_cast<size_t>(d->width) * 2);
      } else if (d->from555to565) {
        // Four pixels to a word: no shift below carries a bit into the next pixel.
        constexpr uint64_t kRedGreen = 0x7FE07FE07FE07FE0ull, kBlue = 0x001F001F001F001Full,
                           kGreenLow = 0x0020002000200020ull;
        int x = 0;
        for (; x + 4 <= d->width; x += 4) {
          uint64_t p;
          std::memcpy(&p, s + 2 * x, 8);  // little-endian, as the file
          // Red and green move up one bit, blue stays, and green's new lowest bit repeats its top
          // bit. White, 0x7FFF, gives 0xFFC0, 0x001F and 0x0020, together 0xFFFF.
          p = (p & kRedGreen) << 1 | (p & kBlue) | (p >> 4 & kGreenLow);
          std::memcpy(o + x, &p, 8);
        }
        // Handles the last one to three pixels of a width that is not a multiple of four, with the
        // same shifts.
        for (; x < d->width; ++x) {
          uint16_t p;
          std::memcpy(&p, s + 2 * x, 2);
          o[x] = static_cast<uint16_t>((p & 0x7FE0) << 1 | (p & 0x1F) | (p >> 4 & 0x20));
        }
      } else {
        for (int x = 0; x < d->width; ++x) o[x] = d->table[s[2 * x] | s[2 * x + 1] << 8];
      }
    } else {
      // The file stores 24-bit pixels as blue, green, red, which is why the first byte goes
      // through b8.
      for (int x = 0; x < d->width; ++x, s += 3) o[x] = static_cast<uint16_t>(d->b8[s[0]] | d->g8[s[1]] | d->r8[s[2]]);
    }
  }
  return PLAT_AVI_OK;
}

}  // namespace

// The decoder keeps no pointer to the file, so it does not depend on avi after this call. A stream
// that failed its check passes its own error on through result.
PlatAviDecoder* platAviDecompressBegin(const PlatAvi* avi, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
                                       int* result) {
  PlatAviVideoInfo v;
  int r = platAviVideo(avi, &v);
  if (r == PLAT_AVI_OK && (!contiguous(red_mask) || !contiguous(green_mask) || !contiguous(blue_mask) ||
                           ((red_mask | green_mask | blue_mask) > 0xFFFF)))
    r = PLAT_AVI_ERR_UNSUPPORTED;  // the screen is 16 bits
  if (result) *result = r;
  if (r != PLAT_AVI_OK) return nullptr;
  auto* d = new PlatAviDecoder;
  d->width = v.width;
  d->height = v.height;
  d->bottom_up = v.format.height > 0;
  d->compression = v.format.compression;
  d->bits = v.format.bit_count;
  for (uint32_t c = 0; c < 256; ++c) {
    d->r8[c] = channelTo(red_mask, c);
    d->g8[c] = channelTo(green_mask, c);
    d->b8[c] = channelTo(blue_mask, c);
  }
  auto pack = [&](uint32_t r8, uint32_t g8, uint32_t b8) { return static_cast<uint16_t>(d->r8[r8] | d->g8[g8] | d->b8[b8]); };
  if (d->bits == 8) {
    // All 256 entries exist even when the palette is shorter, so each index byte is within the
    // table; entries without a colour stay 0.
    d->table.assign(256, 0);
    for (int i = 0; i < v.palette_count; ++i) {
      uint32_t c = v.palette[i];
      d->table[static_cast<size_t>(i)] = pack(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
    }
  } else if (d->bits == 16) {
    d->same16 = v.masks[0] == red_mask && v.masks[1] == green_mask && v.masks[2] == blue_mask;
    d->from555to565 = v.masks[0] == 0x7C00 && v.masks[1] == 0x03E0 && v.masks[2] == 0x001F && red_mask == 0xF800 &&
                      green_mask == 0x07E0 && blue_mask == 0x001F;
    // The full table has an entry for each possible 16-bit pixel, and is built only when neither
    // the plain copy nor the shifts apply.
    if (!d->same16 && !d->from555to565) {
      d->table.resize(65536);
      for (uint32_t p = 0; p < 65536; ++p)
        d->table[p] = pack(channelFrom(v.masks[0], p), channelFrom(v.masks[1], p), channelFrom(v.masks[2], p));
    }
  }
  return d;
}

int platAviDecompress(PlatAviDecoder* d, const uint8_t* data, uint32_t bytes, uint16_t* out, int pitch) {
  // The pitch must hold a whole row of 16-bit pixels, so a negative pitch is refused as well.
  if (!d || !out || pitch < d->width * 2) return PLAT_AVI_ERR_DECODE;
  if (bytes == 0) return PLAT_AVI_OK;  // a dropped frame: the picture stays
  if (!data) return PLAT_AVI_ERR_DECODE;
  // A run-length frame that breaks off with an error leaves the pixels decoded so far in out,
  // whereas decodeRaw checks the length before it writes.
  if (d->compression == PLAT_BI_RLE8) return decodeRle8(d, data, data + bytes, out, pitch);
  return decodeRaw(d, data, bytes, out, pitch);
}

void platAviDecompressEnd(PlatAviDecoder* decoder) { delete decoder; }

std::vector<std::string> platAviDescribe(const PlatAvi* avi) { return avi ? avi->listing : std::vector<std::string>{}; }
