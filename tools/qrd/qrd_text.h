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
