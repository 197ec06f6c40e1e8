// The quiz file: the reading rules, the forward cursor of FetchQuestion and
// the replacement of a quiz from the temporary file.
#include "storage/quizfile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "storage/records.h"
#include "tests/fuzz/reading_model.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

// Replaces a host file the way another program would, in one step, so a
// file that is still open keeps reading the old text.
void SwapHostFile(const std::string& path, const std::string& bytes) {
  WriteHostFile(path + ".swap", bytes);
  ASSERT_EQ(rename((path + ".swap").c_str(), path.c_str()), 0);
}

// -------------------------------------------------------- reading rules --
// Each read is a letter: L line into 255, D line into 40, N number into
// 16 bits, F number into 8 bits; results are compared as text.
std::vector<std::string> ReadScript(const std::string& bytes, const std::string& reads) {
  WriteHostFile(DriveRoot('C') + "/RULES.TXT", bytes);
  dos::TextFile f;
  dos::Assign(f, "C:\\RULES.TXT");
  EXPECT_EQ(dos::OpenForReading(f), dos::kOk);
  std::vector<std::string> out;
  for (char r : reads) {
    BoundedText<255> line;
    BoundedText<40> description;
    switch (r) {
      case 'L': ReadTextLine(f, line); out.emplace_back(line.view()); break;
      case 'D': ReadTextLine(f, description); out.emplace_back(description.view()); break;
      case 'N': out.push_back(std::to_string(ReadNumber16(f))); break;
      case 'F': out.push_back(std::to_string(ReadNumber8(f))); break;
    }
  }
  dos::Close(f);
  return out;
}

TEST(ReadingRules, LinesAndNumbers) {
  using V = std::vector<std::string>;
  const std::string x300(300, 'x'), d50 = std::string(40, 'd') + "0123456789";
  struct Case {
    const char* what;
    std::string bytes, reads;
    V expected;
  } cases[] = {
      {"CR LF lines", "Desc\r\n3\r\nQ1\r\nA1\r\n", "DNLLL", V{"Desc", "3", "Q1", "A1", ""}},
      {"a lone LF is ordinary", "one\ntwo\nthree\r\nfour\r\n", "LL", V{"one\ntwo\nthree", "four"}},
      {"LF-only file reads as one line", "Desc\n3\nQ1\nA1\n", "DNL", V{"Desc\n3\nQ1\nA1\n", "0", ""}},
      {"a CR alone ends a line", "a\rb\r\r\nc", "LLLL", V{"a", "b", "", "c"}},
      {"Ctrl-Z ends the text", "Desc\r\n2\r\nQ1\x1a\r\nA1\r\nQ2\r\nA2\r\n", "DNLLLN",
       V{"Desc", "2", "Q1", "", "", "0"}},
      {"a 300-character line", x300 + "\r\nnext\r\n", "LL", V{std::string(255, 'x'), "next"}},
      {"a 50-character description", d50 + "\r\n4\r\n", "DN", V{std::string(40, 'd'), "4"}},
      {"a blank count line takes the next line", "Desc\r\n\r\nQ1\r\nA1\r\n", "DNL", V{"Desc", "0", "A1"}},
      {"blank lines before a number", "\r\n\r\n  \t 7 questions\r\nQ1\r\n", "NL", V{"7", "Q1"}},
      {"hexadecimal", "$1F\r\n$ff\r\n-$10\r\n", "NNN", V{"31", "255", "-16"}},
      {"signs", "+7\r\n-3\r\n", "NN", V{"7", "-3"}},
      {"too big for 32 bits", "99999999999\r\n$100000000\r\n2147483648\r\n", "NNN", V{"0", "0", "0"}},
      {"32 bits kept in 16", "2147483647\r\n-2147483648\r\n65537\r\n$FFFFFFFF\r\n", "NNNN",
       V{"-1", "0", "1", "-1"}},
      {"not numbers", "12abc\r\n+\r\n$\r\n$G\r\n--1\r\n5$\r\n", "NNNNNN", V{"0", "0", "0", "0", "0", "0"}},
      {"8-bit flags", "255\r\n256\r\n-1\r\n1\r\n", "FFFF", V{"255", "0", "255", "1"}},
      {"a missing number at the end", "Desc\r\n", "DNF", V{"Desc", "0", "0"}},
      {"a number stops at Ctrl-Z", "\r\n\x1a" "5\r\n", "N", V{"0"}},
      {"the rest of a number's line goes", "5 and more\r\nnext\r\n", "NL", V{"5", "next"}},
  };
  for (const auto& k : cases) EXPECT_EQ(ReadScript(k.bytes, k.reads), k.expected) << k.what;
}

