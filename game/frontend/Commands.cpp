// The command-binding page and its state.
#include "game/frontend/Commands.h"

#include <cstring>

#include "app/qAppSettings.h"
#include "app/shell/CQGameApp.h"
#include "game/settings/Settings.h"
#include "game/vehicles/Commands.h"
#include "qInput/CQCommandMap.h"
#include "qInput/qInput.h"
#include "qTwoD/CTwoDScreenFile.h"
#include "qUtil/qLoc.h"
#include "qUtil/qUtlTimer.h"
#include "qVideo/qVideo.h"

// Shows the commands of one set in parallel columns (name, two keys, joystick button, mouse
// button) and lets the player rebind them. The state copies the stored bindings into the current
// map on entry, builds the page, updates it each tick and writes the bindings back on exit. A
// click on a binding column opens a capture, Update polls for the input that answers it, and Bind
// takes the code from other holders, sets it, stores the map and rebuilds the rows. The column
// kind indexes the lists, their names, prompts and map fields alike, so those orders must agree.
CCommandsState g_commands_state;
// Updates left in which the mouse column refuses both a capture and a clear. It is set once a
// mouse button is bound and counts down only while no capture is open, so the press just bound
// does not act on the column again.
int g_command_mouse_lock = 0;

namespace {

constexpr char kDialogFile[] = "dialog.qrd";
constexpr int kBindingNameSize = 64;
constexpr const char* kListNames[COMMAND_LISTS] = {"CMD_COMMAND_BTN", "CMD_KEYA_BTN", "CMD_KEYB_BTN", "CMD_JOY_BTN",
                                                   "CMD_MOUSE_BTN"};
// What the page asks for while a list waits for its binding, by list kind.
constexpr const char* kPressPrompts[COMMAND_LISTS] = {
    "", "Press the new key (Escape keeps the old one)", "Press the new key (Escape keeps the old one)",
    "Press the new joystick button (Escape keeps the old one)",
    "Press the new mouse button (Escape keeps the old one)"};
using Field = CQCommandMap::Field;
// The name column's entry is only a filler: Bind rejects that kind before it looks here.
constexpr Field kFields[COMMAND_LISTS] = {Field::Key1, Field::Key1, Field::Key2, Field::Joystick, Field::Mouse};

// The page edits the current map, which a page below may have pushed as a
// copy; the bindings live in the "CmdMap" setting, which is the global map's
// words, so the page takes them from there and puts them back.
QSetting* storedBindings(const CQCommandMap* map) {
  // Null means there is nothing to copy: no map or setting, a block of another size (50 commands
  // need exactly 200 bytes), or a map that already works directly on the setting's memory.
  QSetting* s = qAppFindSetting("CmdMap");
  if (!map || !s || s->kind != QSETTING_BLOCK || s->size != map->count * 4 || s->value.blob == map->bindings)
    return nullptr;
  return s;
}

void takeStoredBindings() {
  CQCommandMap* map = qInGetCommandMap();
  if (QSetting* s = storedBindings(map)) {
    std::memcpy(map->bindings, s->value.blob, static_cast<size_t>(s->size));
    // The copy bypasses SetField, so what the map derives from its bindings has to be rebuilt.
    qInRebuildCommandMap();
  }
}

void storeBindings() {
  const CQCommandMap* map = qInGetCommandMap();
  if (QSetting* s = storedBindings(map)) std::memcpy(s->value.blob, map->bindings, static_cast<size_t>(s->size));
}

// The command (other than except) that has code as that kind of binding, 0 for none.
int holderOf(Field field, int code, int except) {
  const CQCommandMap* map = qInGetCommandMap();
  if (!map || code == 0) return 0;
  // Commands count from 1 because 0 stands for none; passing 0 as except therefore leaves no
  // command out.
  for (int c = 1; c < map->count; ++c)
    if (c != except && map->GetField(field, c) == code) return c;
  return 0;
}

// Every command but keep loses code as that kind of binding: the reverse
// tables name one holder, but a stored map may hold the code twice.
void takeFromOthers(Field field, int code, int keep) {
  CQCommandMap* map = qInGetCommandMap();
  if (!map || code == 0) return;
  // Each turn zeroes the holder just found, so the search cannot return it again and the loop ends
  // when no other command has the code.
  for (int c = holderOf(field, code, keep); c; c = holderOf(field, code, keep)) map->SetField(field, 0, c);
}

std::string bindingName(int kind, int command) {
  char text[kBindingNameSize];
  switch (kind) {
    case COMMAND_LIST_KEY1: return qInKeyName(qInGetKey1(command), text, sizeof text);
    case COMMAND_LIST_KEY2: return qInKeyName(qInGetKey2(command), text, sizeof text);
    case COMMAND_LIST_JOYSTICK: return qInJoyButtonName(qInGetJoyButton(command), text, sizeof text);
    case COMMAND_LIST_MOUSE: return qInMouseButtonName(qInGetMouseButton(command), text, sizeof text);
    default: break;
  }
  char name[kCommandNameMax + 1];
  qInGetCommandName(command, name, sizeof name);
  return name;
}

CCommandsScreen* page() { return g_commands_state.page; }

void setCycleClick(CPageCycleButton* c) {
  if (page()) page()->ShowSet(c->index);
}
void stepSet(CTwoDButton* b, int by) {
  if (CCommandsScreen* p = page()) {
    const int n = GetCommandSetCount();
    // Wraps at both ends, also for a negative sum: with 5 sets, stepping back from set 0 gives (-1
    // % 5 + 5) % 5 = 4. Commands, by contrast, stop at the first and last row.
    if (n > 0) p->ShowSet(((p->set + by) % n + n) % n);
  }
  PlainButtonClick(b);
}
void stepCommand(CTwoDButton* b, int by) {
  if (CCommandsScreen* p = page()) {
    const int to = p->row + by;
    if (to >= 0 && to < static_cast<int>(p->rows.size())) p->ShowCommand(to);
  }
  PlainButtonClick(b);
}

void pop() {
  if (g_frontend.app) g_frontend.app->PopState(0);
}

}  // namespace

