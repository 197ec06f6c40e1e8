// The quiz program on a real terminal.
#include <cstdio>
#include <string>

#include "platform/backends.h"
#include "platform/command_line.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"
#include "quiz/screens.h"
#include "storage/settings.h"
#include "platform/files/host_files.h"

namespace {

const platform::ProgramDescription kProgram = {
    "veltrix",
    "The question-and-answer trainer: load, play, view, create and edit quizzes\n"
    "on an 80x25 colour text screen. Needs a terminal of at least 80x25.",
    "Without options the program starts on its main menu; the screens are\n"
    "driven by the arrow keys, Enter and Esc (see veltrix(6)).\n",
    "  VELTRIX_HISTORY       off: record no answer history\n"
    "  XDG_STATE_HOME        where the answer history lies\n",
    "Files (DOS names; drive C is the directory named above):\n"
    "  C:\\VELTRIX.OPT        options and the quiz directory (.VELTRIX.OPT,\n"
    "                        hidden)\n"
    "  QUIZDIR\\*.VLX         the quizzes (quiz directory, default C:\\VELTRIX)\n"
    "  QUIZDIR\\VELTRIX.INI   the last quiz, its score and position\n"
    "  QUIZDIR\\tempfile.tmp  the editor's scratch file\n"
    "  $XDG_STATE_HOME/veltrix/history.tsv (~/.local/state/veltrix/history.tsv)\n"
    "                        every answer judged, read by veltrix-quiz history\n"
    "\n"
    "Run veltrix-install once first: it sets up the quiz directory with the\n"
    "sample quizzes. See veltrix(6), veltrix-install(6), veltrix-quiz(5).\n"};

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
  int exitCode = RunQuizProgram();
  terminal::Stop();
  // A first start before the installer has run shows the usual screens (no
  // quiz to load); once they are gone, the shell's screen says what to do.
  if (NoOptionsFileAtLoad()) std::fputs(FirstRunReport().c_str(), stderr);
  // Said on the shell's own screen, after the program's screen is gone: a
  // file the exit could not write would otherwise be lost without a word.
  const std::string unwritten = UnwrittenFilesReport();
  if (!unwritten.empty()) std::fputs(unwritten.c_str(), stderr);
  return exitCode;
}
