// What `check` finds in a quiz file's bytes, and the shape `fix` works from.
#include "quiztool/quiz_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiztool/quiz_model.h"
#include "quiztool/seeded_random.h"
#include "tests/unit/quiztool_support.h"

namespace {

using quiztool::Finding;
using quiztool::ScanQuizBytes;

std::vector<std::string> Lines(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    std::string where;
    if (f.line) where += std::to_string(f.line) + ":";
    if (f.column) where += std::to_string(f.column) + ":";
    // The blank goes in only after a position; without this test a message that has none would
    // start with a blank and match no expected text.
    out.push_back(where + (where.empty() ? "" : " ") + f.message);
  }
  return out;
}

// One quiz as bytes, with the complete list of findings it must give. An empty list says that the
// scan must report nothing; `what` serves only to name the case when it fails.
struct ScanCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> findings;
};

// The whole list is compared, so an extra finding, a changed word or another order fails just as a
// missing finding does. Several cases stand in pairs on both sides of a limit: 40 and 41 bytes for
// the description, 255 and 256 for an answer, and 1,048,576 bytes against one more for the line at
// which the scan gives up.
TEST(QuizScan, FindingsAsCheckReportsThem) {
  // Two pairs and a matching count. Cases that append to it differ from a well-formed quiz in the
  // appended bytes alone, so whatever is reported comes from those.
  const std::string ok = "Capitals\r\n2\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n";
  // Columns count bytes from 1: in "Stra" followed by C3 9F the sequence starts at 3:5. The case
  // of a Ctrl-Z before the end shows how one byte causes three findings: the second pair lies
  // behind it, so 1 pair is present against a count of 2; "ab" is left without a line end; and the
  // Ctrl-Z itself stands at 4:3. Literals are split after some hex escapes because an escape takes
  // in all hex digits that follow: "\x1A" "c" written as one would be a single escape.
  const std::vector<ScanCase> cases = {
      {"a well-formed quiz", ok, {}},
      {"an empty quiz", "Nothing yet\r\n0\r\n", {}},
      {"a Ctrl-Z as the very last byte", ok + "\x1A", {}},
      {"a lone CR ends a line for the program too", "D\r1\rq\ra\r", {}},
      {"a count with leading zeros", "D\r\n01\r\nq\r\na\r\n", {}},
      {"an empty last answer", "D\r\n1\r\nq\r\n\r\n", {}},
      {"a stray blank line at the end", ok + "\r\n", {}},
      {"an empty file", "", {"the file is empty: it has no description and no count line"}},
      {"only a description", "Desc\r\n", {"1: there is no count line after the description"}},
      {"a blank count line", "D\r\n\r\nq\r\na\r\n",
       {"2: the count line is blank: the program takes the count from the next line and "
        "reads every line after it one line off"}},
      {"a count that is no number", "D\r\nq1\r\na1\r\n",
       {"2: the count line \"q1\" holds no number: the program counts 0 questions",
        "3: the last question has no answer line"}},
      {"a signed count", "D\r\n+1\r\nq\r\na\r\n",
       {"2: the count line \"+1\" is not a plain decimal from 0 to 32,767"}},
      {"a hexadecimal count", "D\r\n$1\r\nq\r\na\r\n",
       {"2: the count line \"$1\" is not a plain decimal from 0 to 32,767"}},
      {"a count past 16 bits", "D\r\n40000\r\nq\r\na\r\n",
       {"2: the count line \"40000\" is not a plain decimal from 0 to 32,767"}},
      {"a count with words after it", "D\r\n1 question\r\nq\r\na\r\n",
       {"2: the count line \"1 question\" is not a plain decimal from 0 to 32,767"}},
      {"a count with a blank before it", "D\r\n 1\r\nq\r\na\r\n",
       {"2: the count line \" 1\" is not a plain decimal from 0 to 32,767"}},
      {"a count above the pairs", "D\r\n3\r\nq\r\na\r\n", {"2: the count is 3 but 1 pair is present"}},
      {"a count below the pairs", "D\r\n1\r\nq\r\na\r\nq2\r\na2\r\n",
       {"2: the count is 1 but 2 pairs are present"}},
      {"a question without its answer", "D\r\n1\r\nq\r\na\r\nq2\r\n",
       {"5: the last question has no answer line"}},
      {"LF line ends", "D\n1\nq\na\n",
       {"1: this line ends with LF alone (4 lines do): the program reads on to the next CR "
        "as one line"}},
      {"one LF among CR LF", "D\r\n1\r\nq\na\r\n",
       {"3: this line ends with LF alone: the program reads on to the next CR as one line"}},
      {"no line end after the last line", "D\r\n1\r\nq\r\na",
       {"4: no line end after the last line"}},
      {"no line end before a final Ctrl-Z", "D\r\n1\r\nq\r\na\x1A",
       {"4: no line end after the last line"}},
      {"a description of 41 bytes", std::string(41, 'd') + "\r\n0\r\n",
       {"1: the description is 41 bytes long: the program reads only its first 40"}},
      {"a description of 40 bytes", std::string(40, 'd') + "\r\n0\r\n", {}},
      {"an answer of 256 bytes", "D\r\n1\r\nq\r\n" + std::string(256, 'a') + "\r\n",
       {"4: the line is 256 bytes long: the program reads only its first 255"}},
      {"an answer of 255 bytes", "D\r\n1\r\nq\r\n" + std::string(255, 'a') + "\r\n", {}},
      {"a Ctrl-Z before the end", "D\r\n2\r\nq\r\nab\x1A" "c\r\nq2\r\na2\r\n",
       {"2: the count is 2 but 1 pair is present", "4: no line end after the last line",
        "4:3: Ctrl-Z before the end of the file: the program reads nothing after it"}},
      {"UTF-8 text", "D\r\n1\r\nStra\xC3\x9F" "e\r\nstre\xCC\x81\r\n",
       {"3:5: bytes that form UTF-8 sequences (2 in all), as a UTF-8 editor saves text: the "
        "program shows each byte as a character of its own"}},
      // The mark makes a UTF-8 quiz, whose UTF-8 text is no finding.
      {"a byte-order mark", "\xEF\xBB\xBFWords\r\n0\r\n", {}},
      {"UTF-8 beside code page 437 bytes", "D\r\n1\r\n\x82t\xC3\xA9\r\na\r\n",
       {"3:3: bytes that form UTF-8 sequences (1 in all), as a UTF-8 editor saves text: the "
        "program shows each byte as a character of its own (the file is not UTF-8 throughout)"}},
      {"code page 437 text alone", "Fran\x87" "ais\r\n1\r\nl'\x82t\x82\r\nsummer\r\n", {}},
      {"an overlong encoding is no UTF-8", "D\r\n1\r\n\xC0\xAF\r\na\r\n", {}},
      // No quiz line is that long: the scan stops, and nothing after it
      // (the missing answer, the count) is judged.
      {"a line of more than 1 MiB", "D\r\n5\r\n" + std::string((1 << 20) + 1, 'q') + "\r\n",
       {"3: a line of more than 1,048,576 bytes; this is no quiz file (nothing after it was read)"}},
      {"a line of 1 MiB", "D\r\n1\r\nq\r\n" + std::string(1 << 20, 'a') + "\r\n",
       {"4: the line is 1048576 bytes long: the program reads only its first 255"}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after one has failed.
  for (const ScanCase& c : cases) {
    EXPECT_EQ(Lines(ScanQuizBytes(c.bytes).findings()), c.findings)
        << c.what << ": " << quiztool::Printable(c.bytes, 200);
  }
}

// The scanner meets a file in chunks; a CR LF, a UTF-8 sequence or a
// byte-order mark split between two reads must not change what it finds.
TEST(QuizScan, ChunkBoundariesChangeNothing) {
  // 28 bytes holding each thing that a cut could break: the three-byte mark, CR LF pairs, a
  // two-byte and a three-byte sequence. The LF alone after "q" is there to give a finding, since
  // UTF-8 text behind a mark gives none.
  const std::string bytes = "\xEF\xBB\xBF" "D\r\n2\r\nStra\xC3\x9F" "e\r\n\xE2\x82\xAC\r\nq\na\r\n";
  const auto whole = Lines(ScanQuizBytes(bytes).findings());
  // If the uncut scan found nothing, the comparisons below would only show that empty lists are
  // equal.
  ASSERT_FALSE(whole.empty());
  // The bound is inclusive: split 0 makes the first chunk empty and split 28 the second, so empty
  // chunks are covered as well. substr accepts a position equal to the size and returns an empty
  // view there.
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    quiztool::QuizScanner scanner;
    scanner.Feed(std::string_view(bytes).substr(0, split));
    scanner.Feed(std::string_view(bytes).substr(split));
    // Finish has to come after the last Feed and before the results are read. That a last line
    // lacks its line end, or that the count is above the pairs, is known only once there is no
    // more input.
    scanner.Finish();
    EXPECT_EQ(Lines(scanner.findings()), whole) << "split at " << split;
    EXPECT_EQ(scanner.shape().pairsPresent, 2) << "split at " << split;
  }
}

TEST(QuizScan, ShapeForFix) {
  // The shape is copied out by `auto`, so it stays valid after the temporary scanner is gone. A
  // reference here could be left dangling. This quiz has LF line ends throughout and a count of 2
  // over a single pair.
  const auto utf8 = ScanQuizBytes("\xEF\xBB\xBFW\n2\nq\n\xC3\xA9\n").shape();
  EXPECT_TRUE(utf8.hasBom);
  EXPECT_TRUE(utf8.hasUtf8Sequences);
  EXPECT_TRUE(utf8.validUtf8);
  EXPECT_EQ(utf8.pairsPresent, 1);
  EXPECT_TRUE(utf8.countPlain);
  // The shape holds the number on the count line and the number of pairs found side by side, here
  // 2 and 1; neither is adjusted to the other.
  EXPECT_EQ(utf8.countValue, 2);

  // The opposite case: 0x82 cannot start a UTF-8 sequence, so the text is not valid UTF-8. "+1" is
  // a number but no plain count, which is why countIsNumber and countPlain are separate flags. The
  // blank line at the end is noted as stray and is not taken for a question that lacks its answer,
  // so one pair remains.
  const auto cp437 = ScanQuizBytes("W\r\n+1\r\nq\r\n\x82\r\n\r\n").shape();
  EXPECT_FALSE(cp437.validUtf8);
  EXPECT_FALSE(cp437.countPlain);
  EXPECT_TRUE(cp437.countIsNumber);
  EXPECT_TRUE(cp437.strayBlankLine);
  EXPECT_EQ(cp437.pairsPresent, 1);
}

// 32,768 is one more than a signed 16-bit count can hold. The count line itself is plain, and the
// single finding about too many pairs takes the place of the usual one that the count differs from
// the pairs.
TEST(QuizScan, TooManyPairs) {
  std::string bytes = "D\r\n32767\r\n";
  for (int i = 0; i < 32768; ++i) bytes += "q\r\na\r\n";
  EXPECT_EQ(Lines(ScanQuizBytes(bytes).findings()),
            std::vector<std::string>{
                "2: 32768 pairs are present, more than the 32,767 the program can count"});
}

// Long runs of ordinary bytes are counted a block at a time: cut into
// single bytes, the same text gives the same findings, columns and shape,
// wherever in a run a line end, a Ctrl-Z or a high byte falls.
TEST(QuizScan, LongRunsScanAsSingleBytesDo) {
  // With a fixed seed the 200 rounds are the same in each run, so the round number in a failure
  // message is enough to find the input again.
  quiztool::SeededRandom random(27);
  // CR, LF and Ctrl-Z, then high bytes that can form two-byte and three-byte UTF-8 sequences. They
  // are drawn one at a time, so broken sequences come up as well as whole ones. The array is a
  // list of characters and not a string literal, so `sizeof specials` is 9, with no terminating
  // zero to draw.
  const char specials[] = {'\r', '\n', '\x1A', '\x82', '\xC3', '\xA9', '\xE2', '\x82', '\xAC'};
  for (int round = 0; round < 200; ++round) {
    // The description is 47 bytes long, over the limit of 40, so both scans have something to
    // report in each round. The count is drawn from 0 to 39 without regard to the lines that
    // follow, and will often disagree with them.
    std::string bytes = "A description of some length, longer than forty\r\n" +
                        std::to_string(random.Below(40)) + "\r\n";
    const int lines = static_cast<int>(random.Below(30));
    for (int l = 0; l < lines; ++l) {
      // Lengths run from 0 to 299, which takes in empty lines and lines past the 255 bytes the
      // program reads.
      const std::size_t length = random.Below(300);
      // About one byte in 40 is a special one, which leaves runs of letters long enough to be
      // counted in blocks and puts the interruptions at varying places within them.
      for (std::size_t i = 0; i < length; ++i)
        bytes += random.Below(40) == 0 ? specials[random.Below(sizeof specials)]
                                       : static_cast<char>('a' + random.Below(26));
      // About one line in ten ends with LF alone, so both kinds of line end are mixed within a
      // file.
      bytes += random.Below(10) == 0 ? "\n" : "\r\n";
    }
    const quiztool::QuizScanner whole = ScanQuizBytes(bytes);
    quiztool::QuizScanner single;
    // The view points at the loop variable, which lasts for one iteration. Feed must therefore
    // take what it needs from the chunk before it returns and may not hold on to the view.
    for (char c : bytes) single.Feed(std::string_view(&c, 1));
    single.Finish();
    // ASSERT ends the test at the first round whose findings differ; the checks of the shape below
    // use EXPECT, so one round can show several differing fields.
    ASSERT_EQ(Lines(whole.findings()), Lines(single.findings())) << "round " << round;
    const quiztool::QuizShape& a = whole.shape();
    const quiztool::QuizShape& b = single.shape();
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.pairsPresent, b.pairsPresent);
    EXPECT_EQ(a.hasUtf8Sequences, b.hasUtf8Sequences);
    EXPECT_EQ(a.validUtf8, b.validUtf8);
    EXPECT_EQ(a.ctrlZBeforeEnd, b.ctrlZBeforeEnd);
    EXPECT_EQ(a.countValue, b.countValue);
  }
}

