// The options screen: the six play options and the quiz directory as an
// eight-item menu, and the dialog in which the quiz directory is typed,
// tested and, if need be, created.
#include <cstdint>

#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = kScreenTitle;
constexpr const char* kDefaultDirectory = "C:\\VELTRIX";

// The two labels of a flag item. Each pair is the same length, so a new
// label covers the old one exactly.
struct FlagItem {
  int item;
  std::uint8_t QuizOptionsRecord::*field;
  const char* onLabel;
  const char* offLabel;
};
constexpr FlagItem kFlagItems[] = {
    {1, &QuizOptionsRecord::soundOn, "Sound ON ", "Sound OFF"},
    {2, &QuizOptionsRecord::randomOn, "Random ON ", "Random OFF"},
    {3, &QuizOptionsRecord::capitalsOn, "Capitals ON ", "Capitals OFF"},
    {4, &QuizOptionsRecord::showAnswers, "Show Answers      ", "Don't Show Answers"},
    {5, &QuizOptionsRecord::percentageGame, "Game Type: Percentage", "Game Type: Retry     "},
    {7, &QuizOptionsRecord::saveOnExit, "Save On Exit: YES", "Save On Exit: NO "},
};

// A flag from a hand-edited options file may hold any byte. Play and the
// exit code treat only 1 as on, so anything else is shown as off and a flip
// turns it on: the label always tells what the program will do, and a flip
// always leaves 0 or 1.
bool FlagIsOn(std::uint8_t value) { return value == 1; }
std::uint8_t FlippedFlag(std::uint8_t value) { return FlagIsOn(value) ? 0 : 1; }

void DrawOptionsScreen() {
  SetColours(7, 0);
  ShowHeader(kTitle, 0, 4, 7);
  DrawBox(27, 9, 53, 20, 12, 4, 1, "OPTIONS");
}

void LabelOptionItems() {
  for (const FlagItem& flag : kFlagItems)
    MenuItems[flag.item] = FlagIsOn(QuizOptions.*flag.field) ? flag.onLabel : flag.offLabel;
  MenuItems[6] = "Quizfile Directory";
  MenuItems[8] = "OKAY";
}
// The directory could not be made: say why, wait for a key, and fall back
// on the default, which is neither tested nor created.
void RefuseDirectory(const char* reason) {
  DrawBox(18, 10, 60, 15, 6, 2, 1, "Directory could not be created");
  SetColours(14, 2);
  WriteAt(32, 13, reason);
  WaitKey(0);
  QuizOptions.quizDirectory = kDefaultDirectory;
}
}  // namespace

// ---------------------------------------------------------------- options --
void EditOptions() {
  DrawOptionsScreen();
  for (;;) {
    LabelOptionItems();
    // Reset flag 0: entered from the main menu the bar starts on item 8,
    // "OKAY", and afterwards on the item chosen last.
    SelectFromMenu(29, 11, 8, 15, 4, 0);
    if (menuChoice == 8) return;
    if (menuChoice == 6) {
      ChangeQuizDirectory();
      DrawOptionsScreen();
      continue;
    }
    for (const FlagItem& flag : kFlagItems)
      if (flag.item == menuChoice) QuizOptions.*flag.field = FlippedFlag(QuizOptions.*flag.field);
  }
}

// ------------------------------------------------------ quiz directory --
void ChangeQuizDirectory() {
  DrawBox(28, 12, 60, 17, 12, 13, 1, "Type Directory");
  SetColours(2, 13);
  WriteAt(30, 15, QuizOptions.quizDirectory);

  do {
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
  } while (lastKey != 8 && lastKey != 27 && lastKey != 13);

  // Esc and Enter keep the directory as it is; it is tested all the same.
  if (lastKey == 8) {
    WriteAt(30, 15, "                              ");
    console::GotoXY(30, 15);
    QuizOptions.quizDirectory = console::ReadLine();
  }
  if (QuizOptions.quizDirectory.empty()) QuizOptions.quizDirectory = kDefaultDirectory;

  // The existence test is a real change of directory, and it stays in
  // effect: after it the quiz directory is the current one.
  if (dos::ChangeDirectory(QuizOptions.quizDirectory) == dos::kOk) return;

  DrawBox(18, 10, 60, 15, 6, 2, 1, "This directory does not exist");
  SetColours(14, 2);
  WriteAt(29, 13, "Create Directory (y/n)");
  int answer = console::ReadKey();
  if (answer >= 'a' && answer <= 'z') answer -= 'a' - 'A';
  lastKey = static_cast<std::uint8_t>(answer);
  if (lastKey != 'Y') {
    QuizOptions.quizDirectory = kDefaultDirectory;
    return;
  }

  dos::TextFile existing;
  dos::Assign(existing, QuizOptions.quizDirectory);
  if (dos::OpenForReading(existing) == dos::kOk) {
    dos::Close(existing);
    RefuseDirectory("File exists with that name");
    return;
  }
  // Made, the directory is the quiz directory; the current one stays.
  if (dos::MakeDirectory(QuizOptions.quizDirectory) != dos::kOk)
    RefuseDirectory("Unknown Error");
}
