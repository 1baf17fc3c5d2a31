// The line-editing buffer behind edit fields and the interpreter console: a
// bounded text with a cursor, and a table that sends each character code to
// one of eight editing operations that owners override.
#pragma once
#include <cstdint>
#include <vector>

class CTwoDLineEditor {
 public:
  // Capacity in bytes, terminator included; owner is the caller's back pointer.
  explicit CTwoDLineEditor(int capacity, void* owner = nullptr);
  virtual ~CTwoDLineEditor() = default;

  // Printable characters (the owner's OnFull instead when the buffer is full).
  virtual void InsertChar(int c);
  virtual void OtherChar(int c);
  virtual void OnEnter();
  virtual void OnEscape();
  virtual void Backspace();
  virtual void DeleteChar();
  virtual void CursorLeft();
  virtual void CursorRight();
  virtual void OnFull();

  // Sends the character to its operation by class: 0 insert, 1 other,
  // 2 enter (13), 3 escape (27), 4 backspace (8), 5 delete (127),
  // 6 cursor left (2), 7 cursor right (6).
  void HandleChar(int c);
  // A new buffer of n bytes (at least 1) holding the text cut to n - 1.
  void SetCapacity(int n);
  // Copies at most capacity - 1 characters; the cursor stays within the text.
  void SetText(const char* text);
  void SetCursor(int position);
  // Removes the character at the position: the tail moves one place left.
  void CloseGap(int position);

  const char* GetText() const { return text.data(); }
  int GetLength() const;
  int GetCapacity() const { return capacity; }
  int GetCursor() const { return cursor; }
  void* GetOwner() const { return owner; }

 protected:
  std::vector<char> text;  // capacity bytes, always terminated
  int32_t capacity = 1;
  int32_t cursor = 0;
  uint8_t char_class[256] = {};
  void* owner = nullptr;
};