// ---- The lists ----

int CCommandList::Load(QRdrNode* entry, CTwoDScreen* screen) {
  CTwoDListBox::Load(entry, screen);
  int dy = 0, dx = 0, h = 0, w = 0;
  QRdrNode* m = qTwoDOwnKey(entry, "MOUSERECT");
  if (qTwoDPair(m, 1, &dy, &dx) && qTwoDPair(m, 3, &h, &w)) {
    // MOUSERECT holds y before x and height before width, relative to the list's base. Base (100,
    // 50) with 4, 10, 12, 80 gives left 110, top 54, right 190, bottom 66.
    hit_rect = {base_x + dx, base_y + dy, base_x + dx + w, base_y + dy + h};
    has_rect = 1;
  }
  return 1;
}

void CCommandList::SelectItem(int index) {
  if (kind == COMMAND_LIST_NAME) return page->ShowCommand(index);
  // A binding cell of any row is that command's: the row comes to the
  // selected line and its capture starts. The selected line's own text
  // lies inside the list's rectangle, so one click reaches both.
  if (index == page->row && page->capture == kind) return;
  // This must come before StartCapture, as it ends any open capture. That also lets the same
  // column be captured again on the new row, which StartCapture would otherwise ignore.
  page->ShowCommand(index);
  page->StartCapture(kind);
}

void CCommandList::OnClick() {
  if (kind == COMMAND_LIST_NAME) CTwoDListBox::OnClick();
  else page->StartCapture(kind);
}

void CCommandList::OnRightClick() {
  if (kind != COMMAND_LIST_NAME) page->ClearBinding(kind);
}

// ---- The page ----

