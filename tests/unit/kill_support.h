// A writer killed at an unforeseen moment: the crash tests run the work in a
// child, over and over, and end it with SIGKILL somewhere inside it.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

// Forks a child that runs `work` (which never returns; the child ends if it
// does), waits a pseudo-random time of up to three passes of `passMicros`,
// drawn from `seed` (advanced, so a test's rounds follow one fixed sequence),
// and kills it. True when the child died of that kill.
inline bool KilledAtARandomMoment(unsigned& seed, long passMicros,
                                  const std::function<void()>& work) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    work();
    _exit(0);
  }
  seed = seed * 1103515245u + 12345u;
  usleep(static_cast<useconds_t>((seed >> 8) % static_cast<unsigned>(3 * passMicros)));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace testing_support