TEST(WritingRules, EveryLineEndsWithCrLf) {
  dos::TextFile f;
  dos::Assign(f, "C:\\OUT.TXT");
  ASSERT_EQ(dos::Create(f), dos::kOk);
  WriteTextLine(f, "Desc");
  WriteNumberLine(f, -12);
  WriteNumberLine(f, 0);
  WriteTextLine(f, "");
  dos::Close(f);
  EXPECT_EQ(ReadHostFile(DriveRoot('C') + "/OUT.TXT"), "Desc\r\n-12\r\n0\r\n\r\n");
}

// ------------------------------------------------------------ the quiz --
std::string Quiz(const std::string& version, int count, int pairs) {
  std::string q = "Quiz " + version + "\r\n" + std::to_string(count) + "\r\n";
  for (int k = 1; k <= pairs; ++k)
    q += "Q" + std::to_string(k) + version + "\r\nA" + std::to_string(k) + version + "\r\n";
  return q;
}

class QuizFile : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    dir = DriveRoot('C') + "/QUIZ";
    MakeHostDirectory(dir);
    QuizOptions.quizDirectory = "C:\\QUIZ";
    QuizFileCursor.lastReadQuestion = 1;  // as start-up leaves it
  }
  void WriteTemporary(const std::string& bytes) {
    dos::TextFile t;
    dos::Assign(t, QuizDirectoryFile("tempfile.tmp"));
    ASSERT_EQ(dos::Create(t), dos::kOk);
    dos::Write(t, bytes);
    ASSERT_EQ(dos::Close(t), dos::kOk);
  }
  std::string Fetched() {
    return std::string(QuizSession.questionText.view()) + "/" + std::string(QuizSession.answerText.view());
  }
  std::string dir;
};

TEST_F(QuizFile, LoadReadsTheHeadAndLeavesTheFileClosed) {
  WriteHostFile(dir + "/FRENCH.VLX", Quiz("v1", 3, 3));
  QuizSession.quizName = "FRENCH";
  QuizSession.currentQuestion = 7;
  ASSERT_TRUE(LoadQuizFile());
  EXPECT_EQ(QuizSession.description, "Quiz v1");
  EXPECT_EQ(QuizSession.questionCount, 3);
  EXPECT_EQ(Fetched(), "Q1v1/A1v1");
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  EXPECT_FALSE(dos::IsOpen(QuizFileCursor.quizFile));
  EXPECT_EQ(QuizFileCursor.lastReadQuestion, 1);
  EXPECT_EQ(QuizSession.currentQuestion, 7);

  // Not found: nothing read, the fields keep their values.
  struct Case {
    const char* name;
    const char* why;
  } missing[] = {{"GERMAN", "no such file"}, {"HID", "hidden"}, {"SUB", "a directory"}, {"", "no name"}};
  WriteHostFile(dir + "/.HID.VLX", Quiz("h", 1, 1));
  MakeHostDirectory(dir + "/SUB.VLX");
  for (const auto& m : missing) {
    QuizSession.quizName = m.name;
    EXPECT_FALSE(LoadQuizFile()) << m.why;
    EXPECT_EQ(QuizSession.description, "Quiz v1") << m.why;
    EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  }
}

TEST_F(QuizFile, FetchReadsForwardAndReopensOnlyWhenItMust) {
  const std::string path = dir + "/ORDER.VLX";
  WriteHostFile(path, Quiz("v1", 5, 5));
  QuizSession.quizName = "ORDER";
  ASSERT_TRUE(LoadQuizFile());

  // Each version of the file on disk shows whether a fetch re-opened it.
  struct Step {
    int n;
    const char* swapTo;  // the file is replaced on disk after this fetch
    const char* expected;
    int lastRead, closed;
  } steps[] = {
      {3, "v2", "Q3v1/A3v1", 3, 0},  // closed after the load: opens
      {4, nullptr, "Q4v1/A4v1", 4, 0},  // next pair, same open file
      {2, "v3", "Q2v2/A2v2", 2, 0},  // back: re-opens, skips one pair
      {2, nullptr, "Q2v3/A2v3", 2, 0},  // the same again: re-opens
      {3, "v4", "Q3v3/A3v3", 3, 0},
      {5, nullptr, "Q5v3/A5v3", 5, 0},  // skips forward, no re-open
      {6, nullptr, "/", 6, 0},          // past the last counted: re-opens, nothing there
  };
  for (const auto& s : steps) {
    FetchQuestion(static_cast<std::int16_t>(s.n));
    EXPECT_EQ(Fetched(), s.expected) << "question " << s.n;
    EXPECT_EQ(QuizFileCursor.lastReadQuestion, s.lastRead);
    EXPECT_EQ(QuizFileCursor.quizFileClosed, s.closed);
    EXPECT_TRUE(dos::IsOpen(QuizFileCursor.quizFile));
    if (s.swapTo) SwapHostFile(path, Quiz(s.swapTo, 5, 5));
  }
  EXPECT_EQ(QuizSession.description, "Quiz v4");
}

