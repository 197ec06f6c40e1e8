// The quiz program on a real terminal.
#include "platform/backends.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"
#include "quiz/screens.h"

int main() {
  if (!terminal::Start()) return 1;
  platform::Backends backends = platform::ActiveBackends();
  backends.speaker = &sound::SystemSpeaker(terminal::RingBell);
  platform::InstallBackends(backends);
  int exitCode = RunQuizProgram();
  terminal::Stop();
  return exitCode;
}
