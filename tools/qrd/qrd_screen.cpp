// The screen-file check, walking the tree as the screens read it.
#include "qrd_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>

#include "qReader/qRdr.h"
#include "qUtil/qUtlBytes.h"
#include "qrd_text.h"

namespace {

// The screens' slots: list limits and the font and item numbers.
constexpr int kFonts = 20;
const std::map<std::string, int> kListLimits = {{"FONTS", 19},           {"BACKGROUND_IMAGES", 19},
                                                {"BACKGROUND_VIDEOS", 9}, {"BACKGROUND_TEXT", 49},
                                                {"BACKGROUND_SOUNDS", 9}, {"CYCLE", 20},
                                                {"RADIO", 10}};

// Gives -1 for null or a non-list and 0 for an empty list, so "count(n) < 0" asks whether n is no
// list at all.
int count(const QRdrNode* n) {
  return n && n->type == QRDR_LIST && n->value.list ? std::max(n->value.list[0].value.i - 1, 0) : -1;
}
// Elements are numbered from 1, as slot 0 holds the length. Out of range, null and non-list all
// give null, so nested calls such as at(at(list, i), 5) need no checks between them.
const QRdrNode* at(const QRdrNode* n, int i) { return i >= 1 && i <= count(n) ? &n->value.list[i] : nullptr; }
const char* text(const QRdrNode* n) { return n && n->type == QRDR_STRING ? n->value.text : nullptr; }
// An entry may be a bare string or a list that starts with one: "A" and {"A" 10 20} both give A.
const char* name(const QRdrNode* n) { return text(n && n->type == QRDR_LIST ? at(n, 1) : n); }
// Tries each position, not just every other one, so a text value equal to k matches too if it
// comes first. The loop stops one short of the end so that a following element exists.
const QRdrNode* key(const QRdrNode* list, const char* k) {
  for (int i = 1; i < count(list); ++i)
    if (const char* t = text(at(list, i)); t && std::strcmp(t, k) == 0) return at(list, i + 1);
  return nullptr;
}
std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7f can be, hence the
  // unsigned cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Walks down from sections to entries, buttons and their states. Faults are appended and the walk
// goes on, so one run reports many. It keeps references to the names and the error list, and both
// must outlive it.
class Checker {
 public:
  Checker(const QrdScreenNames& n, std::vector<std::string>* out) : names_(n), errors_(*out) {}

  void file(const QRdrNode* root) {
    // A section is found by its name anywhere in the file: that string may
    // stand nowhere else.
    std::map<std::string, int> strings;
    // All strings are counted before any section is looked at, so a name reused further down is
    // known when its section is reached.
    walk(root, [&](const QRdrNode* n) {
      if (const char* t = text(n)) ++strings[t];
    });
    if (strings["SHARED_IMAGE_PATH"] > 1) fault("", "SHARED_IMAGE_PATH is given more than once");
    std::set<std::string> reported;
    for (int i = 1; i < count(root); ++i) {
      const char* s = text(at(root, i));
      const QRdrNode* value = at(root, i + 1);
      // A section is a string followed by a list. Anything else advances by one element, so in
      // "SHARED_IMAGE_PATH" "dir" "MAIN" {...} the first two are passed singly; after MAIN the
      // extra ++i skips its list.
      if (!s || count(value) < 0) continue;
      // The set keeps a name shared by two sections from being reported once for each.
      if (strings[s] > 1 && reported.insert(s).second) fault(s, "the name is used more than once in the file");
      section(s, value);
      ++i;
    }
  }

 private:
  void fault(const std::string& where, const std::string& what) {
    errors_.push_back(where.empty() ? what : where + ": " + what);
  }

  static void walk(const QRdrNode* n, const std::function<void(const QRdrNode*)>& visit) {
    if (!n) return;
    visit(n);
    for (int i = 1; i <= count(n); ++i) walk(at(n, i), visit);
  }

  // list_key must be in kListLimits, as map::at throws otherwise. Entries beyond the limit are
  // still checked by the callers.
  void limit(const std::string& where, const char* list_key, const QRdrNode* list) {
    const int n = count(list), most = kListLimits.at(list_key);
    if (n > most)
      fault(where, std::string(list_key) + " has " + std::to_string(n) + " entries, at most " + std::to_string(most) +
                       " are read");
  }

