// Writing RIFF/WAVE files: the demo sounds that wavgen synthesises and the
// fixtures of the sound tests both come from here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavQuality {
  int rate;      // samples per second
  int bits;      // 8 or 16
  int channels;  // 1 or 2
};

// The three detail levels of the sound archives.
inline constexpr WavQuality kWavHigh{44100, 16, 2};
inline constexpr WavQuality kWavMedium{22050, 16, 1};
inline constexpr WavQuality kWavLow{11025, 8, 1};

// A whole file: "RIFF", "WAVE", a 16-byte "fmt " chunk, an optional "cue "
// chunk (positions in samples) and the "data" chunk. Samples are -1..1,
// one per frame, copied to every channel.
std::vector<uint8_t> wavEncode(const WavQuality& q, const std::vector<float>& samples,
                               const std::vector<uint32_t>& cues = {});

// The body of a "fmt " chunk and a chunk with its header and pad byte, for
// files put together piece by piece.
std::vector<uint8_t> wavFormatBody(const WavQuality& q);
void wavAppendChunk(std::vector<uint8_t>& out, const char id[4], const std::vector<uint8_t>& body);
// "RIFF", the size of what follows, "WAVE", then the chunks as given.
std::vector<uint8_t> wavWrap(const std::vector<uint8_t>& chunks);

// The demo sounds, by file name: each one synthesised at the given quality.
// An empty list for a name that is not one of them.
std::vector<std::string> wavDemoNames();
std::vector<float> wavDemoSamples(const std::string& name, int rate, std::vector<uint32_t>* cues);
