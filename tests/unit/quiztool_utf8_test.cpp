// The companion on UTF-8 quizzes: import choosing the encoding, and every
// command reading both encodings and writing what its input was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"

using namespace testing_support;

namespace {

// The UTF-8 byte order mark, three bytes. The expected bytes of every UTF-8 quiz here start with
// it, while those of a code page 437 quiz start straight with the description.
const std::string kMark = "\xEF\xBB\xBF";

// Only prepends the mark: the description and pairs go to QuizBytes as they stand, so callers must
// pass text that is already UTF-8. Code page 437 expectations call QuizBytes directly, with bytes
// such as \x82 for é.
std::string Utf8Quiz(const std::string& description,
                     const std::vector<std::pair<std::string, std::string>>& pairs) {
  return kMark + QuizBytes(description, pairs);
}

// German-Russian, Greek, Polish, Japanese (kana and kanji) and Vietnamese.
const char kManyScripts[] =
    "#description:Wörter und слова\n"
    "Haus\tдом\n"
    "Wasser\tвода\n"
    "Meer\tθάλασσα\n"
    "Grashalm\tźdźbło\n"
    "Katze\tねこ\n"
    "Berg\t山\n"
    "Sprache\ttiếng Việt\n";

// Runs import once for each list and compares the whole output file byte for byte, so the mark,
// the text and the choice of encoding are all checked together. Where a list has no #description
// line, the expected description is OUT, the output's name without its extension.
TEST(QuizToolUtf8, ImportChoosesTheEncoding) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> options;
    std::string bytes;
  };
  // é is C3 A9 in UTF-8 and 82 in code page 437. The curly apostrophe E2 80 99 becomes a plain one
  // only when the whole quiz fits code page 437; next to œ (C5 93), which does not, it stays
  // curly. In the NFC case e is followed by an acute (CC 81) and a dot below (CC A3): canonical
  // order puts the dot first, so it joins the e as E1 BA B9 and the acute stays separate. The ł
  // there is what makes that quiz UTF-8.
  const Case cases[] = {
      {"every script kept as it is, in a UTF-8 quiz", kManyScripts, {},
       Utf8Quiz("Wörter und слова", {{"Haus", "дом"},
                                     {"Wasser", "вода"},
                                     {"Meer", "θάλασσα"},
                                     {"Grashalm", "źdźbło"},
                                     {"Katze", "ねこ"},
                                     {"Berg", "山"},
                                     {"Sprache", "tiếng Việt"}})},
      {"what fits code page 437 is code page 437, with plain forms",
       "#description:Caf\xC3\xA9\nit\xE2\x80\x99s\tch\xC3\xA9ri\n", {},
       QuizBytes("Caf\x82", {{"it's", "ch\x82ri"}})},
      {"one character without a form makes it all UTF-8, no plain forms",
       "it\xE2\x80\x99s\tch\xC3\xA9ri\n\xC5\x93uf\tegg\n", {},
       Utf8Quiz("OUT", {{"it\xE2\x80\x99s", "ch\xC3\xA9ri"}, {"\xC5\x93uf", "egg"}})},
      {"a description without a form makes it UTF-8", "#description:Pão\nq\ta\n", {},
       Utf8Quiz("Pão", {{"q", "a"}})},
      {"decomposed text is kept in NFC", "q\te\xCC\x81\xCC\xA3\xC5\x82\n", {},
       Utf8Quiz("OUT", {{"q", "\xE1\xBA\xB9\xCC\x81\xC5\x82"}})},
      {"--quiz-encoding utf-8 for plain ASCII", "q\ta\n", {"--quiz-encoding", "utf-8"},
       Utf8Quiz("OUT", {{"q", "a"}})},
      {"255 Cyrillic characters fit a line", "q\t" + [] {
         std::string s;
         // Each of these letters takes two bytes, so the answer is 510 bytes long: it would be
         // refused if the limit of 255 counted bytes.
         for (int i = 0; i < 255; ++i) s += "я";
         return s;
       }() + "\n", {},
       Utf8Quiz("OUT", {{"q", [] {
                          std::string s;
                          for (int i = 0; i < 255; ++i) s += "я";
                          return s;
                        }()}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string list = WorkPath("list.tsv"), out = WorkPath("OUT.VLX");
    WriteHostFile(list, c.list);
    // All cases write the same OUT.VLX, so --force is needed from the second case on.
    std::vector<std::string> args{"import", list, "-o", out, "--force", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CompanionRun run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadHostFile(out), c.bytes);
  }
}

// A refused import must exit with 1, print exactly the expected messages and leave no output
// behind.
TEST(QuizToolUtf8, ImportRefusesWhatNoEncodingTakes) {
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> options;
    std::string message;  // "@" is the list's path
  };
  std::string long256;
  for (int i = 0; i < 256; ++i) long256 += "я";
  // Columns count characters from 1, with the tab as one: in "q\tдом" the q is column 1, the tab
  // column 2 and д column 3. Each character without a form gets its own message, hence three for
  // one word. FF never occurs in valid UTF-8.
  const Case cases[] = {
      {"cp437 asked for", "q\tдом\n", {"--quiz-encoding", "cp437"},
       "@:1:3: '\xD0\xB4' (U+0434) has no code page 437 form\n"
       "@:1:4: '\xD0\xBE' (U+043E) has no code page 437 form\n"
       "@:1:5: '\xD0\xBC' (U+043C) has no code page 437 form\n"},
      {"256 characters", "q\t" + long256 + "\n", {},
       "@:1:3: the answer is 256 characters long; a quiz holds at most 255\n"},
      // A named list that is not UTF-8 is said once, not at each byte.
      {"bytes that are no UTF-8 beside Cyrillic", "д\tab\xFF\n", {},
       "@: the text is not UTF-8, and which encoding it is in cannot be told; give --encoding "
       "NAME (iconv --list names those it knows)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string list = WorkPath("bad.tsv");
    WriteHostFile(list, c.list);
    std::vector<std::string> args{"import", list, "-o", WorkPath("NO.VLX")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CompanionRun run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 1);
    std::string expected = c.message;
    // Puts the list's path in for every "@", three times in the first case. Each search starts
    // again from the beginning, so the loop ends only because the path itself holds no "@".
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, list);
    EXPECT_EQ(run.err, expected);
    // The list must be the only name in the directory, so neither NO.VLX nor a partly written file
    // may remain. Every case reuses bad.tsv to keep this true across the loop.
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{"bad.tsv"});
  }
}