CCommandsScreen::CCommandsScreen(int vmode)
    : CTwoDScreen(vmode),
      lists{{this, COMMAND_LIST_NAME},
            {this, COMMAND_LIST_KEY1},
            {this, COMMAND_LIST_KEY2},
            {this, COMMAND_LIST_JOYSTICK},
            {this, COMMAND_LIST_MOUSE}},
      set_cycle(nullptr, setCycleClick),
      next_set([](CTwoDButton* b) { stepSet(b, 1); }),
      prev_set([](CTwoDButton* b) { stepSet(b, -1); }),
      next_command([](CTwoDButton* b) { stepCommand(b, 1); }),
      prev_command([](CTwoDButton* b) { stepCommand(b, -1); }),
      resume([](CTwoDButton* b) {
        pop();
        PlainButtonClick(b);
      }) {
  if (Load(kDialogFile, "COMMANDS_DIALOG", 0)) {
    for (int k = 0; k < COMMAND_LISTS; ++k) BindButton(&lists[k], kListNames[k]);
    const struct {
      CTwoDButton* button;
      const char* name;
    } binds[] = {{&set_cycle, "CMD_SET_BTN"},        {&next_set, "CMD_NEXT_SET_BTN"},
                 {&prev_set, "CMD_PREV_SET_BTN"},    {&next_command, "CMD_NEXT_CMD_BTN"},
                 {&prev_command, "CMD_PREV_CMD_BTN"}, {&resume, "CMD_RESUME_BTN"}};
    for (const auto& b : binds) BindButton(b.button, b.name);
    BindPrimitive(&press_a_key, "PRESS_A_KEY");
    BindPrimitive(&description, "CMD_DESCRIPTION");
  }
  press_a_key.Show(0);
  // Sets beyond the cycle button's capacity get no text on it.
  for (int s = 0; s < GetCommandSetCount() && s < CTwoDCycleButton::kItems; ++s) {
    set_cycle.SetItemText(s, GetCommandSetName(s), set_cycle.base_x, set_cycle.base_y);
    set_cycle.SetItemFont(s, set_cycle.font_index);
  }
  ShowSet(0);
  capture = 0;
  qInFlush();
  EndLoad();
  SetChildFlags(0);
  SetCursor(&screen_cursor);
}

// Rebuilds every column for set s and selects its first row. The items go before the rows because
// they point into the rows' strings.
void CCommandsScreen::ShowSet(int s) {
  set = s;
  set_cycle.SetIndex(s);
  for (CCommandList& l : lists) l.items.clear();
  rows.clear();
  for (int i = 0; i < GetCommandCount(s); ++i) {
    const int command = GetCommand(s, i);
    Row r;
    r.command = command;
    for (int k = 0; k < COMMAND_LISTS; ++k) r.texts[k] = bindingName(k, command);
    // Nameless commands are skipped, so a row number is not a position in the set: for commands 4,
    // 7 and 9 with 7 nameless, row 1 is command 9.
    if (!r.texts[COMMAND_LIST_NAME].empty()) rows.push_back(std::move(r));
  }
  // The lists point into the rows, which no longer move.
  for (const Row& r : rows)
    for (int k = 0; k < COMMAND_LISTS; ++k) lists[k].items.push_back({r.texts[k].c_str()});
  ShowCommand(0);
}

// Also ends an open capture without changing the binding; the prompt disappears at the next
// Update. An index outside the rows, as in an empty set, selects command 0 and empties the
// description.
void CCommandsScreen::ShowCommand(int i) {
  capture = 0;
  qInFlush();
  row = i;
  for (CCommandList& l : lists) l.ScrollTo(i);
  const int command = SelectedCommand();
  description.Printf("%s", command ? GetCommandDescription(command) : "");
}

int CCommandsScreen::SelectedCommand() const {
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].command : 0;
}

void CCommandsScreen::StartCapture(int kind) {
  if (kind == COMMAND_LIST_MOUSE && g_command_mouse_lock > 0) return;
  if (capture == kind) return;  // the same click on the list and its selected line
  capture = kind;
  // Input queued before the capture opened must not be taken as its answer.
  qInFlush();
  // Named with its class to reach the base handling; the list's own OnClick would only lead back
  // here and return at the check above.
  lists[kind].CTwoDListBox::OnClick();
  press_a_key.Printf("%s", QLocString(kPressPrompts[kind]));
  press_a_key.Show(1);
}

void CCommandsScreen::ClearBinding(int kind) {
  if (kind == COMMAND_LIST_MOUSE && g_command_mouse_lock > 0) return;
  Bind(kind, 0);
}

