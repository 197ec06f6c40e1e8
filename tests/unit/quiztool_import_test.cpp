// veltrix-quiz import: word lists in tsv, csv and kvtml to quiz files.
#include <gtest/gtest.h>
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "quiztool/quiz_model.h"
#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::DirectoryNames;
using testing_support::QuizBytes;
using testing_support::ReadHostFile;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

// One import that has to succeed. ExpectImports compares the quiz file and the whole of standard
// error, so a case without warnings also states that none are given.
struct ParseCase {
  std::string name;   // the input's file name (its extension picks the format)
  std::string input;
  std::vector<std::string> options;
  std::string expected;  // the quiz file
  std::string warnings = "";  // before the closing line; "@" stands for the input's path
  std::string closingNote = "";  // what the closing line says after its count
};

// ASCII text in UTF-16, little- or big-endian.
std::string Utf16(const std::string& ascii, bool bigEndian = false) {
  // Each byte becomes one 16-bit unit with a zero as its high byte, so 0xE9 comes out as U+00E9,
  // and the cases use that. No byte-order mark is added; a case that wants one puts it in front.
  std::string out;
  for (char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

// The closing line of an import of `pairs` pairs.
std::string Closing(const std::string& output, const std::string& input, long pairs,
                    const std::string& note = "") {
  // The count is worded "1 pair" but "2 pairs", and the note follows the input's name directly, so
  // it brings its own leading blank.
  return output + ": " + std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") +
         " written from " + input + note + "\n";
}

// The search goes on behind the inserted path. A path that contains "@" is therefore not replaced
// again inside itself, and the loop ends.
std::string WithPath(std::string text, const std::string& path) {
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += path.size())
    text.replace(at, 1, path);
  return text;
}

// Runs one case from list to quiz file: it writes the list, imports it to OUT.VLX, then compares
// exit code, messages and bytes. The output's name matters, since a list that gives no description
// gets "OUT" as its own.
void ExpectImports(const ParseCase& c) {
  const std::string input = WorkPath(c.name);
  const std::string output = WorkPath("OUT.VLX");
  WriteHostFile(input, c.input);
  // --force is needed because OUT.VLX from the case before is still in the directory. The case's
  // own options come last.
  std::vector<std::string> args{"import", input, "-o", output, "--force"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto run = RunQuizTool(args);
  EXPECT_EQ(run.exitCode, 0) << c.name << ": " << c.input << "\n" << run.err;
  // The count is the quiz's second line.
  const std::size_t countAt = c.expected.find("\r\n") + 2;
  const long pairs = std::stol(c.expected.substr(countAt, c.expected.find('\r', countAt) - countAt));
  // -q takes away the closing line alone; warnings are still expected with it.
  const bool quiet = std::find(args.begin(), args.end(), "-q") != args.end();
  EXPECT_EQ(run.err, WithPath(c.warnings, input) + (quiet ? "" : Closing(output, input, pairs, c.closingNote)))
      << c.name << ": " << c.input;
  EXPECT_EQ(ReadHostFile(output), c.expected) << c.name << ": " << c.input;
}

TEST(QuizToolImport, TsvLinesHeadersAndColumns) {
  // Lines that start with "#" are read as headers until the first pair, and blank lines among them
  // are passed over. Columns past the second are dropped unless --columns picks others: "3,2"
  // takes the question from column 3 and the answer from column 2. Blanks around a field are part
  // of the text and stay. Empty fields are imported with a warning that gives the line, and
  // --skip-empty removes such pairs together with their warnings.
  const ParseCase cases[] = {
      {"a.tsv", "#description:Capitals\nFrance\tParis\nJapan\tTokyo\n", {},
       QuizBytes("Capitals", {{"France", "Paris"}, {"Japan", "Tokyo"}})},
      {"crlf.tsv", "#description:Capitals\r\nFrance\tParis\r\nJapan\tTokyo\r\n", {},
       QuizBytes("Capitals", {{"France", "Paris"}, {"Japan", "Tokyo"}})},
      {"bom.tsv", "\xEF\xBB\xBF#description:B\nx\ty", {},  // no line end at the end
       QuizBytes("B", {{"x", "y"}})},
      {"header.txt", "# made by another trainer\n#description:Words\n\n#x\nhund\tdog\n\n", {},
       QuizBytes("Words", {{"hund", "dog"}})},
      {"later.tsv", "a\tb\n#not a header\tany more\n", {},  // '#' only counts at the top
       QuizBytes("OUT", {{"a", "b"}, {"#not a header", "any more"}})},
      {"extra.tsv", "q\ta\tignored\tcolumns\n", {}, QuizBytes("OUT", {{"q", "a"}})},
      {"cols.tsv", "1\tfirst\tpremier\n2\tsecond\tdeuxieme\n", {"--columns", "3,2"},
       QuizBytes("OUT", {{"premier", "first"}, {"deuxieme", "second"}})},
      {"empty.tsv", "\tonly an answer\nonly a question\t\n", {},
       QuizBytes("OUT", {{"", "only an answer"}, {"only a question", ""}}),
       "@:1: warning: an empty question (--skip-empty leaves such pairs out)\n"
       "@:2: warning: an empty answer (--skip-empty leaves such pairs out)\n",
       " (1 with an empty answer, which Enter on nothing answers right)"},
      {"skip.tsv", "\tonly an answer\nq\ta\nonly a question\t\n", {"--skip-empty", "-q"},
       QuizBytes("OUT", {{"q", "a"}})},
      {"blanks.tsv", "  padded  \t kept \n", {}, QuizBytes("OUT", {{"  padded  ", " kept "}})},
      {"given.tsv", "#description:From the file\na\tb\n", {"--description", "From the option"},
       QuizBytes("From the option", {{"a", "b"}})},
      {"weird.list", "a\tb\n", {"--format", "tsv"}, QuizBytes("OUT", {{"a", "b"}})},
  };
  // Without a description the quiz is named after the output, OUT.VLX.
  for (const ParseCase& c : cases) ExpectImports(c);
}

TEST(QuizToolImport, CsvQuotingAndHeader) {
  // A quote opens a quoted field only at the field's start; in 5" disk it is an ordinary
  // character. Inside quotes the separator is text and two quotes make one. Empty lines give no
  // pair and no warning. A first row such as "question,answer" is just warned about and still
  // imported, because it might be a real pair; --header is what drops it.
  const ParseCase cases[] = {
      {"a.csv", "France,Paris\r\nJapan,Tokyo\r\n", {},
       QuizBytes("OUT", {{"France", "Paris"}, {"Japan", "Tokyo"}})},
      {"lf.csv", "France,Paris\nJapan,Tokyo", {},
       QuizBytes("OUT", {{"France", "Paris"}, {"Japan", "Tokyo"}})},
      {"quoted.csv", "\"Paris, France\",\"the \"\"City of Light\"\"\"\n\"\",\"\"\"\"\n", {},
       QuizBytes("OUT", {{"Paris, France", "the \"City of Light\""}, {"", "\""}}),
       "@:2: warning: an empty question (--skip-empty leaves such pairs out)\n"},
      {"header.csv", "question,answer\nq,a\n", {"--header"}, QuizBytes("OUT", {{"q", "a"}})},
      {"noheader.csv", "question,answer\nq,a\n", {},
       QuizBytes("OUT", {{"question", "answer"}, {"q", "a"}}),
       "@:1: warning: the first row looks like a header (question, answer); it is imported as "
       "a pair (--header skips it)\n"},
      {"cols.csv", "x,\"q, with comma\",a\n", {"--columns", "2,3"},
       QuizBytes("OUT", {{"q, with comma", "a"}})},
      {"blank.csv", "\xEF\xBB\xBFq,a\n\n\nr,b,\n", {}, QuizBytes("OUT", {{"q", "a"}, {"r", "b"}})},
      {"stray.csv", "5\" disk,5 inch disk\n", {}, QuizBytes("OUT", {{"5\" disk", "5 inch disk"}})},
      // A line break in a column that is not taken does no harm.
      {"ignored.csv", "a,\"two\r\nlines, \"\"quoted\"\"\",b\r\nc,,d\r\n", {"--columns", "1,3"},
       QuizBytes("OUT", {{"a", "b"}, {"c", "d"}})},
  };
  for (const ParseCase& c : cases) ExpectImports(c);
}

TEST(QuizToolImport, TextGoesToCodePage437ComposedOrReplaced) {
  // A letter followed by a combining accent is joined before the lookup: e and U+0301 become the
  // single byte 0x82, the same as a ready-made é. --replace acts on single characters that have no
  // code page form, so in the third list the ó survives as 0xA2 between two question marks.
  // Box-drawing characters and π have bytes of their own and need no replacement.
  const ParseCase cases[] = {
      {"de.tsv", "#description:Deutsch \xC3\xBC" "ben\nStra\xC3\x9F" "e\tstreet\n", {},
       QuizBytes("Deutsch \x81" "ben", {{"Stra\xE1" "e", "street"}})},
      {"nfd.tsv", "cafe\xCC\x81\tcoffee\nn\xCC\x83\tenye\n", {},
       QuizBytes("OUT", {{"caf\x82", "coffee"}, {"\xA4", "enye"}})},
      {"pl.tsv", "dzie\xC5\x84 dobry\tgood day\n\xC5\x81\xC3\xB3" "d\xC5\xBA\tboat\n",
       {"--replace", "?"}, QuizBytes("OUT", {{"dzie? dobry", "good day"}, {"?\xA2" "d?", "boat"}})},
      {"box.tsv", "\xE2\x96\x88\xE2\x95\x90\t\xCF\x80\n", {}, QuizBytes("OUT", {{"\xDB\xCD", "\xE3"}})},
  };
  for (const ParseCase& c : cases) ExpectImports(c);
}

// Every problem is reported, the exit code says what kind, and nothing is
// written: not the output, not a sibling.
struct ErrorCase {
  // The name is also what the directory must hold afterwards, alone, which is how the tests prove
  // that no output or temporary file was left.
  std::string name;
  std::string input;
  std::vector<std::string> options;
  // 1 when the list itself cannot be imported, 2 when the command line is wrong or incomplete,
  // such as an unknown encoding or a name that shows no format.
  int exitCode;
  std::string messages;  // "@" stands for the input's path
};

TEST(QuizToolImport, SeparatorsAndEncodings) {
  // The separator is the candidate found most often in the first line: "a;b;c,d" has two
  // semicolons against one comma, so ";" is taken and the comma goes into a warning. "a;b,c" is a
  // tie and goes to the comma. A separator named by option is taken without a warning. The
  // backslash in "\\t" is doubled for C++; the program receives the two characters \t. A lone CR
  // ends a line in the Mac lists, but inside quotes it becomes a blank.
  const ParseCase cases[] = {
      // A spreadsheet of a German, French or Dutch locale: the separator
      // is found, and said only where the line holds another one too.
      {"de.csv", "Hund;dog\r\n\"Katze; klein\";\"kitten\"\r\n", {},
       QuizBytes("OUT", {{"Hund", "dog"}, {"Katze; klein", "kitten"}})},
      {"tabs.csv", "Hund\tdog\n", {}, QuizBytes("OUT", {{"Hund", "dog"}})},
      {"both.csv", "a;b;c,d\n", {}, QuizBytes("OUT", {{"a", "b"}}),
       "@:1: warning: the fields are taken as separated by ';'; this first line holds ',' too "
       "(--separator , takes that one)\n"},
      {"tie.csv", "a;b,c\n", {}, QuizBytes("OUT", {{"a;b", "c"}}),  // a comma where they tie
       "@:1: warning: the fields are taken as separated by ','; this first line holds ';' too "
       "(--separator ; takes that one)\n"},
      {"given.csv", "a;b,c\n", {"--separator", ";"}, QuizBytes("OUT", {{"a", "b,c"}})},
      {"tab.csv", "a\tb\n", {"--separator", "\\t"}, QuizBytes("OUT", {{"a", "b"}})},
      {"pipe.tsv", "a|b|c\n", {"--separator", "|", "--columns", "3,1"}, QuizBytes("OUT", {{"c", "a"}})},
      // tsv honours --header.
      {"head.tsv", "#description:D\nWort\tword\nHund\tdog\n", {"--header"}, QuizBytes("D", {{"Hund", "dog"}})},
      {"guess.tsv", "German\tEnglish\nHund\tdog\n", {},
       QuizBytes("OUT", {{"German", "English"}, {"Hund", "dog"}}),
       "@:1: warning: the first row looks like a header (German, English); it is imported as a "
       "pair (--header skips it)\n"},
      {"nouns.tsv", "Hund\tDog\nKatze\tCat\n", {}, QuizBytes("OUT", {{"Hund", "Dog"}, {"Katze", "Cat"}})},
      // Encodings by name, and UTF-16 by its byte-order mark.
      {"cp1252.csv", "Stra\xDF" "e;street\n\x93" "gut\x94;\x85" "good\n", {"--encoding", "windows-1252"},
       QuizBytes("OUT", {{"Stra\xE1" "e", "street"}, {"\"gut\"", "...good"}}),
       "@: warning: 3 typographic characters (curly quotes, dashes, ..., blanks, "
                   "bullets) taken in plain form (--strict makes them errors)\n"},
      {"latin9.tsv", "caf\xE9\tcoffee\n", {"--encoding", "ISO-8859-15"}, QuizBytes("OUT", {{"caf\x82", "coffee"}})},
      {"le.tsv", "\xFF\xFE" + Utf16("q\t\xE9\r\n"), {}, QuizBytes("OUT", {{"q", "\x82"}})},
      {"be.tsv", "\xFE\xFF" + Utf16("#description:D\nq\ta", true), {}, QuizBytes("D", {{"q", "a"}})},
      {"named.tsv", Utf16("q\ta"), {"--encoding", "utf-16le"}, QuizBytes("OUT", {{"q", "a"}})},
      {"utf8.tsv", "caf\xC3\xA9\tx\n", {"--encoding", "UTF-8"}, QuizBytes("OUT", {{"caf\x82", "x"}})},
      // UTF-16 without a byte-order mark is known by its NULs.
      {"nobom.tsv", Utf16("q\t\xE9\r\nr\ts\r\n"), {}, QuizBytes("OUT", {{"q", "\x82"}, {"r", "s"}}),
       "@: warning: no byte-order mark, but its bytes show UTF-16; read as UTF-16LE (--encoding "
       "says otherwise)\n"},
      {"nobom.csv", Utf16("q,a\n", true), {}, QuizBytes("OUT", {{"q", "a"}}),
       "@: warning: no byte-order mark, but its bytes show UTF-16; read as UTF-16BE (--encoding "
       "says otherwise)\n"},
      // Old Mac line ends: a CR alone.
      {"mac.tsv", "q\ta\rr\ts\r", {}, QuizBytes("OUT", {{"q", "a"}, {"r", "s"}})},
      {"mac.csv", "caf\x8E;coffee\r\"two\rlines\";x\r", {"--encoding", "MACINTOSH"},
       QuizBytes("OUT", {{"caf\x82", "coffee"}, {"two lines", "x"}}),
       "@: warning: 1 question or answer held line breaks, each now a blank (a quiz holds each "
       "question and answer on one line)\n"},
  };
  for (const ParseCase& c : cases) ExpectImports(c);
}

TEST(QuizToolImport, TypographicPunctuationComesInPlain) {
  // Each mapping on its own, then all of them in one field.
  const struct {
    // The mark as UTF-8. Most take three bytes, the no-break space two, yet each counts as one
    // character in the warning.
    const char* text;
    // What the quiz holds instead. It can be longer than the mark: the ellipsis becomes three
    // dots.
    const char* plain;
  } marks[] = {
      {"\xE2\x80\x99", "'"},   {"\xE2\x80\x98", "'"},   {"\xE2\x80\x9A", "'"},
      {"\xE2\x80\xB2", "'"},   {"\xE2\x80\x9C", "\""},  {"\xE2\x80\x9D", "\""},
      {"\xE2\x80\x9E", "\""},  {"\xE2\x80\xB3", "\""},  {"\xE2\x80\xA6", "..."},
      {"\xE2\x80\x93", "-"},   {"\xE2\x80\x94", "-"},   {"\xE2\x80\x92", "-"},
      {"\xE2\x88\x92", "-"},   {"\xC2\xA0", " "},       {"\xE2\x80\x89", " "},
      {"\xE2\x80\xAF", " "},   {"\xE3\x80\x80", " "},   {"\xE2\x80\xA2", "*"},
  };
  // The singular form of the warning, for exactly one mark. The last import of this test holds
  // five and needs the plural.
  const std::string one =
      "@: warning: 1 typographic character (curly quotes, dashes, ..., blanks, bullets) taken "
      "in plain form (--strict makes them errors)\n";
  // The mark stands between two letters, so a kind of blank that was dropped would show as "ab" in
  // place of "a b".
  for (const auto& m : marks)
    ExpectImports({"t.tsv", std::string("a") + m.text + "b\tx\n", {},
                   QuizBytes("OUT", {{std::string("a") + m.plain + "b", "x"}}), one});
  // Counts over description, question and answer together: the dash, the apostrophe, two quotes
  // and the ellipsis make 5. The accented letters have code page forms of their own and are not
  // counted.
  ExpectImports({"mix.tsv",
                 "#description:Caf\xC3\xA9 \xE2\x80\x93 Bar\n"
                 "it\xE2\x80\x99s \xC3\xA9t\xC3\xA9\t\xE2\x80\x9Cyes\xE2\x80\x9D\xE2\x80\xA6\n",
                 {}, QuizBytes("Caf\x82 - Bar", {{"it's \x82t\x82", "\"yes\"..."}}),
                 "@: warning: 5 typographic characters (curly quotes, dashes, ..., blanks, "
                 "bullets) taken in plain form (--strict makes them errors)\n"});
}

TEST(QuizToolImport, EncodingsSeparatorsAndEmptyListsReportTheirProblems) {
  // Positions are line and column, counted in characters of the list as it stands. In the first
  // case the apostrophe is column 3 and the letter after the TAB is 6, although the apostrophe
  // takes three bytes. A mark turned into several or other characters does not shift what follows
  // it. The odd UTF-16 list is built with an explicit length of 9, because its zero bytes would
  // end a plain literal: a mark of 2 bytes, three whole units, and one byte left over, reported as
  // column 4.
  const ErrorCase cases[] = {
      // After a typographic character a column still names the character.
      {"strict.tsv", "it\xE2\x80\x99s\t\xC5\x82\xE2\x80\x94\xC5\x82\n", {"--strict", "--quiz-encoding", "cp437"}, 1,
       "@:1:3: '\xE2\x80\x99' (U+2019) has no code page 437 form\n"
       "@:1:6: '\xC5\x82' (U+0142) has no code page 437 form\n"
       "@:1:7: '\xE2\x80\x94' (U+2014) has no code page 437 form\n"
       "@:1:8: '\xC5\x82' (U+0142) has no code page 437 form\n"},
      {"after.tsv", "a\xE2\x80\x94\xC5\x82\tx\n", {"--quiz-encoding", "cp437"}, 1,
       "@:1:3: '\xC5\x82' (U+0142) has no code page 437 form\n"
       "@: warning: 1 typographic character (curly quotes, dashes, ..., blanks, bullets) taken "
       "in plain form (--strict makes them errors)\n"},
      {"bad1252.tsv", "ok\tfine\nab\tc\x81" "d\n", {"--encoding", "windows-1252"}, 1,
       "@:2:5: byte 0x81 is not windows-1252 text (give --encoding with the list's own)\n"},
      {"odd.tsv", std::string("\xFF\xFEq\0\t\0a\0b", 9), {}, 1,
       "@:1:4: the list ends inside a character of UTF-16\n"},
      {"enc.tsv", "q\ta\n", {"--encoding", "no-such-code"}, 2,
       "--encoding: iconv knows no encoding no-such-code (iconv --list names those it knows)\n"},
      {"enc.kvtml", "<kvtml/>", {"--encoding", "latin1"}, 2,
       "--encoding: only tsv and csv lists take it; an XML document names its own encoding\n"},
      {"sep.csv", "q,a\n", {"--separator", "ab"}, 2,
       "--separator: give one printable character other than '\"', or \\t for TAB, e.g. "
       "--separator ';'\n"},
      {"empty.tsv", "", {}, 1, "@: nothing to import: the list holds no pair; no quiz was written\n"},
      {"none.tsv", "#description:Nothing yet\n\n", {}, 1,
       "@: nothing to import: the list holds no pair; no quiz was written\n"},
      {"head.csv", "question,answer\r\n", {"--header"}, 1,
       "@: nothing to import: only a header row was found; no quiz was written\n"},
      {"head.tsv", "Front\tBack\n", {"--header"}, 1,
       "@: nothing to import: only a header row was found; no quiz was written\n"},
      {"blank.tsv", "\ta\nb\t\n", {"--skip-empty"}, 1,
       "@: nothing to import: every pair has an empty question or answer, and --skip-empty "
       "leaves them out; no quiz was written\n"},
  };
  for (const ErrorCase& c : cases) {
    const std::string input = WorkPath(c.name);
    const std::string output = WorkPath("OUT.VLX");
    WriteHostFile(input, c.input);
    // No --force here, unlike in ExpectImports: a failed import must leave no OUT.VLX, so there is
    // never one to replace.
    std::vector<std::string> args{"import", input, "-o", output};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.err, WithPath(c.messages, input)) << c.name;
    // The input must be the one name in the directory. That covers the output and also a temporary
    // file that a broken-off write might leave.
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{c.name}) << c.name;
    // Removed so that the next case starts with an empty directory; otherwise its listing would
    // hold two names.
    std::remove(input.c_str());
  }
  // The format is normally read from the file's ending, which standard input lacks. Asking for
  // --format is a matter of usage, hence exit code 2.
  const auto unnamed = RunQuizTool({"import", "-", "-o", WorkPath("OUT.VLX")});
  EXPECT_EQ(unnamed.exitCode, 2);
  EXPECT_EQ(unnamed.err, "-: standard input has no name to tell the format from; give --format "
                         "tsv, csv, kvtml or apkg\n");
}

