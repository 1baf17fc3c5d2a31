// A command map: per command a binding word (two keys, a joystick button and
// a mouse button), an optional callback and a display name, with the reverse
// tables from codes to commands that Rebuild derives from the words.
#pragma once
#include <cstdint>

#include "qInput/qInput.h"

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
  uint32_t GetBinding(int command) const;
  void SetBinding(int command, uint32_t word);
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