  // A missing number is accepted; one that is present must be an integer from 0 to 19.
  void font(const std::string& where, const QRdrNode* n) {
    if (!n) return;
    if (n->type != QRDR_INT || n->value.i < 0 || n->value.i >= kFonts)
      fault(where, "font numbers are 0.." + std::to_string(kFonts - 1));
  }

  // Image names match without regard to case, which works because qrdLibraryNames stores them in
  // lower case. Sound and video names must match exactly.
  void image(const std::string& where, const char* n) {
    if (n && !names_.images.count(lower(n))) fault(where, std::string("no image ") + n);
  }
  void sound(const std::string& where, const char* n) {
    if (n && !names_.sounds.count(n)) fault(where, std::string("no sound ") + n);
  }

  void section(const std::string& s, const QRdrNode* sec) {
    if (const QRdrNode* fonts = key(sec, "FONTS")) {
      limit(s, "FONTS", fonts);
      for (int i = 1; i <= count(fonts); ++i) font(s + " FONTS", at(at(fonts, i), 1));
    }
    if (const QRdrNode* list = key(sec, "BACKGROUND_IMAGES")) {
      limit(s, "BACKGROUND_IMAGES", list);
      for (int i = 1; i <= count(list); ++i) image(s, name(at(list, i)));
    }
    if (const QRdrNode* list = key(sec, "BACKGROUND_VIDEOS")) {
      limit(s, "BACKGROUND_VIDEOS", list);
      for (int i = 1; i <= count(list); ++i)
        if (const char* v = name(at(list, i)); v && !names_.videos.count(v)) fault(s, std::string("no video ") + v);
    }
    if (const QRdrNode* list = key(sec, "BACKGROUND_TEXT")) {
      limit(s, "BACKGROUND_TEXT", list);
      for (int i = 1; i <= count(list); ++i) {
        // A plain string counts as -1 and is a fault here too. The font test below then gets null
        // and adds nothing.
        if (count(at(list, i)) < 4) fault(s, "a BACKGROUND_TEXT entry needs a text, x, y and a font");
        font(s + " BACKGROUND_TEXT", at(at(list, i), 4));
      }
    }
    if (const QRdrNode* list = key(sec, "BACKGROUND_SOUNDS")) {
      limit(s, "BACKGROUND_SOUNDS", list);
      for (int i = 1; i <= count(list); ++i) sound(s, name(at(list, i)));
    }
    if (const QRdrNode* cursor = key(sec, "CURSOR")) image(s + " CURSOR", name(key(cursor, "BITMAP")));
    entries(s, "BUTTONS", key(sec, "BUTTONS"), [&](const std::string& w, const QRdrNode* e) { button(w, e); });
    entries(s, "PRIMITIVES", key(sec, "PRIMITIVES"), [&](const std::string& w, const QRdrNode* e) {
      image(w, name(key(e, "BITMAP")));
      font(w, key(e, "FONT"));
    });
  }

  // The entries of BUTTONS or PRIMITIVES: a name each, unique in the list.
  void entries(const std::string& s, const char* list_key, const QRdrNode* list,
               const std::function<void(const std::string&, const QRdrNode*)>& check) {
    std::set<std::string> seen;
    // Names and lists alternate, so a malformed entry is skipped as a pair and the following ones
    // stay in step.
    for (int i = 1; i < count(list); i += 2) {
      const char* n = text(at(list, i));
      const QRdrNode* e = at(list, i + 1);
      if (!n || count(e) < 0) {
        fault(s + " " + list_key, "an entry is a name and a list of keys");
        continue;
      }
      if (!seen.insert(n).second) fault(s + " " + n, std::string("two ") + list_key + " entries of this name");
      check(s + " " + n, e);
    }
  }

  // One label {text, x, y, unused, font} or a list of them.
  void labels(const std::string& w, const QRdrNode* value) {
    if (count(value) < 1) return;
    // The first element tells the two forms apart. In {"OK" 10 20 0 3} it is a string, so this is
    // one label with font 3; if it is a list, each element is a label.
    if (count(at(value, 1)) >= 0) {
      for (int i = 1; i <= count(value); ++i) font(w, at(at(value, i), 5));
    } else {
      font(w, at(value, 5));
    }
  }

