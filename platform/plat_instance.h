// One running copy of the program, and the desktop's screen saver.
#pragma once
#include <string>

struct PlatInstanceLock;

// Takes the per-user lock file NAME under ${XDG_RUNTIME_DIR} (else the
// temporary directory, as NAME-UID), held with flock for as long as the lock
// lives. The lock ends with its process, so a file left by a crash never
// blocks a start. Null, with *held_elsewhere set, when another holder has
// it; a lock file that cannot be made at all gives a lock that holds
// nothing (the start is not refused for it).
PlatInstanceLock* platInstanceLockTake(const char* name, bool* held_elsewhere);
// Releases the lock; null is ignored.
void platInstanceLockRelease(PlatInstanceLock* lock);
// The path of the lock file of that name.
std::string platInstanceLockPathFor(const char* name);

// Running: the desktop starts no screen saver while the program runs;
// false lets it again. Without a window system only the flag changes.
void platSetScreenSaverRunning(bool running);
// What the last call asked for (false before any).
bool platScreenSaverRunning();