TEST_F(QuizFile, FetchBeyondThePairsGivesEmptyText) {
  WriteHostFile(dir + "/SHORT.VLX", Quiz("s", 4, 2));  // count says 4, two pairs there
  QuizSession.quizName = "SHORT";
  ASSERT_TRUE(LoadQuizFile());
  FetchQuestion(2);
  EXPECT_EQ(Fetched(), "Q2s/A2s");
  FetchQuestion(3);
  EXPECT_EQ(Fetched(), "/");
  FetchQuestion(4);
  EXPECT_EQ(Fetched(), "/");
}

TEST_F(QuizFile, FetchOfQuestionZeroAfterTheOnlyQuestionWasDeleted) {
  WriteHostFile(dir + "/ONE.VLX", Quiz("o", 1, 1));
  QuizSession.quizName = "ONE";
  ASSERT_TRUE(LoadQuizFile());
  FetchQuestion(1);
  ASSERT_EQ(Fetched(), "Q1o/A1o");
  WriteTemporary(Quiz("o", 0, 0));
  CloseQuizFile();
  ReplaceQuizFile();
  FetchQuestion(0);
  EXPECT_EQ(QuizSession.questionCount, 0);
  EXPECT_EQ(Fetched(), "/");
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  EXPECT_EQ(QuizFileCursor.lastReadQuestion, 0);
  EXPECT_FALSE(dos::IsOpen(QuizFileCursor.quizFile));
}

// Play's passes over a quiz of several buffers, with questions and answers
// of every length from empty to past 255, ending at every place of the line
// search's blocks and meeting the buffers' edges, some with a lone CR: each
// pair reads as the rules read it, one after the other and skipping ahead.
TEST_F(QuizFile, FetchReadsEachPairAsTheRulesDoOverManyBuffers) {
  constexpr int kPairs = 900;
  std::string bytes = "Lengths\r\n" + std::to_string(kPairs) + "\r\n";
  for (int k = 1; k <= kPairs; ++k) {
    bytes += std::string(static_cast<std::size_t>(k * 13 % 301), static_cast<char>('a' + k % 26)) +
             (k % 5 ? "\r\n" : "\r");
    bytes += "A" + std::to_string(k) + std::string(static_cast<std::size_t>(k % 37), '-') + "\r\n";
  }
  ASSERT_GT(bytes.size(), dos::TextFile::kFirstReadSize + 2 * dos::TextFile::kBufferSize);
  WriteHostFile(dir + "/LENGTHS.VLX", bytes);
  std::vector<std::string> expected{""};  // question n at 2n - 1, its answer at 2n
  fuzz::Model model{bytes};
  model.Line(255);
  model.Line(255);
  for (int k = 1; k <= 2 * kPairs; ++k) expected.push_back(model.Line(255));
  auto pair = [&](int n) { return expected[2 * n - 1] + "/" + expected[2 * n]; };

  QuizSession.quizName = "LENGTHS";
  ASSERT_TRUE(LoadQuizFile());
  for (int n = 1; n <= kPairs; ++n) {
    FetchQuestion(static_cast<std::int16_t>(n));
    ASSERT_EQ(Fetched(), pair(n)) << "question " << n << " in turn";
  }
  for (int step : {2, 7, 61}) {
    FetchQuestion(1);
    for (int n = 1 + step; n <= kPairs; n += step) {
      FetchQuestion(static_cast<std::int16_t>(n));
      ASSERT_EQ(Fetched(), pair(n)) << "question " << n << " in steps of " << step;
    }
  }
}

TEST_F(QuizFile, ClosingAClosedQuizFileDoesNothing) {
  CloseQuizFile();
  CloseQuizFile();
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  FetchQuestion(1);  // bound to nothing: reads as empty
  EXPECT_EQ(Fetched(), "/");
}

// ---------------------------------------------------------- replacement --
TEST_F(QuizFile, ABrowserPaddedNameLoadsAndReplacesTheSameFile) {
  WriteHostFile(dir + "/ab.vlx", Quiz("old", 2, 2));
  QuizSession.quizName = "AB      ";  // as the browser leaves it: 8 characters
  ASSERT_TRUE(LoadQuizFile());
  EXPECT_EQ(QuizSession.description, "Quiz old");

  WriteTemporary(Quiz("new", 1, 1));
  ReplaceQuizFile();
  EXPECT_EQ(QuizFileCursor.quizFileClosed, 1);
  EXPECT_EQ(ReadHostFile(dir + "/ab.vlx"), Quiz("new", 1, 1));
  EXPECT_EQ(ReadHostFile(dir + "/TEMPFILE.TMP"), Quiz("new", 1, 1));  // stays
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"TEMPFILE.TMP", "ab.vlx"}));
  FetchQuestion(1);
  EXPECT_EQ(Fetched(), "Q1new/A1new");
  EXPECT_EQ(QuizSession.questionCount, 1);
}

