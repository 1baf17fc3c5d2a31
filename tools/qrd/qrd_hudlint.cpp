// The HUD layout lint (see qrd_hudlint.h). The section and block names are
// the ones the HUD's readers ask for, in their order.
#include "qrd_hudlint.h"

#include <cstring>
#include <initializer_list>

#include "qReader/qRdr.h"

namespace {

using Problems = std::vector<std::string>;

// Slot 0 of a list holds its length counting itself, so a list of three elements stores 4. Null
// and anything but a list count as empty, which lets callers loop without a test.
int listSize(const QRdrNode* n) {
  return n && n->type == QRDR_LIST && n->value.list ? n->value.list[0].value.i - 1 : 0;
}
// Takes a zero-based element number and steps over the length slot. There is no bounds check: i
// must be below listSize(n).
QRdrNode* at(QRdrNode* n, int i) { return &n->value.list[i + 1]; }

// The value of key among list's own elements, or null.
QRdrNode* ownValue(QRdrNode* list, const char* key) {
  // Keys stand at even positions with their values after them. A last element without a partner is
  // not treated as a key.
  const int n = listSize(list);
  for (int i = 0; i + 1 < n; i += 2) {
    QRdrNode* k = at(list, i);
    if (k->type == QRDR_STRING && std::strcmp(k->value.text, key) == 0) return at(list, i + 1);
  }
  return nullptr;
}

// Every own key of every list resolves to its own value.
void checkOwnKeys(QRdrNode* list, const std::string& path, Problems* out) {
  const int n = listSize(list);
  for (int i = 0; i < n; ++i) {
    QRdrNode* e = at(list, i);
    if (i % 2 == 0 && i + 1 < n && e->type == QRDR_STRING) {
      // The nodes are compared by address, not by content, so an equal value elsewhere still
      // counts as the wrong one. A key given twice in one list is reported for its second use.
      QRdrNode* found = qRdrFindKey(list, e->value.text);
      if (found != at(list, i + 1))
        out->push_back((path.empty() ? "(root)" : path) + ": \"" + e->value.text +
                       "\" is found earlier (inside an inner block or as a text) before its own value");
    }
    // Lists are entered wherever they stand. One with no string key before it is named by its
    // position, so the third element of COMMON appears as COMMON/{2}.
    if (e->type == QRDR_LIST) {
      const bool named = i % 2 == 1 && at(list, i - 1)->type == QRDR_STRING;
      const std::string name = named ? at(list, i - 1)->value.text : "{" + std::to_string(i) + "}";
      checkOwnKeys(e, path.empty() ? name : path + "/" + name, out);
    }
  }
}

// A lookup of key below parent must find parent's own block or nothing.
QRdrNode* checkBlock(QRdrNode* parent, const char* key, const std::string& path, Problems* out) {
  // A block that is absent everywhere is no problem and gives null without a message. Null
  // therefore means either absent or already reported, and callers simply skip it.
  QRdrNode* found = qRdrFindKey(parent, key);
  if (!found) return nullptr;
  if (found != ownValue(parent, key)) {
    out->push_back((path.empty() ? "(root)" : path) + ": \"" + key + "\" is found inside another block, not as a block of its own");
    return nullptr;
  }
  if (found->type != QRDR_LIST) {
    out->push_back((path.empty() ? "" : path + "/") + key + ": is not a block");
    return nullptr;
  }
  return found;
}

// The mode blocks of an element, each inside the one before.
void checkModes(QRdrNode* block, const std::string& path, Problems* out) {
  // Follows one mode at a time downwards: MR in the block, then MR inside that MR, and so on until
  // checkBlock gives null. p names the list being searched, so it is extended only after the
  // lookup. HR then starts again from the outer block.
  for (const char* mode : {"MR", "HR"}) {
    std::string p = path;
    for (QRdrNode* b = block; b;) {
      b = checkBlock(b, mode, p, out);
      p += std::string("/") + mode;
    }
  }
}

void checkNamesOnly(QRdrNode* section, std::initializer_list<const char*> names, const std::string& path,
                    Problems* out) {
  const int n = listSize(section);
  for (int i = 0; i + 1 < n; i += 2) {
    QRdrNode* k = at(section, i);
    if (k->type != QRDR_STRING) {
      // The message counts elements from one, while i counts from zero.
      out->push_back(path + ": element " + std::to_string(i + 1) + " is not a name");
      continue;
    }
    bool known = false;
    for (const char* name : names) known = known || std::strcmp(name, k->value.text) == 0;
    if (!known) out->push_back(path + ": \"" + k->value.text + "\" is never read");
  }
}

// An initializer_list refers to its names without owning them. The views array below is
// initialized in place with its lists, which keeps the names alive as long as the array.
struct View {
  const char* section;
  std::initializer_list<const char*> blocks;
};

}  // namespace

