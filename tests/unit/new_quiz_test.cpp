// The new quiz screen: the prompts, the pairs until Esc, and the files written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "quiz/browser.h"
#include "quiz/screens.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/test_support.h"
#include "toolkit/screen.h"

using platform::BackgroundAt;
using platform::ForegroundAt;
using platform::Text;
using namespace testing_support;

namespace {

class NewQuiz : public EditorTest {
 protected:
  // One burst per user action: for each pair the question, the answer and
  // the key after it; Esc after the last.
  void TypePairs(int count, const std::string& after = " ") {
    for (int i = 1; i <= count; ++i) {
      machine.Type("Q" + std::to_string(i) + "\r");
      machine.Type("A" + std::to_string(i) + "\r");
      machine.Type(i == count ? kEsc : after);
    }
  }
};

TEST_F(NewQuiz, NamePromptAsDrawn) {
  machine.Type("");
  EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
  EXPECT_EQ(Text(33, 11, 12), "New Quizfile");
  EXPECT_EQ(ForegroundAt(20, 10), 12);
  EXPECT_EQ(BackgroundAt(21, 11), 5) << "fill colour 13 shows as magenta";
  EXPECT_EQ(Text(22, 13, 32), "Type Name Of File (8 chars max):");
  EXPECT_EQ(ForegroundAt(22, 13), 10);
}

TEST_F(NewQuiz, NameKeepsTwelveCharactersAndTheQuestionsAreNumbered) {
  machine.Type("ABCDEFGHIJKLMNOP\r");
  machine.Type("A description\r");
  machine.Type("first\r");
  machine.Type("one\r");
  machine.Type("\r");  // Enter after a pair goes on to the next
  machine.Type("second\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
  EXPECT_EQ(QuizSession.quizName, "ABCDEFGHIJKL");
  EXPECT_EQ(QuizSession.description, "A description");
  EXPECT_EQ(Text(1, 1, 14), "Question 2    ");
  EXPECT_EQ(ForegroundAt(1, 1), 11);
  EXPECT_EQ(BackgroundAt(1, 1), 7);
  EXPECT_EQ(Text(36, 17, 6), "Answer") << "the answer box is up for the second pair";
  EXPECT_EQ(QuizSession.questionText, "second");
  EXPECT_EQ(newQuestionNumber, 2);
}

TEST_F(NewQuiz, EscInsideALineOnlyErasesIt) {
  machine.Type("NAME\r");
  machine.Type("desc\r");
  machine.Type("wrong\x1bright\r");
  machine.Type("ans\x1b" "answer\r");
  machine.Type(kEsc);
  CreateNewQuiz();
  EXPECT_EQ(QuizSession.questionCount, 1);
  EXPECT_EQ(QuizSession.questionText, "right");
  EXPECT_EQ(QuizSession.answerText, "answer");
}

TEST_F(NewQuiz, WritesTheQuizFileAndLoadsIt) {
  struct Case {
    int pairs;
    std::string after;
  };
  int run = 0;
  for (const Case& c : {Case{1, ""}, Case{3, " "}, Case{3, "\r"}, Case{3, "x"}}) {
    SCOPED_TRACE(std::to_string(c.pairs) + " pairs, then " + c.after);
    const std::string name = "Fresh" + std::to_string(++run);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    QuizSession.quizName = "OLD";
    QuizSession.attempted = 4;
    QuizSession.correct = 3;
    QuizSession.currentQuestion = 5;
    QuizSession.newGame = 1;
    selectedFileName = "OLD.VLX     ";
    machine.Type(name + "\r");
    machine.Type("Numbers\r");
    TypePairs(c.pairs, c.after);
    CreateNewQuiz();

    EXPECT_EQ(FileBytes("FRESH" + std::to_string(run) + ".VLX"), QuizBytes(c.pairs));
    std::string scratch = "Numbers\r\n";
    for (int i = 1; i <= c.pairs; ++i)
      scratch += "Q" + std::to_string(i) + "\r\nA" + std::to_string(i) + "\r\n";
    EXPECT_EQ(FileBytes("TEMPFILE.TMP"), scratch) << "the scratch layout has no count";

    EXPECT_EQ(QuizSession.quizName, name);
    EXPECT_EQ(QuizSession.questionCount, c.pairs);
    EXPECT_EQ(QuizSession.attempted + QuizSession.correct + QuizSession.currentQuestion, 0);
    EXPECT_EQ(QuizSession.newGame, 1);
    EXPECT_EQ(selectedFileName, "OLD.VLX     ");
    EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
    FetchQuestion(1);
    EXPECT_EQ(QuizSession.questionText, "Q1") << "the new quiz is the loaded one";
  }
}

TEST_F(NewQuiz, DecomposedAccentsAreStoredAsTheAccentedLetter) {
  machine.Type("CAFES\r");
  machine.TypeTerminalBytes("Cafe\xCC\x81s\r");
  machine.TypeTerminalBytes("Le cafe\xCC\x81\r");
  machine.TypeTerminalBytes("cafe\xCC\x81\r");
  machine.Type(kEsc);
  CreateNewQuiz();
  EXPECT_EQ(FileBytes("CAFES.VLX"), "Caf\x82s\r\n1\r\nLe caf\x82\r\ncaf\x82\r\n");
}

// DOS keeps 8 characters of the name: the quiz is written as ABCDEFGH.VLX,
// and the browser lists it with its description.
TEST_F(NewQuiz, ALongNameWritesItsEightCharacterFile) {
  machine.Type("abcdefghijkl\r");
  machine.Type("Letters\r");
  TypePairs(1);
  CreateNewQuiz();
  EXPECT_EQ(FileBytes("ABCDEFGH.VLX"), QuizBytes("Letters", 1, 1, 1));
  EXPECT_EQ(HostNames(DriveRoot('C') + "/QUIZ"),
            (std::set<std::string>{"ABCDEFGH.VLX", "TEMPFILE.TMP"}));
  EXPECT_EQ(QuizSession.questionCount, 1);

  machine.Type(kEsc);
  BrowseQuizFiles();
  EXPECT_EQ(QuizFileList.entryCount, 1);
  EXPECT_EQ(QuizFileList.fileNames[1], "ABCDEFGH.VLX");
  EXPECT_EQ(QuizFileList.descriptions[1], "Letters" + std::string(33, ' '));
}

// An empty name (or only blanks) names no file: nothing hidden is written,
// the box says so and the pairs stay in the temporary file.
TEST_F(NewQuiz, AnEmptyNameIsNotWritten) {
  for (const char* name : {"", "   "}) {
    SCOPED_TRACE(std::string("name \"") + name + "\"");
    machine.Type(std::string(name) + "\r");
    machine.Type("Nameless\r");
    TypePairs(1);
    EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
    EXPECT_EQ(Text(24, 13, 33), "New Quizfile Could Not Be Written");
    EXPECT_EQ(HostNames(DriveRoot('C') + "/QUIZ"), (std::set<std::string>{"TEMPFILE.TMP"}));
    EXPECT_EQ(FileBytes("TEMPFILE.TMP"), "Nameless\r\nQ1\r\nA1\r\n");
    machine.Install();
  }
}

TEST_F(NewQuiz, LongDescriptionIsCutToForty) {
  const std::string description(60, 'd');
  machine.Type("LONG\r");
  machine.Type(description + "\r");
  TypePairs(1);
  CreateNewQuiz();
  EXPECT_EQ(FileBytes("LONG.VLX"), QuizBytes(std::string(40, 'd'), 1, 1, 1));
}

// A typed name is a file name: one with a drive, a folder or ".." would
// land outside the quiz directory, and is refused before anything is
// asked or written; the name is asked for again.
TEST_F(NewQuiz, ANameThatIsAPathIsRefused) {
  for (const char* name : {"..\\OUT", "..\\..\\ESC", "..", "C:OUT", "D:\\OUT", "SUB\\OUT",
                           "SUB/OUT", "/tmp/OUT"}) {
    SCOPED_TRACE(name);
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    machine.Type(std::string(name) + "\r");
    machine.Do([] {
      EXPECT_EQ(Text(31, 13, 19), "Not A Quizfile Name") << platform::ScreenText();
      EXPECT_EQ(Text(20, 14, 40), "A name has no drive, no \\ or / and no ..");
    });
    machine.Type(" ");
    EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
    EXPECT_EQ(Text(22, 13, 32), "Type Name Of File (8 chars max):") << "the name prompt again";
    EXPECT_EQ(HostNames(DriveRoot('C')), (std::set<std::string>{"QUIZ"}));
    EXPECT_EQ(HostNames(HostPath("")), (std::set<std::string>{}));
  }
}

TEST_F(NewQuiz, AnExistingNameAsksBeforeItIsOverwritten) {
  WriteHostFile(HostPath("GENERAL.VLX"), QuizBytes(7));
  machine.Type("general\r");
  EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
  EXPECT_EQ(Text(23, 11, 33), "Quizfile 'general' already exists");
  EXPECT_EQ(ForegroundAt(18, 10), 6);
  EXPECT_EQ(BackgroundAt(19, 11), 2);
  EXPECT_EQ(Text(32, 13, 13), "Overwrite y/n");
  EXPECT_EQ(ForegroundAt(32, 13), 14);

  for (const std::string& refusal : {std::string("n"), kEnter, kEsc, std::string("N")}) {
    ResetProgramState();
    machine.Install();
    QuizOptions.quizDirectory = "C:\\QUIZ";
    machine.Type("GENERAL\r");
    machine.Type(refusal);
    EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
    EXPECT_EQ(Text(22, 13, 32), "Type Name Of File (8 chars max):") << "the name prompt again";
    EXPECT_EQ(Text(18, 10, 1), " ") << "on a freshly drawn screen";
  }
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(7));

  ResetProgramState();
  machine.Install();
  QuizOptions.quizDirectory = "C:\\QUIZ";
  machine.Type("GENERAL\r");
  machine.Type("y");
  machine.Type("Replaced\r");
  TypePairs(2);
  CreateNewQuiz();
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes("Replaced", 2, 1, 2));
}