  void look(const std::string& w, const QRdrNode* l) {
    // A state the button does not define arrives as null and is passed over.
    if (count(l) < 0) return;
    image(w, name(key(l, "BITMAP")));
    sound(w, name(key(l, "SOUND")));
    labels(w, key(l, "LABEL"));
    if (const QRdrNode* t = key(l, "TEXT")) font(w, at(t, 5));
  }

  void button(const std::string& w, const QRdrNode* e) {
    image(w, name(key(e, "BITMAP")));
    image(w, name(key(e, "FILLBITMAP")));
    labels(w, key(e, "LABEL"));
    font(w, key(e, "FONT"));
    for (const char* k : {"ROLLOVER", "DISABLE", "ACTIVATE", "CHECKED", "DISABLE_UNSEL", "DISABLE_SEL"})
      look(w + " " + k, key(e, k));
    if (const QRdrNode* cycle = key(e, "CYCLE")) {
      limit(w, "CYCLE", cycle);
      for (int i = 1; i <= count(cycle); ++i) look(w + " CYCLE", at(cycle, i));
    }
    if (const QRdrNode* radio = key(e, "RADIO")) {
      limit(w, "RADIO", radio);
      // Each radio choice is checked as a full button, so its states and any RADIO inside it are
      // covered by the recursion.
      for (int i = 1; i <= count(radio); ++i) button(w + " RADIO", at(radio, i));
    }
  }

  const QrdScreenNames& names_;
  std::vector<std::string>& errors_;
};

}  // namespace

// The caller owns the returned tree and releases it with qRdrFree. If the compiled bytes cannot be
// read back, the result is null and this function adds no text to error.
QRdrNode* qrdCompileTree(std::string_view text, std::string_view name, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!qrdCompile(text, name, &bytes, error)) return nullptr;
  QRdrNode* root = qRdrNodeNew(QRDR_LIST, 1);
  if (qRdrRead(bytes, root) > 0) return root;
  qRdrFree(root);
  return nullptr;
}

// A null root is allowed and gives the single "list of sections" fault, which is how a caller's
// failed read shows up.
std::vector<std::string> qrdCheckScreen(const QRdrNode* root, const QrdScreenNames& names) {
  std::vector<std::string> errors;
  if (count(root) < 0) {
    errors.push_back("a screen file is a list of sections");
    return errors;
  }
  Checker(names, &errors).file(root);
  return errors;
}

bool qrdLibraryNames(std::span<const uint8_t> bytes, std::set<std::string>* names) {
  constexpr size_t kHeader = 24, kEntry = 40, kName = 32;
  QUtlByteReader in(bytes);
  // The reads depend on their order: the type is the second word and the entry count the fourth.
  // The unused results only move the reader on.
  in.get_u32();
  const uint32_t type = in.get_u32();
  in.get_u32();
  const uint32_t entries = in.get_u32();
  // Dividing the space left avoids a product that could overflow. A file of 104 bytes has room for
  // (104 - 24) / 40 = 2 entries, so a count of 3 is refused. The size test comes first to keep the
  // subtraction from wrapping.
  if (type != 1 || bytes.size() < kHeader || entries > (bytes.size() - kHeader) / kEntry) return false;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* p = bytes.data() + kHeader + i * kEntry;
    // A name that fills all 32 bytes has no terminator, so the length must be bounded.
    const size_t n = strnlen(reinterpret_cast<const char*>(p), kName);
    names->insert(lower(std::string(reinterpret_cast<const char*>(p), n)));
  }
  return true;
}

void qrdSoundNames(const QRdrNode* root, std::set<std::string>* names) {
  // SETS { NAME { { sound "file" ... } ... } ... } and SOUND_GROUPS { { group ... } ... }
  const QRdrNode* sets = key(root, "SETS");
  // SETS alternates names and lists, so the lists are at 2, 4 and so on. A missing SETS counts as
  // -1 and the loop does not run.
  for (int i = 2; i <= count(sets); i += 2)
    for (int j = 1; j <= count(at(sets, i)); ++j)
      if (const char* n = name(at(at(sets, i), j))) names->insert(n);
  const QRdrNode* groups = key(root, "SOUND_GROUPS");
  // Groups have no names between them, so here each element is visited. Names are added to the
  // set, which keeps what it already held.
  for (int i = 1; i <= count(groups); ++i)
    if (const char* n = name(at(groups, i))) names->insert(n);
}
