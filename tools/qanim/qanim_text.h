// The text form of animation files (see README.md beside this file):
// compiled to the file the engine reads and decompiled back, byte for byte.
#pragma once
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

struct QAnimSourceText {
  std::string text;           // qrd text
  std::string name;           // for messages
  std::string recorded_path;  // as the file records it (at most 79 bytes)
  uint32_t mtime = 0;
};

// The names references may use. A set that is not given is not checked.
struct QAnimNames {
  bool check_nodes = false;
  std::set<std::string> nodes;
  bool check_effects = false;
  std::set<std::string> effects;
  bool check_sounds = false;
  std::set<std::string> sounds;
};

// Compiles the sources, in order, into one file. On failure returns false
// with "NAME: animation A: ...: MESSAGE" in *error.
bool qanimCompile(const std::vector<QAnimSourceText>& sources, const QAnimNames& names, std::vector<uint8_t>* out,
                  std::string* error);

// The text of a file; refuses one the engine's reader would not accept and
// one with an invalid event. What the loader reads alike is one text: a file
// holding what the text does not keep (running state, reserved bytes, lists
// in another order than the compiler's) still reads, and *exact (when
// given) tells whether compiling the text gives the same bytes; it always
// gives a file whose text is the same.
bool qanimDecompile(std::span<const uint8_t> bytes, std::string* text, std::string* error, bool* exact = nullptr);

// Name sets from the qrd texts of the files that hold them: a plain list of
// node names; the effects file ("EFFECTS" entries' "NAME"); the sound
// configuration (the sounds of every set and the sound groups).
bool qanimNodeNames(const std::string& text, std::set<std::string>* out, std::string* error);
bool qanimEffectNames(const std::string& text, std::set<std::string>* out, std::string* error);
bool qanimSoundNames(const std::string& text, std::set<std::string>* out, std::string* error);
