// The statistics screen: the score that play keeps, as it stands.
#include "platform/console.h"
#include "quiz/percentage.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "toolkit/screen.h"

namespace {
constexpr const char* kTitle = kScreenTitle;
}  // namespace

// ------------------------------------------------------------ statistics --
void ShowStatistics() {
  SetColours(7, 0);
  ShowHeader(kTitle, 0, 4, 7);
  DrawBox(27, 10, 53, 18, 7, 4, 1, "STATISTICS");

  // The labels are all twelve wide, so the values line up at column 41.
  SetColours(12, 4);
  WriteAt(29, 13, "Attempted : ");
  console::WriteInt(QuizSession.attempted);
  WriteAt(29, 14, "Correct   : ");
  console::WriteInt(QuizSession.correct);
  WriteAt(29, 15, "Percentage: ");
  if (QuizSession.attempted != 0) {
    WritePercentage(QuizSession.correct, QuizSession.attempted, 4, 1);
    console::Write("%");
  } else {
    console::Write("0%");
  }

  WaitKey(0);
}
