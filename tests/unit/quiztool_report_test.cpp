// The report command and its page: two small fixtures byte for byte, the
// numbers against history's and due's JSON for the same history and --now,
// the output file's rules, and a table of histories (an empty one, one day,
// a year, 50 quizzes, hostile texts), as history files through the command
// and as numbers straight to the page, each page parsed as XML to see it
// well formed. How a browser draws them is tests/browser/report_pages.py.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "quiztool/report_page.h"
#include "quiztool/schedule/parameter_file.h"
#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/golden.h"
#include "tests/unit/quiztool_support.h"

using namespace testing_support;

namespace {

std::string Line(const std::string& time, const std::string& quiz, int number, bool right,
                 const std::string& q, const std::string& a) {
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

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The page parsed as XML (every HTML element closed, attributes quoted,
// only XML's own references): a page that is not well formed fails here.
::testing::AssertionResult WellFormed(const std::string& page, pugi::xml_document& doc) {
  const std::string doctype = "<!DOCTYPE html>\n";
  if (page.compare(0, doctype.size(), doctype) != 0)
    return ::testing::AssertionFailure() << "no doctype first";
  const pugi::xml_parse_result parsed =
      doc.load_buffer(page.data() + doctype.size(), page.size() - doctype.size(),
                      pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!parsed)
    return ::testing::AssertionFailure() << parsed.description() << " at byte " << parsed.offset;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> Cells(const pugi::xml_document& doc);

class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeHostDirectory(SandboxRoot() + "/work");
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    capitals = Path("CAPITALS.VLX");
    words = Path("WORDS.VLX");
    WriteHostFile(capitals, QuizBytes("Capitals", {{"France?", "Paris"},
                                                    {"Peru?", "Lima"},
                                                    {"Chad?", "N'Djamena"},
                                                    {"Japan?", "Tokyo"}}));
    WriteHostFile(words, QuizBytes("Words", {{"la mer", "the sea"}, {"<b>le chat</b> & co", "the cat"}}));
    const std::string c = history::QuizKey(capitals), w = history::QuizKey(words);
    WriteHostFile(HistoryFile(),
                  Line("2026-12-01T09:00:00+01:00", c, 1, true, "France?", "Paris") +
                      Line("2026-12-01T09:01:00+01:00", c, 2, false, "Peru?", "Lima") +
                      Line("2026-12-16T20:00:00+01:00", c, 2, true, "Peru?", "Lima") +
                      Line("2026-12-16T20:01:00+01:00", c, 1, false, "France?", "Paris") +
                      Line("2026-12-16T20:02:00+01:00", c, 2, false, "Peru?", "Lima") +
                      Line("2026-12-18T08:00:00+01:00", w, 1, true, "la mer", "the sea") +
                      Line("2026-12-18T08:01:00+01:00", w, 2, false, "<b>le chat</b> & co", "the cat") +
                      Line("2026-12-22T08:00:00+01:00", c, 1, true, "France?", "Paris") +
                      Line("2026-12-22T08:01:00+01:00", w, 2, false, "<b>le chat</b> & co", "the cat") +
                      Line("2026-12-23T08:01:00+01:00", w, 1, true, "la mer", "the sea"));
  }
  std::string Path(const std::string& name) { return SandboxRoot() + "/work/" + name; }
  // The page with the sandbox's varying root written as one fixed name.
  static std::string Fixed(std::string page) {
    const std::string root = SandboxRoot();
    for (std::size_t at = page.find(root); at != std::string::npos; at = page.find(root, at))
      page.replace(at, root.size(), "/SANDBOX");
    return page;
  }
  std::string capitals, words;
};

TEST_F(ReportCommand, PagesOfTwoSmallFixturesByteForByte) {
  // Two quizzes over a week; and one quiz never tried, with no history at all.
  CompanionRun run = RunQuizTool({"report", "--now", "2026-12-22", "--days", "7", "-o", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ExpectGolden(Fixed(run.out), "report_two_quizzes.html");

  WriteHostFile(HistoryFile(), "");
  ASSERT_EQ(unlink(HistoryFile().c_str()), 0);
  run = RunQuizTool({"report", capitals, "--now", "2026-12-22", "--days", "3", "-o", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectGolden(Fixed(run.out), "report_no_history.html");
}

// The page's tables hold the numbers history and due print as JSON for the
// same history and --now: per day, the questions missed most, the
// forecast summed over the quizzes, and each quiz's row.
TEST_F(ReportCommand, NumbersAreThoseOfHistoryAndDue) {
  // With the default parameters, then with a fitted file of others in the
  // state directory, which due takes and so must the report.
  for (const bool fitted : {false, true})
  for (const std::vector<std::string>& quizzes :
       {std::vector<std::string>{}, std::vector<std::string>{capitals}}) {
    SCOPED_TRACE(fitted ? "fitted parameters" : "default parameters");
    if (fitted) {
      quiztool::fsrs::Parameters slow;
      slow.w[0] = 0.1;  // each first stability much shorter
      slow.w[2] = 0.5;
      ASSERT_EQ(quiztool::WriteParametersFile(quiztool::ParametersPath(), slow, "test"), 0);
    }
    std::vector<std::string> args = {"report", "--now", "2026-12-22", "--days", "10", "-o", "-"};
    args.insert(args.begin() + 1, quizzes.begin(), quizzes.end());
    const CompanionRun page = RunQuizTool(args);
    ASSERT_EQ(page.exitCode, 0) << page.err;
    EXPECT_NE(page.out.find(fitted ? "scheduled with fitted, from " : "scheduled with FSRS-6 defaults."),
              std::string::npos);
    std::vector<std::string> h = {"history", "--now", "2026-12-22", "--days", "10", "--format", "json"};
    h.insert(h.begin() + 1, quizzes.begin(), quizzes.end());
    const CompanionRun history = RunQuizTool(h);
    ASSERT_EQ(history.exitCode, 0) << history.err;
    std::vector<std::string> d = {"due", "--now", "2026-12-22", "--days", "30", "--format", "json"};
    d.insert(d.begin() + 1, quizzes.begin(), quizzes.end());
    const CompanionRun due = RunQuizTool(d);
    ASSERT_EQ(due.exitCode, 0) << due.err;

    // One quiz: its days; every quiz: each quiz's totals.
    std::size_t seen = 0;
    const std::regex day("\\{\"date\": \"([0-9-]+)\", \"tries\": ([0-9]+), \"right\": ([0-9]+)\\}");
    for (std::sregex_iterator m(history.out.begin(), history.out.end(), day), end; m != end; ++m, ++seen) {
      const long tries = std::stol((*m)[2]), right = std::stol((*m)[3]);
      EXPECT_NE(page.out.find("<tr><td>" + (*m)[1].str() + "</td><td class=\"n\">" + (*m)[2].str() +
                              "</td><td class=\"n\">" + (*m)[3].str() + "</td><td class=\"n\">" +
                              std::to_string(tries - right) + "</td>"),
                std::string::npos)
          << (*m)[1];
    }
    EXPECT_EQ(seen, quizzes.empty() ? 0u : 2u) << history.out;
    std::map<std::string, std::pair<std::string, std::string>> tried;
    const std::regex quizTotals("\\{\"quiz\": \"([^\"]+)\", \"tries\": ([0-9]+), \"right\": ([0-9]+)\\}");
    for (std::sregex_iterator m(history.out.begin(), history.out.end(), quizTotals), end; m != end; ++m)
      tried[(*m)[1]] = {(*m)[2], (*m)[3]};
    EXPECT_EQ(tried.size(), quizzes.empty() ? 2u : 0u) << history.out;
    const std::regex summed("\"tries\": ([0-9]+), \"right\": ([0-9]+),\n");
    std::smatch totals;
    ASSERT_TRUE(std::regex_search(history.out, totals, summed)) << history.out;
    EXPECT_EQ(totals[1].str(), quizzes.empty() ? "7" : "4") << "the try after --now is left out";
    EXPECT_NE(page.out.find(": " + totals[1].str() + " tries, " + totals[2].str() + " right ("),
              std::string::npos);
    const std::regex missed("\"text\": \"([^\"]*)\", \"answer\": \"[^\"]*\", \"misses\": ([0-9]+)");
    seen = 0;
    for (std::sregex_iterator m(history.out.begin(), history.out.end(), missed), end; m != end; ++m, ++seen) {
      std::string text = (*m)[1];
      text = std::regex_replace(text, std::regex("&"), "&amp;");
      text = std::regex_replace(text, std::regex("<"), "&lt;");
      text = std::regex_replace(text, std::regex(">"), "&gt;");
      EXPECT_NE(page.out.find("<tr><td>" + text + "</td><td class=\"n\">" + (*m)[2].str() + "</td>"),
                std::string::npos)
          << text;
    }
    EXPECT_GE(seen, 2u);

    std::map<std::string, long> forecast;
    const std::regex falling("\\{\"date\": \"([0-9-]+)\", \"due\": ([0-9]+)\\}");
    for (std::sregex_iterator m(due.out.begin(), due.out.end(), falling), end; m != end; ++m)
      forecast[(*m)[1]] += std::stol((*m)[2]);
    ASSERT_EQ(forecast.size(), 30u);
    long total = 0;
    for (const auto& [date, count] : forecast) {
      EXPECT_NE(page.out.find("<tr><td>" + date + "</td><td class=\"n\">" + std::to_string(count) +
                              "</td></tr>"),
                std::string::npos)
          << date;
      total += count;
    }
    EXPECT_GT(total, 0);
    const std::regex quiz("\\{\"quiz\": \"([^\"]*)\", \"questions\": ([0-9]+), \"due_today\": ([0-9]+), "
                          "\"overdue\": ([0-9]+), \"not_tried\": ([0-9]+), \"reviews_30_days\": ([0-9]+)");
    seen = 0;
    for (std::sregex_iterator m(due.out.begin(), due.out.end(), quiz), end; m != end; ++m, ++seen) {
      const std::string path = (*m)[1];
      std::string row = "<tr><td>" + path.substr(path.rfind('/') + 1) + "<span class=\"path\">" +
                        path + "</span></td>";
      for (int i = 2; i <= 5; ++i) row += "<td class=\"n\">" + (*m)[i].str() + "</td>";
      if (quizzes.empty()) {  // history's totals of the quiz, then due's reviews
        ASSERT_TRUE(tried.count((*m)[1])) << (*m)[1];
        row += "<td class=\"n\">" + tried[(*m)[1]].first + "</td><td class=\"n\">" +
               tried[(*m)[1]].second + "</td>";
      } else {
        row += "<td class=\"n\">";
        // With one quiz the history's totals are its days' sum.
        std::smatch one;
        ASSERT_TRUE(std::regex_search(history.out, one, summed));
        row += one[1].str() + "</td><td class=\"n\">" + one[2].str() + "</td>";
      }
      row += "<td class=\"n\">" + (*m)[6].str() + "</td>";
      EXPECT_NE(page.out.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(seen, quizzes.empty() ? 2u : 1u);
  }
}

TEST_F(ReportCommand, WritesItsFileWholeAndNeverOverAnotherWithoutForce) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(Path("").c_str()), 0);
  const std::vector<std::string> now = {"--now", "2026-12-22"};
  CompanionRun run = RunQuizTool({"report", "--now", "2026-12-22"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "veltrix-report.html: 2 quizzes, the last 30 days\n");
  const std::string first = ReadHostFile(Path("veltrix-report.html"));
  EXPECT_EQ(first.substr(0, 16), "<!DOCTYPE html>\n");

  // Not over an existing file without --force; with it, replaced.
  run = RunQuizTool({"report", "--now", "2026-12-23"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("veltrix-report.html"), std::string::npos) << run.err;
  EXPECT_EQ(ReadHostFile(Path("veltrix-report.html")), first);
  run = RunQuizTool({"report", "--now", "2026-12-23", "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(ReadHostFile(Path("veltrix-report.html")), first);
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(DirectoryNames(Path("")),
            (std::vector<std::string>{"CAPITALS.VLX", "WORDS.VLX", "veltrix-report.html"}))
      << "nothing left beside it";

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"report", Path("NOPE.VLX"), "-o", Path("a.html")}, 1, "cannot read it"},
      {{"report", "-o", Path("no/such/dir/a.html")}, 1, "cannot write it"},
      {{"report", "-o", Path("")}, 1, "directory"},
      {{"report", "--days", "0", "-o", "-"}, 2, "--days"},
      {{"report", "--now", "2026-02-30", "-o", "-"}, 2, "--now"},
      {{"report", "--retention", "0.5", "-o", "-"}, 2, "--retention"},
      // Never over what it reads, by any name, even with --force.
      {{"report", capitals, "-o", Path("../work/CAPITALS.VLX"), "--force"}, 2, "never writes over"},
      {{"report", "-o", HistoryFile(), "--force"}, 2, "never writes over"},
  };
  for (const Case& c : cases) {
    run = RunQuizTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_FALSE(HostExists(Path("a.html")));
  EXPECT_EQ(ReadHostFile(capitals).substr(0, 10), "Capitals\r\n");
  EXPECT_EQ(ReadHostFile(HistoryFile()).substr(0, 10), "2026-12-01");
}

TEST_F(ReportCommand, AWindowReachingBeforeYearOneStartsOnItsFirstDay) {
  const CompanionRun run =
      RunQuizTool({"report", "--now", "0001-01-05", "--days", "36500", "-o", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("<p>0001-01-01 to 0001-01-05 (the last 5 days): 0 tries"), std::string::npos);
  pugi::xml_document doc;
  EXPECT_TRUE(WellFormed(run.out, doc));
}

// The same histories as the table of pages below, written as history files
// and quizzes and read by the command: the page stays well formed, has its
// charts, a column part per day and kind, and the hostile texts as text.
TEST_F(ReportCommand, ATableOfHistoryFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string history;     // the history file ("" none)
    std::size_t charts;
    std::size_t dayParts;    // rects of the tries-per-day chart
    std::vector<std::string> cells;  // texts that must stand in a cell as they are
  };
  ASSERT_EQ(unlink(HistoryFile().c_str()), 0);
  const std::string c = history::QuizKey(capitals);
  std::vector<Case> cases;
  cases.push_back({"empty history", {"--now", "2026-12-22"}, "", 4, 0, {}});
  cases.push_back({"one day", {"--now", "2026-12-22", "--days", "1"},
                   Line("2026-12-22T09:00:00+01:00", c, 1, true, "France?", "Paris") +
                       Line("2026-12-22T09:01:00+01:00", c, 2, false, "Peru?", "Lima"),
                   6, 2, {"Peru?"}});
  {
    std::string year;
    const long first = quiztool::DayNumber("2026-12-22") - 364;
    for (long d = 0; d < 365; ++d)
      year += Line(quiztool::DateOfDay(first + d) + "T09:00:00+01:00", c, 1 + static_cast<int>(d % 4),
                   d % 3 != 0, "France?", "Paris");
    cases.push_back({"a year", {"--now", "2026-12-22", "--days", "365"}, year, 6, 365, {}});
  }
  {
    std::string many;
    for (int i = 0; i < 50; ++i) {
      const std::string quiz = Path("Q" + std::to_string(i) + ".VLX");
      WriteHostFile(quiz, QuizBytes("Quiz", {{"Question " + std::to_string(i), "answer"}}));
      many += Line("2026-12-20T09:00:00+01:00", history::QuizKey(quiz), 1, i % 2 == 0,
                   "Question " + std::to_string(i), "answer");
    }
    cases.push_back({"50 quizzes", {"--now", "2026-12-22"}, many, 4 + 2 + 1, 2,
                     {"Question 49"}});
  }
  {
    const std::string hostile = Path("HOSTILE.VLX");
    WriteHostFile(hostile, QuizBytes("<b>", {{"<script>alert('&')</script>", "\"a\" & b"}}));
    cases.push_back(
        {"hostile texts", {hostile, "--now", "2026-12-22"},
         Line("2026-12-21T09:00:00+01:00", history::QuizKey(hostile), 1, false,
              "<script>alert('&')</script>", "\"a\" & b") +
             Line("2026-12-21T09:01:00+01:00", history::QuizKey(hostile), 2, false,
                  "&amp; \x01 \xff ]]>", "<!--"),
         6, 1, {"<script>alert('&')</script>", "\"a\" & b", "&amp; \uFFFD \uFFFD ]]>", "<!--"}});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.history.empty()) unlink(HistoryFile().c_str());
    else WriteHostFile(HistoryFile(), k.history);
    std::vector<std::string> args = {"report", "-o", "-"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    const CompanionRun run = RunQuizTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    pugi::xml_document doc;
    ASSERT_TRUE(WellFormed(run.out, doc));
    EXPECT_EQ(doc.select_nodes("//script").size(), 0u);
    EXPECT_EQ(Count(run.out, "<svg "), k.charts);
    EXPECT_EQ(doc.select_nodes("//*[@id='tries-per-day']/*[@class='bars']/*[local-name()='rect']").size(),
              k.dayParts);
    const std::vector<std::string> cells = Cells(doc);
    for (const std::string& text : k.cells)
      EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end()) << text;
  }
}

// ------------------------------------------------------------------ pages --
quiztool::ReportQuiz Quiz(const std::string& path, long questions, long reviews, long right) {
  quiztool::ReportQuiz q;
  q.path = path;
  q.due.questions = questions;
  q.due.notTried = questions / 2;
  q.due.dueToday = 1;
  q.reviews = reviews;
  q.right = right;
  return q;
}

quiztool::ReportData Data(const std::string& today, int days) {
  quiztool::ReportData data;
  data.today = today;
  data.days = days;
  data.stability.assign(quiztool::kStabilityBands, 0);
  for (int d = 1; d <= 30; ++d)
    data.forecast.emplace_back(quiztool::DateOfDay(quiztool::DayNumber(today) + d), 0);
  return data;
}

std::string TextOf(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& child : node.children())
    text += child.type() == pugi::node_pcdata ? std::string(child.value()) : TextOf(child);
  return text;
}

// The text of every table cell of the page, in order.
std::vector<std::string> Cells(const pugi::xml_document& doc) {
  std::vector<std::string> cells;
  for (const pugi::xpath_node& n : doc.select_nodes("//td")) cells.push_back(TextOf(n.node()));
  return cells;
}

TEST(ReportPage, ATableOfHistories) {
  struct Case {
    const char* name;
    quiztool::ReportData data;
    std::size_t charts;  // <svg> elements
    std::size_t bars;    // columns and rows drawn with a value
  };
  std::vector<Case> cases;

  cases.push_back({"empty history", Data("2026-12-22", 30), 4, 0});

  {  // One day: a single band, its column as wide as a column gets, centred.
    Case c{"one day", Data("2026-12-22", 1), 6, 0};
    c.data.byDay = {{"2026-12-22", 4, 3}};
    c.data.missed = {{"/q/A.VLX", 2, "Peru?", "Lima", 1, 3}};
    c.data.quizzes = {Quiz("/q/A.VLX", 4, 0, 0)};
    c.data.stability = {2, 2, 0, 0, 0, 0, 0};
    c.bars = 2 + 1 + 2 + 1;  // right and wrong, the week, not tried and tried, the miss
    cases.push_back(std::move(c));
  }
  {  // A year of tries every day.
    Case c{"a year", Data("2026-12-22", 365), 6, 0};
    const long first = quiztool::DayNumber("2026-12-22") - 364;
    for (long d = 0; d < 365; ++d)
      c.data.byDay.push_back({quiztool::DateOfDay(first + d), 1 + d % 5, d % 5});
    c.data.quizzes = {Quiz("/q/A.VLX", 30, 40, 31)};
    c.data.missed = {{"/q/A.VLX", 1, "x", "y", 9, 1}};
    c.data.forecast[0].second = 7;
    c.bars = 365 + 292 + 53 + 1 + 1 + 1;  // right (not on the days of none), wrong, weeks, ...
    cases.push_back(std::move(c));
  }
  {  // 50 quizzes: their rows in two charts of 25, each short enough for a page.
    Case c{"50 quizzes", Data("2026-12-22", 30), 7, 0};
    for (int i = 0; i < 50; ++i)
      c.data.quizzes.push_back(Quiz("/q/QUIZ" + std::to_string(i) + ".VLX", 10, i, i / 2));
    c.data.missed = {{"/q/QUIZ1.VLX", 1, "x", "y", 1, 1}};
    c.bars = 48 + 1;  // the quizzes with a share right above 0; the miss
    cases.push_back(std::move(c));
  }
  {  // Texts that would be markup, references, broken UTF-8 and a control.
    Case c{"hostile texts", Data("2026-12-22", 7), 6, 0};
    c.data.byDay = {{"2026-12-20", 2, 0}};
    c.data.missed = {{"/q/<script>&amp;.VLX", 1, "<script>alert('&')</script>", "\"a\" & \x01 \xff", 2, 1}};
    c.data.quizzes = {Quiz("/q/<script>&amp;.VLX", 2, 1, 0)};
    c.bars = 1 + 1;  // wrong and the miss (the week at 0% and the retention at 0% have none)
    cases.push_back(std::move(c));
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = quiztool::ReportPage(c.data);
    pugi::xml_document doc;
    ASSERT_TRUE(WellFormed(page, doc));
    EXPECT_EQ(Count(page, "<svg "), c.charts);
    EXPECT_EQ(doc.select_nodes("//*[local-name()='svg']/*[local-name()='title']").size(), c.charts);
    EXPECT_EQ(doc.select_nodes("//*[local-name()='svg']/*[local-name()='desc']").size(), c.charts);
    EXPECT_EQ(doc.select_nodes("//*[local-name()='g'][@class='bars']/*[local-name()='rect'][*]").size(),
              c.bars);
    EXPECT_EQ(Count(page, "<table>"), 6u) << "a table under each chart";
    EXPECT_EQ(Count(page, "<script"), 0u);
    // Nothing fetched: no address but the SVG namespace, no reference out.
    EXPECT_EQ(Count(page, "http"), Count(page, "xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_EQ(Count(page, "src=") + Count(page, "href=") + Count(page, "@import"), 0u);
    // Every coordinate stays inside its chart.
    for (const pugi::xpath_node& svg : doc.select_nodes("//*[local-name()='svg']")) {
      const double width = svg.node().attribute("width").as_double();
      const double height = svg.node().attribute("height").as_double();
      EXPECT_LE(height, 1000) << "taller than a printed page";
      for (const pugi::xpath_node& r : svg.node().select_nodes(".//*[local-name()='rect']")) {
        const pugi::xml_node n = r.node();
        EXPECT_GE(n.attribute("x").as_double(), 0);
        EXPECT_LE(n.attribute("x").as_double() + n.attribute("width").as_double(), width + 0.01);
        EXPECT_GE(n.attribute("height").as_double(), 0);
        EXPECT_LE(n.attribute("y").as_double() + n.attribute("height").as_double(), height + 0.01);
      }
    }
  }

  // Hostile texts come back as the very text, in UTF-8 (the broken byte
  // and the control character as U+FFFD), never as markup.
  pugi::xml_document doc;
  ASSERT_TRUE(WellFormed(quiztool::ReportPage(cases[4].data), doc));
  const std::vector<std::string> cells = Cells(doc);
  EXPECT_NE(std::find(cells.begin(), cells.end(), "<script>alert('&')</script>"), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "\"a\" & \uFFFD \uFFFD"), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "<script>&amp;.VLX/q/<script>&amp;.VLX"), cells.end())
      << "the quiz's name, then its path";
  EXPECT_EQ(doc.select_nodes("//script").size(), 0u);

  // One day: the column stands in the middle of the plot, 48 wide; 4 tries
  // on a scale of 4 reach the top, the 3 right take three quarters.
  const std::string oneDay = quiztool::ReportPage(cases[1].data);
  EXPECT_NE(oneDay.find("<rect x=\"316\" y=\"80\" width=\"48\" height=\"120\" fill=\"#0072b2\">"),
            std::string::npos);
  EXPECT_NE(oneDay.find("<rect x=\"316\" y=\"40\" width=\"48\" height=\"40\" fill=\"#e69f00\">"),
            std::string::npos);
  // 50 quizzes: the second chart holds quizzes 26 to 50.
  const std::string fifty = quiztool::ReportPage(cases[3].data);
  EXPECT_NE(fifty.find("per quiz (26\u201350)"), std::string::npos);
  EXPECT_EQ(Count(fifty, "<span class=\"path\">/q/QUIZ"), 50u);
}

TEST(ReportPage, WeeksRunMondayToSundayCutToTheWindow) {
  // 2026-12-16 is a Wednesday.
  const std::vector<quiztool::Totals> days = {
      {"2026-12-16", 4, 3}, {"2026-12-20", 2, 0}, {"2026-12-21", 5, 5}, {"2026-12-22", 1, 0}};
  const std::vector<quiztool::Totals> weeks = quiztool::WeekTotals(days, "2026-12-16", "2026-12-22");
  ASSERT_EQ(weeks.size(), 2u);
  EXPECT_EQ(weeks[0].label, "2026-12-16");
  EXPECT_EQ(weeks[0].tries, 6);
  EXPECT_EQ(weeks[0].right, 3);
  EXPECT_EQ(weeks[1].label, "2026-12-21");
  EXPECT_EQ(weeks[1].tries, 6);
  EXPECT_EQ(weeks[1].right, 5);
  // Before 1970 the weekday still comes out right: 1969-12-29 was a Monday.
  const auto old = quiztool::WeekTotals({}, "1969-12-27", "1970-01-05");
  ASSERT_EQ(old.size(), 3u);
  EXPECT_EQ(old[1].label, "1969-12-29");
  EXPECT_EQ(old[2].label, "1970-01-05");
}

TEST(ReportPage, StabilityBands) {
  struct Case {
    long reviews;
    double stability;
    std::size_t band;
  } cases[] = {{0, 0, 0},   {1, 0.21, 1}, {1, 1, 2},    {3, 6.99, 2},
               {3, 7, 3},   {3, 30, 4},   {5, 364.9, 5}, {9, 36500, 6}};
  for (const Case& c : cases) {
    quiztool::fsrs::Card card;
    card.reviews = c.reviews;
    card.stability = c.stability;
    EXPECT_EQ(quiztool::StabilityBand(card), c.band) << c.stability;
  }
}

}  // namespace
