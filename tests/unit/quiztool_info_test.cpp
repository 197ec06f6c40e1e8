// veltrix-quiz info: what a list, document or package holds, and what an
// import would give, with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::DirectoryNames;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

// The source directory arrives as a macro, and the trailing slash lets the cases append a bare
// file name such as woerter.apkg.
const std::string kFixtures = std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/";

// Every input is written before the first run, because the directory check after the loop expects
// exactly these files and nothing a run might have added.
TEST(QuizToolInfo, SaysWhatTheInputHoldsAndWhatAnImportWouldGive) {
  // Three lines, so --header leaves two pairs. Read with a comma as separator, the same first line
  // is a single field, which is why the second case finds no answer.
  WriteHostFile(WorkPath("de.csv"), "Wort;word\nHund;dog\nKatze;cat\n");
  WriteHostFile(WorkPath("one.kvtml"),
                "<kvtml version=\"2.0\"><information><title>Tiere</title></information>"
                "<identifiers><identifier id=\"0\"><name>Deutsch</name><locale>de</locale>"
                "</identifier></identifiers><entries><entry id=\"0\"><translation id=\"0\"><text>"
                "Hund</text></translation></entry></entries><lessons><container><name>Alle</name>"
                "<entry id=\"0\"/></container></lessons></kvtml>");
  // The answer is U+0142 in UTF-8. Code page 437 lacks it, so info adds its "quiz: UTF-8" line for
  // this input.
  WriteHostFile(WorkPath("bad.tsv"), "q\t\xC5\x82\n");
  WriteHostFile(WorkPath("export.txt"), "#separator:Semicolon\n#html:true\nq;<b>a</b>\n");
  // Split at ';' the first row has three fields: q, a and "b,c". The second row has one field, and
  // that single error is enough for "pairs: none" although the first row would make a pair.
  WriteHostFile(WorkPath("warned.csv"), "q;a;b,c\nr\n");
  // A hex escape takes in every hex digit that follows it, so the literals are split before "e"
  // and "dchen". No split is needed before "gut" or "nig", as g and n are not hex digits.
  WriteHostFile(WorkPath("cp1252.tsv"), "Stra\xDF" "e\tstreet\nM\xE4" "dchen\tgirl\n\x84gut\x93\tgood\n"
                                        "K\xF6nig\tking\nT\xFCr\tdoor\nCaf\xE9\tcoffee\n");
  // There is no LF at all: each CR ends a record, and the last one does not open a third, so two
  // pairs are expected.
  WriteHostFile(WorkPath("mac.tsv"), "q\ta\rr\ts\r");
  const struct {
    std::vector<std::string> args;
    std::string out;  // "@" is the input's path
    int exitCode = 0;  // 1 when an import would give no pair
  } cases[] = {
      {{"info", WorkPath("de.csv"), "--header"},
       "file: @\nformat: csv\nencoding: UTF-8\nseparator: ';' (found from the first line)\n"
       "columns: 2 in the first row (a header, --header)\npairs: 2\n"},
      {{"info", WorkPath("de.csv"), "--encoding", "latin1", "--separator", ","},
       "file: @\nformat: csv\nencoding: latin1 (given)\nseparator: ',' (given)\n"
       "columns: 1 in the first row\npairs: none; import would say: @:1: no answer: field 2 is "
       "wanted and the record has 1 field\n", 1},
      {{"info", WorkPath("one.kvtml")},
       "file: @\nformat: kvtml\nlayout: version 2\ntitle: Tiere\nidentifiers:\n"
       "  0 Deutsch (de): 1 entry with text\nlessons:\n  Alle: 1 entry\nentries: 1\n"
       "description: Tiere\npairs: none (no entry has text in both 0 and 1; the document has one "
       "identifier, 0 (de, Deutsch); a quiz needs two languages, so no --columns gives pairs)\n", 1},
      {{"info", kFixtures + "woerter.apkg"},
       "file: @\nformat: apkg\nlayout: older (collection.anki2)\nnote types:\n"
       "  W\xC3\xB6rter (Front, Back): 6 notes\ndecks with cards:\n  W\xC3\xB6rter: 6 notes, 6 cards\n"
       "notes: 6, cards: 6\ndescription: W\xC3\xB6rter\npairs: 6\n"},
      {{"info", WorkPath("bad.tsv")},
       "file: @\nformat: tsv\nencoding: UTF-8\nseparator: TAB\ncolumns: 2 in the first row\n"
       "pairs: 1\nquiz: UTF-8 (a character has no code page 437 form)\n"},
      // The header lines of a text export are read as import reads them.
      {{"info", WorkPath("export.txt")},
       "file: @\nformat: tsv\nencoding: UTF-8\nhtml: true (its #html: line)\nseparator: ';' (its "
       "#separator: line)\ncolumns: 2 in the first row\npairs: 1\n"},
      // The reason quoted is the first error, not a warning before it.
      {{"info", WorkPath("warned.csv")},
       "file: @\nformat: csv\nencoding: UTF-8\nseparator: ';' (found from the first line)\n"
       "columns: 3 in the first row\npairs: none; import would say: @:2: no answer: field 2 is "
       "wanted and the record has 1 field\n", 1},
      // The encoding a list that is not UTF-8 is most likely in, and old
      // Mac line ends.
      {{"info", WorkPath("cp1252.tsv")},
       "file: @\nformat: tsv\nencoding: WINDOWS-1252 most likely (not UTF-8: give --encoding "
       "WINDOWS-1252)\npairs: none; import would say: @: the text is not UTF-8; it is most likely "
       "WINDOWS-1252: give --encoding WINDOWS-1252\n", 1},
      {{"info", WorkPath("cp1252.tsv"), "--encoding", "windows-1252"},
       "file: @\nformat: tsv\nencoding: windows-1252 (given)\nseparator: TAB\ncolumns: 2 in the "
       "first row\npairs: 6\n"},
      {{"info", WorkPath("mac.tsv")},
       "file: @\nformat: tsv\nencoding: UTF-8\nline ends: CR alone (old Mac text)\nseparator: TAB\n"
       "columns: 2 in the first row\npairs: 2\n"},
  };
  for (const auto& c : cases) {
    // Standard output is compared whole, so an added, lost or reordered line in the report fails
    // the case.
    const auto run = RunQuizTool(c.args);
    std::string out = c.out;
    // The search starts again from the front after each replacement, so a message that names the
    // input twice is filled in completely. It ends only if the path itself holds no '@'. The input
    // must stay the second argument of every case.
    for (std::size_t at; (at = out.find('@')) != std::string::npos;) out.replace(at, 1, c.args[1]);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << run.err;
    EXPECT_EQ(run.out, out);
    // Holds for the cases with exit code 1 too: the reason an import would fail is part of the
    // report, not an error of info itself.
    EXPECT_EQ(run.err, "");
  }
  // The fixture package lies outside this directory and so is not listed. The check has to come
  // before the pipe is made below, which would add a name.
  EXPECT_EQ(DirectoryNames(WorkPath("")), (std::vector<std::string>{"bad.tsv", "cp1252.tsv", "de.csv", "export.txt", "mac.tsv",
                                      "one.kvtml", "warned.csv"}));

  // The format is given, so the refusal can only be about standard input. Exit code 2 marks a
  // command that cannot work as given, where 1 is for a file that cannot be used.
  const auto piped = RunQuizTool({"info", "-", "--format", "tsv"});
  EXPECT_EQ(piped.exitCode, 2);
  EXPECT_EQ(piped.err, "-: info reads its input more than once; give it a file's name\n");

  // A named pipe is refused before it is opened: no reader waits for it.
  ASSERT_EQ(mkfifo(WorkPath("pipe.tsv").c_str(), 0600), 0);
  // Nothing ever opens the pipe for writing, so a tool that opened it for reading in the usual
  // blocking way would hang this test instead of failing it.
  const auto fifo = RunQuizTool({"info", WorkPath("pipe.tsv")});
  EXPECT_EQ(fifo.exitCode, 1);
  EXPECT_EQ(fifo.err, WorkPath("pipe.tsv") + ": not a regular file; info reads its input more "
                                             "than once, which a pipe or a device cannot give\n");
  EXPECT_EQ(fifo.out, "");

  const auto missing = RunQuizTool({"info", WorkPath("none.apkg")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, WorkPath("none.apkg") + ": cannot read it: no such file\n");
}

}  // namespace