TEST_F(NewQuiz, WithoutATemporaryFileNothingIsWrittenAndTheUserIsTold) {
  BlockTemporaryFile();
  machine.Type("FRESH\r");
  machine.Type("Numbers\r");
  machine.Type(" ");  // the box's key ends the screen
  CreateNewQuiz();
  EXPECT_EQ(Text(24, 13, 33), "New Quizfile Could Not Be Written");
  EXPECT_FALSE(HostExists(HostPath("FRESH.VLX")));
  EXPECT_TRUE(QuizSession.quizName.empty()) << "no quiz is loaded";
}

TEST_F(NewQuiz, AQuizFileThatCannotBeWrittenKeepsTheOldOne) {
  // An existing quiz is to be overwritten, but it is read-only.
  WriteHostFile(HostPath("GENERAL.VLX"), QuizBytes(7));
  chmod(HostPath("GENERAL.VLX").c_str(), 0444);
  machine.Type("GENERAL\r");
  machine.Type("y");
  machine.Type("Replaced\r");
  TypePairs(2);
  machine.Type(" ");
  CreateNewQuiz();
  EXPECT_EQ(FileBytes("GENERAL.VLX"), QuizBytes(7));
  EXPECT_EQ(QuizSession.quizName, "GENERAL");
  EXPECT_EQ(QuizSession.questionCount, 7) << "the count of the file on disk";
  EXPECT_EQ(QuizSession.description, "Numbers");
  EXPECT_EQ(FileBytes("TEMPFILE.TMP"), "Replaced\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n");
}

