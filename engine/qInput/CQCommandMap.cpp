// Command maps: the global map over the "CmdMap" setting, the map stack, the
// binding setters and dispatch, and the key, button and ASCII tables.
#include "qInput/CQCommandMap.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/qAppSettings.h"
#include "qInput/qInInternal.h"
#include "qUtil/qUtlMemory.h"
#include "qUtil/qUtlString.h"

namespace {

CQCommandMap* g_global = nullptr;
// The map that lookups, dispatch and the qIn setters work on. It is not itself on g_stack, which
// holds only the maps to return to. Null until a map is created or pushed.
CQCommandMap* g_current = nullptr;
std::vector<CQCommandMap*> g_stack;
int g_global_owns_words = 0;  // the global map's words are not the setting's

// The mask is the field's width before shifting: a value is read as (word >> shift) & mask.
struct FieldInfo {
  uint32_t shift, mask;
};
FieldInfo fieldInfo(CQCommandMap::Field f) {
  switch (f) {
    case CQCommandMap::Field::Key1: return {QIN_BIND_KEY1_SHIFT, QIN_BIND_KEY_MASK};
    case CQCommandMap::Field::Key2: return {QIN_BIND_KEY2_SHIFT, QIN_BIND_KEY_MASK};
    case CQCommandMap::Field::Joystick: return {QIN_BIND_JOY_SHIFT, QIN_BIND_JOY_MASK};
    default: return {QIN_BIND_MOUSE_SHIFT, QIN_BIND_MOUSE_MASK};
  }
}

// Picks the code-to-command table that mirrors one field of the binding words. *size is the first
// code past its end, so callers must bound a code by it before indexing.
int32_t* reverseTable(CQCommandMap* m, CQCommandMap::Field f, int* size) {
  switch (f) {
    case CQCommandMap::Field::Key1: *size = QIN_KEY_CODES; return m->key1_to_command;
    case CQCommandMap::Field::Key2: *size = QIN_KEY_CODES; return m->key2_to_command;
    case CQCommandMap::Field::Joystick: *size = 16; return m->joystick_to_command;
    default: *size = 4; return m->mouse_to_command;
  }
}

// The trampoline every bound key's callback goes through.
void dispatchKey(int code) {
  // The map is read when the key arrives, so one registered function serves whichever map is
  // current after a push or pop. A command found through Key1 wins over one that has the same code
  // as its Key2.
  CQCommandMap* m = g_current;
  if (!m) return;
  int command = m->FindCommand(CQCommandMap::Field::Key1, code);
  if (!command) command = m->FindCommand(CQCommandMap::Field::Key2, code);
  if (m->ValidCommand(command) && m->callbacks[command]) m->callbacks[command](command);
}

void dispatchButton(CQCommandMap::Field field, int button) {
  CQCommandMap* m = g_current;
  if (!m) return;
  int command = m->FindCommand(field, button);
  if (m->ValidCommand(command) && m->callbacks[command]) m->callbacks[command](command);
}

// Takes the bindings pointer as it is, without copying the words. The reverse tables are not
// filled here, so a new map needs a Rebuild before its first lookup.
CQCommandMap* newMap(int count, uint8_t* bindings, int owned) {
  auto* m = new CQCommandMap;
  m->owned = owned;
  m->count = count;
  m->bindings = bindings;
  m->callbacks = static_cast<QInCommandCallback*>(qUtlCalloc(static_cast<size_t>(count), sizeof(QInCommandCallback)));
  m->names = static_cast<char(*)[kQInNameSize]>(qUtlCalloc(static_cast<size_t>(count), kQInNameSize));
  return m;
}

// The words are freed only for a map that owns them. The global map is made with owned 0, so its
// words are dealt with by qInDestroyCommandMap.
void freeMap(CQCommandMap* m) {
  if (!m) return;
  if (m->owned) qUtlFree(m->bindings);
  qUtlFree(m->callbacks);
  qUtlFree(m->names);
  delete m;
}

const char* copyOut(const char* text, char* out, int size) {
  if (!out || size <= 0) return "";
  qUtlStringCopy(out, text, static_cast<size_t>(size));
  return out;
}

// DirectInput 5 key names by scan code.
const char* const* keyNames() {
  static const char* names[256] = {};
  static bool built = false;
  if (built) return names;
  built = true;
  static const char* const kRun[] = {
      "ESCAPE", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "MINUS", "EQUALS", "BACK", "TAB",
      "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "LBRACKET", "RBRACKET", "RETURN", "LCONTROL",
      "A", "S", "D", "F", "G", "H", "J", "K", "L", "SEMICOLON", "APOSTROPHE", "GRAVE", "LSHIFT",
      "BACKSLASH", "Z", "X", "C", "V", "B", "N", "M", "COMMA", "PERIOD", "SLASH", "RSHIFT", "MULTIPLY",
      "LMENU", "SPACE", "CAPITAL", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
      "NUMLOCK", "SCROLL", "NUMPAD7", "NUMPAD8", "NUMPAD9", "SUBTRACT", "NUMPAD4", "NUMPAD5", "NUMPAD6",
      "ADD", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD0", "DECIMAL"};
  // The run has no gaps from code 1 to 83, so position gives the code: "Q" at index 15 lands on
  // 16, "DECIMAL" on 83. A name added or dropped in the middle would shift all that follow.
  for (size_t i = 0; i < sizeof kRun / sizeof kRun[0]; ++i) names[1 + i] = kRun[i];
  // From here the codes have gaps, so each name carries its own. Codes in neither list stay null,
  // which qInKeyName turns into an empty string.
  static const struct {
    int code;
    const char* name;
  } kRest[] = {{87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "KANA"},
               {121, "CONVERT"}, {123, "NOCONVERT"}, {125, "YEN"}, {141, "NUMPADEQUALS"},
               {144, "CIRCUMFLEX"}, {145, "AT"}, {146, "COLON"}, {147, "UNDERLINE"}, {148, "KANJI"},
               {149, "STOP"}, {150, "AX"}, {151, "UNLABELED"}, {156, "NUMPADENTER"}, {157, "RCONTROL"},
               {179, "NUMPADCOMMA"}, {181, "DIVIDE"}, {183, "SYSRQ"}, {184, "RMENU"}, {199, "HOME"},
               {200, "UP"}, {201, "PRIOR"}, {203, "LEFT"}, {205, "RIGHT"}, {207, "END"}, {208, "DOWN"},
               {209, "NEXT"}, {210, "INSERT"}, {211, "DELETE"}, {219, "LWIN"}, {220, "RWIN"}, {221, "APPS"}};
  for (const auto& r : kRest) names[r.code] = r.name;
  return names;
}

}  // namespace

// ---- CQCommandMap ----

QInBinding CQCommandMap::GetBinding(int command) const {
  if (!ValidCommand(command)) return 0;
  // The word is assembled from bytes, lowest first, so the stored form does not depend on the
  // machine's byte order or on the alignment of the block.
  const uint8_t* p = bindings + 4 * command;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Changes the stored word alone. The reverse tables do not follow, so rebinding goes through
// SetField, or a Rebuild must come after.
void CQCommandMap::SetBinding(int command, QInBinding word) {
  if (!ValidCommand(command)) return;
  uint8_t* p = bindings + 4 * command;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(word >> (8 * i));
}

int CQCommandMap::GetField(Field field, int command) const {
  FieldInfo f = fieldInfo(field);
  return static_cast<int>((GetBinding(command) >> f.shift) & f.mask);
}

// Code 0, a negative code and one past the table all give 0, "no command". The const_cast only
// lets reverseTable be shared; nothing is written.
int CQCommandMap::FindCommand(Field field, int code) const {
  int size = 0;
  const int32_t* table = reverseTable(const_cast<CQCommandMap*>(this), field, &size);
  return code > 0 && code < size ? table[code] : 0;
}

// Keeps the words and the reverse table in step, with one command per code in a field. With
// command 5 on key 30 and command 7 on key 16, setting 30 for 7 clears 5's field, points entry 30
// at 7, empties entry 16 and stores 30 in 7's word. Code 0 unbinds the command; command 0 frees
// the code. Key1 and Key2 are not checked against each other, and the key callbacks are not
// touched.
void CQCommandMap::SetField(Field field, int code, int command) {
  FieldInfo f = fieldInfo(field);
  int size = 0;
  int32_t* table = reverseTable(this, field, &size);
  // A code the field cannot hold, or one past the reverse table, binds nothing.
  if (code < 0 || code >= size || static_cast<uint32_t>(code) > f.mask) return;
  if (command != 0 && !ValidCommand(command)) return;
  auto setBits = [&](int cmd, uint32_t value) {
    // Only this field's bits are replaced; the word's other three fields keep their values. The
    // value must already fit the mask, which the check on code ensures.
    SetBinding(cmd, (GetBinding(cmd) & ~(f.mask << f.shift)) | (value << f.shift));
  };
  if (code != 0) {
    int had = table[code];
    if (ValidCommand(had)) setBits(had, 0);
    table[code] = command;
  }
  if (command != 0) {
    int previous = GetField(field, command);
    // The old entry is cleared only while it still names this command. Stored words can give two
    // commands the same code, and the entry then belongs to the other one. The range test is
    // needed because a stored code may lie past the table.
    if (previous > 0 && previous < size && table[previous] == command && previous != code) table[previous] = 0;
    setBits(command, static_cast<uint32_t>(code));
  }
}

// A null or empty name keeps the old one, but a code of 0 does clear its field, so callers must
// pass all four bindings they want kept.
void CQCommandMap::SetCommand(int command, const char* name, int key1, int key2, int joystick, int mouse) {
  if (name && name[0] && ValidCommand(command)) copyOut(name, names[command], kQInNameSize);
  SetField(Field::Key1, key1, command);
  SetField(Field::Key2, key2, command);
  SetField(Field::Joystick, joystick, command);
  SetField(Field::Mouse, mouse, command);
}

int CQCommandMap::SetCommandCallback(int command, QInCommandCallback callback) {
  if (!ValidCommand(command)) return 0;
  int key1 = GetField(Field::Key1, command), key2 = GetField(Field::Key2, command);
  // Keys have to be bound before the callback is set: with neither key present nothing is stored
  // and the result is 0, even when the command has a button.
  if (!key1 && !key2) return 0;
  callbacks[command] = callback;
  // Only the current map's keys drive the key table.
  if (this == g_current) {
    if (key1) qInSetKeyCallback(key1, dispatchKey);
    if (key2) qInSetKeyCallback(key2, dispatchKey);
  }
  return 1;
}

// Derives the reverse tables from the words and, for the current map, registers its key callbacks
// afresh. Commands go in ascending order, so the last one wins a shared code: if 3 and 9 both hold
// key 30, entry 30 names 9, while the word of 3 stays unchanged.
void CQCommandMap::Rebuild() {
  std::memset(key1_to_command, 0, sizeof key1_to_command);
  std::memset(key2_to_command, 0, sizeof key2_to_command);
  std::memset(joystick_to_command, 0, sizeof joystick_to_command);
  std::memset(mouse_to_command, 0, sizeof mouse_to_command);
  // The key table is shared by all maps, so the registrations of the map that was current before
  // must go before this one's are added.
  if (this == g_current) qInClearKeyCallbacks();
  for (int c = 1; c < count; ++c) {
    int k1 = GetField(Field::Key1, c), k2 = GetField(Field::Key2, c);
    // A stored word may hold codes past the table (11 bits reach 2047).
    if (k1 < QIN_KEY_CODES) key1_to_command[k1] = c;
    if (k2 < QIN_KEY_CODES) key2_to_command[k2] = c;
    // There is no range check here: this relies on the field masks not reaching past the 16
    // joystick and 4 mouse entries. Unbound commands land in entry 0, which is reset after the
    // loop.
    joystick_to_command[GetField(Field::Joystick, c)] = c;
    mouse_to_command[GetField(Field::Mouse, c)] = c;
    if (callbacks[c]) SetCommandCallback(c, callbacks[c]);
  }
  // Entry 0 means "none": never a command.
  key1_to_command[0] = key2_to_command[0] = joystick_to_command[0] = mouse_to_command[0] = 0;
}

// ---- Internal ----

bool _qInMapBindsKey(int code) {
  return g_current && (g_current->FindCommand(CQCommandMap::Field::Key1, code) ||
                       g_current->FindCommand(CQCommandMap::Field::Key2, code));
}

void _qInDispatchMouseButton(int button) { dispatchButton(CQCommandMap::Field::Mouse, button); }
void _qInDispatchJoyButton(int button) { dispatchButton(CQCommandMap::Field::Joystick, button); }

// ---- Global map and stack ----

void qInCreateCommandMap(int count) {
  if (count < 1) count = 1;
  if (g_global) qInDestroyCommandMap();
  QSetting* s = qAppAddSetting("CmdMap", QSETTING_BLOCK, count * 4, QSETTING_USER);
  // The setting's block is used in place when its size matches, so binding changes go straight
  // into the setting's value.
  uint8_t* words = s && s->size == count * 4 ? s->value.blob : nullptr;
  int owned = 0;
  if (!words) {
    // The setting exists with another size (or cannot be made): the map
    // works on its own words, which then do not persist.
    words = static_cast<uint8_t*>(qUtlCalloc(static_cast<size_t>(count), 4));
    owned = 1;
  }
  // Made with owned 0 even when the words were allocated here; g_global_owns_words records that
  // instead, and qInDestroyCommandMap frees them.
  g_global = newMap(count, words, 0);
  g_global_owns_words = owned;
  // Must precede qInClearCommandMap, which works on the current map and, through Rebuild, fills
  // the new map's reverse tables.
  g_current = g_global;
  g_stack.clear();
  qInClearCommandMap();
  // The result is dropped: the call only builds the name table ahead of its first use.
  keyNames();
}

void qInDestroyCommandMap() {
  while (!g_stack.empty()) qInPopCommandMap();
  if (g_global) {
    // By now the pops have freed the pushed copies. Words that are the setting's block stay with
    // the setting; only separately allocated ones are freed.
    if (g_global_owns_words) qUtlFree(g_global->bindings);
    g_global->bindings = nullptr;
    freeMap(g_global);
  }
  if (g_current == g_global) qInClearKeyCallbacks();
  g_global = g_current = nullptr;
  g_global_owns_words = 0;
}

// This is the live map, not a copy. A pointer to a pushed copy dies with its pop, and one to the
// global map with qInDestroyCommandMap.
CQCommandMap* qInGetCommandMap() { return g_current; }

// Null pushes a private copy of the current map, whose changes do not reach the map beneath and
// vanish at the pop. A map passed in is used directly, so it must stay alive until it is popped,
// and the pop frees it if its owned flag is set.
void qInPushCommandMap(CQCommandMap* map) {
  if (!map) {
    if (!g_current) return;
    int count = g_current->count;
    auto* words = static_cast<uint8_t*>(qUtlMalloc(static_cast<size_t>(count) * 4));
    std::memcpy(words, g_current->bindings, static_cast<size_t>(count) * 4);
    map = newMap(count, words, 1);
    std::memcpy(map->callbacks, g_current->callbacks, sizeof(QInCommandCallback) * static_cast<size_t>(count));
    std::memcpy(map->names, g_current->names, kQInNameSize * static_cast<size_t>(count));
  }
  g_stack.push_back(g_current);
  // Set before the Rebuild, which touches the key callbacks only when the map is the current one.
  // The Rebuild also fills the copy's reverse tables, which were not copied above.
  g_current = map;
  g_current->Rebuild();
}

void qInPopCommandMap() {
  if (g_stack.empty()) return;  // a pop without its push would lose the global map
  CQCommandMap* top = g_current;
  // The lower map becomes current before the top is freed, so g_current does not point at freed
  // memory. Its Rebuild then replaces the popped map's key callbacks with its own.
  g_current = g_stack.back();
  g_stack.pop_back();
  if (top && top->owned) freeMap(top);
  if (g_current) g_current->Rebuild();
  else qInClearKeyCallbacks();
}

// Needed after the words were changed other than through SetField, since lookups read only the
// reverse tables.
void qInRebuildCommandMap() {
  if (g_current) g_current->Rebuild();
}

// Unbinds every command of the current map and drops the callbacks; the command names stay.
void qInClearCommandMap() {
  CQCommandMap* m = g_current;
  if (!m) return;
  std::memset(m->bindings, 0, static_cast<size_t>(m->count) * 4);
  std::memset(m->callbacks, 0, sizeof(QInCommandCallback) * static_cast<size_t>(m->count));
  m->Rebuild();
}

// ---- Per command ----

int qInGetKey1(int command) { return g_current ? g_current->GetField(CQCommandMap::Field::Key1, command) : 0; }
int qInGetKey2(int command) { return g_current ? g_current->GetField(CQCommandMap::Field::Key2, command) : 0; }
int qInGetJoyButton(int command) {
  return g_current ? g_current->GetField(CQCommandMap::Field::Joystick, command) : 0;
}
int qInGetMouseButton(int command) {
  return g_current ? g_current->GetField(CQCommandMap::Field::Mouse, command) : 0;
}

int qInFindCommandByKey1(int code) { return g_current ? g_current->FindCommand(CQCommandMap::Field::Key1, code) : 0; }
int qInFindCommandByKey2(int code) { return g_current ? g_current->FindCommand(CQCommandMap::Field::Key2, code) : 0; }
int qInFindCommandByJoyButton(int button) {
  return g_current ? g_current->FindCommand(CQCommandMap::Field::Joystick, button) : 0;
}
int qInFindCommandByMouseButton(int button) {
  return g_current ? g_current->FindCommand(CQCommandMap::Field::Mouse, button) : 0;
}

// The code comes first and the command second, the reverse of SetCommand. Code 0 unbinds the
// command and command 0 frees the code, as in SetField.
void qInSetKey1(int code, int command) {
  if (g_current) g_current->SetField(CQCommandMap::Field::Key1, code, command);
}
void qInSetKey2(int code, int command) {
  if (g_current) g_current->SetField(CQCommandMap::Field::Key2, code, command);
}
void qInSetJoyButton(int button, int command) {
  if (g_current) g_current->SetField(CQCommandMap::Field::Joystick, button, command);
}
void qInSetMouseButton(int button, int command) {
  if (g_current) g_current->SetField(CQCommandMap::Field::Mouse, button, command);
}

void qInSetCommand(int command, const char* name, int key1, int key2, int joystick, int mouse) {
  if (g_current) g_current->SetCommand(command, name, key1, key2, joystick, mouse);
}

int qInSetCommandCallback(int command, QInCommandCallback callback) {
  return g_current ? g_current->SetCommandCallback(command, callback) : 0;
}

// Polls the devices instead of waiting for a callback, so it also works for commands that have
// none. The states of both keys, the joystick button and the mouse button are ORed together, so
// any one of them is enough.
int qInCommandState(int command) {
  if (!g_current || !g_current->ValidCommand(command)) return 0;
  int state = 0;
  if (int k = qInGetKey1(command)) state |= qInKeyState(k);
  if (int k = qInGetKey2(command)) state |= qInKeyState(k);
  int joy = qInGetJoyButton(command);
  if (joy >= 1 && joy <= 10) state |= qInJoyButtonState(joy);
  QInMouseState* mouse = qInGetMouseState();
  switch (qInGetMouseButton(command)) {
    case 1: state |= mouse->left; break;
    case 2: state |= mouse->right; break;
    case 3: state |= mouse->middle; break;
    default: break;
  }
  return state;
}

void qInGetCommandName(int command, char* out, int size) {
  copyOut(g_current && g_current->ValidCommand(command) ? g_current->names[command] : "", out, size);
}

const char* qInKeyName(int code, char* out, int size) {
  if (!out || size <= 0) return "";
  out[0] = 0;
  // The low 8 bits pick the name and the modifier bits add prefixes: QIN_CTRL | QIN_SHIFT | 16
  // gives "Ctrl-Shift-Q". A code without a name, such as 84, gives an empty string even with
  // modifiers.
  const char* name = code >= 0 ? keyNames()[code & 0xFF] : nullptr;
  if (!name) return out;
  std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s", (code & QIN_CTRL) ? "Ctrl-" : "",
                (code & QIN_ALT) ? "Alt-" : "", (code & QIN_SHIFT) ? "Shift-" : "", name);
  return out;
}

const char* qInJoyButtonName(int button, char* out, int size) {
  if (!out || size <= 0) return "";
  out[0] = 0;
  // Any other number, 0 for unbound included, leaves the empty string.
  if (button >= 1 && button <= 8) std::snprintf(out, static_cast<size_t>(size), "Button %d", button);
  return out;
}

const char* qInMouseButtonName(int button, char* out, int size) {
  static const char* const kNames[4] = {nullptr, "Left", "Right", "Middle"};
  if (!out || size <= 0) return "";
  return copyOut(button >= 1 && button <= 3 ? kNames[button] : "", out, size);
}

// Translates a key code through two tables built on the first call, and gives 0 for a key without
// a character. Only the shift bit matters; Ctrl and Alt are ignored.
int qInKeyToAscii(int code) {
  static char plain[256], shifted[256];
  static bool built = false;
  if (!built) {
    built = true;
    const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'~", "zxcvbnm,./"};
    // The code of each row's first key; the rest follow one by one, so 'q' is 16 and ']' is 27.
    const int starts[] = {2, 16, 30, 44};
    for (int r = 0; r < 4; ++r)
      for (int i = 0; rows[r][i]; ++i) plain[starts[r] + i] = rows[r][i];
    plain[14] = 8;
    plain[15] = 9;
    plain[28] = 13;
    plain[43] = '\\';
    plain[55] = '*';
    plain[57] = ' ';
    // The keypad block, codes 71 to 83 in order, yields the same characters with shift and
    // without.
    const char* pad = "789-456+1230.";
    for (int i = 0; pad[i]; ++i) plain[71 + i] = pad[i];
    const struct {
      int code;
      char c;
    } rest[] = {{141, '='}, {144, '~'}, {145, '@'}, {146, ':'}, {147, '_'}, {156, 13},
                {179, ','}, {181, '/'}, {203, 2},   {205, 6},   {211, 127}};
    for (const auto& r : rest) plain[r.code] = r.c;
    // The shifted table starts as a copy, so keys not changed below keep their plain character.
    // The copy must come after the plain table is complete.
    std::memcpy(shifted, plain, sizeof plain);
    for (int i = 0; i < 256; ++i)
      if (plain[i] >= 'a' && plain[i] <= 'z') shifted[i] = static_cast<char>(plain[i] - 'a' + 'A');
    // Pairs with the string below position by position, 21 of each: code 2 gives '!', code 53
    // gives '?'. The two and the loop's count must change together.
    const int codes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 26, 27, 39, 40, 41, 43, 51, 52, 53};
    const char* upper = "!@#$%^&*()_+{}:\"~|<>?";
    for (int i = 0; i < 21; ++i) shifted[codes[i]] = upper[i];
  }
  if (code < 0) return 0;
  return static_cast<unsigned char>(((code & QIN_SHIFT) ? shifted : plain)[code & 0xFF]);
}
