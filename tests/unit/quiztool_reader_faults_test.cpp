// The readers of other programs' files on input that broke them: nesting
// deep enough to overflow a recursive walk, and shapes that made a scan
// quadratic or worse. Each row is sized so that the old walk crashed or
// ran for minutes; the test asserts what the input holds, not a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiztool/formats/html_text.h"
#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::QuizBytes;
using testing_support::ReadHostFile;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t k = 0; k < n; ++k) out += piece;
  return out;
}

std::string Kvtml2(const std::string& entries, const std::string& lessons = "") {
  return "<?xml version=\"1.0\"?><kvtml version=\"2.0\"><information><title>T</title>"
         "</information><identifiers><identifier id=\"0\"/><identifier id=\"1\"/></identifiers>"
         "<entries>" + entries + "</entries><lessons>" + lessons + "</lessons></kvtml>";
}

std::string Entry(std::size_t id, const std::string& q, const std::string& a) {
  const std::string n = std::to_string(id);
  return "<entry id=\"" + n + "\"><translation id=\"0\"><text>" + q +
         "</text></translation><translation id=\"1\"><text>" + a + "</text></translation></entry>";
}

struct FaultCase {
  std::string what;
  std::string name;  // the input's file name
  std::string input;
  std::vector<std::string> args;  // after the input's path; "@" is a work path
  int exitCode;
  std::string outHas;  // standard output holds this
  std::string quiz;    // the quiz written, when not empty
};

TEST(QuizToolReaderFaults, DeepNestingAndSuperlinearScans) {
  constexpr std::size_t kDeep = 300000;
  // Lessons 50,000 deep, each holding the one entry.
  std::string lessons;
  for (std::size_t k = 0; k < 50000; ++k) lessons += "<container><name>L" + std::to_string(k) + "</name>";
  lessons += "<entry id=\"0\"/>" + Repeat("</container>", 50000);
  // 1,600 identifiers, each entry holding text in its own one only.
  std::string identifiers, lonely;
  for (std::size_t k = 0; k < 1600; ++k) {
    const std::string n = std::to_string(k);
    identifiers += "<identifier id=\"" + n + "\"><name>N" + n + "</name></identifier>";
    lonely += "<entry id=\"" + n + "\"><translation id=\"" + n + "\"><text>w" + n +
              "</text></translation></entry>";
  }
  std::string oneLine;
  for (std::size_t k = 0; k < 100000; ++k) oneLine += Entry(k, "q" + std::to_string(k), "a");

  const FaultCase cases[] = {
      {"elements nested 200,000 deep inside a text", "nest.kvtml",
       Kvtml2(Entry(0, Repeat("<b>", 200000) + "Hund" + Repeat("</b>", 200000), "dog")),
       {"import", "-o", "@"}, 0, "", QuizBytes("T", {{"Hund", "dog"}})},
      {"lessons nested 50,000 deep", "lessons.kvtml", Kvtml2(Entry(0, "Hund", "dog"), lessons),
       {"info"}, 0, "  L49999: 1 entry\nentries: 1\n", ""},
      {"a lesson deep inside others", "lessons.kvtml", Kvtml2(Entry(0, "Hund", "dog"), lessons),
       {"import", "--lesson", "L49999", "-o", "@"}, 0, "", QuizBytes("T", {{"Hund", "dog"}})},
      {"version-1 <o> nested 300,000 deep", "v1.kvtml",
       "<kvtml title=\"T\"><e><o>" + Repeat("<o>", kDeep) + "x" + Repeat("</o>", kDeep) +
           "</o><t>y</t></e></kvtml>",
       {"import", "-o", "@"}, 0, "", QuizBytes("T", {{"x", "y"}})},
      {"the same in info", "v1.kvtml",
       "<kvtml title=\"T\"><e><o>" + Repeat("<o>", kDeep) + "x" + Repeat("</o>", kDeep) +
           "</o><t>y</t></e></kvtml>",
       {"info"}, 0, "pairs: 1\n", ""},
      {"100,000 entries on one line", "line.kvtml", Kvtml2(oneLine), {"info"}, 0,
       "pairs: 100,000\n", ""},
      {"100,000 entries on one line, answer first", "line.kvtml", Kvtml2(oneLine),
       {"info", "--columns", "1,0"}, 0, "pairs: 100,000\n", ""},
      {"1,600 identifiers and no pair", "ids.kvtml",
       "<kvtml version=\"2.0\"><identifiers>" + identifiers + "</identifiers><entries>" + lonely +
           "</entries></kvtml>",
       {"info"}, 1, "no two of them hold text in one entry", ""},
  };
  for (const FaultCase& c : cases) {
    const std::string input = WorkPath(c.name);
    WriteHostFile(input, c.input);
    std::vector<std::string> args{c.args[0], input};
    const std::string output = WorkPath("FAULT.VLX");
    for (std::size_t k = 1; k < c.args.size(); ++k) args.push_back(c.args[k] == "@" ? output : c.args[k]);
    args.push_back(c.args[0] == "import" ? "--force" : "-q");
    if (c.args[0] == "info") args.pop_back();
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err.substr(0, 400);
    EXPECT_NE(run.out.find(c.outHas), std::string::npos) << c.what << "\n" << run.out.substr(0, 2000);
    if (!c.quiz.empty()) {
      EXPECT_EQ(ReadHostFile(output), c.quiz) << c.what;
    }
  }
}

// Each of '<', '&' and "[sound:" without its closing character, two
// million times: the text stands as it is.
TEST(QuizToolReaderFaults, HtmlWithoutClosingCharactersStaysLinear) {
  const std::string pieces[] = {"<a", "&amp", "[sound:x", "<!x", "a<b"};
  for (const std::string& piece : pieces) {
    const std::string html = Repeat(piece, 2000000 / piece.size() * 2);
    std::string text;
    std::size_t media = 0;
    quiztool::HtmlToText(html, text, media);
    EXPECT_EQ(text, html) << piece;
    EXPECT_EQ(media, 0u) << piece;
  }
}

// Blanks a quiz holds come back from a deck package as they were: HTML
// would run them together and drop them at the edges.
TEST(QuizToolReaderFaults, BlanksSurviveTheDeckRoundTrip) {
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      {"  two  blanks  ", "&nbsp;&nbsp;two &nbsp;blanks&nbsp;&nbsp;"},
      {"a b", "a b"},
      {" ", "&nbsp;"},
      {"x & <y>", "x &amp; &lt;y&gt;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quiztool::TextToHtml(c.text), c.html);
    std::string back;
    std::size_t media = 0;
    quiztool::HtmlToText(c.html, back, media);
    EXPECT_EQ(back, c.text);
  }
  const std::string quiz = WorkPath("BLANKS.VLX");
  WriteHostFile(quiz, QuizBytes("Blanks", {{"  two  blanks  ", " x"}, {"one", "two "}}));
  const std::string package = WorkPath("blanks.apkg");
  const auto exported = RunQuizTool({"export", quiz, "-o", package});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string back = WorkPath("BACK.VLX");
  const auto imported = RunQuizTool({"import", package, "-o", back, "-q"});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(ReadHostFile(back), ReadHostFile(quiz));
}

}  // namespace