bool qrdLintHudLayout(QRdrNode* root, Problems* problems) {
  // The caller's vector may already hold lines, so success is judged by growth and not by
  // emptiness.
  const size_t before = problems->size();
  if (!root || root->type != QRDR_LIST) {
    problems->push_back("the layout is not a list");
    return false;
  }
  // Covers the whole tree whatever the names are. The checks after it look up fixed names, and so
  // also catch a name that exists only inside some other block.
  checkOwnKeys(root, "", problems);
  const char* sections[] = {"HUD_COMMON", "BACKGROUND_GRAPHICS", "ALERT", "WEAPON_CHOICE", "TEXTURES",
                            "NETPLAY", "COMMON", "THIRD_PERSON", "FIRST_PERSON", "VIRTUAL_COCKPIT"};
  for (const char* s : sections) checkBlock(root, s, "", problems);
  if (QRdrNode* colours = checkBlock(root, "HUD_COMMON", "", problems))
    checkNamesOnly(colours,
                   {"LIGHT_HUD_NORM", "LIGHT_HUD_BRIGHT", "DARK_HUD_NORM", "DARK_HUD_BRIGHT", "COLOR_RED", "COLOR_BLUE"},
                   "HUD_COMMON", problems);
  for (const char* alert : {"ALERT", "WEAPON_CHOICE"})
    if (QRdrNode* b = checkBlock(root, alert, "", problems)) checkModes(b, alert, problems);
  const View views[] = {
      {"COMMON", {"RADAR", "ALTITUDE", "INSET", "MFD", "AIMPOINT", "SPEED", "HEADING_TAPE", "OBJECTIVES", "TARGET",
                  "CURRENT_WEAPONS", "GBMARKER"}},
      {"THIRD_PERSON", {"MFD", "RADAR", "ALTITUDE", "INSET", "AIMPOINT", "SPEED", "OBJECTIVES", "HEADING_TAPE",
                        "TARGET", "CURRENT_WEAPONS", "ARMOR_FUEL", "TIMER", "GBMARKER", "IDIOTS", "MESSAGES"}},
      {"VIRTUAL_COCKPIT", {"RADAR", "AIMPOINT", "MFD", "TARGET", "OBJECTIVES", "IDIOTS", "TIMER", "GBMARKER",
                           "INSET", "BLACKOUT_BAR", "MESSAGES", "ALTITUDE", "SPEED", "HEADING_TAPE",
                           "CURRENT_WEAPONS", "ARMOR_FUEL"}},
  };
  for (const View& v : views) {
    QRdrNode* section = checkBlock(root, v.section, "", problems);
    // A layout may leave out a view. Its names and mode blocks are checked only when the section
    // is there as a block of its own.
    if (!section) continue;
    checkNamesOnly(section, v.blocks, v.section, problems);
    for (const char* name : v.blocks)
      if (QRdrNode* b = checkBlock(section, name, v.section, problems))
        checkModes(b, std::string(v.section) + "/" + name, problems);
  }
  return problems->size() == before;
}
