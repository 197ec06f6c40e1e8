// The quiz file browser: the quiz files of the quiz directory with their
// descriptions under a fixed highlight bar; Enter loads the one under it.
#include "quiz/browser.h"

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/files/dos_files.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "toolkit/screen.h"

QuizFileListRecord QuizFileList;
int scanResult = 0;

namespace {

constexpr int kPathNotFound = dos::kPathNotFound;
constexpr int kNotEnoughMemory = 8;  // never given by this platform's search

constexpr int kBarRow = 13;
constexpr std::string_view kBlankRow =
    "                                                      ";  // 54: name, gap, description

template <std::size_t N>
void PadWithBlanks(BoundedText<N>& text) {
  while (text.size() < N) text.Append(" ");
}

// Blanks the heading row before a message takes the box.
void BlankHeading() {
  SetColours(0, 4);
  WriteAt(9, 6, "                                          ");  // 42
}

void ShowMessage(int column, int row, std::string_view text, int closingColumn,
                 int closingRow, std::string_view closing) {
  BlankHeading();
  SetColours(0, 4);
  WriteAt(column, row, text);
  SetColours(12, 4);
  WriteAt(closingColumn, closingRow, closing);
}

void DrawBrowserBox() {
  DrawBox(8, 5, 68, 21, 15, 4, 1, "Main Menu");
  SetColours(11, 4);
  WriteAt(10, 6, "                   SELECT FILE TO LOAD");
  SetColours(0, 4);
  console::GotoXY(9, 7);
  for (int i = 0; i < 59; ++i) console::WriteChar(196);
}

// Enter on an entry: the quiz is loaded (LoadListedQuiz), and the list
// keeps its cursor on a last entry.
void LoadHighlightedQuiz() {
  const std::int16_t at = QuizFileList.listCursor;
  if (QuizFileList.listCursor == QuizFileList.entryCount) {
    QuizFileList.listCursor = static_cast<std::int16_t>(QuizFileList.listCursor - 1);
    DrawFileList();
  }
  LoadListedQuiz(QuizFileList.fileNames[at].view());
}

}  // namespace

// The name as listed becomes the quiz name without its extension, the
// score starts afresh, and the quiz's head is read.
void LoadListedQuiz(std::string_view listed, int position, int count) {
  if (position > 0)
    QuizFileList.listCursor = static_cast<std::int16_t>(position == count ? position - 1 : position);
  QuizSession.attempted = 0;
  QuizSession.correct = 0;
  selectedFileName = listed;

  BoundedText<12> name;
  const std::string_view full = listed;
  const std::size_t dot = full.find('.');
  if (dot == std::string_view::npos) {
    name = full;
  } else {
    name = full.substr(0, dot);
    if (dot + 4 < full.size()) name.Append(full.substr(dot + 4));
  }
  QuizSession.quizName = name;
  QuizSession.quizMissing = 0;
  LoadQuizFile();
}

// --------------------------------------------------------------- browser --
void BrowseQuizFiles() {
  QuizFileList.entryCount = 0;
  ScanQuizDirectory();

  DrawBrowserBox();

  if (scanResult == kPathNotFound) {
    ShowMessage(25, 12, "     Path Not Found", 23, 14, "Press Any Key To Continue!");
    WaitKey(0);
    return;
  }
  if (scanResult == kNotEnoughMemory) {
    ShowMessage(5, 12, " Sorry, Not Enough Memory to Run Application", 5, 14,
                "           Press Any Key To Exit!");
    SetColours(7, 0);
    WaitKey(0);
    CursorOn();
    ClearScreen();
    platform::EndProgram(0);
  }

  DrawFileList();
  if (QuizFileList.entryCount == 0) {
    ShowMessage(10, kBarRow, "                No Files In This Directory            ", 25, 15,
                "   Press Any Key To Exit!");
    WaitKey(0);
    return;
  }

  auto& cursor = QuizFileList.listCursor;
  const std::int16_t last = QuizFileList.entryCount;
  for (;;) {
    lastKey = static_cast<std::uint8_t>(console::ReadKey());
    if (lastKey == 0) lastKey = static_cast<std::uint8_t>(console::ReadKey());

    bool moved = true;
    switch (lastKey) {
      case 80:  // Down, or P
        if (cursor < last) ++cursor;
        break;
      case 79:  // End, or O
        cursor = last;
        break;
      case 81:  // PgDn, or Q
        cursor = static_cast<std::int16_t>(cursor + 12 > last ? last : cursor + 12);
        break;
      case 73:  // PgUp, or I
        if (cursor > 1) cursor = static_cast<std::int16_t>(cursor - 12 < 1 ? 1 : cursor - 12);
        break;
      case 72:  // Up, or H
        if (cursor > 1) --cursor;
        break;
      default:
        moved = false;
        break;
    }
    if (moved) DrawFileList();

    if (lastKey == 27) {
      console::GotoXY(1, 1);
      SetColours(0, 3);
      return;
    }
    if (lastKey == 13) {
      LoadHighlightedQuiz();
      console::GotoXY(1, 1);
      SetColours(0, 3);
      return;
    }
    console::GotoXY(1, 1);
    SetColours(0, 3);
  }
}

// ------------------------------------------------------------- the list --
void DrawFileList() {
  SetColours(0, 4);
  auto& cursor = QuizFileList.listCursor;
  if (cursor < 1) cursor = 1;
  if (cursor > QuizFileList.entryCount) cursor = QuizFileList.entryCount;

  for (int row = 8; row <= 19; ++row) {
    const int entry = cursor + (row - kBarRow);
    const int background = row == kBarRow ? 3 : 4;
    if (entry < 1 || entry > QuizFileList.entryCount) {
      SetColours(0, background);
      WriteAt(10, row, kBlankRow);
      continue;
    }
    SetColours(0, background);
    WriteAt(10, row, QuizFileList.fileNames[entry]);
    SetColours(15, background);
    console::Write("  ");
    console::Write(QuizFileList.descriptions[entry]);
  }
}

void ShowTooManyFiles() {
  DrawBox(18, 13, 62, 15, 14, 4, 1, "There are too many files to list");
  WaitKey(0);
}

// ------------------------------------------------------------- the scan --
namespace {

// The first line of the listed file the search holds; a file that cannot
// be read gets an empty description. The file is one of its own, not the
// quiz file.
void ReadDescription(const dos::SearchRec& search, BoundedText<kDescriptionLength>& description) {
  description.Clear();
  dos::TextFile file;
  if (dos::OpenFound(file, search) != dos::kOk) return;
  ReadTextLine(file, description);
  dos::Close(file);
}

}  // namespace

void ScanQuizDirectory() {
  scanResult = ListQuizFiles(QuizOptions.quizDirectory.view(), [](const dos::SearchRec& search) {
                 selectedFileName = search.name;
                 const int k = ++QuizFileList.entryCount;
                 QuizFileList.fileNames[k] = selectedFileName;
                 ReadDescription(search, QuizFileList.descriptions[k]);
               }).searchResult;
  if (ListingIsFull(QuizFileList.entryCount)) ShowTooManyFiles();
  for (int k = 1; k <= QuizFileList.entryCount; ++k) {
    PadWithBlanks(QuizFileList.fileNames[k]);
    PadWithBlanks(QuizFileList.descriptions[k]);
  }
}
