// veltrix-quiz and spreadsheets: .ods and .xlsx made by LibreOffice Calc,
// and its CSV exports of the same sheet, import to the same pairs, cells
// as the spreadsheet shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiztool/formats/spreadsheet.h"
#include "tests/unit/quiztool_support.h"

namespace {

using testing_support::QuizBytes;
using testing_support::ReadHostFile;
using testing_support::RunQuizTool;
using testing_support::WorkPath;
using testing_support::WriteHostFile;

// Made by tests/fixtures/quiztool/spreadsheets/make_spreadsheets.sh.
const std::string kDir = std::string(VELTRIX_SOURCE_DIR) + "/tests/fixtures/quiztool/spreadsheets/";

// The pairs expected from five of the files, written in code page 437 as the imported quiz holds
// them: 0xE1 is ß and 0x84 is ä. The sources come in other encodings, so matching these bytes also
// shows that the text was converted.
const std::vector<std::pair<std::string, std::string>> kAnimals = {
    {"der Hund", "the dog"},
    {"die Stra\xE1" "e", "the street"},
    {"das M\x84" "dchen", "the girl"},
    {"zwei Zeilen", "two lines"}};
// Starts with the colon because the test puts the path of the imported file in front of it.
const std::string kLineBreak =
    ": warning: 1 question or answer held line breaks, each now a blank (a quiz holds each "
    "question and answer on one line)\n";

// Each file is imported to a quiz, and the exit code, the complete standard error and the quiz's
// bytes are compared. Without --sheet the first sheet is read, and its name becomes the
// description. A CSV has no sheet name, so OUT is expected there, which is the output file's name
// without its extension.
TEST(QuizToolSpreadsheet, LibreOfficeFilesImportToTheSamePairs) {
  const struct {
    std::string file;
    std::vector<std::string> options;
    std::string description;
    std::vector<std::pair<std::string, std::string>> pairs;
    bool lineBreak;
  } cases[] = {
      {"vokabeln.ods", {"--header"}, "Tiere", kAnimals, true},
      {"vokabeln.xlsx", {"--header"}, "Tiere", kAnimals, true},
      {"vokabeln-utf8.csv", {"--header"}, "OUT", kAnimals, true},
      {"vokabeln-1252.csv", {"--header", "--encoding", "windows-1252"}, "OUT", kAnimals, true},
      {"vokabeln-semicolon.csv", {"--header"}, "OUT", kAnimals, true},
      // Numbers and dates as their formats show them.
      {"vokabeln.ods", {"--sheet", "Zahlen"}, "Zahlen",
       {{"Pi", "3.14"}, {"ein Viertel", "25%"}, {"heute", "04.01.2027"}, {"viele", "1,234,567"},
        {"sieben", "7"}}, false},
      {"vokabeln.xlsx", {"--sheet", "Zahlen"}, "Zahlen",
       {{"Pi", "3.14"}, {"ein Viertel", "25%"}, {"heute", "04.01.2027"}, {"viele", "1,234,567"},
        {"sieben", "7"}}, false},
  };
  for (const auto& c : cases) {
    const std::string output = WorkPath("OUT.VLX");
    // The cases write to the same output path, so from the second case on the file already exists;
    // -f allows it to be replaced.
    std::vector<std::string> args{"import", kDir + c.file, "-o", output, "-f"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 0) << c.file << run.err;
    // The line break warning, where there is one, comes before the summary. The summary goes to
    // standard error even when all went well. The parentheses are needed because + binds more
    // tightly than ?:.
    EXPECT_EQ(run.err, (c.lineBreak ? kDir + c.file + kLineBreak : "") + output + ": " +
                           std::to_string(c.pairs.size()) + " pairs written from " + kDir + c.file + "\n")
        << c.file;
    EXPECT_EQ(ReadHostFile(output), QuizBytes(c.description, c.pairs)) << c.file;
  }
}

TEST(QuizToolSpreadsheet, SheetsAndTheirErrors) {
  // The exit code separates two kinds of failure: 1 when the input does not provide what was
  // asked, such as a missing sheet or a file that is no zip archive, and 2 when the command itself
  // makes no sense, such as --sheet for a CSV.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // "@" the fixture directory
  } cases[] = {
      {{"import", kDir + "vokabeln.ods", "--sheet", "Farben", "-o", WorkPath("X.VLX")}, 1,
       "@vokabeln.ods: no sheet is named Farben; its sheets are Tiere, Zahlen\n"},
      {{"import", kDir + "vokabeln.xlsx", "--sheet", "Farben", "-o", WorkPath("X.VLX")}, 1,
       "@vokabeln.xlsx: no sheet is named Farben; its sheets are Tiere, Zahlen\n"},
      {{"import", kDir + "vokabeln-utf8.csv", "--sheet", "Tiere", "-o", WorkPath("X.VLX")}, 2,
       "--sheet: only spreadsheets (ods, xlsx) have sheets\n"},
      {{"import", kDir + "make_spreadsheets.sh", "--format", "xlsx", "-o", WorkPath("X.VLX")}, 1,
       "@make_spreadsheets.sh: not an Office Open XML spreadsheet (no zip archive, or a damaged one)\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunQuizTool(c.args);
    std::string err = c.err;
    for (std::size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, kDir);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1];
    EXPECT_EQ(run.err, err) << c.args[1];
  }
  // Spreadsheets are read, not written.
  WriteHostFile(WorkPath("Q.VLX"), QuizBytes("Q", {{"q", "a"}}));
  // The format follows from the ending of the output name. The quiz written just before is a good
  // one, so the refusal can only concern the target.
  const auto exported = RunQuizTool({"export", WorkPath("Q.VLX"), "-o", WorkPath("q.xlsx")});
  EXPECT_EQ(exported.exitCode, 2);
  EXPECT_EQ(exported.err, WorkPath("q.xlsx") + ": spreadsheets are read, not written; export a "
                                               "csv, which every spreadsheet opens\n");
  // info lists the sheets in file order and marks the one that was read. Here --sheet picks the
  // second; the call for the .ods file below names none, and the mark falls on the first.
  const auto info = RunQuizTool({"info", kDir + "vokabeln.xlsx", "--sheet", "Zahlen"});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out, "file: " + kDir + "vokabeln.xlsx\nformat: xlsx\nsheets:\n  Tiere\n  Zahlen (read)\n"
                     "description: Zahlen\npairs: 5\n");
  const auto ods = RunQuizTool({"info", kDir + "vokabeln.ods", "--header"});
  EXPECT_EQ(ods.exitCode, 0) << ods.err;
  EXPECT_EQ(ods.out, "file: " + kDir + "vokabeln.ods\nformat: ods\nsheets:\n  Tiere (read)\n  Zahlen\n"
                     "description: Tiere\npairs: 4\n");
}

