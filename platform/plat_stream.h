// Standard streams sent to files and back: what the engine's logs stand on.
#pragma once
#include <cstdio>

// Points an open standard stream (stdout, stderr) at the file `path`, opened
// for writing and truncated. 0 on success; -1 when the file cannot be opened
// or is not the user's own regular file (a symbolic link, a device, a file
// with another hard link), -2 when another open of the file holds it (a
// second run at the same time); the stream then keeps its previous target.
// The file stays locked until the stream is restored.
int platRedirectStream(FILE* stream, const char* path);
// Flushes the stream and points it back at what it had before the first
// redirection; nothing when it was never redirected.
void platRestoreStream(FILE* stream);
// Writes text to standard error and, while standard error is redirected to a
// log, to what it had before (the terminal) as well: for what the user must
// see although the program logs.
void platEchoToTerminal(const char* text);
