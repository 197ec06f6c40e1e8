// The installer on a real terminal.
#include <cstdio>
#include <string>

#include "install/installer.h"
#include "platform/backends.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/program_directory.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"

namespace {

// The terminal gives the shell its own screen back when the program ends,
// which would take "DONE" or the failure message with it. The lines down to
// the cursor are written out again, so they stay where the user reads them,
// as they would on the PC's screen.
void RepeatClosingLines() {
  const platform::ScreenBuffer& screen = console::Screen();
  int last = screen.cursorRow;
  if (screen.cursorColumn == 1) --last;
  for (int row = 1; row <= last; ++row) {
    std::string line;
    for (int column = 1; column <= platform::kColumns; ++column)
      cp437::AppendUtf8(line, cp437::ToUnicode(screen.At(column, row).ch));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main() {
  if (!terminal::Start()) return 1;
  platform::Backends backends = platform::ActiveBackends();
  backends.speaker = &sound::SystemSpeaker(terminal::RingBell);
  platform::InstallBackends(backends);
  distributionDirectory = platform::ProgramDirectory();
  int exitCode = RunInstaller();
  console::Flush();
  terminal::Stop();
  RepeatClosingLines();
  return exitCode;
}
