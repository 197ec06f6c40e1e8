// The quiz program's start-up, its main menu and the way out.
#include <string>

#include "platform/backends.h"
#include "platform/services.h"
#include "quiz/screens.h"
#include "storage/quiz_listing.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kMainTitle = "VELTRIX v2.0 - By Ivo Dorran";
constexpr const char* kMainLabels[9] = {"Load Quiz",       "Play Quiz",  "Continue Quiz",
                                        "Edit Quiz",       "View Quiz",  "Create New Quiz",
                                        "Statistics",      "Options",    "Exit"};
}  // namespace

// ------------------------------------------------------------- main menu --
void ShowMainMenu() {
  DrawBox(27, 6, 52, 18, 15, 4, 1, "Main Menu");
  for (int i = 1; i <= 9; ++i) MenuItems[i] = kMainLabels[i - 1];
  SelectFromMenu(30, 8, 9, 3, 4, 1);
}

// ------------------------------------------------------------- edit quiz --
// The edit menu until Main Menu; its Delete Questions is the question
// viewer with deleting on.
void EditQuiz() {
  if (EditQuizStarts()) {
    do {
      if (ShowEditMenu() == 2) {
        deleteEnabled = 1;
        ViewQuestions();
      }
    } while (menuChoice != 3);
  }
  EditQuizEnds();
}

// ------------------------------------------------------------ the way out --
// Writes the settings, then gives the console back clean; gives the number
// of files not written (UnwrittenFiles), which the entry point tells once
// the terminal is given back.
int SaveSettingsAndLeave() {
  const bool cursorShown = QuizOptions.saveOnExit == 1;
  const int unwritten = SaveSettings();
  if (cursorShown) ShowCursor();
  CursorOn();
  // Ctrl-Break checking has no host form: the terminal is given back whole
  // when the program ends.
  SetColours(7, 0);
  ClearScreen();
  return unwritten;
}

// ------------------------------------------------------------ the program --
// Ctrl-Break never reaches here as a signal: the terminal runs with its
// signal keys off, so Ctrl-C arrives as key code 3 and is ignored like any
// other key the screen has no use for.
int RunQuizProgram(std::string_view startQuiz) {
  try {
    ResetSession();
    platform::SeedRandom(platform::ClockHundredths());
    LoadSettings();
    if (!startQuiz.empty()) {
      std::string listed(startQuiz);
      if (listed.size() < 12) listed.append(12 - listed.size(), ' ');  // as the list holds it
      int position = 0, count = 0;
      FindListedQuiz(QuizOptions.quizDirectory.view(), startQuiz, &position, &count);
      LoadListedQuiz(listed, position, count);
    }

    for (;;) {
      SetColours(7, 0);
      ShowHeader(kMainTitle, 0, 4, 7);
      ShowMainMenu();
      const int choice = menuChoice;
      if (choice == 9) break;
      switch (choice) {
        case 1: BrowseQuizFiles(); break;
        case 2: QuizSession.newGame = 1; PlayQuiz(); break;
        case 3: PlayQuiz(); break;
        case 4: EditQuiz(); break;
        case 5: deleteEnabled = 0; ViewQuestions(); break;
        case 6: CreateNewQuiz(); break;
        case 7: ShowStatistics(); break;
        case 8: EditOptions(); break;
        default: break;
      }
    }

    SaveSettingsAndLeave();
    return UnwrittenFilesExitCode();
  } catch (const platform::ProgramEnd& end) {
    // The terminal was closed, or the program told to end: it leaves as
    // through Exit, so the options and the progress are kept. The screen
    // is no longer drawn by then.
    if (end.signal != 0) SaveSettingsAndLeave();
    return end.exitCode;
  }
}
