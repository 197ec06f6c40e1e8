// review and due over fixture histories: the review quiz's bytes and its
// side file, the order (least likely remembered first, ties in quiz and
// question order), --limit, --new, --retention, the due report in text, TSV
// and JSON, the errors and their exit codes; the formats of history and
// missed --list; and --now's dates.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_calls.h"
#include "platform/text_convert.h"
#include "quiztool/history_report.h"
#include "quiztool/report_format.h"
#include "quiztool/schedule/review_cards.h"
#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"

using namespace testing_support;

namespace {

class ReviewCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeHostDirectory(SandboxRoot() + "/work");
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    // The quiz directory C:\VELTRIX, not yet made.
    WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", "C:\\VELTRIX\r\n0\r\n1\r\n0\r\n1\r\n1\r\n1\r\n");
    capitals = Path("CAPITALS.VLX");
    words = Path("WORDS.VLX");
    WriteHostFile(capitals, QuizBytes("Capitals", {{"France?", "Paris"},
                                                    {"Peru?", "Lima"},
                                                    {"Chad?", "N'Djamena"},
                                                    {"Japan?", "Tokyo"}}));
    WriteHostFile(words, QuizBytes("Words", {{"la mer", "the sea"}, {"le chat", "the cat"}}));
    const std::string c = history::QuizKey(capitals), w = history::QuizKey(words);
    // 2026-12-01: France right (due 12-04), Peru wrong (due 12-02).
    // 2026-12-02: Peru right (due 12-05); a try of a question since deleted.
    // 2026-12-10: France right again, 9 days on (due far ahead).
    // 2026-12-20: la mer right (due 12-23), le chat wrong (due 12-21).
    // Chad and Japan never tried.
    WriteHostFile(HistoryFile(),
                  Line("2026-12-01T09:00:00+01:00", c, 1, true, "France?", "Paris") +
                      Line("2026-12-01T09:01:00+01:00", c, 2, false, "Peru?", "Lima") +
                      Line("2026-12-02T20:00:00+01:00", c, 2, true, "Peru?", "Lima") +
                      Line("2026-12-02T20:01:00+01:00", c, 5, false, "Gone?", "x") +
                      "a damaged line\n" +
                      Line("2026-12-10T08:00:00+01:00", c, 1, true, "France?", "Paris") +
                      Line("2026-12-20T08:00:00+01:00", w, 1, true, "la mer", "the sea") +
                      Line("2026-12-20T08:01:00+01:00", w, 2, false, "le chat", "the cat"));
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override { unsetenv("LC_ALL"); }

  static std::string Line(const std::string& time, const std::string& quiz, int number,
                          bool right, const std::string& q, const std::string& a) {
    history::Try t;
    t.time = time;
    t.quizPath = quiz;
    t.question = number;
    t.right = right;
    t.questionText = q;
    t.storedAnswer = a;
    t.typedAnswer = right ? a : "?";
    return history::FormatLine(t);
  }
  std::string Path(const std::string& name) { return SandboxRoot() + "/work/" + name; }
  // The quiz directory's host path, as `path` says it (made or not).
  static std::string QuizDirectory() {
    std::string out = RunQuizTool({"path"}).out;
    if (!out.empty()) out.pop_back();
    return out;
  }

  std::string capitals, words;
};