// "-" is standard input for import and standard output for export.
TEST(QuizToolImport, DashIsStandardInputAndOutput) {
  const std::string list = WorkPath("piped.tsv");
  WriteHostFile(list, "q\ta\nStra\xC3\x9F" "e\tstreet\n");
  // Keeps a second descriptor for the real standard input, so that it can be put back after the
  // run.
  const int saved = dup(0);
  const int fd = open(list.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Descriptor 0 now reads from the list. It is a descriptor of its own, so closing the first one
  // does not end it.
  dup2(fd, 0);
  close(fd);
  const std::string quiz = WorkPath("PIPED.VLX");
  const auto in = RunQuizTool({"import", "-", "--format", "tsv", "-o", quiz});
  // Put back before anything is checked, so the rest of the test and later tests have their usual
  // standard input again.
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(in.exitCode, 0) << in.err;
  EXPECT_EQ(in.err, quiz + ": 2 pairs written from standard input\n");
  // The quiz takes its description from the output's name, as standard input has none to give.
  EXPECT_EQ(ReadHostFile(quiz), QuizBytes("PIPED", {{"q", "a"}, {"Stra\xE1" "e", "street"}}));

  // The way back: the code page byte 0xE1 is written as the two UTF-8 bytes of ß, the rows end in
  // CR LF, and a field that needs no quotes gets none. The closing line of other commands must not
  // mix into this output.
  const auto out = RunQuizTool({"export", quiz, "-o", "-", "--format", "csv"});
  EXPECT_EQ(out.exitCode, 0) << out.err;
  EXPECT_EQ(out.out, "q,a\r\nStra\xC3\x9F" "e,street\r\n");
}

TEST(QuizToolImport, HtmlBecomesPlainText) {
  // Line breaks and block tags part words and become a blank, while inline tags vanish: the span
  // gives "xyz". Runs of blanks shrink to one and those at the ends go. Comments and the content
  // of a style element are dropped with their tags. Entities that name no character stay as
  // written: an unknown name, the surrogate U+D800, and 1114112, which is one past the last
  // Unicode code point.
  const struct {
    const char* html;
    std::string text;  // code page 437
  } cases[] = {
      {"over<br>above", "over above"},
      {"over<br/>above<BR >again", "over above again"},
      {"<div>die Stra&szlig;e</div>", "die Stra\xE1" "e"},
      {"big&nbsp;/ tall", "big / tall"},
      {"<b>sch\xC3\xB6n</b>", "sch\x94n"},
      {"bread &amp; butter", "bread & butter"},
      {"&lt;roh&gt; &quot;x&quot; &#39;y&apos; &#x41;&#66;", "<roh> \"x\" 'y' AB"},
      {"  a  <p>b</p>   c ", "a b c"},
      {"<ul><li>one</li><li>two</li></ul>", "one two"},
      {"x<span style=\"color:red\">y</span>z", "xyz"},
      {"a < b & c", "a < b & c"},
      {"&unknown; &#xD800; &#1114112;", "&unknown; &#xD800; &#1114112;"},
      {"x<!-- a note -->y", "xy"},
      {"<style>b{}</style>text", "text"},
      {"&eacute;t&Eacute;", "\x82t\x90"},
  };
  for (const auto& c : cases) {
    // Each text goes through both readers, first as a TSV field, then as a quoted CSV field, and
    // must give the same answer.
    ExpectImports({"h.tsv", std::string("q\t") + c.html + "\n", {"--html"},
                   QuizBytes("OUT", {{"q", c.text}})});
    std::string quoted;
    // A quoted CSV field needs each of its own quotes doubled, so style="color:red" becomes
    // style=""color:red"". Left single, the first of them would end the field.
    for (const char* p = c.html; *p; ++p) quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    ExpectImports({"h.csv", "q,\"" + quoted + "\"\n", {"--html"}, QuizBytes("OUT", {{"q", c.text}})});
  }
  // In HTML a line break inside a quoted field is a blank.
  ExpectImports({"lines.csv", "q,\"<div>one</div>\r\n<div>\"\"two\"\"</div>\"\r\nr,s\r\n", {"--html"},
                 QuizBytes("OUT", {{"q", "one \"two\""}, {"r", "s"}})});
  // Without --html, HTML is text like any other, said once; a list that
  // says it holds none (#html:false), and text that only looks a little
  // like it, are taken without a word.
  const std::string htmlLike = "@: warning: 2 fields hold HTML tags or entities (<b>, &amp; ...), "
                               "taken as they stand (--html makes them plain text)\n";
  // One tag in the question and one entity in the answer make the two fields that the warning
  // counts. The next list reaches the same number with one field in each of two rows, so fields
  // are counted and not rows.
  ExpectImports({"plain.tsv", "<b>q</b>\ta&amp;b\n", {}, QuizBytes("OUT", {{"<b>q</b>", "a&amp;b"}}),
                 htmlLike});
  ExpectImports({"plain.csv", "q<br/>,a\nx,&eacute;\n", {}, QuizBytes("OUT", {{"q<br/>", "a"}, {"x", "&eacute;"}}),
                 htmlLike});
  ExpectImports({"said.txt", "#html:false\n<b>q</b>\ta\n", {}, QuizBytes("OUT", {{"<b>q</b>", "a"}})});
  ExpectImports({"maths.tsv", "a < b & c\tx<y, R&D;\n", {}, QuizBytes("OUT", {{"a < b & c", "x<y, R&D;"}})});
  // Two media references are removed, the sound and the image, and the words around them stay. The
  // ellipsis entity is decoded first and then treated like a typed ellipsis, so it adds to the
  // second warning.
  ExpectImports({"media.tsv", "[sound:hund.mp3]Hund<img src=\"dog.jpg\">\tdog&hellip;\n", {"--html"},
                 QuizBytes("OUT", {{"Hund", "dog..."}}),
                 "@: warning: 2 media references ([sound:...], <img ...>) left out; a quiz holds "
                 "text only\n"
                 "@: warning: 1 typographic character (curly quotes, dashes, ..., blanks, "
                 "bullets) taken in plain form (--strict makes them errors)\n"});
}

// The header lines of a flash-card program's text export.
TEST(QuizToolImport, TextExportHeaderLines) {
  // Header lines can set what options set elsewhere: the separator, HTML handling, and columns
  // that hold no text to learn. With columns 1 to 3 named as guid, notetype and deck, the question
  // and answer are the next two, "le chat" and "the cat". Options win over the headers: --columns
  // 3,1 takes even the tags column, and --separator replaces the one named. A cloze row hides one
  // number at a time and shows the others filled in; a hint such as "country" stands in the gap,
  // and two gaps with one number share an answer, "Bern, Genf".
  const ParseCase cases[] = {
      {"tab.txt", "#separator:tab\n#html:true\n#tags column:3\n<b>sch\xC3\xB6n</b>\tbeautiful\tadj\n"
                  "bread &amp; butter\tBrot<br>und Butter\t\n", {},
       QuizBytes("OUT", {{"sch\x94n", "beautiful"}, {"bread & butter", "Brot und Butter"}})},
      {"comma.txt", "#separator:Comma\n#html:false\n\"a, b\",<b>c</b>\n\"say \"\"hi\"\"\",x\n", {},
       QuizBytes("OUT", {{"a, b", "<b>c</b>"}, {"say \"hi\"", "x"}})},
      {"semi.txt", "#separator:Semicolon\n#columns:Front;Back\nq;a\n", {}, QuizBytes("OUT", {{"q", "a"}})},
      // Cloze rows give a pair per deletion number, whatever their second
      // column holds; --cards first takes the first deletion alone.
      {"cloze.txt", "#separator:tab\n#html:true\n#notetype column:3\n"
                    "{{c1::Paris}} is in <b>{{c2::France::country}}</b>\tan extra\tCloze\nHund\tdog\tBasic\n",
       {}, QuizBytes("OUT", {{"[...] is in France", "Paris"}, {"Paris is in [country]", "France"},
                              {"Hund", "dog"}})},
      {"cloze.txt", "#separator:tab\n{{c1::Paris}} is in {{c2::France}}\t\n", {"--cards", "first"},
       QuizBytes("OUT", {{"[...] is in France", "Paris"}})},
      {"cloze.csv", "\"{{c1::Bern}}, {{c1::Genf}}\",x\n", {}, QuizBytes("OUT", {{"[...], [...]", "Bern, Genf"}})},
      {"pipe.txt", "#separator:Pipe\nq|a\n", {}, QuizBytes("OUT", {{"q", "a"}})},
      {"space.txt", "#separator:Space\nq a\n", {}, QuizBytes("OUT", {{"q", "a"}})},
      {"colon.txt", "#separator:Colon\nq:a\n", {}, QuizBytes("OUT", {{"q", "a"}})},
      {"char.txt", "#separator:/\nq/a\n", {}, QuizBytes("OUT", {{"q", "a"}})},
      {"named.txt", "#separator:tab\n#guid column:1\n#notetype column:2\n#deck column:3\n"
                    "Ab12\tBasic\tFrench\tle chat\tthe cat\ttag\n", {},
       QuizBytes("OUT", {{"le chat", "the cat"}})},
      {"tagsfirst.txt", "#separator:tab\n#tags column:1\nverb\taller\tto go\n", {},
       QuizBytes("OUT", {{"aller", "to go"}})},
      {"given.txt", "#separator:tab\n#tags column:1\nverb\taller\tto go\n", {"--columns", "3,1"},
       QuizBytes("OUT", {{"to go", "verb"}})},
      {"unknown.txt", "#separator:tab\n#crowd:yes\n# a comment: kept quiet\nq\ta\n", {},
       QuizBytes("OUT", {{"q", "a"}}),
       "@:2: warning: #crowd: is no header line this reader knows; it is skipped\n"},
      {"over.txt", "#separator:Comma\nq;a\n", {"--separator", ";"}, QuizBytes("OUT", {{"q", "a"}})},
  };
  for (const ParseCase& c : cases) ExpectImports(c);
  // The cases below check that the directory holds nothing but their own input, so the lists and
  // the quiz of the cases above have to go first.
  for (const std::string& name : DirectoryNames(WorkPath(""))) std::remove(WorkPath(name).c_str());

  const ErrorCase errors[] = {
      {"sep.txt", "#separator:Nope\nq\ta\n", {}, 1,
       "@:1: #separator: names no separator (Tab, Comma, Semicolon, Pipe, Space, Colon or one "
       "character)\n"},
      {"html.txt", "#html:maybe\nq\ta\n", {}, 1, "@:1: #html: is true or false\n"},
      {"tags.txt", "#tags column:x\nq\ta\n", {}, 1, "@:1: #tags column: gives a column number from 1\n"},
      {"open.txt", "#separator:Comma\n\"a,b\n", {}, 1,
       "@:2:1: this quoted field does not end on its line (no closing '\"')\n"},
  };
  for (const ErrorCase& c : errors) {
    const std::string input = WorkPath(c.name);
    WriteHostFile(input, c.input);
    // These cases give no options, so none are added to the command.
    const auto run = RunQuizTool({"import", input, "-o", WorkPath("OUT.VLX")});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.err, WithPath(c.messages, input)) << c.name;
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{c.name}) << c.name;
    std::remove(input.c_str());
  }
}

