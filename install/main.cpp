// The installer on a real terminal.
#include <cstdio>
#include <string>

#include "install/installer.h"
#include "platform/backends.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/program_directory.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"
#include "platform/files/host_files.h"

namespace {

const platform::ProgramDescription kProgram = {
    "veltrix-install",
    "The installer: copies the quiz program and the four sample quizzes into a\n"
    "directory of your choice and writes the options file that points the quiz\n"
    "program at it. Needs a terminal of at least 80x25.",
    "Without options it shows its notice, asks for the directory (Enter takes\n"
    "C:\\VELTRIX, on drive C) and installs. It takes the quiz program from the\n"
    "directory of its own executable, and the quizzes from there too or, when\n"
    "installed as PREFIX/bin/veltrix-install, from PREFIX/share/veltrix; so it\n"
    "works from any directory. See veltrix-install(6).\n",
    "",
    "Files (DOS names; drive C is the directory named above):\n"
    "  C:\\VELTRIX.OPT        the options file it writes (.VELTRIX.OPT, hidden)\n"
    "  DIR\\VELTRIX.EXE       the quiz program, copied as DIR/veltrix\n"
    "  DIR\\*.VLX             the sample quizzes BFREN03, FRENCH02, PHYSICS1 and\n"
    "                        GENERAL\n"
    "\n"
    "Exit status: 0 when everything was installed; otherwise the DOS error\n"
    "number of the failure (2 file not found, 3 path not found, 5 access\n"
    "denied, 101 write error); 2 also for a usage error.\n"};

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

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard descriptor must not
  // become the number of one.
  if (!hostfiles::OpenStandardDescriptors()) return 1;
  const int commandLine = platform::ReadCommandLine(argc, argv, kProgram);
  if (commandLine >= 0) return commandLine;
  if (!terminal::Start()) return 1;
  platform::Backends backends = platform::ActiveBackends();
  backends.speaker = &sound::SystemSpeaker(terminal::RingBell);
  platform::InstallBackends(backends);
  FindDistribution(platform::ProgramDirectory());
  int exitCode = RunInstaller();
  console::Flush();
  terminal::Stop();
  RepeatClosingLines();
  return exitCode;
}