// The lines fix reads: each with its number, its first `keep` bytes and its
// whole length, ended by CR, LF or CR LF, up to a Ctrl-Z; a line longer
// than the file layer's buffer is one line.
TEST(QuizScan, AuthorLinesWholeAndCut) {
  // Longer than a buffer of 64 KiB (65,536 bytes), so the line cannot arrive in one piece.
  const std::string longLine(70000, 'x');
  // Covers the line ends in turn: CR LF, LF alone, CR alone, then an empty line after the long
  // one. The text behind the Ctrl-Z must not be delivered, though it ends with a proper CR LF.
  const std::string bytes = "short\r\n\xC3\xA9t\xC3\xA9\nlf then cr lf\rnext\r\n" + longLine +
                            "\r\n\r\nlast\x1A" "after the ctrl-z\r\n";
  const std::string path = testing_support::WorkPath("lines.vlx");
  testing_support::WriteHostFile(path, bytes);
  // What the callback received for one line. `length` is the length of the whole line in bytes,
  // even where `kept` holds only its beginning.
  struct Line {
    long number;
    std::string kept;
    std::size_t length;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  ASSERT_EQ(quiztool::ReadAuthorLines(path, 8,
                                      [&](long n, std::string_view kept, std::size_t length) {
                                        lines.push_back({n, std::string(kept), length});
                                      }),
            0);
  const std::vector<Line> expected = {{1, "short", 5},           {2, "\xC3\xA9t\xC3\xA9", 5},
                                      {3, "lf then ", 13},       {4, "next", 4},
                                      {5, "xxxxxxxx", 70000},    {6, "", 0},
                                      {7, "last", 4}};
  // Must be an ASSERT: the loop indexes both lists by the size of the first, so going on with
  // unequal sizes could read past the end of `expected`.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].number, expected[i].number);
    EXPECT_EQ(lines[i].kept, expected[i].kept) << "line " << i + 1;
    EXPECT_EQ(lines[i].length, expected[i].length) << "line " << i + 1;
  }
}

