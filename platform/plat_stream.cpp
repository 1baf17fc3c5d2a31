// Redirection by descriptor: the FILE object stays the same, so code that
// already holds stdout or stderr keeps writing through it.
#include "platform/plat_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/plat_file.h"

namespace {
std::mutex g_lock;
std::map<int, int> g_saved;  // stream descriptor -> duplicate of its original target

// Opens a log for writing from its start, refusing what another user could
// have planted under its name (logs fall back to a shared temporary
// directory): a symbolic link, anything but a regular file, a file of
// someone else's, or one with a second hard link. Nothing is truncated
// before the checks pass.
// The file stays locked while it is open, so a second run at the same time
// is told (-2) instead of writing over the first one's log.
int openOwnFile(const std::string& path) {
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (file < 0) return -1;
  struct stat st;
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
    ::close(file);
    return -1;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    ::close(file);
    return errno == EWOULDBLOCK ? -2 : -1;
  }
  if (::ftruncate(file, 0) != 0) {
    ::close(file);
    return -1;
  }
  int flags = ::fcntl(file, F_GETFL);
  if (flags >= 0) ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

}  // namespace

int platRedirectStream(FILE* stream, const char* path) {
  if (!stream || !path) return -1;
  int file = openOwnFile(platResolvePath(path));
  if (file < 0) return file;
  std::lock_guard<std::mutex> lock(g_lock);
  std::fflush(stream);
  int fd = fileno(stream);
  if (fd < 0) {
    ::close(file);
    return -1;
  }
  if (!g_saved.count(fd)) {
    int saved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (saved < 0) {
      ::close(file);
      return -1;
    }
    g_saved[fd] = saved;
  }
  int ok = ::dup2(file, fd);
  ::close(file);
  std::clearerr(stream);
  return ok < 0 ? -1 : 0;
}

void platRestoreStream(FILE* stream) {
  if (!stream) return;
  std::lock_guard<std::mutex> lock(g_lock);
  std::fflush(stream);
  int fd = fileno(stream);
  auto it = g_saved.find(fd);
  if (it == g_saved.end()) return;
  ::dup2(it->second, fd);
  ::close(it->second);
  g_saved.erase(it);
  std::clearerr(stream);
}

void platEchoToTerminal(const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> lock(g_lock);
  std::fputs(text, stderr);
  std::fflush(stderr);
  auto it = g_saved.find(fileno(stderr));
  if (it == g_saved.end()) return;
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(it->second, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed terminal loses the echo, not the log
    text += n;
    left -= static_cast<size_t>(n);
  }
}
