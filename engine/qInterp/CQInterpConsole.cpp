// The interpreter console: its construction and destruction in a fixed
// order, the key handler of its 89 commands, the prompt editor and the
// print callback.
#include "qInterp/CQInterpConsole.h"

#include <cstdio>
#include <cstring>

#include "qInput/CQCommandMap.h"
#include "qInput/qInput.h"
#include "qInterp/CQInterp.h"
#include "qSound/qSound.h"
#include "qTwoD/CTwoDEffectLayer.h"
#include "qVideo/qVideo.h"

namespace {

CQInterpConsole* g_console = nullptr;
QSndSound* g_typing_sound = nullptr;

constexpr const char kPrompt[] = "> ";
constexpr int kPromptLength = 2;
constexpr float kTypingVolume = 0.2f;
constexpr int kKeyUp = 200;
constexpr int kKeyEscape = 1;
constexpr int kKeyReturn = 28;
constexpr int kShiftBackslash = QIN_SHIFT | 43;

// The key of each console command, command 1 first.
constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kDigits[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

int consoleKey(int command) {
  if (command <= 26) return kLetters[command - 1];
  if (command <= 52) return QIN_SHIFT | kLetters[command - 27];
  if (command <= 62) return kDigits[command - 53];
  if (command <= 72) return QIN_SHIFT | kDigits[command - 63];
  static constexpr int kRest[] = {kKeyReturn, kKeyEscape, 14, 211, 203, 205, 57, 12, 13, QIN_SHIFT | 12,
                                  QIN_SHIFT | 13, 53, QIN_SHIFT | 53, 52, kKeyUp, kShiftBackslash, 43};
  return kRest[command - 73];
}

}  // namespace

// The line under the prompt: the console keeps the prompt out of reach.
class CQInterpConsole::PromptEditor : public CTwoDLineEditor {
 public:
  explicit PromptEditor(CQInterpConsole* console) : CTwoDLineEditor(QINTERP_CONSOLE_EDIT_SIZE, console) {}
  void OnEnter() override { console()->RunLine(); }
  void OnEscape() override { console()->ShowPrompt(); }
  void Backspace() override {
    if (cursor <= kPromptLength) return;
    --cursor;
    CloseGap(cursor);
  }
  void CursorLeft() override {
    if (cursor > kPromptLength) --cursor;
  }

