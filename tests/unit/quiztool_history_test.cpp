// The companion's history and missed commands: dates, totals, the charts
// against golden text (block characters and plain ASCII), the selection of
// missed questions with a question renumbered, one changed and one deleted,
// and the missed quiz's bytes as the command writes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/host_files.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/golden.h"
#include "tests/unit/quiztool_support.h"

using namespace testing_support;
using quiztool::QuizPair;

namespace {

// Takes the arguments that follow the program's name. The result keeps exit code, standard output
// and standard error apart, so a test can say on which of the two streams a sentence belongs.
CompanionRun Companion(const std::vector<std::string>& args) { return RunQuizTool(args); }

// Parses the stored history that the totals and chart tests share. The expectation about skipped
// lines sits here, so each test that calls this also checks that damaged lines are counted and
// passed over instead of ending the parse. It has to be EXPECT_EQ, since googletest's ASSERT_
// macros return without a value and do not compile in a function that returns one.
std::vector<history::Try> FixtureHistory() {
  const std::string bytes =
      ReadHostFile(std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/history.tsv");
  std::size_t skipped = 0;
  auto tries = history::ParseHistory(bytes, &skipped);
  EXPECT_EQ(skipped, 2u) << "the fixture's damaged line and its torn last line";
  return tries;
}

// ------------------------------------------------------------------ dates --
TEST(HistoryDates, DaysBeforeAndCalendarDates) {
  // The second case is the first day of a 30-day window that ends on 2026-12-22: 22 days back is
  // 30 November, 7 more make 23 November. The totals below use that date as their first day. The
  // others cross the end of February in a common and in a leap year, the turn of a year, and a
  // whole year.
  struct Case {
    const char* date;
    int days;
    const char* before;
  } cases[] = {
      {"2026-12-22", 0, "2026-12-22"},  {"2026-12-22", 29, "2026-11-23"},
      {"2026-03-01", 1, "2026-02-28"},  {"2024-03-01", 1, "2024-02-29"},
      {"2027-01-01", 1, "2026-12-31"},  {"2026-12-22", 365, "2025-12-22"},
  };
  for (const Case& c : cases) EXPECT_EQ(quiztool::DaysBefore(c.date, c.days), c.before) << c.date;
  // 2000 is a leap year because 400 divides it. 1900 in the list below is none, since 100 divides
  // it and 400 does not.
  for (const char* good : {"2026-12-22", "2024-02-29", "2000-02-29"})
    EXPECT_TRUE(quiztool::IsDate(good)) << good;
  // Two kinds of mistake are refused alike: dates of the right shape that no calendar holds, such
  // as 31 April or month 13, and text of another shape, such as a one-digit month or a character
  // after the day.
  for (const char* bad : {"2026-02-29", "1900-02-29", "2026-04-31", "2026-13-01", "2026-00-10",
                          "2026-1-01", "26-12-22", "2026/12/22", "2026-12-22x", ""})
    EXPECT_FALSE(quiztool::IsDate(bad)) << bad;
}

// 1 of 8 is 12.5 and gives 13, while 1 of 3 is 33.3 and gives 33. No tries at all must give 0 and
// not a division by zero.
TEST(HistoryTotals, PercentRoundsAHalfUp) {
  struct Case {
    long right, tries, percent;
  } cases[] = {{1, 8, 13}, {1, 3, 33}, {2, 3, 67}, {5, 5, 100}, {0, 7, 0}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(quiztool::Percent(c.right, c.tries), c.percent) << c.right << "/" << c.tries;
}

TEST(HistoryTotals, PerDayPerQuizAndMostMissedOfTheFixture) {
  const auto tries = FixtureHistory();
  // The filter's second field is the first date that counts, and it is inclusive in the selection
  // tests below. 2026-11-23 to 2026-12-22 makes 30 days.
  const quiztool::TryFilter general{"/quizzes/GENERAL.VLX", "2026-11-23", ""};
  const auto days = quiztool::TotalsByDay(tries, general);
  // The quiz's total over the same window is 12 tries further down, so with 5 on the first day and
  // 5 on the last the middle day has 2. A change to the fixture has to keep these sums in step.
  ASSERT_EQ(days.size(), 3u) << "November's try is outside the window";
  EXPECT_EQ(days[0].label, "2026-12-20");
  EXPECT_EQ(days[0].tries, 5);
  EXPECT_EQ(days[0].right, 2);
  EXPECT_EQ(days[2].tries, 5);
  EXPECT_EQ(days[2].right, 4);

  const auto quizzes = quiztool::TotalsByQuiz(tries, {"", "2026-11-23", ""});
  ASSERT_EQ(quizzes.size(), 2u);
  EXPECT_EQ(quizzes[0].label, "/quizzes/GENERAL.VLX");
  EXPECT_EQ(quizzes[0].tries, 12);
  EXPECT_EQ(quizzes[1].tries, 3);

  // The last argument is an upper bound, not a demand: 10 are allowed and two come back, the most
  // misses first. With a bound of 1 the list is cut after the first.
  const auto missed = quiztool::MostMissed(tries, general, 10);
  ASSERT_EQ(missed.size(), 2u);
  EXPECT_EQ(missed[0].questionText, "Largest planet?");
  EXPECT_EQ(missed[0].misses, 3);
  EXPECT_EQ(missed[1].questionText, "Capital city of Japan?");
  EXPECT_EQ(missed[1].misses, 2);
  EXPECT_EQ(quiztool::MostMissed(tries, general, 1).size(), 1u);
}

// ----------------------------------------------------------------- charts --
TEST(HistoryCharts, ReportsMatchTheGoldenText) {
  const auto tries = FixtureHistory();
  quiztool::ChartStyle blocks, ascii;
  // This flag alone separates the two styles; a ChartStyle left as constructed draws with block
  // characters.
  ascii.utf8 = false;
  // The report gets its last day as an argument and reads no clock here, so the golden text stays
  // valid on whatever day the test runs. The quiz is given twice: as the path under which its
  // tries are stored, and as the name the heading shows.
  ExpectGolden(quiztool::QuizReport(tries, "/quizzes/GENERAL.VLX", "GENERAL.VLX", "2026-12-22",
                                    30, blocks),
               "history_quiz.txt");
  ExpectGolden(quiztool::QuizReport(tries, "/quizzes/GENERAL.VLX", "GENERAL.VLX", "2026-12-22",
                                    30, ascii),
               "history_quiz_ascii.txt");
  ExpectGolden(quiztool::AllQuizzesReport(tries, "2026-12-22", 30, blocks), "history_all.txt");
  ExpectGolden(quiztool::AllQuizzesReport(tries, "2026-12-22", 30, ascii), "history_all_ascii.txt");
}

TEST(HistoryCharts, AsciiReportHasNoByteAboveAscii) {
  const auto tries = FixtureHistory();
  quiztool::ChartStyle ascii;
  ascii.utf8 = false;
  const std::string report = quiztool::AllQuizzesReport(tries, "2026-12-22", 30, ascii);
  // With plain char, which is signed on many platforms, a stray 0xC3 would be printed as -61 in
  // the failure message; as unsigned char it is 195. The upper bound also keeps out DEL, 0x7F.
  for (unsigned char c : report) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
  // The loop above would pass as well if the accented letter were dropped. This line demands one
  // mark in its place, although the letter is two bytes in UTF-8.
  EXPECT_NE(report.find("= le caf?\n"), std::string::npos) << "the accent shown as ?";
}

TEST(HistoryCharts, WindowsWithoutTriesSaySo) {
  const auto tries = FixtureHistory();
  quiztool::ChartStyle style;
  // The whole text is compared, so a window without tries must yield this one sentence and no
  // empty table after it. The window runs from 2027-05-03 to 2027-06-01, months after the
  // fixture's tries.
  EXPECT_EQ(quiztool::QuizReport(tries, "/quizzes/GENERAL.VLX", "GENERAL.VLX", "2027-06-01", 30, style),
            "GENERAL.VLX, the last 30 days: no tries recorded.\n");
  // A window of one day is worded as "today". The 49 characters reach just into the table's
  // heading, which shows that a table follows without fixing its layout here.
  EXPECT_EQ(quiztool::AllQuizzesReport(tries, "2026-12-22", 1, style).substr(0, 49),
            "All quizzes, today: 5 tries, 4 right (80%)\n\nTries");
}

TEST(HistoryCharts, PrintableTextKeepsTheTerminalSafe) {
  quiztool::ChartStyle blocks, ascii;
  ascii.utf8 = false;
  // The limit counts characters on the screen and includes the mark of the cut: of ten letters at
  // most 6, five remain before the single ellipsis character, but three before the three ASCII
  // dots. Some literals are split in two because a hex escape takes in each hex digit that
  // follows, so "\xFF" and "bad" written together would be one number.
  struct Case {
    std::string text;
    bool utf8;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {"caf\xC3\xA9", true, 10, "caf\xC3\xA9"},
      {"caf\xC3\xA9", false, 10, "caf?"},
      {"\x1b[2Jboom", true, 20, "?[2Jboom"},       // no escape sequence reaches the terminal
      {"\xC2\x9B" "2J", true, 20, "?2J"},          // nor its one-character form
      {"\xFF" "bad", true, 20, "?bad"},
      {"abcdefghij", true, 6, "abcde\xE2\x80\xA6"},
      {"abcdefghij", false, 6, "abc..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quiztool::Printable(c.text, c.utf8 ? blocks : ascii, c.most), c.shown) << c.text;
}

TEST(HistoryCharts, Utf8OutputByTheLocale) {
  // The first of LC_ALL, LC_CTYPE and LANG that holds a value decides, as POSIX has it: LC_ALL=C
  // gives false although LANG names UTF-8. The spellings "UTF-8" and "utf8" both count.
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},    {"", "en_GB.utf8", nullptr, true},
      {nullptr, nullptr, "de_DE.UTF-8", true}, {"C", nullptr, "de_DE.UTF-8", false},
      {nullptr, nullptr, "POSIX", false},      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> vars[] = {
        {"LC_ALL", c.all}, {"LC_CTYPE", c.ctype}, {"LANG", c.lang}};
    // Each variable is either set or removed in each round. Skipping the null ones would let a
    // value of the previous case decide this one.
    for (auto [name, value] : vars) {
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    EXPECT_EQ(quiztool::OutputIsUtf8(), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The values of the last case must not reach tests that run later in this process.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
}

// ------------------------------------------------------------ missed quiz --
// The quiz as it is now: "Capital city of Japan?" was question 2 and has
// been deleted, so the planet moved from 3 to 2 and the square root from 4
// to 3, whose answer was changed from "9" to "Nine" as well.
const std::vector<QuizPair> kQuizNow = {
    {"Capital city of France?", "Paris"},
    {"Largest planet?", "Jupiter"},
    {"Square root of 81?", "Nine"},
    {"Caf\x82 au lait?", "Coffee with milk"},
};

// The history of that quiz: `@` stands for its path.
std::string MissedHistory(const std::string& quiz) {
  // The fields, parted by TABs, are time, quiz, question number, 1 for right or 0 for wrong,
  // question, right answer and typed answer. The planet is missed four times in this quiz, France
  // twice, the other three once each; the planet's miss in OTHER.VLX must not be added. The text
  // here is UTF-8 while kQuizNow is in code page 437, so the last question matches only after
  // conversion.
  const char* lines[] = {
      "2026-12-19T10:00:00+01:00\t@\t1\t0\tCapital city of France?\tParis\tLyon",
      "2026-12-19T10:00:10+01:00\t@\t2\t0\tCapital city of Japan?\tTokyo\tKyoto",
      "2026-12-19T10:00:20+01:00\t@\t3\t0\tLargest planet?\tJupiter\tSaturn",
      "2026-12-19T10:00:30+01:00\t@\t4\t0\tSquare root of 81?\t9\t8",
      "2026-12-20T10:00:00+01:00\t@\t1\t0\tCapital city of France?\tParis\tNice",
      "2026-12-20T10:00:20+01:00\t@\t3\t0\tLargest planet?\tJupiter\tMars",
      "2026-12-20T10:00:30+01:00\t/elsewhere/OTHER.VLX\t1\t0\tLargest planet?\tJupiter\tx",
      // After the deletion: new numbers.
      "2026-12-21T10:00:00+01:00\t@\t1\t1\tCapital city of France?\tParis\tParis",
      "2026-12-21T10:00:10+01:00\t@\t2\t0\tLargest planet?\tJupiter\tVenus",
      "2026-12-21T10:00:20+01:00\t@\t2\t0\tLargest planet?\tJupiter\tEarth",
      "2026-12-21T10:00:30+01:00\t@\t4\t0\tCaf\xC3\xA9 au lait?\tCoffee with milk\tcoffee",
  };
  std::string out;
  for (std::string line : lines) {
    // One replacement per line is enough, and the result is not searched again, so a path that
    // itself holds "@" comes through whole. The line of the other quiz has no mark and stays as it
    // is.
    if (std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, quiz);
    out += line + "\n";
  }
  return out;
}

// Tries are matched by question text, since the old number 2 was Japan and the new number 2 is the
// planet. Without `all`, France drops out because its latest try was right. With it, France comes
// second with 2 misses after the planet's 4. The square root is still found under its changed
// answer, and the two questions with one miss each keep their order in the quiz.
TEST(MissedSelection, LatestWrongOrEverMissedMostFirst) {
  const auto tries = history::ParseHistory(MissedHistory("/q/GENERAL.VLX"));
  const quiztool::TryFilter filter{"/q/GENERAL.VLX", "", ""};
  struct Case {
    bool all;
    std::string since;
    std::vector<std::string> questions;
    std::vector<std::string> leftOut;
  } cases[] = {
      {false, "", {"Largest planet?", "Square root of 81?", "Caf\x82 au lait?"},
       {"Capital city of Japan?"}},
      {true, "", {"Largest planet?", "Capital city of France?", "Square root of 81?", "Caf\x82 au lait?"},
       {"Capital city of Japan?"}},
      {true, "2026-12-20", {"Largest planet?", "Capital city of France?", "Caf\x82 au lait?"}, {}},
      {false, "2026-12-22", {}, {}},
  };
  for (const Case& c : cases) {
    quiztool::TryFilter f = filter;
    // From 2026-12-20 on, the only misses of Japan and the square root, both of the 19th, no
    // longer count. So the first is not reported as left out and the second is not selected.
    f.firstDate = c.since;
    const auto missed = quiztool::SelectMissed(tries, f, kQuizNow, c.all);
    std::vector<std::string> questions;
    for (const QuizPair& p : missed.pairs) questions.push_back(p.question);
    EXPECT_EQ(questions, c.questions) << "all " << c.all << " since " << c.since;
    EXPECT_EQ(missed.leftOut, c.leftOut) << "all " << c.all << " since " << c.since;
  }
}

TEST(MissedSelection, DescriptionIsCutToForty) {
  EXPECT_EQ(quiztool::MissedDescription("General knowledge"), "Missed: General knowledge");
  // The prefix is part of the limit: 8 characters of "Missed: " and 32 of the description make 40.
  EXPECT_EQ(quiztool::MissedDescription(std::string(40, 'd')), "Missed: " + std::string(32, 'd'));
  EXPECT_EQ(quiztool::MissedDescription(""), "Missed: ");
}

// Gives each command test a sandbox with the quiz as it is now and a history from before and after
// its change. A test then runs the real command on both and checks exit code, streams and the
// files left behind.
class MissedCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeHostDirectory(SandboxRoot() + "/work");
    quiz = SandboxRoot() + "/work/GENERAL.VLX";
    // A quiz file is its description, the number of pairs, then a question line and an answer line
    // for each pair, all ended by CR LF. The 4 is written by hand and has to agree with the length
    // of kQuizNow.
    std::string bytes = "Capitals and more\r\n4\r\n";
    for (const QuizPair& p : kQuizNow) bytes += p.question + "\r\n" + p.answer + "\r\n";
    WriteHostFile(quiz, bytes);
    const std::string path = history::HistoryPath();
    // An ASSERT, since the history is written to this path next: if it is not the expected one,
    // the test ends before anything is overwritten there.
    ASSERT_EQ(path, HistoryFile());
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    // The tries are stored under QuizKey's form of the path and not under the path as typed, so
    // they match the quiz even where the two differ.
    WriteHostFile(path, MissedHistory(history::QuizKey(quiz)));
  }
  std::string Out(const std::string& name) { return SandboxRoot() + "/work/" + name; }
  std::string quiz;
};

// "-o -": the quiz on standard output, what missed says besides on
// standard error, and no file named "-".
TEST_F(MissedCommand, DashOutputIsStandardOutput) {
  const CompanionRun run = Companion({"missed", quiz, "-o", "-"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Missed: Capitals and more\r\n3\r\n"
            "Largest planet?\r\nJupiter\r\n"
            "Square root of 81?\r\nNine\r\n"
            "Caf\x82 au lait?\r\nCoffee with milk\r\n");
  // Both lines belong on standard error here, because the quiz fills standard output. With a named
  // output file, as in the next test, the count goes to standard output and the warning alone
  // stays on standard error.
  EXPECT_EQ(run.err, quiz + ": warning: left out, no longer in the quiz: \"Capital city of Japan?\"\n"
                     "standard output: 3 questions missed in " + quiz.substr(quiz.rfind('/') + 1) + "\n");
}

TEST_F(MissedCommand, WritesTheQuizOfTheLatestWrongAndNamesTheDeletedOne) {
  const CompanionRun run = Companion({"missed", quiz, "-o", Out("MISSED.VLX")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Out("MISSED.VLX")),
            "Missed: Capitals and more\r\n3\r\n"
            "Largest planet?\r\nJupiter\r\n"
            "Square root of 81?\r\nNine\r\n"
            "Caf\x82 au lait?\r\nCoffee with milk\r\n");
  // A deleted question is a warning and no failure: the exit code is still 0. The full comparison
  // also shows that the count is not repeated here.
  EXPECT_EQ(run.err, quiz + ": warning: left out, no longer in the quiz: \"Capital city of Japan?\"\n");
  EXPECT_NE(run.out.find("3 questions missed in GENERAL.VLX"), std::string::npos) << run.out;
}

TEST_F(MissedCommand, AllTakesEveryQuestionEverMissed) {
  const CompanionRun run = Companion({"missed", quiz, "--all", "-o", Out("ALL.VLX")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The count line grows to 4 and France enters behind the planet, as it was missed twice. Japan
  // stays out even with --all, because the quiz no longer holds a pair to copy.
  EXPECT_EQ(ReadHostFile(Out("ALL.VLX")),
            "Missed: Capitals and more\r\n4\r\n"
            "Largest planet?\r\nJupiter\r\n"
            "Capital city of France?\r\nParis\r\n"
            "Square root of 81?\r\nNine\r\n"
            "Caf\x82 au lait?\r\nCoffee with milk\r\n");
}

TEST_F(MissedCommand, NothingMissedWritesNothingAndEndsWithOne) {
  // The last try is of 2026-12-21, so a window from the day after holds none.
  const CompanionRun run = Companion({"missed", quiz, "--since", "2026-12-22", "-o", Out("NONE.VLX")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(HostExists(Out("NONE.VLX")));
  EXPECT_NE(run.err.find("since 2026-12-22; no quiz written"), std::string::npos) << run.err;

  // A quiz never played has nothing missed either.
  const std::string fresh = Out("FRESH.VLX");
  WriteHostFile(fresh, "Fresh\r\n1\r\nq\r\na\r\n");
  EXPECT_EQ(Companion({"missed", fresh, "-o", Out("NONE.VLX")}).exitCode, 1);
  EXPECT_FALSE(HostExists(Out("NONE.VLX")));
}

TEST_F(MissedCommand, AnExistingOutputIsReplacedOnlyWithForce) {
  WriteHostFile(Out("MISSED.VLX"), "keep me");
  CompanionRun run = Companion({"missed", quiz, "-o", Out("MISSED.VLX")});
  EXPECT_EQ(run.exitCode, 1);
  // The refusal has to come before the output is touched, so the old bytes are compared and not
  // just the exit code. The message must name the option that would replace the file.
  EXPECT_EQ(ReadHostFile(Out("MISSED.VLX")), "keep me");
  EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
  run = Companion({"missed", quiz, "-o", Out("MISSED.VLX"), "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(Out("MISSED.VLX")).substr(0, 27), "Missed: Capitals and more\r\n");
}

TEST_F(MissedCommand, UsageErrors) {
  // Exit code 2 is for a command line that cannot be carried out as given, 1 for a failure on the
  // way, such as the unreadable quiz below. 2026-02-30 has the shape of a date but is no day, so
  // the calendar is checked as well.
  const std::vector<std::vector<std::string>> cases = {
      {"missed", quiz},                                         // no -o
      {"missed", "-o", Out("X.VLX")},                           // no quiz
      {"missed", quiz, "-o", Out("X.VLX"), "--since", "2026-02-30"},
      {"missed", quiz, "-o", Out("X.VLX"), "--since", "yesterday"},
      {"history", "--days", "0"},
  };
  for (const auto& args : cases) {
    const CompanionRun run = Companion(args);
    EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
  }
  EXPECT_FALSE(HostExists(Out("X.VLX")));
  const CompanionRun missing = Companion({"missed", Out("NOPE.VLX"), "-o", Out("X.VLX")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot read it"), std::string::npos) << missing.err;
}

TEST_F(MissedCommand, HistoryCommandReadsTheSameFile) {
  // Tries of the last days, so that the default window of 30 days holds them.
  const std::string today = quiztool::Today();
  const std::string yesterday = quiztool::DaysBefore(today, 1);
  const std::string key = history::QuizKey(quiz);
  // Replaces the history made by SetUp, whose fixed dates fall out of the window as time goes on,
  // since the command counts back from the real date.
  WriteHostFile(HistoryFile(),
                yesterday + "T10:00:00+01:00\t" + key + "\t2\t0\tLargest planet?\tJupiter\tMars\n" +
                    today + "T10:00:00+01:00\t" + key + "\t2\t1\tLargest planet?\tJupiter\tJupiter\n");
  // The C locale makes the command draw its bars with "#", which the text below expects. It is
  // removed right after the run so that it does not reach other tests.
  setenv("LC_ALL", "C", 1);
  CompanionRun run = Companion({"history", quiz});
  unsetenv("LC_ALL");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 56), "GENERAL.VLX, the last 30 days: 2 tries, 1 right (50%)\n\nD");
  EXPECT_NE(run.out.find(today + "      1      1   100%  ################################"),
            std::string::npos)
      << run.out;
  // The two numbers are misses and tries: the planet was missed once in two tries.
  EXPECT_NE(run.out.find("     1     2  Largest planet? = Jupiter"), std::string::npos) << run.out;

  // A window of one day leaves yesterday's wrong try out, so 50% becomes 100%, and a single try is
  // worded in the singular.
  run = Companion({"history", "--days", "1"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("All quizzes, today: 1 try, 1 right (100%)"), std::string::npos) << run.out;
}

TEST(HistoryHelp, TheProgramsHelpSaysWhereTheHistoryIsAndHowToStopIt) {
  const CompanionRun run = Companion({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* words : {"history.tsv", "XDG_STATE_HOME", "~/.local/state/veltrix",
                            "VELTRIX_HISTORY=off", "typed answer"})
    EXPECT_NE(run.out.find(words), std::string::npos) << words;
  EXPECT_NE(Companion({"missed", "--help"}).out.find("VELTRIX_HISTORY=off"), std::string::npos);
}

}  // namespace