TEST_F(NewQuiz, ThePairsAreKeptWhenTheQuizFileCannotBeMade) {
  MakeHostDirectory(HostPath("FRESH.VLX"));  // not a file, so the name looks free
  machine.Type("FRESH\r");
  machine.Type("Numbers\r");
  TypePairs(1);
  EXPECT_TRUE(RunUntilKeysRunOut([] { CreateNewQuiz(); }));
  EXPECT_EQ(Text(24, 13, 33), "New Quizfile Could Not Be Written");
  EXPECT_EQ(Text(21, 14, 39), "Your questions are kept in tempfile.tmp");
  EXPECT_EQ(FileBytes("TEMPFILE.TMP"), "Numbers\r\nQ1\r\nA1\r\n");
}

// Each line is in tempfile.tmp, whole, as soon as it has been typed: a
// kill at any moment finds every pair typed there.
TEST_F(NewQuiz, EachLineIsInTheTemporaryFileAsSoonAsItIsTyped) {
  std::string seen[5];
  auto look = [this, &seen](int k) {
    machine.Do([this, &seen, k] { seen[k] = FileBytes("TEMPFILE.TMP"); });
  };
  machine.Type("FRESH\r");
  machine.Type("Numbers\r");
  look(0);
  machine.Type("Q1\r");
  look(1);
  machine.Type("A1\r");
  look(2);
  machine.Type(" ");
  machine.Type("Q2\r");
  look(3);
  machine.Type("A2\r");
  look(4);
  machine.Type(kEsc);
  CreateNewQuiz();
  EXPECT_EQ(seen[0], "Numbers\r\n") << "while the first question is typed";
  EXPECT_EQ(seen[1], "Numbers\r\nQ1\r\n");
  EXPECT_EQ(seen[2], "Numbers\r\nQ1\r\nA1\r\n");
  EXPECT_EQ(seen[3], "Numbers\r\nQ1\r\nA1\r\nQ2\r\n");
  EXPECT_EQ(seen[4], "Numbers\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n");
  EXPECT_EQ(FileBytes("FRESH.VLX"), QuizBytes(2));
  EXPECT_EQ(HostNames(HostPath("")), (std::set<std::string>{"FRESH.VLX", "TEMPFILE.TMP"}))
      << "no lock file or sibling is left";
}

