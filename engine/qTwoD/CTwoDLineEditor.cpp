// The line editor's operations and its character classes.
#include "qTwoD/CTwoDLineEditor.h"

#include <cctype>
#include <cstring>

#include "qUtil/qUtlString.h"

CTwoDLineEditor::CTwoDLineEditor(int capacity_in, void* owner_in) : owner(owner_in) {
  // The table starts with printable codes as insertable and the rest as other; the editing codes
  // are written afterwards because the loop would overwrite them.
  for (int c = 0; c < 256; ++c) char_class[c] = std::isprint(c) ? 0 : 1;
  char_class[27] = 3;
  char_class[13] = 2;
  char_class[8] = 4;
  char_class[127] = 5;
  char_class[2] = 6;
  char_class[6] = 7;
  // This call creates the text buffer. Nothing may ask for the length before it, as the vector is
  // still empty.
  SetCapacity(capacity_in);
}

int CTwoDLineEditor::GetLength() const { return static_cast<int>(std::strlen(text.data())); }

void CTwoDLineEditor::HandleChar(int c) {
  // The cast keeps the index within the table: -1 looks up 255 and 300 looks up 44.
  switch (char_class[static_cast<unsigned char>(c)]) {
    case 0: InsertChar(c); break;
    case 1: OtherChar(c); break;
    case 2: OnEnter(); break;
    case 3: OnEscape(); break;
    case 4: Backspace(); break;
    case 5: DeleteChar(); break;
    case 6: CursorLeft(); break;
    default: CursorRight(); break;
  }
}

void CTwoDLineEditor::SetCapacity(int n) {
  // The capacity includes the terminator, so 256 holds 255 characters and the minimum of 1 holds
  // only the empty string.
  if (n < 1) n = 1;
  std::vector<char> bigger(static_cast<size_t>(n), '\0');
  if (!text.empty()) qUtlStringCopy(bigger.data(), text.data(), bigger.size());
  text.swap(bigger);
  capacity = n;
  SetCursor(cursor);
}

void CTwoDLineEditor::SetText(const char* in) {
  std::memset(text.data(), 0, text.size());
  qUtlStringCopy(text.data(), in, static_cast<size_t>(capacity));
  // A shorter text pulls the cursor back: from 5 it moves to 3 for "abc".
  SetCursor(cursor);
}

void CTwoDLineEditor::SetCursor(int position) {
  int length = GetLength();
  cursor = position < 0 ? 0 : (position > length ? length : position);
}

void CTwoDLineEditor::CloseGap(int position) {
  int length = GetLength();
  if (position < 0 || position >= length) return;
  // The count takes the terminator along: removing position 1 of "abcd" moves the 3 bytes of "cd"
  // and its end, giving "acd".
  std::memmove(text.data() + position, text.data() + position + 1, static_cast<size_t>(length - position));
}

void CTwoDLineEditor::InsertChar(int c) {
  int length = GetLength();
  if (length >= capacity - 1) {
    OnFull();
    return;
  }
  // The tail moves with its terminator to open one place: for "abd" with the cursor at 2, two
  // bytes move and inserting c gives "abcd". The capacity test above guarantees room for the extra
  // byte.
  std::memmove(text.data() + cursor + 1, text.data() + cursor, static_cast<size_t>(length - cursor + 1));
  text[static_cast<size_t>(cursor)] = static_cast<char>(c);
  ++cursor;
}

void CTwoDLineEditor::OtherChar(int) {}
void CTwoDLineEditor::OnEnter() {}
void CTwoDLineEditor::OnEscape() {}

void CTwoDLineEditor::Backspace() {
  if (cursor <= 0) return;
  // Stepping back first makes the cursor name the character to remove: "abc" at 2 becomes "ac" at
  // 1.
  --cursor;
  CloseGap(cursor);
}

// The cursor stays where it is; at the end of the text CloseGap finds nothing to remove.
void CTwoDLineEditor::DeleteChar() { CloseGap(cursor); }

void CTwoDLineEditor::CursorLeft() {
  if (cursor > 0) --cursor;
}

void CTwoDLineEditor::CursorRight() {
  if (cursor < GetLength()) ++cursor;
}

void CTwoDLineEditor::OnFull() {}
