// veltrix-quiz: kvtml in, and export in every format, round trips included.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::DirectoryNames;
using testing_support::QuizBytes;
using testing_support::ReadHostFile;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

const std::string kFixtures = std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/";
const std::string kSamples = std::string(VELTRIX_SOURCE_DIR) + "/samples/";

std::string Entries(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kvtml version=\"2.0\">\n<entries>\n" + body +
         "</entries>\n</kvtml>\n";
}

// The result is compared with a stored quiz byte for byte, so the character conversion, the line
// ends and the order of the entries are all checked at once.
TEST(QuizToolKvtml, TheHandWrittenFileImportsToTheExpectedBytes) {
  const auto run = RunQuizTool({"import", kFixtures + "capitals.kvtml", "-o", WorkPath("CAP.VLX"), "-q"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadHostFile(WorkPath("CAP.VLX")), ReadHostFile(kFixtures + "capitals.VLX"));

  // Other translation ids swap the sides.
  const auto swapped = RunQuizTool(
      {"import", kFixtures + "capitals.kvtml", "-o", WorkPath("SWAP.VLX"), "--columns", "1,0"});
  // With "1,0" the question comes from translation 1 and the answer from translation 0. The
  // description stays as it was, since it does not belong to either side.
  EXPECT_EQ(swapped.exitCode, 0) << swapped.err;
  // The expected bytes are code page 437: 0x84 is ä, 0x81 is ü, 0xE1 is ß, 0x82 is é and 0x99 is
  // Ö. Literals are split where the next letter would be read as part of the hex escape, as in
  // "dte".
  EXPECT_EQ(ReadHostFile(WorkPath("SWAP.VLX")),
            QuizBytes("Hauptst\x84" "dte & Fl\x81sse", {{"la rue", "die Stra\xE1" "e"},
                                                         {"le caf\x82", "der Kaffee"},
                                                         {"l'huile brute", "\x99l <roh>"}}));
}

// A gap in one entry costs only that entry: the import goes on, exits with 0 and keeps the
// complete pair between the two faulty ones.
TEST(QuizToolKvtml, EntriesWithoutBothTranslationsAreLeftOutWithAWarning) {
  const std::string input = WorkPath("part.kvtml");
  WriteHostFile(input, Entries("<entry id=\"7\"><translation id=\"0\"><text>alone</text>"
                               "</translation></entry>\n"
                               "<entry id=\"8\"><translation id=\"0\"><text>q</text></translation>"
                               "<translation id=\"1\"><text>a</text></translation></entry>\n"
                               "<entry id=\"9\"><translation id=\"1\"><text>x</text>"
                               "</translation></entry>\n"));
  // The warnings are expected even with -q, so the option must not silence them.
  const auto run = RunQuizTool({"import", input, "-o", WorkPath("PART.VLX"), "-q"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, input + ":4: warning: entry 7 has no translation 1; it is left out\n" + input +
                         ":6: warning: entry 9 has no translation 0; it is left out\n");
  // The document has no title, and the quiz is then described as PART.
  EXPECT_EQ(ReadHostFile(WorkPath("PART.VLX")), QuizBytes("PART", {{"q", "a"}}));
}

TEST(QuizToolKvtml, ProblemsAreReportedWhereTheyStand) {
  const struct {
    // Columns count from 1 in the text as it stands in the file. In the first case one space, the
    // 20 characters of the translation tag, the 6 of the text tag and "dzie" come first, which
    // puts the next character at column 32. In the second case the byte order mark takes no
    // column: 70 characters of tags precede column 71. In the third, "&amp;" counts as five and
    // "&#233;" as six, so the reference after them starts at column 48.
    std::string input;
    std::string messages;  // "@" is the input's path
  } cases[] = {
      {Entries("<entry id=\"0\">\n <translation id=\"0\"><text>dzie\xC5\x84</text></translation>\n"
               " <translation id=\"1\"><text>day</text></translation></entry>\n"),
       "@:5:32: '\xC5\x84' (U+0144) has no code page 437 form\n"},
      {"\xEF\xBB\xBF<kvtml version=\"2.0\"><entries><entry id=\"0\"><translation id=\"0\"><text>"
       "\xE2\x82\xAC</text></translation><translation id=\"1\"><text>a</text></translation>"
       "</entry></entries></kvtml>",
       "@:1:71: '\xE2\x82\xAC' (U+20AC) has no code page 437 form\n"},
      // Entities and references count as they stand in the file.
      {Entries("<entry><translation id=\"0\"><text>a &amp; &#233;&#x142;</text></translation>"
               "<translation id=\"1\"><text>x</text></translation></entry>\n"),
       "@:4:48: '\xC5\x82' (U+0142) has no code page 437 form\n"},
      {"<kvtml version=\"2.0\">\n<entries>\n<entry id=\"0\">\n</entries>\n",
       "@:4:3: not well-formed XML: Start-end tags mismatch\n"},
      {"<vocabulary/>", "@: not a kvtml document (its root element is <vocabulary>)\n"},
      {"<kvtml version=\"3.0\"><entries/></kvtml>",
       "@: kvtml version 3.0 is not read; versions 1 and 2 are\n"},
  };
  for (const auto& c : cases) {
    // The same name is used in every round, so the directory should hold this one file each time.
    // A quiz left behind by a failed import would show up as a second name.
    const std::string input = WorkPath("bad.kvtml");
    WriteHostFile(input, c.input);
    // The encoding is asked for by name to make an unmappable character an error. For a list with
    // such a character info reports a UTF-8 quiz when no encoding is given.
    const auto run =
        RunQuizTool({"import", input, "-o", WorkPath("BAD.VLX"), "--quiz-encoding", "cp437"});
    std::string expected = c.messages;
    // One replacement is enough here, because each message names the input once.
    expected.replace(expected.find('@'), 1, input);
    EXPECT_EQ(run.exitCode, 1) << c.input;
    EXPECT_EQ(run.err, expected) << c.input;
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{"bad.kvtml"}) << c.input;
  }
}

// The export is checked with a separate XML parser rather than by importing it again, so an error
// that the tool's writer and reader share cannot cancel itself out.
TEST(QuizToolExport, KvtmlReadsBackWithAnXmlParserToTheSameEntries) {
  const std::string quiz = WorkPath("Q.VLX");
  // The texts hold what XML must escape, '&' and '<', along with both kinds of quotes. The last
  // pair is a question of one space with an empty answer, which a careless writer or reader would
  // lose.
  WriteHostFile(quiz, QuizBytes("Caf\x82 & <Co>", {{"die Stra\xE1" "e", "la rue"},
                                                     {"a < b & c", "\"quoted\" 'too'"},
                                                     {" ", ""}}));
  const auto run = RunQuizTool({"export", quiz, "-o", WorkPath("q.kvtml")});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  pugi::xml_document document;
  // By default pugixml drops text that is only white space. parse_ws_pcdata_single keeps it where
  // it is the only child of its element, so the question made of one space does not read back as
  // empty.
  ASSERT_TRUE(document.load_file(WorkPath("q.kvtml").c_str(),
                                 pugi::parse_default | pugi::parse_ws_pcdata_single));
  const pugi::xml_node root = document.child("kvtml");
  EXPECT_STREQ(root.attribute("version").value(), "2.0");
  // The byte 0x82 of the quiz has become the two UTF-8 bytes of é, and the parser has turned the
  // escapes back into plain characters.
  EXPECT_STREQ(root.child("information").child("title").text().get(), "Caf\xC3\xA9 & <Co>");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"die Stra\xC3\x9F" "e", "la rue"}, {"a < b & c", "\"quoted\" 'too'"}, {" ", ""}};
  std::size_t k = 0;
  for (pugi::xml_node entry : root.child("entries").children("entry")) {
    // Stops the test before an entry too many would index past the end of the expected list. Too
    // few entries are caught by the count after the loop.
    ASSERT_LT(k, expected.size());
    // Entry ids are expected to count from 0 in the order of the pairs.
    EXPECT_EQ(entry.attribute("id").as_int(), static_cast<int>(k));
    std::string q, a;
    // Translation "0" is the question, and one with another id is taken as the answer. The strings
    // start empty for each entry, so a missing translation cannot pass with the text of the entry
    // before.
    for (pugi::xml_node t : entry.children("translation"))
      (std::strcmp(t.attribute("id").value(), "0") == 0 ? q : a) = t.child("text").text().get();
    EXPECT_EQ(q, expected[k].first) << "entry " << k;
    EXPECT_EQ(a, expected[k].second) << "entry " << k;
    ++k;
  }
  EXPECT_EQ(k, expected.size());
}

