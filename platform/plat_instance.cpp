// The single-instance lock file and the screen-saver switch.
#include "platform/plat_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/plat_sdl.h"
#include "platform/plat_window.h"

// Takes an flock on a per-user file to tell whether another copy is running, and remembers the
// screen-saver request, passing it on to SDL only when that is the backend. An fd of -1 marks a
// lock that holds nothing, so a caller gets null only when another holder has the file.
struct PlatInstanceLock {
  int fd = -1;
};

namespace {

std::string lockPath(const char* name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/" + name;
  // The temporary directory is shared: the user's number keeps users apart.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  return dir + "/" + name + "-" + std::to_string(getuid());
}

bool g_screen_saver_running = false;

}  // namespace

PlatInstanceLock* platInstanceLockTake(const char* name, bool* held_elsewhere) {
  *held_elsewhere = false;
  auto* lock = new PlatInstanceLock;
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, and with it the
  // flock.
  lock->fd = open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock->fd < 0) return lock;
  if (flock(lock->fd, LOCK_EX | LOCK_NB) == 0) return lock;
  *held_elsewhere = errno == EWOULDBLOCK;
  // errno had to be read before this, as close may overwrite it.
  close(lock->fd);
  lock->fd = -1;
  if (!*held_elsewhere) return lock;
  delete lock;
  return nullptr;
}

void platInstanceLockRelease(PlatInstanceLock* lock) {
  if (!lock) return;
  if (lock->fd >= 0) close(lock->fd);  // closing drops the flock
  delete lock;
}

std::string platInstanceLockPathFor(const char* name) { return lockPath(name); }

void platSetScreenSaverRunning(bool running) {
  g_screen_saver_running = running;
  if (platBackend() != PlatBackend::Sdl) return;
  if (running) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

bool platScreenSaverRunning() { return g_screen_saver_running; }