// Another program of the same quiz directory puts its own content in
// tempfile.tmp (a delete makes it a second name of its quiz) between two
// lines, or changes it in place: the temporary file is made again from
// what was typed, and the other program's quiz is not touched.
TEST_F(NewQuiz, TheTemporaryFileIsMadeAgainWhenAnotherProgramUsedIt) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a second name of another quiz",
       [] {
         WriteHostFile(HostPath("OTHER.VLX"), QuizBytes("Other", 1, 1, 1));
         std::remove(HostPath("TEMPFILE.TMP").c_str());
         ASSERT_EQ(link(HostPath("OTHER.VLX").c_str(), HostPath("TEMPFILE.TMP").c_str()), 0);
       }},
      {"replaced", [] { WriteHostFile(HostPath("TEMPFILE.TMP"), "Other\r\n1\r\nX\r\nY\r\n"); }},
      {"cut short", [] { ASSERT_EQ(truncate(HostPath("TEMPFILE.TMP").c_str(), 3), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool beforeEsc : {false, true}) {
      ResetProgramState();
      machine.Install();
      QuizOptions.quizDirectory = "C:\\QUIZ";
      for (const char* name : {"FRESH.VLX", "OTHER.VLX", "TEMPFILE.TMP"})
        std::remove(HostPath(name).c_str());
      machine.Type("FRESH\r");
      machine.Type("Numbers\r");
      machine.Type("Q1\r");
      machine.Type("A1\r");
      if (!beforeEsc) machine.Do(c.change);  // while the key after the pair is awaited
      machine.Type(" ");
      machine.Type("Q2\r");
      machine.Type("A2\r");
      if (beforeEsc) machine.Do(c.change);
      machine.Type(kEsc);
      EXPECT_FALSE(RunUntilKeysRunOut([] { CreateNewQuiz(); })) << platform::ScreenText();
      EXPECT_EQ(FileBytes("FRESH.VLX"), QuizBytes(2)) << (beforeEsc ? "before Esc" : "between pairs");
      EXPECT_EQ(FileBytes("TEMPFILE.TMP"), "Numbers\r\nQ1\r\nA1\r\nQ2\r\nA2\r\n");
      if (HostExists(HostPath("OTHER.VLX"))) {
        EXPECT_EQ(FileBytes("OTHER.VLX"), QuizBytes("Other", 1, 1, 1));
      }
    }
  }
}

// Whatever another program does to tempfile.tmp between two lines, every
// line typed so far is on the disk in the screen's own copy, which a kill
// would leave; a copy left by a killed program keeps its lines, and the
// screen's own goes once the quiz is written.
TEST_F(NewQuiz, EveryTypedLineStaysOnTheDiskWhateverBecomesOfTheTemporaryFile) {
  WriteHostFile(HostPath("NEW00001.TMP"), "Killed\r\nQ\r\n");
  std::string seen;
  machine.Type("FRESH\r");
  machine.Type("Numbers\r");
  machine.Type("Q1\r");
  machine.Type("A1\r");
  machine.Do([&] {
    WriteHostFile(HostPath("TEMPFILE.TMP"), "Other\r\n1\r\nX\r\nY\r\n");
    seen = FileBytes("NEW00002.TMP");
  });
  machine.Type(" ");
  machine.Type("Q2\r");
  machine.Type("A2\r");
  machine.Type(kEsc);
  EXPECT_FALSE(RunUntilKeysRunOut([] { CreateNewQuiz(); })) << platform::ScreenText();
  EXPECT_EQ(seen, "Numbers\r\nQ1\r\nA1\r\n");
  EXPECT_EQ(FileBytes("FRESH.VLX"), QuizBytes(2));
  EXPECT_EQ(FileBytes("NEW00001.TMP"), "Killed\r\nQ\r\n");
  EXPECT_EQ(HostNames(HostPath("")),
            (std::set<std::string>{"FRESH.VLX", "NEW00001.TMP", "TEMPFILE.TMP"}));
}

// A count line holds at most 32767: the 32767th pair is the last one asked
// for, with the box adding shows, and the quiz is written with them all.
TEST_F(NewQuiz, AQuizTakesAtMost32767Questions) {
  machine.Type("FULL\r");
  machine.Type("Numbers\r");
  for (int i = 1; i <= kMostQuestions; ++i) {
    machine.Type("Q" + std::to_string(i) + "\r");
    machine.Type("A" + std::to_string(i) + "\r");
    machine.Type(" ");
  }
  std::string title, message, question;
  machine.Do([&] {  // the key the box waits for
    title = Text(32, 13, 16);
    message = Text(18, 14, 45);
    question = Text(1, 1, 14);
  });
  machine.Type(" ");
  CreateNewQuiz();
  EXPECT_EQ(title, "Quizfile Is Full");
  EXPECT_EQ(message, "It holds the most questions a quiz can: 32767");
  EXPECT_EQ(question, "Question 32767") << "no 32768th question is asked for";
  EXPECT_EQ(QuizSession.questionCount, 32767);
  EXPECT_EQ(FileBytes("FULL.VLX"), QuizBytes(32767));
}

}  // namespace