// `check` judges a count line as the program reads it: a plain count is the
// count the program takes, a line it calls no number reads as 0 questions.
TEST(QuizScan, CheckAndTheProgramAgreeOnTheCount) {
  // The three verdicts exclude one another. The checks below test for each one that it holds
  // exactly when the table names it, so a line reported under two of them fails.
  enum Verdict { kPlain, kNotPlain, kNoNumber };
  struct CountCase {
    const char* line;
    std::int16_t programCount;  // what the program's reader takes
    Verdict verdict;            // what check says of the line
  };
  // The program's count is the low 16 bits of a 32-bit number, read as signed: 40000 - 65536 =
  // -25536, and 2147483647 is $7FFFFFFF, whose low half $FFFF is -1. A line that does not fit 32
  // bits is no number at all and counts 0: 4294967297 is 2^32 + 1 and would give 1 if it were
  // merely cut down. Hexadecimal may use all 32 bits, so $FFFFFFFF is accepted while decimal
  // 2147483648 is not.
  const std::vector<CountCase> cases = {
      {"2", 2, kPlain},
      {"32767", 32767, kPlain},
      {"00000000000000000000001", 1, kPlain},
      {"32768", -32768, kNotPlain},
      {"40000", -25536, kNotPlain},
      {"+1", 1, kNotPlain},
      {"$FFFFFFFF", -1, kNotPlain},
      {"2147483647", -1, kNotPlain},
      {"-2147483648", 0, kNotPlain},
      {"4294967297", 0, kNoNumber},
      {"2147483648", 0, kNoNumber},
      {"-2147483649", 0, kNoNumber},
      {"$100000000", 0, kNoNumber},
      {"99999999999999999999", 0, kNoNumber},
      {"$", 0, kNoNumber},
      {"1x", 0, kNoNumber},
  };
  const std::string path = testing_support::WorkPath("count.vlx");
  for (const CountCase& c : cases) {
    // The same bytes go to the reader through a file and to the scanner directly, so a difference
    // between them can come only from how each judges the count line.
    const std::string bytes = std::string("D\r\n") + c.line + "\r\nq\r\na\r\n";
    testing_support::WriteHostFile(path, bytes);
    quiztool::QuizReader reader;
    ASSERT_EQ(reader.Open(path), 0);
    EXPECT_EQ(reader.count(), c.programCount) << c.line;

    const quiztool::QuizScanner scan = ScanQuizBytes(bytes);
    // Looks for a kind instead of comparing whole lists, because the table's counts mostly differ
    // from the one pair in the file. The count "2", for instance, also brings a finding about the
    // missing pair, which does not matter here.
    const auto has = [&](quiztool::FindingKind kind) {
      for (const Finding& f : scan.findings())
        if (f.kind == kind) return true;
      return false;
    };
    EXPECT_EQ(scan.shape().countPlain, c.verdict == kPlain) << c.line;
    EXPECT_EQ(has(quiztool::FindingKind::kCountNotPlain), c.verdict == kNotPlain) << c.line;
    EXPECT_EQ(has(quiztool::FindingKind::kCountNotNumber), c.verdict == kNoNumber) << c.line;
    // The two values are compared for plain counts only; for the other lines this test demands
    // nothing of countValue.
    if (c.verdict == kPlain) {
      EXPECT_EQ(scan.shape().countValue, reader.count()) << c.line;
    }
  }
}

