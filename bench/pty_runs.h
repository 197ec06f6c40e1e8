// Programs run in a pseudo-terminal for the benchmarks that time what a
// terminal shows: start one, read what it writes in bursts (a burst ends
// after a quiet spell; its time is that of its last byte), end it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
  bool applicationKeys = false;  // the program asked for SS3 cursor keys
};

// Starts `program` in `dir` on an 80x25 pseudo-terminal, drive C there,
// with `args` after its name.
inline Child SpawnInPty(const char* program, const char* dir, std::vector<const char*> args) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Child c;
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid < 0) {
    std::perror("forkpty");
    std::exit(2);
  }
  if (c.pid == 0) {
    if (chdir(dir) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("VELTRIX_DRIVE_C", dir, 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    args.insert(args.begin(), program);
    args.push_back(nullptr);
    execv(program, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  return c;
}

struct Burst {
  std::string bytes;
  double lastByteMs = -1;  // after the start of the wait
};

// Everything the child writes until it has been quiet for quietMs.
inline Burst ReadBurst(Child& c, Clock::time_point since, int quietMs, int limitMs) {
  Burst b;
  for (;;) {
    int waitMs = b.bytes.empty() ? limitMs : quietMs;
    pollfd p{c.fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) break;
    char buf[4096];
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n <= 0) break;
    b.bytes.append(buf, static_cast<std::size_t>(n));
    b.lastByteMs = MsSince(since);
  }
  if (b.bytes.find("\x1b[?1h") != std::string::npos) c.applicationKeys = true;
  if (b.bytes.find("\x1b[?1l") != std::string::npos) c.applicationKeys = false;
  return b;
}

inline long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

inline int Finish(Child& c) {
  for (int i = 0; i < 200; ++i) {
    int status;
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid) {
      close(c.fd);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    char buf[4096];
    pollfd p{c.fd, POLLIN, 0};
    if (poll(&p, 1, 10) > 0 && read(c.fd, buf, sizeof buf) <= 0) usleep(10000);
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  close(c.fd);
  return -1;
}

}  // namespace bench
