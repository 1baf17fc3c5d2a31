// The check of a screen file ("dialog.qrd"): names the lookups could
// confuse, font numbers, list lengths within the screens' slots, and every
// image, video and sound it names (see README.md beside this file).
#pragma once
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct QRdrNode;

// What exists for the file to name. Images match in any letter case, as the
// image libraries find them.
struct QrdScreenNames {
  std::set<std::string> images;  // lower case
  std::set<std::string> sounds;
  std::set<std::string> videos;
};

// The reader tree of a text source (free it with qRdrFree); null with the
// compiler's error.
QRdrNode* qrdCompileTree(std::string_view text, std::string_view name, std::string* error);

// Every fault found, one message each; empty when the file is sound.
std::vector<std::string> qrdCheckScreen(const QRdrNode* root, const QrdScreenNames& names);

// The entry names of an image library file; false for a file that is not one.
bool qrdLibraryNames(std::span<const uint8_t> bytes, std::set<std::string>* names);
// The sound and group names of a sound configuration tree ("sounds.qrd").
void qrdSoundNames(const QRdrNode* root, std::set<std::string>* names);