TEST(QuizToolImport, LongDescriptionIsCutWithAWarning) {
  const std::string input = WorkPath("long.tsv");
  // "#description:" takes 13 columns, so the text it gives starts at column 14, the place the
  // warning names.
  WriteHostFile(input, "#description:" + std::string(45, 'd') + "\nq\ta\n");
  const auto run = RunQuizTool({"import", input, "-o", WorkPath("LONG.VLX"), "-q"});
  EXPECT_EQ(run.exitCode, 0);
  // The warning is there in spite of -q and the exit code stays 0: the quiz is written, with the
  // first 40 of the 45 letters.
  EXPECT_EQ(run.err, input + ":1:14: warning: the description is 45 characters long; it is cut "
                             "to its first 40, as the program keeps it\n");
  EXPECT_EQ(ReadHostFile(WorkPath("LONG.VLX")), QuizBytes(std::string(40, 'd'), {{"q", "a"}}));
}

TEST(QuizToolImport, NamesTheProgramDoesNotListAsTheyAreAreWarnedAbout) {
  const std::string input = WorkPath("w.tsv");
  WriteHostFile(input, "q\tabc\n");
  // The warning concerns the file's name, not its content, and does not stop the import. An alias
  // keeps six characters of the name before "~1": french-verbs becomes FRENCH~1. The ß counts as
  // one of the six, because names are measured in the code page and not in UTF-8 bytes.
  const struct {
    std::string output;
    std::string warning;
    std::string beside;  // a file already in the directory
  } cases[] = {
      {"FRENCH03.VLX", "", ""},
      {"french03.vlx", "", ""},
      {"Fran\xC3\xA7" "ais.vlx", "", ""},  // 8.3 in the code page
      {"french-verbs.VLX", "not an 8.3 name: the program will list it by its alias, FRENCH~1.VLX", ""},
      {"Stra\xC3\x9F" "en-Namen.VLX",
       "not an 8.3 name: the program will list it by its alias, STRA\xC3\x9F" "E~1.VLX", ""},
      // An upper-case file of the same name is listed under it first.
      {"words.vlx", "not an 8.3 name: the program will list it by its alias, WORDS~1.VLX", "WORDS.VLX"},
      {"WORDS.QUIZ", "the program lists only files whose names end in .VLX", ""},
  };
  int k = 0;
  for (const auto& c : cases) {
    // Each case has a directory of its own, because the alias depends on what else is there; names
    // left by other cases would change it.
    const std::string directory = WorkPath("d" + std::to_string(++k));
    testing_support::MakeHostDirectory(directory);
    // Writes a quiz of no pairs, since it is the neighbour's name that matters: WORDS.VLX makes
    // words.vlx the second of two names that differ just in case.
    if (!c.beside.empty()) WriteHostFile(directory + "/" + c.beside, "x\r\n0\r\n");
    const std::string output = directory + "/" + c.output;
    // The fixed description keeps the expected bytes the same for each name, as the quiz would
    // otherwise be named after its file. -q leaves the warning as the one thing on standard error.
    const auto run = RunQuizTool({"import", input, "-o", output, "--description", "D", "-q"});
    EXPECT_EQ(run.exitCode, 0) << c.output;
    EXPECT_EQ(run.err, c.warning.empty() ? "" : output + ": warning: " + c.warning + "\n")
        << c.output;
    EXPECT_EQ(ReadHostFile(output), QuizBytes("D", {{"q", "abc"}})) << c.output;
  }
}

