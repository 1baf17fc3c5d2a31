// The wave writer and the demo sounds: tones, noise bursts and engine hums,
// all made here from sine waves and a seeded generator.
#include "wav_write.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "qUtil/qUtlBytes.h"
#include "qUtil/qUtlRandom.h"

namespace {

float sine(double hz, int i, int rate) {
  return static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
}

// -1..1 from the engine's 15-bit generator.
float noise() { return static_cast<float>(qUtlRand()) / 16383.5f - 1.0f; }

std::vector<float> engineHum(int rate) {
  // One second of a 60 Hz fundamental: a whole number of cycles, so it loops cleanly.
  std::vector<float> s(static_cast<size_t>(rate));
  for (int i = 0; i < rate; ++i)
    s[i] = 0.45f * sine(60, i, rate) + 0.25f * sine(120, i, rate) + 0.12f * sine(180, i, rate) +
           0.06f * sine(300, i, rate);
  return s;
}

std::vector<float> tone(int rate, double hz, double seconds) {
  auto n = static_cast<int>(rate * seconds);
  std::vector<float> s(static_cast<size_t>(n));
  int ramp = std::max(1, rate / 200);  // 5 ms edges: no clicks
  for (int i = 0; i < n; ++i) {
    float edge = std::min({1.0f, static_cast<float>(i) / ramp, static_cast<float>(n - 1 - i) / ramp});
    s[i] = 0.6f * edge * sine(hz, i, rate);
  }
  return s;
}

std::vector<float> burst(int rate, double seconds, uint32_t seed) {
  qUtlSRand(seed);
  auto n = static_cast<int>(rate * seconds);
  std::vector<float> s(static_cast<size_t>(n));
  float low = 0.0f;
  for (int i = 0; i < n; ++i) {
    float decay = std::exp(-5.0f * static_cast<float>(i) / n);
    low += 0.2f * (noise() - low);  // a one-pole low-pass for a dull boom
    s[i] = 0.9f * decay * low * 2.5f;
  }
  return s;
}

std::vector<float> radio(int rate, std::vector<uint32_t>* cues) {
  // Three chirps with hiss under them; a cue at the start of each.
  qUtlSRand(7);
  std::vector<float> s;
  for (int k = 0; k < 3; ++k) {
    if (cues) cues->push_back(static_cast<uint32_t>(s.size()));
    std::vector<float> t = tone(rate, 600 + 200 * k, 0.25);
    for (float& v : t) v = 0.8f * v + 0.08f * noise();
    s.insert(s.end(), t.begin(), t.end());
    s.insert(s.end(), static_cast<size_t>(rate / 10), 0.0f);
  }
  return s;
}

std::vector<float> ricochet(int rate) {
  // A whine falling from 3 kHz to 900 Hz over a quarter second, with grit.
  qUtlSRand(11);
  auto n = static_cast<int>(rate * 0.25);
  std::vector<float> s(static_cast<size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    phase += 2.0 * std::numbers::pi * (3000.0 - 2100.0 * t) / rate;
    float decay = std::exp(-4.0f * static_cast<float>(t));
    s[i] = decay * (0.6f * static_cast<float>(std::sin(phase)) + 0.1f * noise());
  }
  return s;
}

}  // namespace

std::vector<uint8_t> wavFormatBody(const WavQuality& q) {
  QUtlByteWriter w;
  int block = q.channels * q.bits / 8;
  w.put_u16(1);  // PCM
  w.put_u16(static_cast<uint16_t>(q.channels));
  w.put_u32(static_cast<uint32_t>(q.rate));
  w.put_u32(static_cast<uint32_t>(q.rate * block));
  w.put_u16(static_cast<uint16_t>(block));
  w.put_u16(static_cast<uint16_t>(q.bits));
  return w.bytes();
}

void wavAppendChunk(std::vector<uint8_t>& out, const char id[4], const std::vector<uint8_t>& body) {
  QUtlByteWriter w;
  w.put_bytes(id, 4);
  w.put_u32(static_cast<uint32_t>(body.size()));
  w.put_bytes(body.data(), body.size());
  if (body.size() & 1) w.put_u8(0);
  out.insert(out.end(), w.bytes().begin(), w.bytes().end());
}

std::vector<uint8_t> wavWrap(const std::vector<uint8_t>& chunks) {
  QUtlByteWriter w;
  w.put_bytes("RIFF", 4);
  w.put_u32(static_cast<uint32_t>(4 + chunks.size()));
  w.put_bytes("WAVE", 4);
  w.put_bytes(chunks.data(), chunks.size());
  return w.bytes();
}

std::vector<uint8_t> wavEncode(const WavQuality& q, const std::vector<float>& samples,
                               const std::vector<uint32_t>& cues) {
  std::vector<uint8_t> chunks;
  wavAppendChunk(chunks, "fmt ", wavFormatBody(q));
  if (!cues.empty()) {
    QUtlByteWriter c;
    c.put_u32(static_cast<uint32_t>(cues.size()));
    for (size_t i = 0; i < cues.size(); ++i) {
      c.put_u32(static_cast<uint32_t>(i + 1));  // identifier
      c.put_u32(cues[i]);                       // position
      c.put_bytes("data", 4);
      c.put_u32(0);        // chunk start
      c.put_u32(0);        // block start
      c.put_u32(cues[i]);  // sample offset
    }
    wavAppendChunk(chunks, "cue ", c.bytes());
  }
  QUtlByteWriter d;
  for (float v : samples) {
    float x = std::clamp(v, -1.0f, 1.0f);
    for (int ch = 0; ch < q.channels; ++ch) {
      if (q.bits == 8) d.put_u8(static_cast<uint8_t>(std::lround(x * 127.0f) + 128));
      else d.put_i16(static_cast<int16_t>(std::lround(x * 32767.0f)));
    }
  }
  wavAppendChunk(chunks, "data", d.bytes());
  return wavWrap(chunks);
}

std::vector<std::string> wavDemoNames() {
  return {"engine.wav", "beep.wav", "click.wav", "explode.wav", "radio.wav", "wind.wav", "ricochet.wav"};
}

std::vector<float> wavDemoSamples(const std::string& name, int rate, std::vector<uint32_t>* cues) {
  if (name == "engine.wav") return engineHum(rate);
  if (name == "beep.wav") return tone(rate, 880, 0.2);
  if (name == "click.wav") return tone(rate, 2000, 0.03);
  if (name == "explode.wav") return burst(rate, 1.2, 1);
  if (name == "radio.wav") return radio(rate, cues);
  if (name == "ricochet.wav") return ricochet(rate);
  if (name == "wind.wav") {
    // Two seconds of soft noise whose loudness swells and falls once: loops.
    qUtlSRand(3);
    std::vector<float> s(static_cast<size_t>(2 * rate));
    for (int i = 0; i < 2 * rate; ++i) s[i] = 0.5f * noise() * (0.6f + 0.4f * sine(0.5, i, rate));
    return s;
  }
  return {};
}
