// Two free UDP ports of this machine, for a session and its discovery: what
// another program holds, or another run of the same test, is never taken.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

inline bool FreeNetPorts(uint16_t out[2]) {
  int fds[2] = {-1, -1};
  bool ok = true;
  // Both held open together, so that they differ.
  for (int i = 0; i < 2; ++i) {
    fds[i] = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t n = sizeof a;
    ok = ok && fds[i] >= 0 && bind(fds[i], reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
         getsockname(fds[i], reinterpret_cast<sockaddr*>(&a), &n) == 0;
    out[i] = ntohs(a.sin_port);
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  return ok;
}