TEST(QuizToolImport, ProblemsAreReportedAndNothingIsWritten) {
  // Cases about characters without a code page form ask for cp437 by option, because text beyond
  // it can otherwise be written as a UTF-8 quiz. Lengths are those of the quiz's bytes: the é in
  // the long answer is two bytes in the list and one in the quiz, so 200 + 1 + 55 gives 256, one
  // too many. Columns are those of the list: doubled quotes count as two, a byte-order mark as
  // none. In the last case 3 letters and 3001 line breaks, each now a blank, make 3004.
  const ErrorCase cases[] = {
      {"pl.tsv", "dzie\xC5\x84\tday\nok\tfine\n\xC5\x81\xC3\xB3" "d\xC5\xBA\tboat\n", {"--quiz-encoding", "cp437"}, 1,
       "@:1:5: '\xC5\x84' (U+0144) has no code page 437 form\n"
       "@:3:1: '\xC5\x81' (U+0141) has no code page 437 form\n"
       "@:3:4: '\xC5\xBA' (U+017A) has no code page 437 form\n"},
      {"mark.tsv", "q\tx\xCC\x81\n", {"--quiz-encoding", "cp437"}, 1, "@:1:4: '\xCC\x81' (U+0301) has no code page 437 form\n"},
      {"bom.tsv", "\xEF\xBB\xBFq\t\xE2\x82\xAC\n", {"--quiz-encoding", "cp437"}, 1,  // the mark is not counted
       "@:1:3: '\xE2\x82\xAC' (U+20AC) has no code page 437 form\n"},
      // A list that is not UTF-8 is said once, with the encoding it most
      // likely is in; the line-by-line message is left for standard input.
      {"latin1.tsv", "caf\xE9\tcoffee\n\xE9t\xE9\tsummer\nfran\xE7" "ais\tFrench\nna\xEFve\tnaive\n",
       {"--replace", "?"}, 1,
       "@: the text is not UTF-8; it is most likely ISO-8859-1: give --encoding ISO-8859-1\n"},
      {"cp1252.tsv", "Stra\xDF" "e\tstreet\nM\xE4" "dchen\tgirl\n\x84gut\x93\tgood\nK\xF6nig\tking\n"
                     "T\xFCr\tdoor\nCaf\xE9\tcoffee\n", {}, 1,
       "@: the text is not UTF-8; it is most likely WINDOWS-1252: give --encoding WINDOWS-1252\n"},
      {"desc.tsv", "#description:\xC5\x81\x64\x7A\n", {"--quiz-encoding", "cp437"}, 1,
       "@:1:14: '\xC5\x81' (U+0141) has no code page 437 form\n"},
      {"nocol.tsv", "a\tb\nno tab here\nq\n", {}, 1,
       "@:2: no answer: column 2 is wanted and the line has 1 column (no TAB)\n"
       "@:3: no answer: column 2 is wanted and the line has 1 column (no TAB)\n"},
      {"cols.tsv", "a\tb\n", {"--columns", "3,1"}, 1,
       "@:1: no question: column 3 is wanted and the line has 2 columns\n"},
      {"ctrl.tsv", "a\x01" "b\tc\n", {}, 1, "@:1:2: control character U+0001 in the question\n"},
      {"cr.tsv", "a\rb\tc\n", {}, 1,
       "@:1:2: a line break in the question (a quiz holds each question and answer on one line)\n"},
      {"tab.csv", "q,\"a\tb\"\n", {}, 1, "@:1:5: a TAB in the answer\n"},
      {"quote.csv", "\"a\"\"b\"\"\xC5\x82\",x\n", {"--quiz-encoding", "cp437"}, 1,  // columns count the doubled quotes
       "@:1:8: '\xC5\x82' (U+0142) has no code page 437 form\n"},
      {"open.csv", "a,b\n\"never closed,x\n", {}, 1,
       "@:2:1: this quoted field never ends (no closing '\"')\n"},
      {"after.csv", "\"a\"b,c\n", {}, 1,
       "@:1:4: text after the closing quote of a field (a quote inside a quoted field is "
       "written twice: \"\")\n"},
      {"short.csv", "a\n", {}, 1, "@:1: no answer: field 2 is wanted and the record has 1 field\n"},
      {"long.tsv", std::string(256, 'q') + "\ta\nq\t" + std::string(200, 'a') + "\xC3\xA9" +
                       std::string(55, 'a') + "\n", {}, 1,
       "@:1:1: the question is 256 bytes long; a quiz holds at most 255\n"
       "@:2:3: the answer is 256 bytes long; a quiz holds at most 255\n"},
      {"words.doc", "q\ta\n", {}, 2,
       "@: cannot tell the format from the name; give --format tsv, csv, kvtml, apkg, ods or xlsx\n"},
      {"c.tsv", "q\ta\n", {"--columns", "0,1"}, 2,
       "--columns: give two column numbers from 1, question first, e.g. --columns 2,1\n"},
      {"r.tsv", "q\ta\n", {"--replace", "\xC3\xA9"}, 2,
       "--replace: give one printable ASCII character, e.g. --replace '?'\n"},
      {"r2.tsv", "q\ta\n", {"--replace", ""}, 2,
       "--replace: give one printable ASCII character, e.g. --replace '?'\n"},
      // A file with no line ends is no word list, and is not held whole.
      {"huge.tsv", std::string((1 << 20) + 1, 'x') + "\nq\ta\n", {}, 1,
       "@:1: a line of more than 1,048,576 bytes; this is no word list\n"},
      {"huge.csv", "\"" + std::string((1 << 20) + 1, 'x') + "\",a\nq,a\n", {}, 1,
       "@:1: a line of more than 1,048,576 bytes; this is no word list\n"},
      {"span.csv", "q,\"one\n" + std::string(3000, '\n') + "\"\nr,s\n", {}, 1,
       "@:1:4: the answer is 3004 bytes long; a quiz holds at most 255\n"
       "@: warning: 1 question or answer held line breaks, each now a blank (a quiz holds each "
       "question and answer on one line)\n"},
  };
  for (const ErrorCase& c : cases) {
    const std::string input = WorkPath(c.name);
    const std::string output = WorkPath("OUT.VLX");
    WriteHostFile(input, c.input);
    std::vector<std::string> args{"import", input, "-o", output};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Neither the options nor --force would allow a partial result: one bad line is enough for the
    // whole list to be refused, and later lines are still examined so that their problems are
    // reported in the same run.
    const auto run = RunQuizTool(args);
    std::string expected = c.messages;
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;)
      expected.replace(at, 1, input);
    // The exit code is checked per case because this table mixes both kinds, faults in the list
    // with 1 and unusable options with 2.
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.err, expected) << c.name;
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{c.name}) << c.name;
    std::remove(input.c_str());
  }
}

