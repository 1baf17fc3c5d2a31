// Our Video for Windows: AVI files (RIFF "AVI ") read whole into memory and
// checked before anything is handed out. Video in uncompressed BI_RGB (8 bits
// with a palette, 16 and 24 bits), BI_BITFIELDS 16 bits and BI_RLE8; sound in
// PCM. Frames decompress into a 16-bit screen format, rows top-down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_dsound.h"

// Compressions of the bitmap header.
inline constexpr uint32_t PLAT_BI_RGB = 0;
inline constexpr uint32_t PLAT_BI_RLE8 = 1;
inline constexpr uint32_t PLAT_BI_BITFIELDS = 3;

inline constexpr uint32_t platFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Limits a file must keep; anything beyond them is damage, never an allocation.
inline constexpr int PLAT_AVI_MAX_SIZE = 2048;              // width and height
inline constexpr uint32_t PLAT_AVI_MAX_FRAMES = 1u << 20;
inline constexpr uint32_t PLAT_AVI_MAX_BUFFER = 16u << 20;  // suggested buffer sizes
inline constexpr long PLAT_AVI_MAX_FILE = 256L << 20;

// Why an open or a read failed.
enum PlatAviResult : int {
  PLAT_AVI_OK = 0,
  PLAT_AVI_ERR_FILE,         // the file cannot be opened or read
  PLAT_AVI_ERR_DAMAGED,      // a chunk, list or header value does not hold
  PLAT_AVI_ERR_NO_STREAM,    // no stream of the kind asked for
  PLAT_AVI_ERR_UNSUPPORTED,  // a format this reader does not decode
  PLAT_AVI_ERR_RANGE,        // a frame index past the stream
  PLAT_AVI_ERR_TOO_BIG,      // a frame chunk larger than the caller's buffer
  PLAT_AVI_ERR_DECODE        // a frame's data do not decode into the frame
};
const char* platAviResultText(int result);

// ---- The records, as the file lays them out ----
// Each record's fields in file order, once: the reader here and the writer
// (tools/qavi) both walk these lists; io has u16/i16/u32/i32(value, name).

struct PlatAviMainHeader {  // "avih", 56 bytes
  uint32_t micro_sec_per_frame = 0, max_bytes_per_sec = 0, padding_granularity = 0, flags = 0;
  uint32_t total_frames = 0, initial_frames = 0, streams = 0, suggested_buffer_size = 0;
  uint32_t width = 0, height = 0;
  uint32_t reserved[4] = {};
};
template <class IO, class H>
constexpr void platAviMainHeaderFields(IO& io, H& h) {
  io.u32(h.micro_sec_per_frame, "micro_sec_per_frame");
  io.u32(h.max_bytes_per_sec, "max_bytes_per_sec");
  io.u32(h.padding_granularity, "padding_granularity");
  io.u32(h.flags, "flags");
  io.u32(h.total_frames, "total_frames");
  io.u32(h.initial_frames, "initial_frames");
  io.u32(h.streams, "streams");
  io.u32(h.suggested_buffer_size, "suggested_buffer_size");
  io.u32(h.width, "width");
  io.u32(h.height, "height");
  for (auto& r : h.reserved) io.u32(r, "reserved");
}
inline constexpr uint32_t PLAT_AVI_MAIN_HEADER_BYTES = 56;
inline constexpr uint32_t PLAT_AVIF_HASINDEX = 0x10;

