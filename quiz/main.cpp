// The quiz program on a real terminal.
#include <cstdio>
#include <string>

#include "platform/backends.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"
#include "quiz/screens.h"
#include "storage/settings.h"

int main() {
  if (!terminal::Start()) return 1;
  platform::Backends backends = platform::ActiveBackends();
  backends.speaker = &sound::SystemSpeaker(terminal::RingBell);
  platform::InstallBackends(backends);
  int exitCode = RunQuizProgram();
  terminal::Stop();
  // Said on the shell's own screen, after the program's screen is gone: a
  // file the exit could not write would otherwise be lost without a word.
  const std::string unwritten = UnwrittenFilesReport();
  if (!unwritten.empty()) std::fputs(unwritten.c_str(), stderr);
  return exitCode;
}