TEST(QuizToolImport, AQuizHoldsAtMost32767Pairs) {
  const std::string input = WorkPath("big.tsv");
  std::string words;
  // Builds exactly the largest list that fits, one pair to a line, so line numbers and pair
  // numbers agree up to 32767.
  for (int i = 1; i <= 32767; ++i) words += "q" + std::to_string(i) + "\ta\n";
  WriteHostFile(input, words);
  const auto fits = RunQuizTool({"import", input, "-o", WorkPath("FITS.VLX")});
  EXPECT_EQ(fits.exitCode, 0) << fits.err;
  // 13 bytes hold the first two lines: 6 for the name with its line end and 7 for the count with
  // its own. The rest of the file is not compared.
  EXPECT_EQ(ReadHostFile(WorkPath("FITS.VLX")).substr(0, 13), "FITS\r\n32767\r\n");

  WriteHostFile(input, words + "\none\ttoo many\nand\tanother\n");
  const auto over = RunQuizTool({"import", input, "-o", WorkPath("OVER.VLX")});
  EXPECT_EQ(over.exitCode, 1);
  EXPECT_EQ(over.err, input + ":32769: more than 32,767 pairs; a quiz holds at most 32,767\n");
  // The list is refused as a whole, not cut to the number of pairs that would fit.
  EXPECT_FALSE(testing_support::HostExists(WorkPath("OVER.VLX")));
}

