// The text form of reader files (see README.md beside this file): compiled to
// the node stream and decompiled back, byte for byte.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Compiles one text source. On failure returns false and sets error to
// "NAME:LINE:COLUMN: error: MESSAGE"; out is then unspecified.
bool qrdCompile(std::string_view text, std::string_view name, std::vector<uint8_t>* out, std::string* error);

// Decompiles one node stream to text that compiles to exactly the same bytes.
// Refuses malformed streams and the few well-formed ones the text cannot
// keep (bytes after the root node, a zero byte inside a text).
bool qrdDecompile(std::span<const uint8_t> bytes, std::string* text, std::string* error);

// The decompiler's spelling of one float (shortest form that reads back to
// the same bits) and of one text (bare when it is a bare word), for tools
// that write this text form themselves.
void qrdAppendFloat(std::string& out, float value);
void qrdAppendText(std::string& out, const char* text);