// Gives the selected command this code, or clears the binding when code is 0, in which case
// nothing is taken from other commands.
void CCommandsScreen::Bind(int kind, int code) {
  const int command = SelectedCommand();
  if (!command || kind <= COMMAND_LIST_NAME || kind >= COMMAND_LISTS) return;
  const Field field = kFields[kind];
  // A key held by no command as this kind but by one as the other kind
  // moves: it leaves that other binding.
  if (kind == COMMAND_LIST_KEY1 || kind == COMMAND_LIST_KEY2) {
    const Field other = kind == COMMAND_LIST_KEY1 ? Field::Key2 : Field::Key1;
    // If K is only command 5's second key and becomes command 3's first key, command 5 loses it.
    // If some command already has K as a first key, second keys stay as they are. Keeping 0 means
    // the selected command's own other key is given up too.
    if (code && !holderOf(field, code, 0)) takeFromOthers(other, code, 0);
  }
  takeFromOthers(field, code, command);
  switch (kind) {
    case COMMAND_LIST_KEY1: qInSetKey1(code, command); break;
    case COMMAND_LIST_KEY2: qInSetKey2(code, command); break;
    case COMMAND_LIST_JOYSTICK: qInSetJoyButton(code, command); break;
    default: qInSetMouseButton(code, command); break;
  }
  storeBindings();
  const int bound_set = set;
  // Other rows may have lost the code, so all texts are made anew. That selects row 0, and the
  // loop below then finds the command's row again.
  ShowSet(bound_set);
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r].command == command) ShowCommand(static_cast<int>(r));
  capture = 0;
  qInFlush();
}

void CCommandsScreen::Update(float dt) {
  CTwoDScreen::Update(dt);
  // Kept in a local because Bind resets capture while the column is still needed afterwards.
  const int kind = capture;
  if (kind == 0) {
    press_a_key.Show(0);
    if (g_command_mouse_lock > 0) --g_command_mouse_lock;
    return;
  }
  for (int k = COMMAND_LIST_KEY1; k < COMMAND_LISTS; ++k)
    if (k != kind) lists[k].SetState(0);
  // Read for every kind, so the cancel key also ends a joystick or mouse capture; other keys
  // pressed during those are dropped.
  const int key = qInNextKey(0);
  if (key == kCaptureCancelKey) {
    capture = 0;
    lists[kind].SetState(0);
    if (kind >= COMMAND_LIST_JOYSTICK) qInFlush();
    return;
  }
  int code = 0;
  if (kind == COMMAND_LIST_KEY1 || kind == COMMAND_LIST_KEY2) code = key;
  else if (kind == COMMAND_LIST_JOYSTICK) code = qInNextJoyButton(0);
  else code = qInNextMouseButton(0);
  // Nothing pressed yet: the capture stays open and the next Update asks again.
  if (!code) return;
  Bind(kind, code);
  lists[kind].SetState(0);
  if (kind == COMMAND_LIST_MOUSE) g_command_mouse_lock = kMouseLockFrames;
}

// ---- The state ----

CCommandsState::~CCommandsState() { delete page; }

// The bindings are taken before the page is built, since its constructor already turns them into
// row texts. The keyboard suspension lasts until Exit.
int CCommandsState::Enter() {
  qInKbdSuspend();
  takeStoredBindings();
  delete page;
  page = new CCommandsScreen(GetVMode());
  page->SetActive(1);
  return 1;
}

int CCommandsState::Tick() {
  // Polled before the page updates, so a capture can see this tick's input.
  qInPoll(0);
  if (page) {
    qUtlTimerUpdate();
    qVidLockBack();
    page->Update(qutl_frame_time);
    qVidUnlockBack();
  }
  const ViewRect* w = GetWindow();
  const QVidRect r = {w->left, w->top, w->right, w->bottom};
  qVidPresent(&r, &r, 1, 1);
  return 0;
}

// Undoes Enter: the keyboard resumes, the backdrop is drawn over the page before it is deleted,
// and the bindings go back to the setting.
void CCommandsState::Exit() {
  qInKbdResume();
  if (page) {
    qVidLockBack();
    page->SetActive(0);
    page->DrawBackdrop();
    qVidUnlockBack();
  }
  delete page;
  page = nullptr;
  storeBindings();
  qInRebuildCommandMap();
}

void CCommandsState::OnActivate(int active) {
  if (!active || !page) return;
  qVidLockBack();
  page->DrawBackdrop();
  page->MarkAllDirty();
  // A zero time step redraws the whole page without advancing anything timed.
  page->Update(0.0f);
  qVidUnlockBack();
}

void PushCommandsState() {
  if (g_frontend.app) g_frontend.app->PushState(&g_commands_state, 0);
}