TEST(QuizToolImport, AnExistingFileIsReplacedOnlyWithForce) {
  const std::string input = WorkPath("w.tsv");
  const std::string output = WorkPath("W.VLX");
  WriteHostFile(input, "new\tpair\n");
  WriteHostFile(output, "old quiz\r\n0\r\n");
  const auto refused = RunQuizTool({"import", input, "-o", output});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, output + ": the file exists (--force replaces it)\n");
  // The message alone would not prove that the old quiz survived, so its bytes are read again.
  EXPECT_EQ(ReadHostFile(output), "old quiz\r\n0\r\n");

  const auto forced = RunQuizTool({"import", input, "-o", output, "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(ReadHostFile(output), QuizBytes("W", {{"new", "pair"}}));
  // Replacing must leave the quiz and the list and nothing else, neither a temporary file nor a
  // copy of the old quiz.
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"W.VLX", "w.tsv"}));
}

TEST(QuizToolImport, MissingInputOrDirectoryIsReported) {
  const std::string input = WorkPath("w.tsv");
  // The directory is still empty here, so the input really is absent. The failure names the input
  // and not the output, which could not be written either way.
  const auto missing = RunQuizTool({"import", WorkPath("none.tsv"), "-o", WorkPath("X.VLX")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, WorkPath("none.tsv") + ": cannot read it: no such file\n");

  WriteHostFile(input, "q\ta\n");
  const std::string nowhere = WorkPath("no/such/dir/X.VLX");
  const auto noDirectory = RunQuizTool({"import", input, "-o", nowhere});
  EXPECT_EQ(noDirectory.exitCode, 1);
  EXPECT_EQ(noDirectory.err, nowhere + ": cannot write it: no such directory\n");
  // The same for every writer: the directory is what is missing.
  const std::string quiz = WorkPath("Q.VLX");
  WriteHostFile(quiz, "Q\r\n1\r\nq\r\na\r\n");
  // Both commands have their output at args[3], which the expected message starts with. Reverse
  // adds that nothing was written; export ends after the reason.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", quiz, "-o", WorkPath("no/such/dir/w.tsv")},
        std::vector<std::string>{"reverse", quiz, "-o", nowhere}}) {
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    // The tail differs by command, so it is chosen by name here and the rest of the sentence stays
    // shared.
    EXPECT_EQ(run.err, args[3] + ": cannot write it: no such directory" +
                           (args[0] == "export" ? "" : "; nothing was written") + "\n")
        << args[0];
  }

  // A read that fails (here /proc/self/mem at its start) is not the end of
  // the list.
  const auto readFails =
      RunQuizTool({"import", "/proc/self/mem", "-o", WorkPath("X.VLX"), "--format", "tsv"});
  // On Linux the start of a process's address space is not mapped, so the first read gives an
  // error and no data. Taken for an end of file, it would be reported as an empty list instead.
  EXPECT_EQ(readFails.exitCode, 1);
  EXPECT_EQ(readFails.err, "/proc/self/mem:1: cannot read it: read error\n");
  EXPECT_FALSE(testing_support::HostExists(WorkPath("X.VLX")));
  const auto exportFails = RunQuizTool({"export", "/proc/self/mem"});
  EXPECT_EQ(exportFails.exitCode, 1);
  EXPECT_EQ(exportFails.err, "/proc/self/mem: cannot read it: read error\n");
  // Standard output must stay empty, so that a program reading it does not take a failed export
  // for a short list.
  EXPECT_EQ(exportFails.out, "");

  // export reads the quiz more than once: a pipe is refused before it is
  // opened, rather than exported cut short.
  ASSERT_EQ(mkfifo(WorkPath("PIPE.VLX").c_str(), 0600), 0);
  // No process ever writes to this pipe. A plain open for reading would wait for a writer and the
  // test would hang, so reaching the checks at all shows that the kind of file is looked at first.
  // Both formats are tried, as each has to refuse it.
  for (const char* format : {"tsv", "apkg"}) {
    const auto pipe = RunQuizTool({"export", WorkPath("PIPE.VLX"), "--format", format});
    EXPECT_EQ(pipe.exitCode, 1) << format;
    EXPECT_EQ(pipe.err, WorkPath("PIPE.VLX") + ": cannot read it: not a file (a directory?)\n");
    EXPECT_EQ(pipe.out, "");
  }

  // A directory can be opened for reading on Linux, so it needs the same check as the pipe.
  // --format is given because the name has no ending to go by.
  const auto readDirectory = RunQuizTool({"import", WorkPath(""), "-o", WorkPath("X.VLX"), "--format", "tsv"});
  EXPECT_EQ(readDirectory.exitCode, 1);
  EXPECT_EQ(readDirectory.err, WorkPath("") + ": cannot read it: not a file (a directory?)\n");

  const std::string directory = WorkPath("");
  // --force allows a file to be replaced, not a directory; the refusal comes in spite of it.
  const auto aDirectory = RunQuizTool({"import", input, "-o", directory, "--force"});
  EXPECT_EQ(aDirectory.exitCode, 1);
  EXPECT_EQ(aDirectory.err,
            directory + ": not a file one can write a quiz or a list to (a directory?)\n");
}