// Real quizzes make the round trip, so the tests also cover texts nobody picked for this purpose.
// Equality is of the whole file, which includes the description, the count and the line ends.
TEST(QuizToolExport, ExportThenImportGivesBackTheSampleQuizzesByteForByte) {
  for (const char* sample : {"BFREN03.VLX", "FRENCH02.VLX", "GENERAL.VLX", "PHYSICS1.VLX"}) {
    const std::string original = ReadHostFile(kSamples + sample);
    // Without this, an empty original and an empty result would compare equal and prove nothing.
    ASSERT_FALSE(original.empty()) << sample;
    for (const char* format : {"tsv", "kvtml"}) {
      // Neither command gets a --format; both have to tell it from this name's extension.
      const std::string list = WorkPath(std::string("list.") + format);
      const std::string back = WorkPath(sample);
      // The list files are used again for each sample and the quiz file for each format, so
      // --force is needed from the second round on.
      const auto out = RunQuizTool({"export", kSamples + sample, "-o", list, "--force"});
      EXPECT_EQ(out.exitCode, 0) << sample << " " << format << ": " << out.err;
      const auto in = RunQuizTool({"import", list, "-o", back, "--force"});
      EXPECT_EQ(in.exitCode, 0) << sample << " " << format << ": " << in.err;
      EXPECT_EQ(ReadHostFile(back), original) << sample << " " << format;
    }
    // csv has no description; it comes back through --description.
    const std::string description = original.substr(0, original.find('\r'));
    RunQuizTool({"export", kSamples + sample, "-o", WorkPath("list.csv"), "--force"});
    RunQuizTool({"import", WorkPath("list.csv"), "-o", WorkPath(sample), "--force",
                 "--description", std::string(description.begin(), description.end())});
    // The description is code page 437; the samples' are ASCII.
    EXPECT_EQ(ReadHostFile(WorkPath(sample)), original) << sample << " csv";
  }
}