TEST(QuizName, NamesOfFilesYetToBeWritten) {
  struct NameCase {
    const char* name;
    std::vector<std::string> findings;
  };
  // No such files: the names are judged by their form alone.
  const std::string not83 = "not an 8.3 name: the program will list it by an alias";
  // Length is judged in characters of code page 437, not in UTF-8 bytes: "Français" takes 9 bytes
  // but 8 characters and passes, while the euro sign has no form in that code page and fails. The
  // last two cases show that a wrong ending or a leading dot is reported alone: ".HIDDEN.VLX" gets
  // no second finding about its form.
  const std::vector<NameCase> cases = {
      {"FRENCH02.VLX", {}},
      {"quiz.vlx", {}},
      {"A.VLX", {}},
      {"LongerFrenchQuiz.vlx", {not83}},
      // A blank inside a name is kept, as the program keeps it.
      {"my quiz.VLX", {}},
      {" lead.vlx", {not83}},
      {"trail .vlx", {not83}},
      {"A.B.VLX", {not83}},
      {"Fran\xC3\xA7" "ais.vlx", {}},
      {"\xE2\x82\xAC.vlx", {not83}},
      {"words.txt", {"the program lists only files whose names end in .VLX"}},
      {".HIDDEN.VLX", {"a name that begins with a dot is hidden: the program does not list it"}},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(Lines(quiztool::CheckQuizName(c.name)), c.findings) << c.name;
}

// The order a seed gives is part of the tool's promise: these values must
// not change with the compiler or the standard library.
TEST(SeededRandom, SequenceIsFixedBySeed) {
  // Next moves the generator on, so the two expected values belong to the first and second call in
  // this order.
  quiztool::SeededRandom random(1);
  EXPECT_EQ(random.Next(), 0x910A2DEC89025CC1ull);
  EXPECT_EQ(random.Next(), 0xBEEB8DA1658EEC67ull);

  std::vector<int> items = {1, 2, 3, 4, 5, 6, 7, 8};
  // Each shuffle has a generator of its own, because shuffling uses up numbers: a second shuffle
  // with `a` would start further along the sequence and need not match the first.
  quiztool::SeededRandom a(42), b(42), c(43);
  std::vector<int> x = items, y = items, z = items;
  quiztool::ShuffleInPlace(x, a);
  quiztool::ShuffleInPlace(y, b);
  quiztool::ShuffleInPlace(z, c);
  EXPECT_EQ(x, y);
  // True of the seeds 42 and 43, not of any two seeds: eight items have 40,320 orders, so other
  // seeds may well share one.
  EXPECT_NE(x, z);
  std::vector<int> sorted = x;
  // Sorting a copy and comparing it with the input shows that the shuffle neither lost nor doubled
  // an item.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, items);
}

TEST(SeededRandom, BelowStaysInRangeAndCoversIt) {
  quiztool::SeededRandom random(7);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 1000; ++i) {
    const auto r = random.Below(5);
    // Must be an ASSERT, since `r` is the index into `seen` on the next line.
    ASSERT_LT(r, 5u);
    ++seen[r];
  }
  // An even spread would give 200 for each of the five values; 150 leaves room for chance, and
  // with the seed fixed the outcome is the same on each run.
  for (int n : seen) EXPECT_GT(n, 150);
  // The smallest range: 0 is the only value below 1.
  EXPECT_EQ(random.Below(1), 0u);
}

}  // namespace