TEST(QuizToolImport, UsageErrorsExitWith2) {
  // None of the files named here exist. That does not matter, because the command line is refused
  // before a list is opened; a missing file would give exit code 1 instead of 2.
  const std::vector<std::vector<std::string>> cases = {
      {"import"},
      {"import", "w.tsv"},
      {"import", "w.tsv", "-o", "X.VLX", "--format", "xls"},
      {"import", "w.tsv", "-o", "X.VLX", "--unknown"},
      {"frobnicate"},
  };
  for (const auto& args : cases) {
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 2) << args.back();
    EXPECT_NE(run.err, "") << args.back();
    // Errors of usage belong on standard error, so that redirected output never holds them.
    EXPECT_EQ(run.out, "") << args.back();
  }
  // The full sentence is compared, so a command added to or taken from the program has to be
  // changed here as well.
  EXPECT_EQ(RunQuizTool({"frobnicate"}).err,
            "veltrix-quiz: unknown command frobnicate; the commands are import, export, check, "
            "fix, reverse, shuffle, merge, list, path, history, missed, review, due, report, optimize, info "
            "(try --help)\n");
}

TEST(QuizToolImport, HelpAndVersion) {
  const auto version = RunQuizTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("veltrix-quiz ") + quiztool::CompanionVersion() + "\n");
  // Help that was asked for is a result: exit code 0, standard output, nothing on standard error.
  // The usage line names the command where one was given, "veltrix-quiz import" for the second
  // case, and the program alone for the first.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"import", "--help"}, {"export", "-h"}}) {
    const auto help = RunQuizTool(args);
    EXPECT_EQ(help.exitCode, 0) << args[0];
    EXPECT_EQ(help.err, "") << args[0];
    const std::string usage =
        "Usage: veltrix-quiz" + (args.size() > 1 ? " " + args[0] : std::string());
    EXPECT_NE(help.out.find(usage), std::string::npos) << help.out;
  }
}

// A command's description is wrapped by hand; one line over the help's
// width would be wrapped again and leave a word or two on a line of its own.
TEST(QuizToolImport, EveryCommandsDescriptionIsWrappedToTheHelpsWidth) {
  // The commands are registered and never run, so these streams stay unused. They are there
  // because registering needs a context.
  std::ostringstream out, err;
  quiztool::Diagnostics diagnostics(err);
  quiztool::CommandContext context{out, diagnostics};
  CLI::App app("test", "veltrix-quiz");
  // The functions share one signature, so a plain list of pointers will do. A new command is
  // checked here only after it has been added to this list.
  for (auto* add : {quiztool::RegisterImport, quiztool::RegisterInfo, quiztool::RegisterExport,
                    quiztool::RegisterCheck, quiztool::RegisterFix, quiztool::RegisterReverse,
                    quiztool::RegisterShuffle, quiztool::RegisterMerge, quiztool::RegisterList,
                    quiztool::RegisterPath, quiztool::RegisterHistory, quiztool::RegisterMissed,
                    quiztool::RegisterReview, quiztool::RegisterDue})
    add(app, context);
  // An empty filter makes CLI11 return the registered subcommands; the call without an argument
  // returns those found on a parsed command line, none here. The count keeps the loop below from
  // passing over an empty list.
  EXPECT_EQ(app.get_subcommands({}).size(), 14u);
  for (const CLI::App* command : app.get_subcommands({})) {
    std::istringstream lines(command->get_description());
    for (std::string line; std::getline(lines, line);) {
      std::size_t characters = 0;
      // Counts characters and not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
      // left out. For é, bytes 0xC3 and 0xA9, the first counts and the second does not, so an
      // accented line is not taken for too long.
      for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(characters, 80u) << command->get_name() << ": " << line;
    }
  }
}

}  // namespace

namespace {

// A name fits with at most 8 characters before the dot and 3 after, measured in the code page:
// Français is 9 bytes in UTF-8 but 8 characters. A blank inside is allowed, so "my quiz" with 7
// passes, while "two words" fails for its 9 characters. A blank in front, a plus sign and two dots
// in a row are refused, whatever the length.
TEST(QuizToolNames, ShortNamesAreThoseTheProgramListsAsTheyAre) {
  const struct {
    const char* name;
    bool shortName;
  } cases[] = {
      {"FRENCH03.VLX", true},  {"french03.vlx", true},     {"A.B", true},
      {"NOEXT", true},         {"Fran\xC3\xA7" "ais.vlx", true},
      {"my quiz.vlx", true},   {".HIDDEN.VLX", true},  // seen as HIDDEN.VLX
      {"LONGERNAME.VLX", false}, {"A.LONG", false},        {"two words.vlx", false},
      {"a+b.vlx", false},      {" lead.vlx", false},        {"A..B", false},
      {"dzie\xC5\x84.vlx", false},  // no code page 437 form
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::HasOwnDosName(c.name), c.shortName) << c.name;
}

}  // namespace

namespace {

// Pairs play cannot use whole: an answer longer than the 126 characters a
// typed line holds, a question longer than the 131 its window shows.
TEST(QuizToolImport, PairsPlayCannotUseWholeAreWarnedAboutOrLeftOut) {
  // Each limit is tried at its last good length and one past it, so a comparison that is off by
  // one fails in one direction or the other.
  const std::string a126(126, 'a'), a127(127, 'a'), q131(131, 'q'), q132(132, 'q');
  const std::string answerWarning =
      "@:L: warning: the answer is 127 characters long; a typed answer holds at most 126, so this "
      "one is never judged right (ADVICE)\n";
  const std::string questionWarning =
      "@:L: warning: the question is 132 characters long; play shows 131 at most, and of a longer "
      "one only its end (ADVICE)\n";
  // Fills a template for one pair. It replaces the first L, which is the one in "@:L:" at the
  // front, so the line number does not land in a later word. The advice tells whether the pair was
  // kept or left out.
  const auto at = [](std::string text, const std::string& line, const std::string& advice) {
    text.replace(text.find('L'), 1, line);
    text.replace(text.find("ADVICE"), 6, advice);
    return text;
  };
  const std::string warn = "--long skip leaves such pairs out", skip = "left out, --long skip";
  // A pair that is too long is kept with a warning unless --long skip is given. The line warnings
  // come first, the question's before the answer's, then one sum for the list, then the closing
  // line. If skipping leaves no pair at all, the run ends with 1 and writes no quiz.
  const struct {
    std::string what, list;
    std::vector<std::string> options;
    int exitCode;
    std::string err;  // "@" the list, "%" the quiz
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"at the limits", q131 + "\t" + a126 + "\n", {}, 0, "%: 1 pair written from @\n",
       {{q131, a126}}},
      {"past them", q132 + "\t" + a127 + "\nok\tfine\n", {}, 0,
       at(questionWarning, "1", warn) + at(answerWarning, "1", warn) +
           "@: warning: 1 answer longer than 126 characters (never judged right) and 1 question "
           "longer than 131 characters (only the end shows)\n%: 2 pairs written from @\n",
       {{q132, a127}, {"ok", "fine"}}},
      {"left out", "ok\tfine\nq\t" + a127 + "\n", {"--long", "skip"}, 0,
       at(answerWarning, "2", skip) +
           "@: warning: 1 answer longer than 126 characters (never judged right)\n"
           "%: 1 pair written from @ (1 pair too long for play left out)\n",
       {{"ok", "fine"}}},
      {"every pair left out", q132 + "\ta\n", {"--long", "skip"}, 1,
       at(questionWarning, "1", skip) +
           "@: warning: 1 question longer than 131 characters (only the end shows)\n"
           "@: nothing to import: every pair is too long for play, and --long skip leaves them "
           "out; no quiz was written\n",
       {}},
      {"empty answers counted", "a\t\nb\t\nc\td\n", {}, 0,
       "@:1: warning: an empty answer (--skip-empty leaves such pairs out)\n"
       "@:2: warning: an empty answer (--skip-empty leaves such pairs out)\n"
       "%: 3 pairs written from @ (2 with an empty answer, which Enter on nothing answers right)\n",
       {{"a", ""}, {"b", ""}, {"c", "d"}}},
  };
  for (const auto& c : cases) {
    const std::string list = WorkPath("long.tsv"), quiz = WorkPath("LONG.VLX");
    WriteHostFile(list, c.list);
    // The command runs without --force, so the quiz of the case before would make it refuse.
    // Removing it also means that a quiz found afterwards comes from this run.
    std::remove(quiz.c_str());
    std::vector<std::string> args{"import", list, "-o", quiz};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    std::string err = WithPath(c.err, list);
    // The quiz's path has a mark of its own, since these messages name both files. It is filled in
    // after the list's path.
    for (std::size_t p; (p = err.find('%')) != std::string::npos;) err.replace(p, 1, quiz);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(run.err, err) << c.what;
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadHostFile(quiz), QuizBytes("LONG", c.pairs)) << c.what;
      // info counts as import did.
      std::vector<std::string> info{"info", list};
      // The same options go to info, because --long skip changes the number: the list with one
      // pair left out has to be counted as 1 there too.
      info.insert(info.end(), c.options.begin(), c.options.end());
      EXPECT_NE(RunQuizTool(info).out.find("pairs: " + std::to_string(c.pairs.size()) + "\n"),
                std::string::npos)
          << c.what;
    }
  }

  // check says the same of a quiz, as warnings; fix leaves such a quiz alone.
  const std::string quiz = WorkPath("HAND.VLX");
  const std::string bytes = QuizBytes("Hand", {{"ok", "fine"}, {q132, a127}});
  WriteHostFile(quiz, bytes);
  const auto checked = RunQuizTool({"check", quiz});
  // Warnings leave the exit code at 0, since the file is a sound quiz whatever play makes of the
  // pair.
  EXPECT_EQ(checked.exitCode, 0);
  EXPECT_EQ(checked.err,
            quiz + ":5: warning: the question is 132 characters long; play shows 131 at most, "
                   "and of a longer one only its end\n" +
                quiz + ":5: warning: the answer is 127 characters long; a typed answer holds at "
                       "most 126, so this one is never judged right\n" +
                quiz + ": warning: 1 answer longer than 126 characters (never judged right) and "
                       "1 question longer than 131 characters (only the end shows)\n");
  const auto fixed = RunQuizTool({"fix", quiz, "--in-place"});
  EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
  EXPECT_EQ(ReadHostFile(quiz), bytes);
}

}  // namespace

namespace {

// "-o -" is standard output for every command that writes a quiz: the quiz
// goes there whole, nothing is made under the name "-", and what the
// command says besides goes to standard error.
TEST(QuizToolImport, DashOutputIsStandardOutputForEveryCommand) {
  const std::string quiz = WorkPath("TWO.VLX");
  const std::string bytes = QuizBytes("Two", {{"q1", "a1"}, {"q2", "a2"}});
  WriteHostFile(quiz, bytes);
  WriteHostFile(WorkPath("two.tsv"), "#description:Two\nq1\ta1\nq2\ta2\n");
  // An `out` left empty means that the bytes are not fixed in advance, as for shuffle, and a check
  // of the length takes their place. The other commands must match byte for byte. Review is
  // allowed 5 new questions, but the quiz has 2, so its description says 2.
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;  // "@" the quiz
  } cases[] = {
      {{"import", WorkPath("two.tsv"), "-o", "-"}, bytes,
       "standard output: 2 pairs written from " + WorkPath("two.tsv") + "\n"},
      {{"reverse", quiz, "-o", "-"}, QuizBytes("Two", {{"a1", "q1"}, {"a2", "q2"}}), ""},
      {{"shuffle", quiz, "--seed", "1", "-o", "-"}, "", ""},
      {{"merge", quiz, quiz, "-o", "-"},
       QuizBytes("Two", {{"q1", "a1"}, {"q2", "a2"}, {"q1", "a1"}, {"q2", "a2"}}), ""},
      {{"fix", quiz, "-o", "-"}, bytes, ""},
      {{"review", quiz, "--new", "5", "-o", "-"}, QuizBytes("Review: 0 due, 2 new", {{"q1", "a1"}, {"q2", "a2"}}),
       "standard output: warning: no side file of origins goes with a quiz on standard output: "
       "tries of it will count for it, not for the questions it holds\n"
       "standard output: 0 due, 2 new, from 1 quiz\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunQuizTool(c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args[0] << ": " << run.err;
    if (!c.out.empty()) {
      EXPECT_EQ(run.out, c.out) << c.args[0];
    } else {
      // Shuffling moves pairs and changes none, so the length must stay the same. The order is
      // left open, which keeps the test free of how a seed is turned into one.
      EXPECT_EQ(run.out.size(), bytes.size()) << c.args[0];
    }
    EXPECT_EQ(run.err, c.err) << c.args[0];
    struct stat st;
    // A command that took "-" for a file name would have made it in the current directory, not in
    // the work directory, so that is where this looks.
    EXPECT_NE(stat("-", &st), 0) << c.args[0] << " made a file named -";
  }
  // A list without a description names the quiz after itself there, as a
  // quiz file is named after its file, never "-".
  WriteHostFile(WorkPath("words.tsv"), "q1\ta1\n");
  // The Cyrillic question has no code page 437 form, so this quiz is written as UTF-8 with a
  // byte-order mark in front. Its description, which would fit the code page, is then UTF-8 as
  // well: a quiz is in one encoding throughout.
  WriteHostFile(WorkPath("w\xC3\xB6rter.tsv"), "\xD0\xB4\xD0\xBE\xD0\xBC\thouse\n");
  EXPECT_EQ(RunQuizTool({"import", WorkPath("words.tsv"), "-o", "-"}).out,
            QuizBytes("words", {{"q1", "a1"}}));
  EXPECT_EQ(RunQuizTool({"import", WorkPath("w\xC3\xB6rter.tsv"), "-o", "-"}).out,
            "\xEF\xBB\xBF" + QuizBytes("w\xC3\xB6rter", {{"\xD0\xB4\xD0\xBE\xD0\xBC", "house"}}));
}

}  // namespace

namespace {

// A line break inside a field becomes a blank, counted once; --skip-bad
// writes the good rows of a list with bad ones, and still exits 1.
TEST(QuizToolImport, LineBreaksInFieldsAndBadRows) {
  // CR LF is one line break and gives one blank, not two. The second question holds two breaks but
  // counts once, so the warning says 2 for the two fields concerned.
  ExpectImports({"break.csv", "\"two\nlines\",x\n\"and\r\nthree\r\nhere\",\"y\"\n", {},
                 QuizBytes("OUT", {{"two lines", "x"}, {"and three here", "y"}}),
                 "@: warning: 2 questions or answers held line breaks, each now a blank (a quiz "
                 "holds each question and answer on one line)\n"});
  const std::string list = WorkPath("bad.tsv"), quiz = WorkPath("BAD.VLX");
  WriteHostFile(list, "q\ta\nno answer\n\xC5\x82\tx\nr\ts\n");
  // Both runs have to report these same two problems; --skip-bad changes what is written and not
  // what is said. The second arises because cp437 is asked for by option.
  const std::string problems = list + ":2: no answer: column 2 is wanted and the line has 1 column "
                                      "(no TAB)\n" +
                               list + ":3:1: '\xC5\x82' (U+0142) has no code page 437 form\n";
  const auto strict = RunQuizTool({"import", list, "-o", quiz, "--quiz-encoding", "cp437"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_EQ(strict.err, problems);
  // OUT.VLX and break.csv are left from the import at the top of this test. What counts is that
  // BAD.VLX is not among the names.
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"OUT.VLX", "bad.tsv", "break.csv"}));
  const auto skipped = RunQuizTool({"import", list, "-o", quiz, "--skip-bad", "--quiz-encoding", "cp437"});
  // The exit code stays 1 although a quiz was written, so a script can tell that rows were lost.
  EXPECT_EQ(skipped.exitCode, 1);
  EXPECT_EQ(skipped.err, problems + quiz + ": 2 pairs written from " + list +
                             " (2 problems reported above, their rows left out by --skip-bad)\n");
  EXPECT_EQ(ReadHostFile(quiz), QuizBytes("BAD", {{"q", "a"}, {"r", "s"}}));
  // Nothing good to write is nothing written.
  WriteHostFile(list, "no answer\n");
  // With the earlier quiz still there, the run could fail just because the file exists, and the
  // listing below would show it. Removing it makes the missing good rows the one reason left.
  std::remove(quiz.c_str());
  EXPECT_EQ(RunQuizTool({"import", list, "-o", quiz, "--skip-bad"}).exitCode, 1);
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"OUT.VLX", "bad.tsv", "break.csv"}));
}

}  // namespace