struct PlatAviStreamHeader {  // "strh", 56 bytes
  uint32_t type = 0, handler = 0, flags = 0;
  uint16_t priority = 0, language = 0;
  uint32_t initial_frames = 0, scale = 0, rate = 0, start = 0, length = 0;
  uint32_t suggested_buffer_size = 0, quality = 0, sample_size = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
template <class IO, class H>
constexpr void platAviStreamHeaderFields(IO& io, H& h) {
  io.u32(h.type, "type");
  io.u32(h.handler, "handler");
  io.u32(h.flags, "flags");
  io.u16(h.priority, "priority");
  io.u16(h.language, "language");
  io.u32(h.initial_frames, "initial_frames");
  io.u32(h.scale, "scale");
  io.u32(h.rate, "rate");
  io.u32(h.start, "start");
  io.u32(h.length, "length");
  io.u32(h.suggested_buffer_size, "suggested_buffer_size");
  io.u32(h.quality, "quality");
  io.u32(h.sample_size, "sample_size");
  io.i16(h.left, "left");
  io.i16(h.top, "top");
  io.i16(h.right, "right");
  io.i16(h.bottom, "bottom");
}
inline constexpr uint32_t PLAT_AVI_STREAM_HEADER_BYTES = 56;

struct PlatAviBitmapHeader {  // video "strf", 40 bytes, then masks or palette
  uint32_t size = 40;
  int32_t width = 0, height = 0;
  uint16_t planes = 1, bit_count = 0;
  uint32_t compression = 0, size_image = 0;
  int32_t x_pels_per_meter = 0, y_pels_per_meter = 0;
  uint32_t clr_used = 0, clr_important = 0;
};
template <class IO, class H>
constexpr void platAviBitmapHeaderFields(IO& io, H& h) {
  io.u32(h.size, "size");
  io.i32(h.width, "width");
  io.i32(h.height, "height");
  io.u16(h.planes, "planes");
  io.u16(h.bit_count, "bit_count");
  io.u32(h.compression, "compression");
  io.u32(h.size_image, "size_image");
  io.i32(h.x_pels_per_meter, "x_pels_per_meter");
  io.i32(h.y_pels_per_meter, "y_pels_per_meter");
  io.u32(h.clr_used, "clr_used");
  io.u32(h.clr_important, "clr_important");
}
inline constexpr uint32_t PLAT_AVI_BITMAP_HEADER_BYTES = 40;

// Audio "strf": the wave format's first 16 bytes (a longer record is allowed).
template <class IO, class H>
constexpr void platAviWaveFormatFields(IO& io, H& f) {
  io.u16(f.format_tag, "format_tag");
  io.u16(f.channels, "channels");
  io.u32(f.samples_per_sec, "samples_per_sec");
  io.u32(f.avg_bytes_per_sec, "avg_bytes_per_sec");
  io.u16(f.block_align, "block_align");
  io.u16(f.bits_per_sample, "bits_per_sample");
}
inline constexpr uint32_t PLAT_AVI_WAVE_FORMAT_BYTES = 16;

// ---- Reading ----

struct PlatAvi;

// Opens and checks the whole file; null with *result set when it is not a
// sound AVI file. An unsupported stream format fails only that stream's open.
PlatAvi* platAviOpen(const char* path, int* result);
PlatAvi* platAviOpenMemory(std::vector<uint8_t> bytes, int* result);
void platAviClose(PlatAvi* avi);

struct PlatAviVideoInfo {
  PlatAviStreamHeader header;  // "strh"
  PlatAviBitmapHeader format;  // "strf"
  uint32_t masks[3] = {};      // BI_BITFIELDS (else the 5-5-5 of BI_RGB 16)
  uint32_t palette[256] = {};  // 8 bits: 0x00RRGGBB
  int palette_count = 0;
  uint32_t frames = 0;         // frame chunks the stream has
  uint32_t buffer_bytes = 0;   // what one frame chunk may hold
  int width = 0, height = 0;
};
// PLAT_AVI_OK with the first video stream's description; NO_STREAM without
// one; UNSUPPORTED for a format that cannot be decoded.
int platAviVideo(const PlatAvi* avi, PlatAviVideoInfo* out);
// The frame's chunk into buffer (at most size bytes); *bytes gets its size.
// An empty chunk (a dropped frame) keeps the picture before it.
int platAviReadFrame(const PlatAvi* avi, uint32_t index, void* buffer, uint32_t size, uint32_t* bytes);
// The same chunk where the file's bytes hold it, without a copy: valid until
// the close. TOO_BIG for a chunk above the stream's buffer size.
int platAviFrameView(const PlatAvi* avi, uint32_t index, const uint8_t** data, uint32_t* bytes);

struct PlatAviAudioInfo {
  PlatAviStreamHeader header;
  PlatWaveFormat format;
  uint32_t samples = 0;       // blocks in the stream
  uint32_t buffer_bytes = 0;  // the suggested buffer size, bounded
};
int platAviAudio(const PlatAvi* avi, PlatAviAudioInfo* out);
// Samples (blocks) from `first` into out; those past the stream's end are
// silence. *read gets the samples that came from the stream.
int platAviReadAudio(const PlatAvi* avi, uint32_t first, uint32_t count, void* out, uint32_t out_bytes,
                     uint32_t* read);

// ---- Decompressing ----
// Frames in the video stream's format into 16-bit pixels with the given
// masks. RLE8 frames that skip pixels leave what the previous frame put there.
struct PlatAviDecoder;
PlatAviDecoder* platAviDecompressBegin(const PlatAvi* avi, uint32_t red_mask, uint32_t green_mask,
                                       uint32_t blue_mask, int* result);
// Into out (width x height pixels, pitch in bytes). DECODE when the data
// are short or a run or a delta leaves the frame: nothing is written past it.
int platAviDecompress(PlatAviDecoder* decoder, const uint8_t* data, uint32_t bytes, uint16_t* out, int pitch);
void platAviDecompressEnd(PlatAviDecoder* decoder);

// ---- Listing ----
// One line per chunk and header of the file (what tools/qavi list prints).
std::vector<std::string> platAviDescribe(const PlatAvi* avi);