TEST_F(ReviewCommand, WritesTheDueQuestionsLeastLikelyRememberedFirstAndTheirOrigins) {
  const std::string out = Path("REVIEW.VLX");
  const CompanionRun run =
      RunQuizTool({"review", capitals, words, "-o", out, "--now", "2026-12-25T10:00"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The history holds a damaged line and a try of question 5 in a quiz of four. Both are passed
  // over without a word on standard error, and neither changes the counts.
  EXPECT_EQ(run.err, "");
  // Chad and Japan have no tries, and without --new they stay out: hence 0 new, although two such
  // questions exist.
  EXPECT_EQ(run.out, out + ": 3 due, 0 new, from 2 quizzes\n");
  // le chat (missed 5 days ago, stability 0.2: recall 61%) before Peru
  // (stability 1.9, 23 days: 67%) before la mer (2.3, 5 days: 84%);
  // France is not due.
  EXPECT_EQ(ReadHostFile(out), QuizBytes("Review: 3 due", {{"le chat", "the cat"},
                                                           {"Peru?", "Lima"},
                                                           {"la mer", "the sea"}}));
  const std::string c = history::QuizKey(capitals), w = history::QuizKey(words);
  // After its heading the side file has one line for each review question, in the review's order:
  // the key of the quiz it came from, its number there and its text. So le chat, first in the
  // review, is recorded as question 2 of the words quiz.
  EXPECT_EQ(ReadHostFile(out + ".origin"), "VELTRIX review origins 1\n" + w + "\t2\tle chat\n" + c +
                                               "\t2\tPeru?\n" + w + "\t1\tla mer\n");
  // Comparing the whole directory listing also catches a temporary file left over from writing the
  // quiz or its side file.
  EXPECT_EQ(DirectoryNames(SandboxRoot() + "/work"),
            (std::vector<std::string>{"CAPITALS.VLX", "REVIEW.VLX", "REVIEW.VLX.origin",
                                      "WORDS.VLX"}))
      << "nothing left beside them";
}

// --limit caps the due questions and leaves the new ones alone: with --limit 0 and --new 9 the two
// untried questions still go in, and 9 is no error though there are only two. New questions come
// after the due ones, in quiz order.
TEST_F(ReviewCommand, LimitNewAndRetentionChooseWhatGoesIn) {
  struct Case {
    std::vector<std::string> args;
    std::string description;
    std::vector<std::string> questions;
  } cases[] = {
      {{"--limit", "1"}, "Review: 1 due", {"le chat"}},
      {{"--new", "1"}, "Review: 3 due, 1 new", {"le chat", "Peru?", "la mer", "Chad?"}},
      {{"--new", "9", "--limit", "0"}, "Review: 0 due, 2 new", {"Chad?", "Japan?"}},
      // Asked to remember 99%, France (recall 88% after 15 days) is due too.
      {{"--retention", "0.99"}, "Review: 4 due", {"le chat", "Peru?", "la mer", "France?"}},
  };
  for (const Case& c : cases) {
    // Each round writes the same R.VLX, so --force is needed from the second round on; without it
    // the run would refuse to replace the file and exit with 1.
    std::vector<std::string> args = {"review", capitals, words, "-o", Path("R.VLX"), "--force",
                                     "--now", "2026-12-25"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CompanionRun run = RunQuizTool(args);
    ASSERT_EQ(run.exitCode, 0) << c.args[0] << ": " << run.err;
    const std::string bytes = ReadHostFile(Path("R.VLX"));
    std::string expected = c.description + "\r\n" + std::to_string(c.questions.size()) + "\r\n";
    // Offset of the first question, just past the description and the count line. For --limit 1
    // that is 15 bytes for "Review: 1 due" with its CR LF and 3 for the count, so 18.
    std::size_t at = expected.size();
    EXPECT_EQ(bytes.substr(0, at), expected) << c.args[0];
    for (const std::string& q : c.questions) {
      EXPECT_EQ(bytes.substr(at, q.size() + 2), q + "\r\n") << c.args[0] << " " << q;
      // The search starts behind the question's own line end and so finds the end of the answer.
      // From 18, "le chat" and CR LF lead to 27, the answer's CR LF is found at 34, and the next
      // question would start at 36. Answers are stepped over, not compared.
      at = bytes.find("\r\n", at + q.size() + 2) + 2;  // past the answer
    }
  }
}

TEST_F(ReviewCommand, WithoutQuizzesEveryQuizTheHistoryNamesThatIsStillThere) {
  // Adds a try of a quiz that does not exist, keeping the fixture's lines. The run must leave that
  // quiz out without failing, so the counts equal those of a run that names both quizzes.
  WriteHostFile(HistoryFile(), ReadHostFile(HistoryFile()) +
                                   Line("2026-12-20T08:00:00+01:00", Path("GONE.VLX"), 1, false,
                                        "q", "a"));
  const CompanionRun run =
      RunQuizTool({"review", "-o", Path("REVIEW.VLX"), "--now", "2026-12-25"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, Path("REVIEW.VLX") + ": 3 due, 0 new, from 2 quizzes\n");

  // The review quiz itself, once named by the history, is no quiz to review.
  WriteHostFile(HistoryFile(), ReadHostFile(HistoryFile()) +
                                   Line("2026-12-21T08:00:00+01:00",
                                        history::QuizKey(Path("REVIEW.VLX")), 1, false, "x", "y"));
  // REVIEW.VLX was written by the run above, so it cannot be left out here for want of a file. A
  // TSV row starts with the quiz's key, which would put REVIEW in the output if it were reported.
  const CompanionRun again =
      RunQuizTool({"due", "--now", "2026-12-25", "--format", "tsv", "--days", "1"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out.find("REVIEW"), std::string::npos) << again.out;
}

// A history's quizzes interleave line by line; each card's tries keep their
// order whichever way the lines of different quizzes mix. More quizzes
// than the reader keeps at hand at once (64), quizzes no longer there and
// a review quiz's own lines among them: the interleaved history schedules
// exactly as the same lines grouped by quiz, with and without quizzes
// named.
TEST_F(ReviewCommand, QuizzesInterleavedLineByLineScheduleAsGrouped) {
  constexpr int kQuizzes = 70, kQuestions = 3, kDays = 4;
  std::vector<std::string> keys;
  for (int q = 0; q < kQuizzes; ++q) {
    const std::string path = Path("Q" + std::to_string(q) + ".VLX");
    WriteHostFile(path, QuizBytes("Quiz " + std::to_string(q),
                                  {{"one?", "1"}, {"two?", "2"}, {"three?", "3"}}));
    keys.push_back(history::QuizKey(path));
  }
  const std::string gone = Path("GONE.VLX");
  WriteHostFile(Path("REVIEW.VLX"), QuizBytes("Review", {{"one?", "1"}}));
  WriteHostFile(Path("REVIEW.VLX.origin"), "VELTRIX review origins 1\n");
  const std::string review = history::QuizKey(Path("REVIEW.VLX"));
  const char* texts[] = {"one?", "two?", "three?"};
  const auto line = [&](int day, int q, int k) {
    const std::string time = "2026-12-" + std::to_string(10 + 3 * day) + "T09:00:00+01:00";
    const bool right = (q * 7 + k * 3 + day) % 4 != 0;
    const std::string quiz = q < kQuizzes ? keys[static_cast<std::size_t>(q)]
                             : q == kQuizzes ? gone
                                             : review;
    return Line(time, quiz, k + 1, right, texts[k], std::to_string(k + 1));
  };
  std::string interleaved, grouped;
  for (int day = 0; day < kDays; ++day)
    for (int k = 0; k < kQuestions; ++k)
      for (int q = 0; q <= kQuizzes + 1; ++q) interleaved += line(day, q, k);
  for (int q = 0; q <= kQuizzes + 1; ++q)
    for (int day = 0; day < kDays; ++day)
      for (int k = 0; k < kQuestions; ++k) grouped += line(day, q, k);

  const std::vector<std::vector<std::string>> commands = {
      {"due", "--now", "2026-12-25", "--format", "tsv", "--days", "30"},
      {"due", Path("Q69.VLX"), Path("Q3.VLX"), Path("Q64.VLX"), "--now", "2026-12-25",
       "--format", "tsv", "--days", "30"}};
  for (const auto& command : commands) {
    WriteHostFile(HistoryFile(), grouped);
    const CompanionRun byQuiz = RunQuizTool(command);
    WriteHostFile(HistoryFile(), interleaved);
    const CompanionRun mixed = RunQuizTool(command);
    EXPECT_EQ(mixed.exitCode, byQuiz.exitCode) << mixed.err;
    EXPECT_EQ(mixed.out, byQuiz.out);
    EXPECT_EQ(mixed.err, byQuiz.err);
    EXPECT_NE(mixed.out.find("Q69.VLX"), std::string::npos) << mixed.out << mixed.err;
    EXPECT_NE(mixed.out.find("Q3.VLX"), std::string::npos) << mixed.out;
    EXPECT_EQ(mixed.out.find("REVIEW"), std::string::npos) << mixed.out;
  }
}

// Without -o: REVIEW.VLX in the quiz directory, the one written the day
// before replaced without --force, a REVIEW.VLX of another kind never.
TEST_F(ReviewCommand, WithoutOutputWritesReviewIntoTheQuizDirectoryDayAfterDay) {
  const std::string directory = QuizDirectory();
  const std::string review = directory + "/REVIEW.VLX";
  CompanionRun run = RunQuizTool({"review", capitals, "--now", "2026-12-25"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("the quiz directory does not exist yet"), std::string::npos) << run.err;

  MakeHostDirectory(directory);
  run = RunQuizTool({"review", capitals, words, "--now", "2026-12-22"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, review + ": 2 due, 0 new, from 2 quizzes; play it with: veltrix REVIEW\n");
  EXPECT_EQ(ReadHostFile(review).substr(0, 15), "Review: 2 due\r\n");
  EXPECT_TRUE(HostExists(review + ".origin"));

  // The next day, over yesterday's review quiz.
  run = RunQuizTool({"review", capitals, words, "--now", "2026-12-25"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(review).substr(0, 15), "Review: 3 due\r\n");
  EXPECT_NE(ReadHostFile(review + ".origin").find("le chat"), std::string::npos);

  // A quiz of the learner's own that happens to be called REVIEW.VLX.
  WriteHostFile(review + ".origin", "not a side file\n");
  run = RunQuizTool({"review", capitals, words, "--now", "2026-12-26"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no review quiz"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(review).substr(0, 15), "Review: 3 due\r\n");
  std::remove((review + ".origin").c_str());
  run = RunQuizTool({"review", capitals, words, "--now", "2026-12-26"});
  EXPECT_EQ(run.exitCode, 1);
  run = RunQuizTool({"review", capitals, words, "--now", "2026-12-26", "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(HostExists(review + ".origin"));

  // -o into the quiz directory says how to play it too; elsewhere not.
  run = RunQuizTool({"review", words, "-o", directory + "/today.vlx", "--now", "2026-12-26"});
  EXPECT_EQ(run.out, directory + "/today.vlx: 2 due, 0 new, from 1 quiz; play it with: veltrix TODAY\n");
  run = RunQuizTool({"review", words, "-o", Path("TODAY.VLX"), "--now", "2026-12-26"});
  EXPECT_EQ(run.out, Path("TODAY.VLX") + ": 2 due, 0 new, from 1 quiz\n");
}

// --new without quizzes: the quizzes of the quiz directory the history has
// never named bring their questions in, after the ones the history names.
TEST_F(ReviewCommand, NewQuestionsComeFromQuizzesTheHistoryNeverNamed) {
  const std::string directory = QuizDirectory();
  MakeHostDirectory(directory);
  WriteHostFile(directory + "/FRESH.VLX", QuizBytes("Fresh", {{"uno", "one"}, {"dos", "two"}}));
  WriteHostFile(directory + "/COPY.VLX", ReadHostFile(capitals));  // never named either
  const std::string out = Path("R.VLX");
  CompanionRun run = RunQuizTool({"review", "-o", out, "--now", "2026-12-25", "--new", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Chad and Japan (named, never tried), then the first new quiz listed.
  const std::string bytes = ReadHostFile(out);
  EXPECT_EQ(bytes.substr(0, 21), "Review: 3 due, 3 new\r") << bytes;
  EXPECT_NE(bytes.find("Chad?"), std::string::npos);
  EXPECT_NE(bytes.find("Japan?"), std::string::npos);
  const bool fromFresh = bytes.find("uno") != std::string::npos;
  const bool fromCopy = bytes.find("France?") != std::string::npos;
  EXPECT_TRUE(fromFresh != fromCopy) << bytes;

  // Without --new, or with quizzes named, the quiz directory adds nothing.
  run = RunQuizTool({"review", "-o", out, "--force", "--now", "2026-12-25"});
  EXPECT_EQ(run.out, out + ": 3 due, 0 new, from 2 quizzes\n");
  run = RunQuizTool({"review", words, "-o", out, "--force", "--now", "2026-12-25", "--new", "5"});
  EXPECT_EQ(run.out, out + ": 2 due, 0 new, from 1 quiz\n");
}

// No command writes over a file it reads and would lose, --force or not,
// whatever name the file goes by. (reverse, shuffle, merge and fix may
// write a quiz in place: they keep its pairs, under its lock.)
TEST_F(ReviewCommand, NoCommandReplacesOneOfItsOwnInputs) {
  const std::string link = Path("LINK.VLX"), second = Path("SECOND.VLX");
  ASSERT_EQ(symlink(capitals.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(capitals.c_str(), second.c_str()), 0);
  WriteHostFile(Path("words.tsv"), "a\tb\n");
  const std::string before = ReadHostFile(capitals);
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"review", capitals, "-o", capitals, "-f", "--now", "2026-12-25"}},
      {{"review", capitals, "-o", link, "-f", "--now", "2026-12-25"}},
      {{"review", "-o", second, "-f", "--now", "2026-12-25"}},  // a quiz the history names
      {{"missed", capitals, "-o", capitals, "-f"}},
      {{"missed", link, "-o", second, "-f"}},
      {{"export", capitals, "-o", capitals, "-f", "--format", "tsv"}},
      {{"import", Path("words.tsv"), "-o", Path("words.tsv"), "-f"}},
  };
  for (const Case& c : cases) {
    const CompanionRun run = RunQuizTool(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.args[0] << " " << c.args[3] << ": " << run.err;
    EXPECT_NE(run.err.find("never writes over a file it reads"), std::string::npos)
        << c.args[0] << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(ReadHostFile(capitals), before);
  EXPECT_EQ(ReadHostFile(Path("words.tsv")), "a\tb\n");
  EXPECT_FALSE(HostExists(capitals + ".origin"));
}

TEST_F(ReviewCommand, ErrorsAndExitCodes) {
  const std::string out = Path("OUT.VLX");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // a part of standard error
  } cases[] = {
      {{"review", capitals, "-o", out, "--now", "2026-12-01"}, 1,
       "nothing is due on 2026-12-01; no quiz written"},
      {{"review", capitals, "-o", out, "--now", "2026-11-01", "--new", "0"}, 1, "nothing is due"},
      {{"review", Path("NOPE.VLX"), "-o", out}, 1, "cannot read it"},
      {{"review", capitals, "-o", out, "--now", "tomorrow"}, 2, "not an ISO 8601 date"},
      {{"review", capitals, "-o", out, "--now", "2026-02-30"}, 2, "not an ISO 8601 date"},
      {{"review", capitals, "-o", out, "--retention", "0.5"}, 2, "--retention"},
      {{"review", capitals, "-o", out, "--retention", "1"}, 2, "--retention"},
      {{"review", capitals, "-o", out, "--retention", "nan"}, 2, "--retention: not a number: nan"},
      {{"due", capitals, "--retention", "-NaN"}, 2, "--retention: not a number: -NaN"},
      {{"due", Path("NOPE.VLX")}, 1, "cannot read it"},
      {{"due", "--days", "0"}, 2, "--days"},
      {{"due", "--format", "xml"}, 2, "--format"},
      {{"history", Path("NOPE.VLX")}, 1, "NOPE.VLX: cannot read it: no such file"},
      {{"missed", capitals}, 2, "--output"},
  };
  for (const Case& c : cases) {
    const CompanionRun run = RunQuizTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args.back() << ": " << run.err;
  }
  EXPECT_FALSE(HostExists(out));
  EXPECT_FALSE(HostExists(out + ".origin"));

  // An existing quiz is replaced only with --force.
  WriteHostFile(out, "keep me");
  CompanionRun run = RunQuizTool({"review", capitals, "-o", out, "--now", "2026-12-25"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadHostFile(out), "keep me");
  EXPECT_FALSE(HostExists(out + ".origin"));
  run = RunQuizTool({"review", capitals, "-o", out, "--now", "2026-12-25", "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(out).substr(0, 15), "Review: 1 due\r\n");
}

// The side file goes in before the quiz: one that cannot be written
// leaves the old quiz (and its side file) as they were, and says so.
TEST_F(ReviewCommand, ASideFileThatCannotBeWrittenLeavesTheOldQuiz) {
  const std::string out = Path("OUT.VLX");
  WriteHostFile(out, "the old review\r\n0\r\n");
  MakeHostDirectory(out + ".origin");  // nothing can be written in its place
  const CompanionRun run =
      RunQuizTool({"review", capitals, "-o", out, "--now", "2026-12-25", "--force"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("OUT.VLX.origin: cannot write it"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(out), "the old review\r\n0\r\n");
}

// A FIFO or a device named as a quiz is refused at once by check, due and
// review, as by export: it would be waited for (a FIFO without a writer)
// or read for ever (/dev/zero). Each runs in a child that has ten seconds.
TEST_F(ReviewCommand, AFifoOrADeviceIsNoQuiz) {
  const std::string fifo = Path("PIPE.VLX"), zero = Path("ZERO.VLX");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  const auto exitWithin = [](const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) _exit(RunQuizTool(args).exitCode);
    for (int tick = 0; tick < 1000; ++tick) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;  // still waiting
  };
  for (const std::string& quiz : {fifo, zero}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", quiz}, {"due", quiz, "--now", "2026-12-25"},
          {"review", quiz, "-o", Path("OUT.VLX"), "--now", "2026-12-25"}}) {
      EXPECT_EQ(exitWithin(args), 1) << args[0] << " " << quiz;
    }
  }
  EXPECT_FALSE(HostExists(Path("OUT.VLX")));
}

// The retention over the last 30 days counts the reviews alone: a try a
// day or more after the card's last one, within the 30 days. A retry the
// same day, or a review older than the 30 days, is no part of it.
TEST_F(ReviewCommand, DuesRetentionCountsOnlyReviewsADayOrMoreApart) {
  const std::string c = history::QuizKey(capitals);
  const auto reviewsAndRight = [&](const std::string& now) {
    const CompanionRun run =
        RunQuizTool({"due", capitals, "--now", now, "--days", "1", "--format", "tsv"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string row = run.out.substr(run.out.find('\n') + 1);
    std::vector<std::string> fields;
    for (std::size_t at = 0, tab; at <= row.size(); at = tab + 1) {
      tab = row.find_first_of("\t\n", at);
      if (tab == std::string::npos) break;
      fields.push_back(row.substr(at, tab - at));
    }
    return fields.size() > 6 ? fields[5] + "/" + fields[6] : row;
  };
  // Peru: wrong, then right five minutes later the same day, then right
  // the next day; France right, and right again nine days on.
  WriteHostFile(HistoryFile(),
                Line("2026-12-01T09:00:00+01:00", c, 1, true, "France?", "Paris") +
                    Line("2026-12-01T09:01:00+01:00", c, 2, false, "Peru?", "Lima") +
                    Line("2026-12-01T09:06:00+01:00", c, 2, true, "Peru?", "Lima") +
                    Line("2026-12-02T20:00:00+01:00", c, 2, false, "Peru?", "Lima") +
                    Line("2026-12-10T08:00:00+01:00", c, 1, true, "France?", "Paris"));
  EXPECT_EQ(reviewsAndRight("2026-12-22"), "2/1") << "the same day's retry is no review";
  EXPECT_EQ(reviewsAndRight("2027-01-05"), "1/1") << "12-02 lies before the 30 days";
}

// A history whose read fails part-way (EIO after its first piece, as a
// network drive gives it) is no shorter history: history, missed, review
// and due each say so and exit 1, and nothing is written.
TEST_F(ReviewCommand, AHistoryReadFailingPartWayIsReported) {
  const std::string c = history::QuizKey(capitals);
  std::string bytes;
  for (int day = 0; bytes.size() < 200000; day = (day + 1) % 28) {
    const std::string date = "2026-11-" + std::string(day < 9 ? "0" : "") + std::to_string(day + 1);
    bytes += Line(date + "T09:00:00+01:00", c, 2, day % 2 == 0, "Peru?", "Lima");
  }
  WriteHostFile(HistoryFile(), bytes);
  const std::string out = Path("OUT.VLX");
  const std::vector<std::string> commands[] = {
      {"history", capitals},
      {"missed", capitals, "-o", out},
      {"review", capitals, "-o", out, "--now", "2026-12-25"},
      {"due", capitals, "--now", "2026-12-25"},
  };
  for (const std::vector<std::string>& args : commands) {
    ASSERT_EQ(RunQuizTool(args).exitCode, 0)
        << args[0] << " without a fault";
    std::remove(out.c_str());
    std::remove((out + ".origin").c_str());
    filecalls::FailReadsPast(100000, EIO);
    const CompanionRun run = RunQuizTool(args);
    filecalls::Disarm();
    EXPECT_EQ(run.exitCode, 1) << args[0] << ": " << run.out;
    EXPECT_NE(run.err.find(HistoryFile()), std::string::npos) << args[0] << ": " << run.err;
    EXPECT_FALSE(HostExists(out)) << args[0];
  }
}

TEST_F(ReviewCommand, DueInTextTsvAndJson) {
  CompanionRun run = RunQuizTool({"due", capitals, words, "--now", "2026-12-22", "--days", "3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string full = "\u2588\u2588";
  EXPECT_EQ(run.out,
            "2026-12-22: 0 due today, 2 overdue, 2 new, of 6 questions in 2 quizzes\n"
            "Quiz          Today  Overdue    New  Questions  Right, last 30 days\n"
            "CAPITALS.VLX      0        1      2          4  100% of 2\n"
            "WORDS.VLX         0        1      0          2  no reviews\n"
            "\n"
            "Desired retention 90%.\n"
            "Falling due 2026-12-23 to 2026-12-25\n"
            "    1 | " + full + "\n      | " + full + "\n      | " + full + "\n      | " + full +
            "\n    0 +---------\n       23 24 25\n"
            "\nParameters: FSRS-6 defaults\n");
  run = RunQuizTool({"due", capitals, words, "--now", "2026-12-20", "--days", "4", "--per-quiz"});
  EXPECT_NE(run.out.find("\nWORDS.VLX: Falling due 2026-12-21 to 2026-12-24\n"
                         "    1 | " + full + "    " + full + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nCAPITALS.VLX: Falling due"), std::string::npos) << run.out;

  const std::string c = history::QuizKey(capitals), w = history::QuizKey(words);
  run = RunQuizTool({"due", capitals, words, "--now", "2026-12-22", "--days", "2",
                     "--format", "tsv"});
  EXPECT_EQ(run.out,
            "quiz\tquestions\tdue_today\toverdue\tnot_tried\treviews_30_days\tright_30_days\t"
            "desired_retention\t2026-12-23\t2026-12-24\n" +
                c + "\t4\t0\t1\t2\t2\t2\t0.9\t0\t0\n" + w + "\t2\t0\t1\t0\t0\t0\t0.9\t1\t0\n");

  run = RunQuizTool({"due", words, "--now", "2026-12-21", "--days", "2", "--format", "json",
                     "--retention", "0.85"});
  EXPECT_EQ(run.out,
            "{\"date\": \"2026-12-21\", \"desired_retention\": 0.85, \"parameters\": "
            "{\"model\": \"fsrs-6\", \"file\": null, \"w\": [0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, "
            "0.001, 1.8722, 0.1666, 0.796, 1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, "
            "0.5425, 0.0912, 0.0658, 0.1542]}, \"quizzes\": [\n"
            "  {\"quiz\": \"" + w + "\", \"questions\": 2, \"due_today\": 1, \"overdue\": 0, "
            "\"not_tried\": 0, \"reviews_30_days\": 0, \"right_30_days\": 0, "
            "\"retention_30_days\": null,\n"
            "   \"forecast\": [{\"date\": \"2026-12-22\", \"due\": 0}, "
            "{\"date\": \"2026-12-23\", \"due\": 0}]}\n"
            " ]}\n");
}

// Ten quizzes with long names and a busy forecast: the text fits a screen
// of 80 by 24, a column per day (or per few days); TSV keeps every figure.
TEST_F(ReviewCommand, DueFitsOneScreenForTenQuizzes) {
  std::string lines;
  std::vector<std::string> quizzes;
  for (int q = 0; q < 10; ++q) {
    const std::string path = Path("A_LONG_QUIZ_NAME_" + std::to_string(q) + ".VLX");
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 30; ++i) pairs.push_back({"q" + std::to_string(i), "a"});
    WriteHostFile(path, QuizBytes("Quiz", pairs));
    quizzes.push_back(path);
    for (int i = 0; i < 30; ++i)
      lines += Line("2026-12-" + std::to_string(10 + i % 10) + "T09:00:00+01:00",
                    history::QuizKey(path), i + 1, i % 3 != 0, "q" + std::to_string(i), "a");
  }
  WriteHostFile(HistoryFile(), lines);
  for (const char* days : {"14", "60", "366"}) {
    std::vector<std::string> args = {"due", "--now", "2026-12-20", "--days", days};
    CompanionRun run = RunQuizTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 12), "2026-12-20: ");
    EXPECT_LE(std::count(run.out.begin(), run.out.end(), '\n'), 24) << run.out;
    std::size_t from = 0;
    for (std::size_t end; (end = run.out.find('\n', from)) != std::string::npos; from = end + 1)
      EXPECT_LE(textconv::CountCharacters(run.out.substr(from, end - from)), 80u)
          << days << ": " << run.out.substr(from, end - from);
    args.push_back("--format");
    args.push_back("tsv");
    run = RunQuizTool(args);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 11);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\t'), 11 * (7 + std::stol(days)));
  }
  setenv("LC_ALL", "C", 1);
  const CompanionRun ascii = RunQuizTool({"due", "--now", "2026-12-20"});
  EXPECT_NE(ascii.out.find(" ##"), std::string::npos) << ascii.out;
  EXPECT_EQ(ascii.out.find("\xE2"), std::string::npos) << ascii.out;
}

TEST_F(ReviewCommand, HistoryAndMissedListInTsvAndJson) {
  const std::string c = history::QuizKey(capitals);
  // The history's window ends today: tries of today and yesterday.
  const std::string today = quiztool::Today(), yesterday = quiztool::DaysBefore(today, 1);
  WriteHostFile(HistoryFile(), Line(yesterday + "T09:00:00+01:00", c, 2, false, "Peru?", "Lima") +
                                   Line(today + "T09:00:00+01:00", c, 2, false, "Peru?", "Lima") +
                                   Line(today + "T09:01:00+01:00", c, 1, true, "France?", "Paris") +
                                   // A try dated after now is in no window that ends today.
                                   Line(quiztool::DaysBefore(today, -1) + "T09:00:00+01:00", c, 3,
                                        false, "Chad?", "N'Djamena"));
  CompanionRun run = RunQuizTool({"history", capitals, "--format", "tsv"});
  EXPECT_EQ(run.out, "date\ttries\tright\tpercent\n" + yesterday + "\t1\t0\t0\n" + today +
                         "\t2\t1\t50\n");
  run = RunQuizTool({"history", "--format", "tsv", "--days", "1"});
  EXPECT_EQ(run.out, "quiz\ttries\tright\tpercent\n" + c + "\t2\t1\t50\n");
  run = RunQuizTool({"history", capitals, "--format", "json", "--days", "1"});
  EXPECT_EQ(run.out, "{\"quiz\": \"" + c + "\", \"from\": \"" + today + "\", \"to\": \"" + today +
                         "\", \"tries\": 2, \"right\": 1,\n \"days\": [\n  {\"date\": \"" + today +
                         "\", \"tries\": 2, \"right\": 1}\n ],\n \"most_missed\": [\n"
                         "  {\"quiz\": \"" + c + "\", \"question\": 2, \"text\": \"Peru?\", "
                         "\"answer\": \"Lima\", \"misses\": 1}\n ]}\n");

  // --now moves the window's end: yesterday's window holds yesterday alone.
  run = RunQuizTool({"history", "--format", "tsv", "--days", "2", "--now", yesterday});
  EXPECT_EQ(run.out, "quiz\ttries\tright\tpercent\n" + c + "\t1\t0\t0\n");
  run = RunQuizTool({"history", "--now", "9999-12-31T10:00"});
  EXPECT_EQ(run.exitCode, 2) << run.err;

  run = RunQuizTool({"missed", capitals, "--list", "--format", "tsv"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "question\tmisses\ttext\tanswer\n2\t2\tPeru?\tLima\n");
  run = RunQuizTool({"missed", capitals, "--list", "--format", "json"});
  EXPECT_EQ(run.out, "{\"quiz\": \"" + c + "\",\n \"questions\": [\n  {\"question\": 2, "
                     "\"misses\": 2, \"text\": \"Peru?\", \"answer\": \"Lima\"}\n ],\n"
                     " \"left_out\": []}\n");
  run = RunQuizTool({"missed", capitals, "--list"});
  EXPECT_EQ(run.out, "Misses   No.  Question = answer\n     2     2  Peru? = Lima\n");
}

// Valid UTF-8 passes through unchanged, and each byte that belongs to no valid sequence becomes
// one U+FFFD. The last case shows it: FF gives one, a C3 with no continuation byte gives one, and
// ED A0 80, an encoded surrogate, gives three.
TEST(ReportFormat, JsonStringsAreValidWhateverTheBytes) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\tb\nc\x01", "\"a\\tb\\nc\\u0001\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"bad \xFF \xC3 \xED\xA0\x80", "\"bad \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quiztool::JsonString(c.text), c.json) << c.text;
  // A tab, CR or LF would break a TSV row, so each becomes one blank; CR LF therefore leaves two.
  EXPECT_EQ(quiztool::TsvField("a\tb\r\nc"), "a b  c");
  EXPECT_EQ(quiztool::Fraction(0.9), "0.9");
  EXPECT_EQ(quiztool::Fraction(2.0 / 3), "0.6667");
}

TEST(ReviewNow, DatesAndTimesAsTheLocalDate) {
  setenv("TZ", "UTC-1", 1);  // one hour east of UTC
  tzset();
  struct Case {
    const char* when;
    const char* date;  // nullptr: refused
  } cases[] = {
      {"2026-12-25", "2026-12-25"},
      {"2026-12-25T23:30", "2026-12-25"},
      {"2026-12-25T23:30:10", "2026-12-25"},
      {"2026-12-25 08:00", "2026-12-25"},
      {"2026-12-25T23:30:00Z", "2026-12-26"},
      {"2026-12-25T23:30:00-02:00", "2026-12-26"},
      {"2026-12-26T00:30+01:00", "2026-12-26"},
      {"2026-12-26T00:30+02:00", "2026-12-25"},
      {"2026-12-32", nullptr},
      {"2026-12-25T24:00", nullptr},
      {"2026-12-25T10", nullptr},
      {"2026-12-25T10:00+1", nullptr},
      {"25/12/2026", nullptr},
      {"", nullptr},
      // Only days whose forecast and last 30 days have four-digit years.
      {"2024-02-29", "2024-02-29"},
      {"1969-12-31T23:30:00Z", "1970-01-01"},
      {"0001-01-01", "0001-01-01"},
      {"9998-12-30T22:00:00Z", "9998-12-30"},  // 366 days on: 9999-12-31
      {"9998-12-30T23:30:00Z", nullptr},
      {"9998-12-31", nullptr},
      {"9999-12-31T10:00", nullptr},  // without a zone as with one
      {"9998-12-30T10:00", "9998-12-30"},
      {"0000-06-01T10:00:00", nullptr},
      {"9999-06-01", nullptr},
      {"9999-12-31T23:30:00-05:00", nullptr},
      {"0000-12-31", nullptr},
      {"0001-01-01T00:30:00+02:00", nullptr},
  };
  for (const Case& c : cases) {
    std::string date;
    const bool ok = quiztool::LocalDateOf(c.when, date);
    EXPECT_EQ(ok, c.date != nullptr) << c.when;
    if (ok && c.date) {
      EXPECT_EQ(date, c.date) << c.when;
    }
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace
