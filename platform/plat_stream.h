// Standard streams sent to files and back: what the engine's logs stand on.
#pragma once
#include <cstdio>

// Points an open standard stream (stdout, stderr) at the file `path`, opened
// for writing and truncated. 0 on success; -1 when the file cannot be opened,
// and the stream keeps its previous target.
int platRedirectStream(FILE* stream, const char* path);
// Flushes the stream and points it back at what it had before the first
// redirection; nothing when it was never redirected.
void platRestoreStream(FILE* stream);
