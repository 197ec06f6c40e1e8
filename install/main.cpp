// The installer on a real terminal.
#include "install/installer.h"
#include "platform/backends.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"

int main() {
  if (!terminal::Start()) return 1;
  platform::Backends backends = platform::ActiveBackends();
  backends.speaker = &sound::SystemSpeaker(terminal::RingBell);
  platform::InstallBackends(backends);
  int exitCode = RunInstaller();
  terminal::Stop();
  return exitCode;
}
