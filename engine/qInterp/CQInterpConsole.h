// The interpreter console: a text box over the 3D view in which typed lines
// go straight to an interpreter and its output is shown. While it exists it
// owns the keyboard through a command map of its own.
#pragma once
#include <cstdarg>
#include <memory>
#include <string>

#include "qTwoD/CTwoDLineEditor.h"
#include "qTwoD/CTwoDText.h"

class CQInterp;
class CQCommandMap;
struct QSndSound;

enum : int {
  QINTERP_CONSOLE_LINES = 25,
  QINTERP_CONSOLE_EDIT_SIZE = 256,  // the editor's capacity; recall and printed lines share it
  QINTERP_CONSOLE_WIDTH = 320,
  QINTERP_CONSOLE_COMMANDS = 89,
};

class CQInterpConsole : public CTwoDTextBox {
 public:
  // Opens the console on the interpreter: takes its print callback, pushes
  // the console's command map and joins the global effect layer.
  explicit CQInterpConsole(CQInterp* interp);
  // Closes it again in the reverse order.
  ~CQInterpConsole() override;

  // Each frame, by the host: the effect layer over the back buffer, then
  // the lines.
  void Render() override;
  void SetPosition(int x, int y) override;
  void CreateFont(const char* face, int height, int weight, int width, int italic, int charset,
                  int pitch_and_family) override;
  // Advances the line and opens a fresh prompt.
  void NewLine() override;
  // Shift with backslash; the console itself does nothing.
  virtual void Close();

  // The interpreter's print callback: formatted into the current line.
  static void Print(const char* format, va_list args);
  // The key handler of every console command.
  static void OnKey(int command);
  // The editor's enter: runs the line typed after the prompt.
  void RunLine();

  // The one open console, or null.
  static CQInterpConsole* Current();

  CTwoDLineEditor* Editor() { return editor.get(); }
  const char* Recall() const { return recall.c_str(); }
  const QVidRect& ScreenRect() const { return screen_rect; }
  CQCommandMap* CommandMap() const { return command_map; }

 private:
  class PromptEditor;
  void ShowPrompt();
  void HandleKey(int code);

  CQInterp* interp = nullptr;
  CQCommandMap* command_map = nullptr;  // the map this console pushed; null when it could not
  std::unique_ptr<CTwoDLineEditor> editor;
  std::string recall;
  QVidRect screen_rect = {};
};
