// The quiz program on a real terminal.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/backends.h"
#include "platform/command_line.h"
#include "platform/sound/sound.h"
#include "platform/terminal/terminal.h"
#include "quiz/screens.h"
#include "storage/quiz_listing.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "platform/files/host_files.h"

namespace {

const platform::ProgramDescription kProgram = {
    "veltrix",
    "The question-and-answer trainer: load, play, view, create and edit quizzes\n"
    "on an 80x25 colour text screen. Needs a terminal of at least 80x25.",
    "Without options the program starts on its main menu; the screens are\n"
    "driven by the arrow keys, Enter and Esc (see veltrix(6)). With QUIZ, a\n"
    "quiz of the quiz directory as Load Quiz lists it (GENERAL.VLX, or just\n"
    "GENERAL), that quiz is loaded as if chosen there. The day's practice:\n"
    "  veltrix-quiz review && veltrix REVIEW\n",
    "  VELTRIX_HISTORY       off: record no answer history\n"
    "  XDG_STATE_HOME        where the answer history lies\n"
    "  VELTRIX_HISTORY_DIR   a folder shared between machines: the history\n"
    "                        goes to history-ID.tsv there, ID this\n"
    "                        installation's\n",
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
    "sample quizzes. See veltrix(6), veltrix-install(6), veltrix-quiz(5).\n",
    "[QUIZ]"};

// A name from the command line as a message may show it: every control
// character (and every byte past ASCII) as "?".
std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += b < 32 || b >= 127 ? '?' : c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard descriptor must not
  // become the number of one.
  if (!hostfiles::OpenStandardDescriptors()) return 1;
  std::string quiz;
  const int commandLine = platform::ReadCommandLine(argc, argv, kProgram, &quiz);
  if (commandLine >= 0) return commandLine;
  // The quiz asked for is found before the screen is taken, so that a
  // wrong name is said on the shell's own screen. An empty argument names
  // no quiz either.
  bool named = !quiz.empty();
  for (int i = 1; i < argc; ++i) named = named || argv[i][0] == '\0';
  std::string listed;
  if (named) {
    LoadSettings();
    if (!quiz.empty()) listed = FindListedQuiz(QuizOptions.quizDirectory.view(), quiz);
    if (listed.empty()) {
      std::fprintf(stderr, "veltrix: no quiz %s in the quiz directory %s (see veltrix-quiz list)\n",
                   quiz.empty() ? "''" : Shown(quiz).c_str(),
                   Shown(QuizOptions.quizDirectory.view()).c_str());
      return 2;
    }
  }
  if (!terminal::Start()) return 1;
  platform::Backends backends = platform::ActiveBackends();
  backends.speaker = &sound::SystemSpeaker(terminal::RingBell);
  platform::InstallBackends(backends);
  int exitCode = RunQuizProgram(listed);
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
