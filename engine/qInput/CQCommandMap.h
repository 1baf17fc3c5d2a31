// A command map: per command a binding word (two keys, a joystick button and
// a mouse button), an optional callback and a display name, with the reverse
// tables from codes to commands that Rebuild derives from the words.
#pragma once
#include <cstdint>

#include "qInput/qInput.h"

// One command's bindings in one word: key1 in bits 0-10 and key2 in 11-21
// (scan code + 0x100 Alt, 0x200 Ctrl, 0x400 Shift), the joystick button in
// 22-25, the mouse button in 26-27; 0 is none, bits 28-31 stay 0.
using QInBinding = uint32_t;

// Fields of a binding word.
enum : uint32_t {
  QIN_BIND_KEY1_SHIFT = 0, QIN_BIND_KEY_MASK = 0x7FF,
  QIN_BIND_KEY2_SHIFT = 11,
  QIN_BIND_JOY_SHIFT = 22, QIN_BIND_JOY_MASK = 0xF,
  QIN_BIND_MOUSE_SHIFT = 26, QIN_BIND_MOUSE_MASK = 0x3
};

inline constexpr int kQInNameSize = 80;

class CQCommandMap {
 public:
  enum class Field { Key1, Key2, Joystick, Mouse };

  int32_t owned = 0;
  int32_t count = 0;
  // count words, little-endian; for the global map the "CmdMap" setting's bytes.
  uint8_t* bindings = nullptr;
  QInCommandCallback* callbacks = nullptr;
  char (*names)[kQInNameSize] = nullptr;
  int32_t key1_to_command[QIN_KEY_CODES] = {};
  int32_t key2_to_command[QIN_KEY_CODES] = {};
  int32_t joystick_to_command[16] = {};
  int32_t mouse_to_command[4] = {};

  // 0 for a command outside 1..count-1.
  QInBinding GetBinding(int command) const;
  void SetBinding(int command, QInBinding word);
  int GetField(Field field, int command) const;
  // Binds code to command, taking it from the command that had it; a code
  // of 0 unbinds the command, a command of 0 unbinds the code.
  void SetField(Field field, int code, int command);
  int FindCommand(Field field, int code) const;
  void SetCommand(int command, const char* name, int key1, int key2, int joystick, int mouse);
  int SetCommandCallback(int command, QInCommandCallback callback);
  void Rebuild();
  bool ValidCommand(int command) const { return command > 0 && command < count; }
};