TEST_F(QuizFile, NamesThatAShellWouldReadNeverRunAnythingAndReplaceTheFileRead) {
  // Were anything handed to a command interpreter, this one would leave a mark.
  const std::string mark = SandboxRoot() + "/RAN";
  const std::string spy = SandboxRoot() + "/spy.sh";
  WriteHostFile(spy, "#!/bin/sh\ntouch " + mark + "\n");
  chmod(spy.c_str(), 0755);
  setenv("COMSPEC", spy.c_str(), 1);
  setenv("SHELL", spy.c_str(), 1);

  // Each name as the new-quiz screen takes it, and the host file it makes:
  // cut to 8.3 in upper case; a name with a byte DOS refuses makes nothing.
  struct Case {
    const char* name;
    const char* host;
  } cases[] = {
      {"a;touch RAN", nullptr},          {"b&touch RAN", "B&TOUCH.VLX"},
      {"$(touch RAN)", "$(TOUCH.VLX"},   {"`touch RAN`", "`TOUCH R.VLX"},
      {"it's \"q\"", nullptr},           {"two words", "TWO WORD.VLX"},
      {"x|y>z", nullptr},                {"a b c d e f", "A B C D.VLX"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteHostFile(dir + "/TWOWORDS.VLX", "bystander");  // where a blank-stripped copy would go

    QuizSession.quizName = k.name;
    dos::TextFile q;  // made as the new-quiz screen makes it
    dos::Assign(q, QuizFilePath());
    if (!k.host) {
      const std::set<std::string> before = HostNames(dir);
      EXPECT_EQ(dos::Create(q), dos::kPathNotFound);
      EXPECT_EQ(dos::Close(q), dos::kOk);
      EXPECT_EQ(HostNames(dir), before);
      continue;
    }
    const std::string host = dir + "/" + k.host;
    ASSERT_EQ(dos::Create(q), dos::kOk);
    dos::Write(q, Quiz("old", 1, 1));
    ASSERT_EQ(dos::Close(q), dos::kOk);
    ASSERT_EQ(ReadHostFile(host), Quiz("old", 1, 1));

    ASSERT_TRUE(LoadQuizFile());
    WriteTemporary(Quiz("new", 2, 2));
    ReplaceQuizFile();
    EXPECT_EQ(ReadHostFile(host), Quiz("new", 2, 2));
    EXPECT_EQ(ReadHostFile(dir + "/TWOWORDS.VLX"), "bystander");
    EXPECT_EQ(HostNames(dir), (std::set<std::string>{"TEMPFILE.TMP", "TWOWORDS.VLX", k.host}));
    EXPECT_FALSE(HostExists(mark));
    unlink(host.c_str());
  }
  unsetenv("COMSPEC");
}

TEST_F(QuizFile, ALongQuizDirectoryIsNotCutShort) {
  std::string dos = "C:";
  std::string host = DriveRoot('C');
  for (int level = 1; level <= 16; ++level) {
    const std::string part = "LEVEL_" + std::to_string(10 + level);
    dos += "\\" + part;
    host += "/" + part;
    MakeHostDirectory(host);
  }
  ASSERT_GT(dos.size(), 126u);
  QuizOptions.quizDirectory = dos;
  QuizSession.quizName = "LONG";
  WriteHostFile(host + "/LONG.VLX", Quiz("old", 1, 1));
  ASSERT_TRUE(LoadQuizFile());
  WriteTemporary(Quiz("new", 1, 1));
  ReplaceQuizFile();
  EXPECT_EQ(ReadHostFile(host + "/LONG.VLX"), Quiz("new", 1, 1));
}

TEST_F(QuizFile, AFailedReplaceKeepsTheOldQuiz) {
  WriteHostFile(dir + "/RO.VLX", Quiz("old", 1, 1));
  QuizSession.quizName = "RO";
  ASSERT_TRUE(LoadQuizFile());
  chmod((dir + "/RO.VLX").c_str(), 0444);
  WriteTemporary(Quiz("new", 1, 1));
  ReplaceQuizFile();
  EXPECT_EQ(ReadHostFile(dir + "/RO.VLX"), Quiz("old", 1, 1));
  EXPECT_EQ(ReadHostFile(dir + "/TEMPFILE.TMP"), Quiz("new", 1, 1));

  unlink((dir + "/TEMPFILE.TMP").c_str());  // no temporary file at all
  chmod((dir + "/RO.VLX").c_str(), 0644);
  ReplaceQuizFile();
  EXPECT_EQ(ReadHostFile(dir + "/RO.VLX"), Quiz("old", 1, 1));
}

}  // namespace
