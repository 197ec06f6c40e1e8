/*
 * Resets shared globals in place, whole records from value-initialised ones, texts by Clear and
 * the rest to zero, so options such as the quiz directory are lost too and a caller must set them
 * again afterwards.
 */
#include "tests/unit/program_state.h"

#include "install/installer.h"
#include "quiz/browser.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "storage/settings.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace testing_support {

void ResetProgramState() {
  QuizOptions = QuizOptionsRecord{};
  QuizSession = QuizSessionRecord{};
  QuizFileCursor = QuizFileCursorRecord{};
  deleteEnabled = 0;
  newQuestionNumber = 0;
  selectedFileName.Clear();
  typedAnswer.Clear();
  expectedAnswer.Clear();
  lastKey = 0;
  menuChoice = 0;
  for (auto& item : MenuItems) item.Clear();
  QuizFileList = QuizFileListRecord{};
  scanResult = 0;
  installDirectory.Clear();
  directoryAccepted = 0;
  UnwrittenFiles = UnwrittenFilesRecord{};
}

}  // namespace testing_support