// The same two pairs go through tsv and csv, chosen so that each format has something to treat its
// own way: a comma, quotes and letters outside ASCII.
TEST(QuizToolExport, FormatsAsWritten) {
  const std::string quiz = WorkPath("Q.VLX");
  WriteHostFile(quiz, QuizBytes("Fran\x87" "ais", {{"le caf\x82", "coffee"},
                                                   {"Paris, France", "the \"City\""}}));
  // With neither -o nor --format the export goes to standard output as tsv.
  const auto tsv = RunQuizTool({"export", quiz});
  EXPECT_EQ(tsv.exitCode, 0);
  // tsv ends its lines with LF and leaves commas and quotes as they are; the description travels
  // in a header line.
  EXPECT_EQ(tsv.out,
            "#description:Fran\xC3\xA7" "ais\nle caf\xC3\xA9\tcoffee\nParis, France\tthe \"City\"\n");
  const auto csv = RunQuizTool({"export", quiz, "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 0);
  // csv ends its lines with CR LF. Only the fields that need it are quoted, and a quote inside is
  // doubled: the "City" becomes "the ""City""". The description has no place here.
  EXPECT_EQ(csv.out, "le caf\xC3\xA9,coffee\r\n\"Paris, France\",\"the \"\"City\"\"\"\r\n");
  EXPECT_EQ(RunQuizTool({"export", quiz, "-o", WorkPath("q.txt")}).exitCode, 0);
  // The .txt name selects tsv, and the file must hold the same bytes as standard output did.
  EXPECT_EQ(ReadHostFile(WorkPath("q.txt")), tsv.out);
}

TEST(QuizToolExport, TheQuizIsReadAsPlayReadsIt) {
  const struct {
    // A quiz is lines ended by CR LF: the description, the number of pairs, then a question line
    // and an answer line for each pair. The cases break this layout one way at a time, and each
    // must still export.
    std::string quiz;
    std::string tsv;
  } cases[] = {
      // The description as the program holds it: its first 40 bytes.
      {std::string(45, 'd') + "\r\n1\r\nq\r\na\r\n", "#description:" + std::string(40, 'd') + "\nq\ta\n"},
      // The count decides; pairs it does not cover are not asked.
      {"D\r\n1\r\nq1\r\na1\r\nq2\r\na2\r\n", "#description:D\nq1\ta1\n"},
      // Pairs the count names but the file lacks are asked empty.
      {"D\r\n2\r\nq1\r\na1\r\n", "#description:D\nq1\ta1\n\t\n"},
      // A count that is no number is 0.
      {"D\r\nmany\r\nq\r\na\r\n", "#description:D\n"},
      // A line is cut at 255 bytes.
      {"D\r\n1\r\n" + std::string(300, 'q') + "\r\na\r\n", "#description:D\n" + std::string(255, 'q') + "\ta\n"},
      // Ctrl-Z ends the readable text.
      {"D\r\n2\r\nq1\r\na1\x1A\r\nq2\r\na2\r\n", "#description:D\nq1\ta1\n\t\n"},
  };
  for (const auto& c : cases) {
    WriteHostFile(WorkPath("Q.VLX"), c.quiz);
    const auto run = RunQuizTool({"export", WorkPath("Q.VLX")});
    EXPECT_EQ(run.exitCode, 0) << c.quiz;
    // A pair of two empty texts still gets its line, which is a TAB alone. In the case of the
    // 300-byte question the 45 bytes past the cut are dropped; they are not taken for the answer,
    // which is still "a".
    EXPECT_EQ(run.out, c.tsv) << c.quiz;
  }
}

TEST(QuizToolExport, WhatTsvCannotCarryIsRefusedAndNothingIsWritten) {
  const struct {
    std::string quiz;
    std::string message;  // "@" is the quiz's path
  } cases[] = {
      {QuizBytes("D", {{"q", "a"}, {"tab\there", "a"}}),
       "@:5: question 2 holds a TAB or a line break, which tsv cannot carry; export to csv "
       "instead (--format csv)\n"},
      {"D\n1\nq\na\r\n",  // LF-only lines read as one line
       "@:1: the description holds a TAB or a line break, which tsv cannot carry; export to csv "
       "instead (--format csv)\n"},
      {QuizBytes("tab\there", {{"q", "a"}}),
       "@:1: the description holds a TAB or a line break, which tsv cannot carry; export to csv "
       "instead (--format csv)\n"},
      {QuizBytes("D", {{"#1", "a"}}),
       "@:3: question 1 begins with '#' (a header line in tsv), which tsv cannot carry; export "
       "to csv instead (--format csv)\n"},
  };
  for (const auto& c : cases) {
    const std::string quiz = WorkPath("Q.VLX");
    WriteHostFile(quiz, c.quiz);
    std::string expected = c.message;
    expected.replace(expected.find('@'), 1, quiz);
    // In the first case question 1 could be written, yet standard output must stay empty: the
    // whole quiz has to be checked before the first line goes out.
    const auto toOut = RunQuizTool({"export", quiz});
    EXPECT_EQ(toOut.exitCode, 1) << c.quiz;
    EXPECT_EQ(toOut.err, expected) << c.quiz;
    EXPECT_EQ(toOut.out, "") << c.quiz;
    const auto toFile = RunQuizTool({"export", quiz, "-o", WorkPath("q.tsv")});
    EXPECT_EQ(toFile.exitCode, 1) << c.quiz;
    // Finding the quiz alone shows that neither the list nor any partly written file stays behind.
    // The csv export that follows writes to standard output, so it does not disturb this check in
    // the next round.
    EXPECT_EQ(DirectoryNames(WorkPath("")), std::vector<std::string>{"Q.VLX"}) << c.quiz;
    // csv carries them all.
    EXPECT_EQ(RunQuizTool({"export", quiz, "--format", "csv"}).exitCode, 0) << c.quiz;
  }
}

// Checks the refusals that depend on files and names rather than on what the quiz holds.
TEST(QuizToolExport, FileProblemsAndExistingOutputs) {
  const auto missing = RunQuizTool({"export", WorkPath("NONE.VLX")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, WorkPath("NONE.VLX") + ": cannot read it: no such file\n");

  const std::string quiz = WorkPath("Q.VLX");
  WriteHostFile(quiz, QuizBytes("D", {{"q", "a"}}));
  WriteHostFile(WorkPath("old.tsv"), "keep me");
  // An existing output is refused with its content unchanged; the next run adds only --force and
  // replaces it.
  const auto refused = RunQuizTool({"export", quiz, "-o", WorkPath("old.tsv")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, WorkPath("old.tsv") + ": the file exists (--force replaces it)\n");
  EXPECT_EQ(ReadHostFile(WorkPath("old.tsv")), "keep me");
  EXPECT_EQ(RunQuizTool({"export", quiz, "-o", WorkPath("old.tsv"), "--force"}).exitCode, 0);
  EXPECT_EQ(ReadHostFile(WorkPath("old.tsv")), "#description:D\nq\ta\n");

  // The quiz itself is fine, so exit code 2 is for the output name, whose extension does not
  // settle a format.
  const auto unknown = RunQuizTool({"export", quiz, "-o", WorkPath("q.xls")});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.err, WorkPath("q.xls") + ": cannot tell the format from the name; give "
                                             "--format tsv, csv, kvtml or apkg\n");
}

}  // namespace