 private:
  CQInterpConsole* console() const { return static_cast<CQInterpConsole*>(owner); }
};

CQInterpConsole::CQInterpConsole(CQInterp* interp_in) : CTwoDTextBox(QINTERP_CONSOLE_LINES) {
  g_console = this;
  interp = interp_in;
  if (interp) {
    interp->print_callback = Print;
    interp->console_attached = 1;
  }
  editor = std::make_unique<PromptEditor>(this);
  g_typing_sound = qSndFind("snd_ricochet1");
  // A console opened with no map current pushes nothing, so its close pops
  // nothing that another screen pushed.
  CQCommandMap* before = qInGetCommandMap();
  qInPushCommandMap(nullptr);
  command_map = before && qInGetCommandMap() != before ? qInGetCommandMap() : nullptr;
  qTwoDGetEffectLayer()->Add(this);
  if (command_map) {
    for (int c = 1; c <= QINTERP_CONSOLE_COMMANDS; ++c) {
      command_map->SetCommand(c, "interp", consoleKey(c), 0, 0, 0);
      command_map->SetCommandCallback(c, OnKey);
    }
  }
  CreateFont("Arial", 10, 400, 5, 0, 0, 2);
  for (auto& line : lines) {
    line->SetColors(0xFF00, 0xFF00);
    line->MarkDirty();
  }
  SetPosition(160, 100);
  Printf("Kelvo Interpreter");
  recall = kPrompt;
}

CQInterpConsole::~CQInterpConsole() {
  CTwoDEffectLayer* layer = qTwoDGetEffectLayer();
  layer->Remove(this);
  if (layer->GetEffectRect(0) == &screen_rect) layer->SetEffectRect(0, nullptr);
  if (interp) {
    interp->print_callback = nullptr;
    interp->console_attached = 0;
  }
  if (command_map) qInPopCommandMap();
  command_map = nullptr;
  qTwoDTextWindowFreeLines(this);
  if (g_console == this) g_console = nullptr;
}

CQInterpConsole* CQInterpConsole::Current() { return g_console; }

void CQInterpConsole::Render() {
  const QVidBuffer* back = qVidGetBuffer(QVID_BUFFER_BACK);
  CTwoDEffectLayer* layer = qTwoDGetEffectLayer();
  if (back) layer->SetTarget(back->pixels, back->width, back->height, back->pitch);
  layer->Update(1.0f);
  CTwoDTextBox::Update(1.0f);
}

void CQInterpConsole::SetPosition(int x_in, int y_in) {
  CTwoDTextBox::SetPosition(x_in, y_in);
  screen_rect = {x_in, y_in, x_in + QINTERP_CONSOLE_WIDTH, y_in + GetTotalHeight()};
  qTwoDGetEffectLayer()->SetEffectRect(0, &screen_rect);
}

void CQInterpConsole::CreateFont(const char* face, int height, int weight, int width, int italic, int charset,
                                 int pitch_and_family) {
  CTwoDTextBox::CreateFont(face, height, weight, width, italic, charset, pitch_and_family);
}

void CQInterpConsole::NewLine() {
  CTwoDTextBox::NewLine();
  ShowPrompt();
}

void CQInterpConsole::Close() {}

void CQInterpConsole::ShowPrompt() {
  SetCurrentText(kPrompt);
  if (editor) {
    editor->SetText(kPrompt);
    editor->SetCursor(kPromptLength);
  }
}

void CQInterpConsole::RunLine() {
  // The line may be the text box's own buffer, which the new prompt replaces.
  recall = GetCurrentText();
  if (recall.size() >= QINTERP_CONSOLE_EDIT_SIZE) recall.resize(QINTERP_CONSOLE_EDIT_SIZE - 1);
  std::string line = recall;
  NewLine();
  // Last: the line may close the console (the game's "exit"), deleting it.
  if (interp) interp->ExecuteLine(line.size() > kPromptLength ? line.c_str() + kPromptLength : "");
}

void CQInterpConsole::Print(const char* format, va_list args) {
  CQInterpConsole* console = g_console;
  if (!console || !format) return;
  char text[QINTERP_CONSOLE_EDIT_SIZE];
  std::vsnprintf(text, sizeof text, format, args);
  // One box line per line of output: a newline inside a line would draw
  // the rest over the lines below.
  char* start = text;
  for (;;) {
    char* end = std::strchr(start, '\n');
    if (!end) {
      if (*start) console->CTwoDTextBox::Printf("%s", start);
      break;
    }
    *end = '\0';
    console->CTwoDTextBox::Printf("%s", start);
    start = end + 1;
  }
}

void CQInterpConsole::OnKey(int command) {
  if (command < 1 || !g_console) return;
  g_console->HandleKey(qInGetKey1(command));
}

void CQInterpConsole::HandleKey(int code) {
  if (code == kKeyUp) {
    SetCurrentText(recall.c_str());
    editor->SetText(recall.c_str());
    editor->SetCursor(editor->GetLength());
    return;
  }
  if (code == kShiftBackslash) {
    Close();
    return;
  }
  // The keyboard table has no character for Escape.
  int c = code == kKeyEscape ? 27 : qInKeyToAscii(code);
  if (g_typing_sound) qSndPlay(g_typing_sound, kTypingVolume);
  // Return may close the console: nothing of it is touched after Return.
  if (code == kKeyReturn) {
    editor->HandleChar(c);
    return;
  }
  editor->HandleChar(c);
  if (code != kKeyEscape) SetCurrentText(editor->GetText());
}