// Gives each test one quiz in each encoding: ru in UTF-8 with two pairs, fr in code page 437 with
// one. Tests may overwrite them, as SetUp writes them anew each time.
class Utf8Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeHostDirectory(WorkPath(""));
    WriteHostFile(ru, Utf8Quiz("Русский", {{"дом", "house"}, {"вода", "water"}}));
    // The literal is split after \x87 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ais" would be one.
    WriteHostFile(fr, QuizBytes("Fran\x87" "ais", {{"ch\x82ri", "dear"}}));
  }
  const std::string ru = WorkPath("RU.VLX"), fr = WorkPath("FR.VLX");
};

TEST_F(Utf8Commands, ReshapingKeepsTheEncodingAndMixedInputsGiveUtf8) {
  struct Case {
    std::vector<std::string> args;
    std::string bytes;
  };
  const std::string out = WorkPath("OUT.VLX");
  // Merging takes the first input's description and keeps duplicate pairs. Two code page 437
  // inputs stay in that encoding unless something needs more: a Cyrillic --description alone turns
  // the output into UTF-8, and then \x82 has to come out as é in every pair.
  const Case cases[] = {
      {{"reverse", ru, "-o", out}, Utf8Quiz("Русский", {{"house", "дом"}, {"water", "вода"}})},
      {{"shuffle", ru, "-o", out, "--seed", "3"},
       ""},  // checked below: the same pairs, in some order
      {{"merge", fr, ru, "-o", out},
       Utf8Quiz("Français", {{"chéri", "dear"}, {"дом", "house"}, {"вода", "water"}})},
      {{"merge", fr, fr, "-o", out},
       QuizBytes("Fran\x87" "ais", {{"ch\x82ri", "dear"}, {"ch\x82ri", "dear"}})},
      {{"merge", fr, fr, "-o", out, "--description", "Слова"},
       Utf8Quiz("Слова", {{"chéri", "dear"}, {"chéri", "dear"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.push_back("--force");
    const CompanionRun run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = ReadHostFile(out);
    // Empty bytes mark the shuffle case. Two pairs have just two orders, and either is accepted,
    // so the test does not depend on what seed 3 yields.
    if (c.bytes.empty()) {
      EXPECT_TRUE(bytes == Utf8Quiz("Русский", {{"дом", "house"}, {"вода", "water"}}) ||
                  bytes == Utf8Quiz("Русский", {{"вода", "water"}, {"дом", "house"}}))
          << bytes;
    } else {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST_F(Utf8Commands, ExportAndListShowTheTextAsItIs) {
  CompanionRun run = RunQuizTool({"export", ru, "--format", "tsv"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The exported text starts with the description line, without the quiz's mark.
  EXPECT_EQ(run.out, "#description:Русский\nдом\thouse\nвода\twater\n");
  run = RunQuizTool({"list", WorkPath("")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The name, number of pairs and description are matched up to the next tab, which leaves the
  // later columns open. \x87 from the code page 437 file must be shown as ç.
  EXPECT_NE(run.out.find("FR.VLX\t1\tFrançais\t"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("RU.VLX\t2\tРусский\t"), std::string::npos) << run.out;
}

TEST_F(Utf8Commands, CheckReportsBytesThatAreNoUtf8WithLineAndColumn) {
  const std::string bad = WorkPath("BAD.VLX");
  WriteHostFile(bad, kMark + "Слова\r\n2\r\nдо\xFFм\r\nhouse\r\nв\xD0\r\nwater\r\n");
  CompanionRun run = RunQuizTool({"check", bad});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            bad + ":3:3: bytes that are no UTF-8 in a UTF-8 quiz: the program shows U+FFFD for them\n" +
            bad + ":5:2: bytes that are no UTF-8 in a UTF-8 quiz: the program shows U+FFFD for them\n");
  // A valid one has nothing to report: its UTF-8 is its text.
  run = RunQuizTool({"check", ru});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Limits count characters: 41 Cyrillic letters are one too many.
  std::string d41;
  for (int i = 0; i < 41; ++i) d41 += "я";
  WriteHostFile(bad, kMark + d41 + "\r\n0\r\n");
  run = RunQuizTool({"check", bad});
  EXPECT_EQ(run.err, bad + ":1: the description is 41 characters long: the program reads only its first 40\n");
}

TEST_F(Utf8Commands, FixKeepsAUtf8QuizUtf8) {
  // The count says 5 though one pair follows, and the lines end in a bare LF. The repaired file
  // must equal what Utf8Quiz builds for that one pair, mark included.
  WriteHostFile(ru, kMark + "Русский\n5\nдом\nhouse\n");
  const CompanionRun run = RunQuizTool({"fix", ru, "--in-place"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(ru), Utf8Quiz("Русский", {{"дом", "house"}}));
}

TEST_F(Utf8Commands, MissedAndReviewMatchTheHistoryOfAUtf8Quiz) {
  MakeHostDirectory(SandboxRoot() + "/state");
  MakeHostDirectory(SandboxRoot() + "/state/veltrix");
  // History rows are matched to a quiz by this key, so it has to be made from the same path that
  // the commands are given.
  const std::string key = history::QuizKey(ru);
  // The second row has 0 where the first has 1, and "wine" was typed where "water" was right. That
  // is why only вода is expected among the missed pairs.
  WriteHostFile(history::HistoryPath(),
                "2026-12-20T10:00:00+01:00\t" + key + "\t1\t1\tдом\thouse\thouse\n"
                "2026-12-20T10:00:10+01:00\t" + key + "\t2\t0\tвода\twater\twine\n");
  const std::string out = WorkPath("MISSED.VLX");
  CompanionRun run = RunQuizTool({"missed", ru, "-o", out});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(out), Utf8Quiz("Missed: Русский", {{"вода", "water"}}));
  // A fixed --now, ten days after the answers, keeps the result independent of the clock. The
  // checks below ask for the mark and the missed pair, and leave open which other pairs are
  // included.
  run = RunQuizTool({"review", ru, "-o", WorkPath("REVIEW.VLX"), "--now", "2026-12-30T10:00"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadHostFile(WorkPath("REVIEW.VLX")).substr(0, 3), kMark);
  EXPECT_NE(ReadHostFile(WorkPath("REVIEW.VLX")).find("вода\r\nwater\r\n"), std::string::npos);
  run = RunQuizTool({"due", ru, "--now", "2026-12-30T10:00"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace

namespace {

// Pairs play cannot use whole are counted in characters in a UTF-8 quiz,
// not in the bytes each takes: 100 Cyrillic letters are 200 bytes and fit.
TEST(QuizToolUtf8, LongPairsAreCountedInCharacters) {
  std::string fits, over;
  for (int k = 0; k < 100; ++k) fits += "д";
  // One character above the 126 a typed answer can hold, but well below the 255 a quiz line can,
  // so check warns about the pair.
  for (int k = 0; k < 127; ++k) over += "д";
  const std::string quiz = WorkPath("RU.VLX");
  WriteHostFile(quiz, Utf8Quiz("Русский", {{"дом", fits}}));
  const CompanionRun checked = RunQuizTool({"check", quiz});
  EXPECT_EQ(checked.exitCode, 0);
  EXPECT_EQ(checked.err, "");
  WriteHostFile(quiz, Utf8Quiz("Русский", {{"дом", over}}));
  EXPECT_EQ(RunQuizTool({"check", quiz}).err,
            quiz + ":3: warning: the answer is 127 characters long; a typed answer holds at most "
                   "126, so this one is never judged right\n" +
                quiz + ": warning: 1 answer longer than 126 characters (never judged right)\n");
  // Import has to agree with check: the same 100 letters must bring no message, and -q alone would
  // not prove that without the exit code and the empty error output.
  const std::string list = WorkPath("ru.tsv");
  WriteHostFile(list, "дом\t" + fits + "\n");
  const CompanionRun imported = RunQuizTool({"import", list, "-o", WorkPath("RU2.VLX"), "-q"});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
}

}  // namespace