// Dates are serial day numbers with the time as the fraction: 46391 is 4 January 2027, and .75 of
// a day is 18:00. In brackets, hours are a total that does not wrap at 24, so 1.5 days show as
// 36:00. A second section after a semicolon is for negative numbers and supplies its own sign:
// -12.5 becomes (12.5), without a minus.
TEST(QuizToolSpreadsheet, NumberFormats) {
  const struct {
    double value;
    const char* code;
    const char* shown;
  } cases[] = {
      {3.14159, "General", "3.14159"}, {7, "General", "7"},          {3.14159, "0.00", "3.14"},
      {0.5, "0", "1"},                 {1234567.891, "#,##0.00", "1,234,567.89"},
      {-12.5, "0.0", "-12.5"},         {-12.5, "0.0;(0.0)", "(12.5)"}, {0.256, "0.0%", "25.6%"},
      {1500, "0.00E+00", "1.50E+03"},  {12, "\"No. \"0", "No. 12"},  {3.5, "[$\xE2\x82\xAC-407] #,##0.00", "\xE2\x82\xAC 3.50"},
      {46391, "dd\\.mm\\.yyyy", "04.01.2027"}, {46391, "yyyy-mm-dd", "2027-01-04"},
      {46391, "mm-dd-yy", "01-04-27"},  {46391, "d mmmm yyyy", "4 January 2027"},
      {46391.75, "hh:mm", "18:00"},    {46391.75, "h:mm AM/PM", "6:00 PM"},
      {0.5, "[h]:mm:ss", "12:00:00"},  {1.5, "[h]:mm", "36:00"},
      {60, "yyyy-mm-dd", "1900-02-29"},  // the day the 1900 system counts
      {0, "yyyy-mm-dd", "1899-12-31"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quiztool::FormatCellNumber(c.value, c.code, false), c.shown) << c.value << " " << c.code;
  // The last argument selects the 1904 date system, in which day 0 is 1 January 1904. The table's
  // calls pass false, where the same 0 is 1899-12-31.
  EXPECT_EQ(quiztool::FormatCellNumber(0, "yyyy-mm-dd", true), "1904-01-01");
}

}  // namespace
