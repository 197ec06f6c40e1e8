// veltrix-quiz check, fix, reverse, shuffle, merge, list and path, run
// in-process on small quiz files in the test's sandbox.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quiztool/commands.h"
#include "quiztool/quiz_directory.h"
#include "quiztool/quiz_model.h"
#include "quiztool/terminal_text.h"
#include "quiztool/quiz_scan.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/quiztool_support.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

using Result = CompanionRun;

// The helpers take bare file names and resolve them against dir_, so a test writes, runs and reads
// in one directory without spelling out the sandbox's path.
class QuizTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // WorkPath("") creates the directory if need be and returns it with a trailing slash. The
    // slash is dropped here because Path adds its own, and because Messages searches for dir_ plus
    // exactly one slash.
    dir_ = WorkPath("");
    dir_.pop_back();
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, std::string_view bytes) const {
    WriteHostFile(Path(name), bytes);
  }
  std::string Read(const std::string& name) const { return ReadHostFile(Path(name)); }
  bool Exists(const std::string& name) const { return HostExists(Path(name)); }

  // Runs the companion; "@NAME" in an argument stands for the file's path.
  Result Run(std::vector<std::string> args) const {
    // Only a leading "@" is replaced: "@A.VLX" becomes dir_ + "/A.VLX", while options,
    // "/proc/self/mem" and an empty argument pass unchanged. The arguments arrive by value, so the
    // caller's list keeps its "@" forms.
    for (std::string& a : args)
      if (!a.empty() && a[0] == '@') a = Path(a.substr(1));
    return RunQuizTool(args);
  }

  // The messages with the sandbox's path shortened to "@".
  std::string Messages(const Result& r) const {
    std::string text = r.err;
    // The search text includes the slash, so a message about the directory itself keeps its full
    // path. Tests that expect such a message compare r.err with dir_ directly.
    for (std::size_t at; (at = text.find(dir_ + "/")) != std::string::npos;)
      text.replace(at, dir_.size() + 1, "@");
    return text;
  }

  std::string dir_;
};

// Both sides of a comparison go through this, so that a mismatch in code page 437 bytes can be
// read in the test's output.
std::string Shown(const std::string& bytes) { return quiztool::Printable(bytes, 400); }

// The canonical form: description, count, then question and answer in turn, each line ended by CR
// LF. Many fix cases must arrive at exactly these bytes.
const std::string kQuiz = "Capitals\r\n2\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n";

// ------------------------------------------------------------------ check --
TEST_F(QuizTool, CheckReportsEachFindingWithItsFileAndExitsOne) {
  Write("GOOD.VLX", kQuiz);
  Write("lf.vlx", "Capitals\n1\nFrance\nParis");
  Write("LongerFrenchQuiz.vlx", kQuiz);
  // The literal is split after \xA7 because a hex escape takes in every hex digit that follows,
  // and the "a" of "ais" is one.
  Write("Fran\xC3\xA7" "ais.vlx", kQuiz);  // 8.3 in code page 437: its own name

  Result clean = Run({"check", "@GOOD.VLX", "@Fran\xC3\xA7" "ais.vlx"});
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.out, "");

  MakeHostDirectory(Path("DIR.VLX"));
  // GOOD.VLX comes first and must add no line. The others are reported in argument order, and a
  // file that cannot be read does not keep the next one from being checked.
  Result found = Run(
      {"check", "@GOOD.VLX", "@lf.vlx", "@LongerFrenchQuiz.vlx", "@NONE.VLX", "@DIR.VLX"});
  EXPECT_EQ(found.exitCode, 1);
  EXPECT_EQ(Messages(found),
            "@lf.vlx:1: this line ends with LF alone (3 lines do): the program reads on to the "
            "next CR as one line\n"
            "@lf.vlx:4: no line end after the last line\n"
            "@LongerFrenchQuiz.vlx: not an 8.3 name: the program will list it by its alias, "
            "LONGER~1.VLX\n"
            "@NONE.VLX: cannot read it: no such file\n"
            "@DIR.VLX: cannot read it: not a file (a directory?)\n");
}

TEST_F(QuizTool, CheckFindsNothingInTheSampleQuizzes) {
  for (const char* name : {"BFREN03.VLX", "FRENCH02.VLX", "GENERAL.VLX", "PHYSICS1.VLX"}) {
    // The path has no "@", so Run leaves it alone and the samples are read from the source tree,
    // not from the sandbox.
    Result r = Run({"check", std::string(VELTRIX_SOURCE_DIR) + "/samples/" + name});
    EXPECT_EQ(r.exitCode, 0) << name << "\n" << r.err;
  }
}

// -------------------------------------------------------------------- fix --
struct Repair {
  // Names the case in a failure's output, since all cases share the same assertions.
  const char* what;
  std::string before;
  // The expected output file; left empty in the cases that fix refuses, where no output may exist.
  std::string after;
  // Compared with the whole standard error in its Messages form, so one unexpected extra line
  // fails the case. Cases that fix refuses hold their errors here.
  std::string messages;  // warnings, "" for none
  // When set, the check run on the repaired file is skipped.
  bool checkStillFinds = false;  // what fix leaves alone on purpose
};

TEST_F(QuizTool, FixRepairsWhatCheckFinds) {
  const std::vector<Repair> cases = {
      {"LF line ends", "Capitals\n2\nFrance\nParis\nSpain\nMadrid\n", kQuiz, ""},
      {"lone CR line ends", "Capitals\r2\rFrance\rParis\rSpain\rMadrid\r", kQuiz, ""},
      {"no line end after the last line",
       "Capitals\r\n2\r\nFrance\r\nParis\r\nSpain\r\nMadrid", kQuiz, ""},
      {"a count below the pairs", "Capitals\r\n1\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n",
       kQuiz, ""},
      {"a count above the pairs", "Capitals\r\n7\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n",
       kQuiz, ""},
      {"a signed count", "Capitals\r\n+2\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n", kQuiz, ""},
      {"a count past 16 bits", "Capitals\r\n65538\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n",
       kQuiz, ""},
      {"a blank count line", "Capitals\r\n\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n", kQuiz, ""},
      {"no count line", "Capitals\r\n", "Capitals\r\n0\r\n", ""},
      {"a blank line after the last pair", kQuiz + "\r\n", kQuiz, ""},
      {"a Ctrl-Z at the very end", kQuiz + "\x1A", kQuiz, ""},
      {"UTF-8 with a byte-order mark and a composed accent",
       "\xEF\xBB\xBF" "D\xC3\xA9j\xC3\xA0 vu\n1\nStra\xC3\x9F" "e\nl'e\xCC\x81t\xC3\xA9\n",
       // The mark makes a UTF-8 quiz, which stays one, in NFC.
       "\xEF\xBB\xBF" "D\xC3\xA9j\xC3\xA0 vu\r\n1\r\nStra\xC3\x9F" "e\r\nl'\xC3\xA9t\xC3\xA9\r\n", ""},
      {"UTF-8 longer than 255 bytes that fits once converted",
       "D\r\n1\r\nq\r\n" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xE2\x94\x80"; return s; }() + "\r\n",
       "D\r\n1\r\nq\r\n" + std::string(100, '\xC4') + "\r\n", ""},
      {"code page 437 text stays as it is", "Fran\x87" "ais\n1\nl'\x82t\x82\nsummer\n",
       "Fran\x87" "ais\r\n1\r\nl'\x82t\x82\r\nsummer\r\n", ""},
      {"bytes that only look like UTF-8 in a code page 437 file",
       "D\r\n1\r\n\xC3\xA9\r\n\x82\r\n", "D\r\n1\r\n\xC3\xA9\r\n\x82\r\n",
       "@IN.VLX: warning: the file is not UTF-8 throughout, so its bytes are kept as code page "
       "437, including those that look like UTF-8\n",
       true},
      {"a description longer than 40", std::string(45, 'd') + "\r\n0\r\n",
       std::string(40, 'd') + "\r\n0\r\n",
       "@IN.VLX:1: warning: the description is 45 characters long; it is cut to its first 40, "
       "as the program keeps it\n"},
  };
  for (const Repair& c : cases) {
    Write("IN.VLX", c.before);
    Result r = Run({"fix", "@IN.VLX", "-o", "@OUT.VLX", "--force"});
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(Shown(Read("OUT.VLX")), Shown(c.after)) << c.what;
    EXPECT_EQ(Messages(r), c.messages) << c.what;
    EXPECT_EQ(Read("IN.VLX"), c.before) << c.what << ": the input must stay as it was";
    if (!c.checkStillFinds) {
      EXPECT_EQ(Run({"check", "@OUT.VLX"}).err, "") << c.what << ": check after fix";
    }
  }
}

TEST_F(QuizTool, FixReportsWhatItCannotRepairAndWritesNothing) {
  const std::vector<Repair> cases = {
      {"an empty file", "", "",
       "@IN.VLX: the file is empty: it has no description and no count line; there is "
       "nothing to repair\n"},
      {"a Ctrl-Z before the end", "D\r\n1\r\nq\r\na\x1A\r\nb\r\n", "",
       "@IN.VLX:4:2: Ctrl-Z before the end of the file: the program reads nothing after it; "
       "fix cannot tell whether what follows belongs to the quiz; remove the Ctrl-Z or what "
       "follows it\n"},
      {"a question without an answer", "D\r\n2\r\nq\r\na\r\nq2\r\n", "",
       "@IN.VLX:5: the last question has no answer line; add its answer or remove it\n"},
      {"a count line without a number", "D\r\nq\r\na\r\nb\r\n", "",
       "@IN.VLX:2: the count line \"q\" holds no number: the program counts 0 questions; fix "
       "cannot tell a count line from a question; put the count on line 2\n"},
      {"an answer longer than 255 bytes", "D\r\n1\r\nq\r\n" + std::string(256, 'a') + "\r\n", "",
       "@IN.VLX:4: the answer is 256 bytes long; a quiz holds at most 255\n"},
      {"a question far too long", "D\r\n1\r\n" + std::string(5000, 'q') + "\r\na\r\n", "",
       "@IN.VLX:3: the question is 5000 bytes long; a quiz holds at most 255\n"},
      {"UTF-8 that stays too long once converted",
       "D\r\n1\r\nq\r\n" + [] { std::string s; for (int i = 0; i < 256; ++i) s += "\xC3\xA9"; return s; }() + "\r\n",
       "", "@IN.VLX:4:1: the answer is 256 bytes long; a quiz holds at most 255\n"},
      {"characters without a code page 437 form, each reported",
       "Polski\n2\n\xC5\x82\xC3\xB3" "d\xC5\xBA\nboat\nkot\nca\xCC\x8Ct\n", "",
       "@IN.VLX:3:1: '\xC5\x82' (U+0142) has no code page 437 form\n"
       "@IN.VLX:3:4: '\xC5\xBA' (U+017A) has no code page 437 form\n"
       "@IN.VLX:6:3: '\xCC\x8C' (U+030C) has no code page 437 form\n"},
  };
  for (const Repair& c : cases) {
    Write("IN.VLX", c.before);
    // No --force is needed here: every case must leave OUT.VLX absent, so the next one finds the
    // name free.
    Result r = Run({"fix", "@IN.VLX", "-o", "@OUT.VLX"});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_EQ(Messages(r), c.messages) << c.what;
    EXPECT_FALSE(Exists("OUT.VLX")) << c.what;
    // The same refusal with the input as its own target: here a file written too early would
    // destroy the only copy, so the bytes are compared afterwards.
    Result inPlace = Run({"fix", "@IN.VLX", "--in-place"});
    EXPECT_EQ(inPlace.exitCode, 1) << c.what;
    EXPECT_EQ(Read("IN.VLX"), c.before) << c.what;
  }
}

TEST_F(QuizTool, FixReplaceStandsInForMissingCharacters) {
  Write("IN.VLX", "Polski\n1\n\xC5\x82\xC3\xB3" "d\xC5\xBA\nboat\n");
  Result r = Run({"fix", "@IN.VLX", "-o", "@OUT.VLX", "--replace", "?"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Only characters without a code page 437 form are replaced. The second letter has one, 0xA2,
  // and is converted as usual, so four characters give "?", A2, "d", "?".
  EXPECT_EQ(Shown(Read("OUT.VLX")), Shown("Polski\r\n1\r\n?\xA2" "d?\r\nboat\r\n"));

  // This replacement is refused as a usage error although code page 437 has the character, as byte
  // 0x82 in the fix cases above.
  EXPECT_EQ(Run({"fix", "@IN.VLX", "-o", "@OTHER.VLX", "--replace", "\xC3\xA9"}).exitCode, 2);
  EXPECT_FALSE(Exists("OTHER.VLX"));
}

TEST_F(QuizTool, FixInPlaceAndTheTargetRules) {
  Write("IN.VLX", "Capitals\n2\nFrance\nParis\nSpain\nMadrid\n");
  Write("OUT.VLX", "keep me");
  // A target that already exists is a failure of the run, exit code 1; the wrong mix of options
  // further down is a usage error, exit code 2.
  Result refused = Run({"fix", "@IN.VLX", "-o", "@OUT.VLX"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(Messages(refused), "@OUT.VLX: the file exists (--force replaces it)\n");
  EXPECT_EQ(Read("OUT.VLX"), "keep me");

  // fix needs exactly one target: neither -o nor --in-place is refused, and so are both together.
  EXPECT_EQ(Run({"fix", "@IN.VLX"}).exitCode, 2);
  EXPECT_EQ(Run({"fix", "@IN.VLX", "--in-place", "-o", "@OUT.VLX"}).exitCode, 2);
  EXPECT_EQ(Read("OUT.VLX"), "keep me");

  Result r = Run({"fix", "@IN.VLX", "--in-place"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("IN.VLX"), kQuiz);

  // fix reads its input twice; a pipe would give its bytes only once.
  ASSERT_EQ(mkfifo(Path("PIPE.VLX").c_str(), 0600), 0);
  // Nothing writes to this FIFO, and an ordinary blocking open for reading would wait for a
  // writer. The file's type therefore has to be found out before such an open, or the test would
  // hang instead of failing.
  Result pipe = Run({"fix", "@PIPE.VLX", "-o", "@FROMPIPE.VLX"});
  EXPECT_EQ(pipe.exitCode, 1);
  EXPECT_EQ(Messages(pipe), "@PIPE.VLX: cannot read it: not a file (a directory?)\n");
  EXPECT_FALSE(Exists("FROMPIPE.VLX"));

  // Nothing left to repair: the file is not rewritten at all.
  struct stat before, after;
  ASSERT_EQ(stat(Path("IN.VLX").c_str(), &before), 0);
  EXPECT_EQ(Run({"fix", "@IN.VLX", "--in-place"}).exitCode, 0);
  ASSERT_EQ(stat(Path("IN.VLX").c_str(), &after), 0);
  // A new file renamed over the old one would bring another inode number, so equal numbers mean
  // that the same file still stands under this name.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// ------------------------------------------------ reverse, shuffle, merge --
TEST_F(QuizTool, ReverseSwapsQuestionsAndAnswersAsThePlayReadsThem) {
  Write("A.VLX", kQuiz);
  Result r = Run({"reverse", "@A.VLX", "-o", "@R.VLX"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Only the two lines of a pair trade places; the order of the pairs, the description and the
  // count stay.
  EXPECT_EQ(Read("R.VLX"), "Capitals\r\n2\r\nParis\r\nFrance\r\nMadrid\r\nSpain\r\n");

  // The count decides what play asks: a pair past it is not part of the
  // quiz, and the description is what the program keeps of it.
  Write("C.VLX", std::string(45, 'd') + "\r\n1\r\nq1\r\na1\r\nq2\r\na2\r\n");
  EXPECT_EQ(Run({"reverse", "@C.VLX", "-o", "@RC.VLX"}).exitCode, 0);
  EXPECT_EQ(Read("RC.VLX"), std::string(40, 'd') + "\r\n1\r\na1\r\nq1\r\n");
}

// A quiz written over itself keeps what follows its counted pairs: the
// quiz program may be adding pairs there, counted in only at its Esc. The
// tail after the Ctrl-Z is kept too.
TEST_F(QuizTool, AQuizRewrittenOverItselfKeepsItsUncountedPairs) {
  const std::string uncounted = "typed1\r\nanswer1\r\ntyped2\r\nanswer2\r\n\x1Atail";
  struct Case {
    std::vector<std::string> args;
    std::string counted;  // what the counted pairs become
  } cases[] = {
      {{"reverse", "@Q.VLX", "-o", "@Q.VLX", "--force"},
       "Capitals\r\n2\r\nParis\r\nFrance\r\nMadrid\r\nSpain\r\n"},
      {{"shuffle", "@Q.VLX", "-o", "@Q.VLX", "--force", "--seed", "1"}, ""},
      {{"merge", "@Q.VLX", "@B.VLX", "-o", "@Q.VLX", "--force"},
       "Capitals\r\n3\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\nItaly\r\nRome\r\n"},
      {{"merge", "@B.VLX", "@Q.VLX", "-o", "@Q.VLX", "--force"},
       "Other\r\n3\r\nItaly\r\nRome\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n"},
  };
  for (const Case& c : cases) {
    Write("Q.VLX", kQuiz + uncounted);
    Write("B.VLX", "Other\r\n1\r\nItaly\r\nRome\r\n");
    const Result r = Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
    const std::string after = Read("Q.VLX");
    ASSERT_GE(after.size(), uncounted.size()) << c.args[0];
    EXPECT_EQ(after.substr(after.size() - uncounted.size()), uncounted) << c.args[0];
    if (!c.counted.empty()) {
      EXPECT_EQ(after, c.counted + uncounted) << c.args[0];
    } else {  // shuffled: the same two pairs, still counted, in some order
      EXPECT_EQ(after.size(), kQuiz.size() + uncounted.size());
      EXPECT_EQ(after.rfind("Capitals\r\n2\r\n", 0), 0u);
      EXPECT_NE(after.find("France\r\nParis\r\n"), std::string::npos);
      EXPECT_NE(after.find("Spain\r\nMadrid\r\n"), std::string::npos);
    }
  }
  // Merged over itself with a UTF-8 quiz, a code page 437 quiz becomes
  // UTF-8, its uncounted pairs too (0x82 is é); the tail after the Ctrl-Z
  // stays as it was.
  Write("Q.VLX", kQuiz + "caf\x82\r\nr\x82ponse\r\n\x1A\x82");
  Write("B.VLX", "\xEF\xBB\xBFOther\r\n1\r\n\xD0\xB4\xD0\xBE\xD0\xBC\r\nhouse\r\n");
  ASSERT_EQ(Run({"merge", "@Q.VLX", "@B.VLX", "-o", "@Q.VLX", "--force"}).exitCode, 0);
  EXPECT_EQ(Read("Q.VLX"), "\xEF\xBB\xBF" "Capitals\r\n3\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n"
                           "\xD0\xB4\xD0\xBE\xD0\xBC\r\nhouse\r\n"
                           "caf\xC3\xA9\r\nr\xC3\xA9ponse\r\n\x1A\x82");
  // Written to another file, a quiz is its counted pairs, as before.
  Write("Q.VLX", kQuiz + uncounted);
  ASSERT_EQ(Run({"reverse", "@Q.VLX", "-o", "@R.VLX"}).exitCode, 0);
  EXPECT_EQ(Read("R.VLX"), "Capitals\r\n2\r\nParis\r\nFrance\r\nMadrid\r\nSpain\r\n");
  // fix counts every pair there, so its own rewrite keeps them counted.
  Write("Q.VLX", kQuiz + "typed1\r\nanswer1\r\n");
  ASSERT_EQ(Run({"fix", "@Q.VLX", "--in-place"}).exitCode, 0);
  EXPECT_EQ(Read("Q.VLX"), "Capitals\r\n3\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n"
                           "typed1\r\nanswer1\r\n");
}

TEST_F(QuizTool, ShuffleOrderIsFixedBySeed) {
  Write("A.VLX", "Numbers\r\n5\r\nq1\r\na1\r\nq2\r\na2\r\nq3\r\na3\r\nq4\r\na4\r\nq5\r\na5\r\n");
  // These are ASSERTs because the comparisons below read the files: two missing outputs should not
  // be compared with each other.
  ASSERT_EQ(Run({"shuffle", "@A.VLX", "-o", "@S1.VLX", "--seed", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"shuffle", "@A.VLX", "-o", "@S1B.VLX", "--seed", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"shuffle", "@A.VLX", "-o", "@S2.VLX", "--seed", "2"}).exitCode, 0);
  // These bytes are the promise of --seed 1 on every machine.
  EXPECT_EQ(Read("S1.VLX"),
            "Numbers\r\n5\r\nq3\r\na3\r\nq2\r\na2\r\nq5\r\na5\r\nq4\r\na4\r\nq1\r\na1\r\n");
  EXPECT_EQ(Read("S1B.VLX"), Read("S1.VLX"));
  // Five pairs have 120 orders, so two seeds could agree by chance. Both seeds are fixed, so the
  // outcome does not change from run to run.
  EXPECT_NE(Read("S2.VLX"), Read("S1.VLX"));

  // Without --seed the order cannot be predicted, so only the set of pairs is compared: none lost,
  // doubled or torn apart.
  ASSERT_EQ(Run({"shuffle", "@A.VLX", "-o", "@S3.VLX"}).exitCode, 0);
  // Turns a quiz into a sorted list of "question|answer" strings, so that two quizzes with the
  // same pairs in different order compare equal.
  auto lines = [](std::string s) {
    std::vector<std::string> pairs;
    // Takes one line at a time off the front of s, a copy of the caller's bytes. Text after the
    // last CR LF would not be collected.
    for (std::size_t at; (at = s.find("\r\n")) != std::string::npos; s.erase(0, at + 2))
      pairs.push_back(s.substr(0, at));
    std::vector<std::string> joined;
    // Starts at 2 to pass over the description and the count. The bound i + 1 keeps a last
    // question without an answer from reading past the end.
    for (std::size_t i = 2; i + 1 < pairs.size(); i += 2) joined.push_back(pairs[i] + "|" + pairs[i + 1]);
    std::sort(joined.begin(), joined.end());
    return joined;
  };
  EXPECT_EQ(lines(Read("S3.VLX")), lines(Read("A.VLX")));
}

// A seed is a whole number that fits 64 bits. The parser would take a
// larger one as the largest and -1 as the largest too, so that different
// seeds gave one order; such a seed is refused instead.
TEST_F(QuizTool, ShuffleTakesOnlySeedsItCanKeep) {
  Write("A.VLX", kQuiz);
  // The last value is 2^64 - 1, the largest that fits. --force is needed because each accepted
  // seed leaves S.VLX behind for the next.
  for (const char* seed : {"0", "42", "18446744073709551615"}) {
    const Result r = Run({"shuffle", "@A.VLX", "-o", "@S.VLX", "--force", "--seed", seed});
    EXPECT_EQ(r.exitCode, 0) << seed << ": " << r.err;
  }
  // 18446744073709551616 is 2^64, one past the largest seed accepted above. "1e3" starts with a
  // digit, so a parser that stopped at the first odd character would take it as 1.
  for (const char* seed : {"-1", "18446744073709551616", "99999999999999999999999", "1e3", "abc", ""}) {
    // Clears the file the accepted seeds left, which would otherwise make the Exists check below
    // fail. The result is ignored because after the first round there is normally nothing to
    // remove.
    std::remove(Path("S.VLX").c_str());
    const Result r = Run({"shuffle", "@A.VLX", "-o", "@S.VLX", "--seed", seed});
    EXPECT_EQ(r.exitCode, 2) << seed;
    EXPECT_NE(r.err.find("--seed"), std::string::npos) << seed << ": " << r.err;
    EXPECT_FALSE(Exists("S.VLX")) << seed;
  }
}

TEST_F(QuizTool, MergePutsThePairsOneAfterAnother) {
  Write("A.VLX", kQuiz);
  Write("B.VLX", "Rivers\r\n1\r\nLongest river\r\nNile\r\n");
  Result r = Run({"merge", "@A.VLX", "@B.VLX", "-o", "@M.VLX"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The first quiz gives the description, and the count is the sum, 2 + 1 = 3.
  EXPECT_EQ(Read("M.VLX"),
            "Capitals\r\n3\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\nLongest river\r\nNile\r\n");

  // With the inputs swapped the pairs follow the new order. --description overrides the first
  // quiz's own and is converted from UTF-8, so its second character is written as the single byte
  // 0x82.
  r = Run({"merge", "@B.VLX", "@A.VLX", "-o", "@N.VLX", "--description", "G\xC3\xA9ographie"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("N.VLX"),
            "G\x82ographie\r\n3\r\nLongest river\r\nNile\r\nFrance\r\nParis\r\nSpain\r\nMadrid\r\n");

  Result missing = Run({"merge", "@A.VLX", "@NONE.VLX", "-o", "@X.VLX"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(Messages(missing), "@NONE.VLX: cannot read it: no such file\n");
  // One unreadable input means no output at all, even though the quiz before it was readable.
  EXPECT_FALSE(Exists("X.VLX"));

  // A merge of a single quiz counts as a usage error, hence exit code 2 and not 1.
  Result one = Run({"merge", "@A.VLX", "-o", "@X.VLX"});
  EXPECT_EQ(one.exitCode, 2);
  EXPECT_FALSE(Exists("X.VLX"));
}

// Merge copies runs of ordinary lines whole; every quiz still reads as the
// program reads it, pair by pair: lines cut at 255 bytes, a lone CR as a
// line end and a lone LF as a byte of the line, pairs the count names but
// the file lacks as empty ones, nothing after a Ctrl-Z or past the count,
// and lines across the file layer's 64 KiB buffers.
TEST_F(QuizTool, MergeReadsEachQuizAsThePairsAreRead) {
  std::string big = "Big\r\n1400\r\n";
  for (int i = 0; i < 1400; ++i)  // 47 bytes a pair: line ends fall on every buffer offset
    big += "Question " + std::to_string(10000 + i) + " of a big quiz\r\nAnswer " +
           std::to_string(i % 10) + "\r\n";
  const std::vector<std::pair<const char*, std::string>> quizzes = {
      {"ordinary", kQuiz},
      {"long lines", "D\r\n2\r\n" + std::string(300, 'q') + "\r\n" + std::string(255, 'a') +
                         "\r\n" + std::string(256, 'r') + "\r\nshort\r\n"},
      {"lone CR and LF", "D\r2\rq1\ra1\nstill a1\rq2\r\na2\r\n"},
      {"count beyond the pairs", "D\r\n3\r\nq1\r\na1\r\nq2\r\n"},
      {"count below the pairs", "D\r\n1\r\nq1\r\na1\r\nq2\r\na2\r\n"},
      {"a Ctrl-Z", "D\r\n2\r\nq1\r\na1\r\nq\x1A" "2\r\na2\r\n"},
      {"no final line end", "D\r\n1\r\nq1\r\na1"},
      {"a big quiz", big},
  };
  std::vector<std::string> args = {"merge"};
  std::string pairs;
  long count = 0;
  for (std::size_t i = 0; i < quizzes.size(); ++i) {
    const std::string name = "M" + std::to_string(i) + ".VLX";
    Write(name, quizzes[i].second);
    args.push_back("@" + name);
    // The expected pairs are read one by one through QuizReader, so merge is held to that reader's
    // view of each file and not to a second set of rules written out here.
    quiztool::QuizReader reader;
    ASSERT_EQ(reader.Open(Path(name)), 0);
    // count runs on across all quizzes and goes up once per pair returned, including the empty
    // pairs that a count promises and the file lacks.
    for (quiztool::QuizPair pair; reader.Next(pair); ++count)
      pairs += pair.question + "\r\n" + pair.answer + "\r\n";
  }
  args.insert(args.end(), {"-o", "@MERGED.VLX"});
  const Result r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first quiz in the table is kQuiz, so its description heads the merged file.
  const std::string expected = "Capitals\r\n" + std::to_string(count) + "\r\n" + pairs;
  EXPECT_EQ(Read("MERGED.VLX"), expected);
  // Written out per quiz in table order, 1413 in all, as a check on QuizReader itself, from which
  // the expected bytes were made. "count beyond the pairs" gives 3 from one complete pair, and "a
  // Ctrl-Z" gives 2 although its second answer lies behind the Ctrl-Z.
  EXPECT_EQ(count, 2 + 2 + 2 + 3 + 1 + 2 + 1 + 1400);
}

TEST_F(QuizTool, MergeRefusesMoreThanTheProgramCanCount) {
  // 20,000 pairs are within the limit for one quiz; only the sum, 40,000, passes 32,767. Naming
  // the same file twice is enough to reach it.
  std::string big = "Big\r\n20000\r\n";
  for (int i = 0; i < 20000; ++i) big += "q\r\na\r\n";
  Write("A.VLX", big);
  Result r = Run({"merge", "@A.VLX", "@A.VLX", "-o", "@M.VLX"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Messages(r),
            "@M.VLX: the merged quiz would have 40,000 pairs, more than the 32,767 the program "
            "can count; nothing was written\n");
  EXPECT_FALSE(Exists("M.VLX"));
}

// A quiz that fails to read (here /proc/self/mem, whose reads fail at its
// start) is no empty quiz: every command says so, and those that make a
// quiz from it write nothing (fix --in-place would otherwise put what was
// read before the failure over the whole file).
TEST_F(QuizTool, AQuizThatCannotBeReadMakesNoQuiz) {
  Write("GOOD.VLX", kQuiz);
  // merge appears twice so that the failure comes once after a readable quiz and once before it.
  // The /proc path has no "@" and is no part of dir_, so it stays unchanged in both the arguments
  // and the messages.
  const std::vector<std::vector<std::string>> cases = {
      {"reverse", "/proc/self/mem", "-o", "@OUT.VLX"},
      {"shuffle", "/proc/self/mem", "-o", "@OUT.VLX", "--seed", "1"},
      {"merge", "@GOOD.VLX", "/proc/self/mem", "-o", "@OUT.VLX"},
      {"merge", "/proc/self/mem", "@GOOD.VLX", "-o", "@OUT.VLX"},
      {"missed", "/proc/self/mem", "-o", "@OUT.VLX"},
      {"check", "/proc/self/mem"},
      {"fix", "/proc/self/mem", "-o", "@OUT.VLX"},
  };
  for (const auto& args : cases) {
    // Each case starts without OUT.VLX, so one that wrongly writes it does not make the following
    // ones fail too.
    std::remove(Path("OUT.VLX").c_str());
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << args[0] << " " << args[1];
    // An exact match: the error is reported once, with no follow-up finding about an empty or
    // short quiz.
    EXPECT_EQ(Messages(r), "/proc/self/mem: cannot read it: read error\n") << args[0] << " " << args[1];
    EXPECT_FALSE(Exists("OUT.VLX")) << args[0] << " " << args[1];
  }
}

TEST_F(QuizTool, WritingCommandsKeepAnExistingFileUnlessForced) {
  Write("A.VLX", kQuiz);
  for (std::vector<std::string> args :
       {std::vector<std::string>{"reverse", "@A.VLX"}, {"shuffle", "@A.VLX", "--seed", "3"},
        {"merge", "@A.VLX", "@A.VLX"}}) {
    // Written anew in every round, because the forced run of the round before replaced it.
    Write("OUT.VLX", "keep me");
    args.insert(args.end(), {"-o", "@OUT.VLX"});
    Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_EQ(Read("OUT.VLX"), "keep me") << args[0];
    args.push_back("--force");
    r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << r.err;
    EXPECT_NE(Read("OUT.VLX"), "keep me") << args[0];
  }
  // The name draws a warning but no refusal: the exit code stays 0. The next run shows the same
  // for a name that is not 8.3.
  Result hidden = Run({"reverse", "@A.VLX", "-o", "@.REVERSE.VLX"});
  EXPECT_EQ(hidden.exitCode, 0);
  EXPECT_EQ(Messages(hidden),
            "@.REVERSE.VLX: warning: a name that begins with a dot is hidden: the program does "
            "not list it\n");
  Result warned = Run({"reverse", "@A.VLX", "-o", "@Reversed capitals.vlx"});
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_EQ(Messages(warned),
            "@Reversed capitals.vlx: warning: not an 8.3 name: the program will list it by its "
            "alias, REVERS~1.VLX\n");
}

// ------------------------------------------------------------ list, path --
TEST_F(QuizTool, ListShowsWhatTheBrowserShows) {
  Write("FRENCH02.VLX", "French words\r\n12\r\n");
  // The LF here does not end the description: it belongs to the line, which runs on to the CR, and
  // is shown as a space like the tab. The escape byte appears as an arrow, U+2190, so no terminal
  // sequence gets through.
  Write("AB.VLX", "Tab\there, LF\nthere, \x1B[31m red\r\n3\r\n");
  Write("LongerFrenchQuiz.vlx", "Longer French\r\n7\r\n");
  Write("LongerGermanQuiz.vlx", "Longer German\r\n8\r\n");
  Write("\xC3\xA9t\xC3\xA9.vlx", "Summer\r\n1\r\n");
  // An empty file is still listed, with count 0 and an empty description, whereas the hidden file,
  // the .TXT file and the directory below must not appear.
  Write("NOCOUNT.VLX", "");
  Write(".HIDDEN.VLX", "Hidden\r\n1\r\n");
  Write("NOTES.TXT", "Notes\r\n1\r\n");
  MakeHostDirectory(Path("SUB.VLX"));

  Result r = Run({"list", dir_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Each line holds the listed name, the count, the description and the host path, separated by
  // tabs. Order follows the listed name, so the two long names, which share their first six
  // letters, come as LONGER~1 and LONGER~2 between FRENCH02 and NOCOUNT.
  EXPECT_EQ(r.out,
            "AB.VLX\t3\tTab here, LF there, \xE2\x86\x90[31m red\t" + Path("AB.VLX") + "\n" +
                "FRENCH02.VLX\t12\tFrench words\t" + Path("FRENCH02.VLX") + "\n" +
                "LONGER~1.VLX\t7\tLonger French\t" + Path("LongerFrenchQuiz.vlx") + "\n" +
                "LONGER~2.VLX\t8\tLonger German\t" + Path("LongerGermanQuiz.vlx") + "\n" +
                "NOCOUNT.VLX\t0\t\t" + Path("NOCOUNT.VLX") + "\n" +
                "\xC3\x89T\xC3\x89.VLX\t1\tSummer\t" + Path("\xC3\xA9t\xC3\xA9.vlx") + "\n");

  // A relative directory is taken from the working directory, as in the
  // shell, although drive C is the file layer's current drive.
  char* before = getcwd(nullptr, 0);
  // The working directory belongs to the whole process, so it is restored right after the run and
  // before any check of the result.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  Result relative = Run({"list", "."});
  ASSERT_EQ(chdir(before), 0);
  // getcwd with a null buffer allocates the string itself, and the caller has to free it.
  free(before);
  EXPECT_EQ(relative.exitCode, 0);
  // The same output as for the absolute path, so "." must have been turned into a full path before
  // the last column was written.
  EXPECT_EQ(relative.out, r.out);

  Result missing = Run({"list", Path("none")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(Messages(missing), "@none: no such directory\n");
}

TEST_F(QuizTool, ListStopsWhereTheBrowserStops) {
  // One file more than the 297 that are listed, the smallest number that shows the cut.
  for (int i = 1; i <= 298; ++i) {
    char name[16];
    // Zero padding makes name order equal number order, so the file left out is surely Q298.VLX.
    std::snprintf(name, sizeof name, "Q%03d.VLX", i);
    Write(name, "Quiz\r\n0\r\n");
  }
  Result r = Run({"list", dir_});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 297);
  // The leading line feed ties the match to the start of a line, the name column.
  EXPECT_NE(r.out.find("\nQ297.VLX\t0\tQuiz\t"), std::string::npos);
  EXPECT_EQ(r.out.find("Q298.VLX"), std::string::npos);
  EXPECT_EQ(r.err,
            dir_ + ": warning: the program lists only the first 297 quiz files of a directory; the "
            "others are left out here too\n");
}

TEST_F(QuizTool, ListAndPathUseTheQuizDirectoryOfTheOptions) {
  const std::string quizzes = DriveRoot('C') + "/QUIZZES";
  MakeHostDirectory(quizzes);
  WriteHostFile(quizzes + "/GENERAL.VLX", "General\r\n30\r\n");
  // The first line names the directory in DOS form; C:\QUIZZES stands for QUIZZES under the host
  // directory of drive C.
  WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", "C:\\QUIZZES\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");

  Result path = Run({"path"});
  EXPECT_EQ(path.exitCode, 0) << path.err;
  EXPECT_EQ(path.out, quizzes + "\n");
  // Without an argument, list falls back on the same directory that path has just printed.
  Result list = Run({"list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "GENERAL.VLX\t30\tGeneral\t" + quizzes + "/GENERAL.VLX\n");
}

// A quiz directory of more than 255 characters in the options file is read
// and shown whole, not cut into the name of a directory that is not there.
TEST_F(QuizTool, ALongQuizDirectoryIsReadWhole) {
  std::string dos = "C:", host = DriveRoot('C');
  for (int i = 0; i < 31; ++i) {  // 2 + 31 * 9 = 281 characters
    dos += "\\FOLDER" + std::to_string(10 + i);
    host += "/FOLDER" + std::to_string(10 + i);
    MakeHostDirectory(host);
  }
  ASSERT_GT(dos.size(), 275u);
  WriteHostFile(host + "/GENERAL.VLX", "General\r\n30\r\n");
  WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", dos + "\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  Result path = Run({"path"});
  EXPECT_EQ(path.exitCode, 0) << path.err;
  EXPECT_EQ(path.out, host + "\n");
  EXPECT_EQ(path.err, "");
  Result list = Run({"list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "GENERAL.VLX\t30\tGeneral\t" + host + "/GENERAL.VLX\n");
}

// Before the installer has run (no options file, no quiz directory) both
// say what to run; a quiz directory the options name and nobody made, too.
TEST_F(QuizTool, WithoutOptionsTheDirectoryIsTheDefaultOne) {
  const std::string advice =
      ": the quiz directory does not exist yet: run veltrix-install to set up the quiz "
      "directory with the sample quizzes\n";
  Result path = Run({"path"});
  EXPECT_EQ(path.exitCode, 0);
  EXPECT_EQ(path.out, DriveRoot('C') + "/VELTRIX\n");
  EXPECT_EQ(path.err, DriveRoot('C') + "/VELTRIX: warning" + advice);
  Result list = Run({"list"});
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_EQ(list.err, DriveRoot('C') + "/VELTRIX" + advice);

  WriteHostFile(DriveRoot('C') + "/.VELTRIX.OPT", "C:\\GONE\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n");
  list = Run({"list"});
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_EQ(list.err, DriveRoot('C') + "/GONE" + advice);
}

TEST(TerminalSafe, ControlCharactersNeverReachTheTerminal) {
  // Each unsafe character becomes one "?": the two bytes C2 9B form a single control character and
  // give a single mark. Valid UTF-8 such as the accented letter passes unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/me/quizzes/A.VLX", "/home/me/quizzes/A.VLX"},
      {"/tmp/caf\xC3\xA9/A.VLX", "/tmp/caf\xC3\xA9/A.VLX"},
      {"/tmp/a\nb", "/tmp/a?b"},
      {"/tmp/\x1B]0;title\x07", "/tmp/?]0;title?"},
      {"/tmp/\xC2\x9B" "31m", "/tmp/?31m"},
      {"/tmp/\x7F", "/tmp/?"},
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(quiztool::TerminalSafe(in), want) << quiztool::Printable(in);
}

TEST(TerminalSafe, EscapedFormShowsEachUnsafeByte) {
  // Here the unit is the byte, so C2 9B gives two escapes where the default form gives one "?". A
  // byte above 0x7F that is not part of valid UTF-8 is escaped as well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/tmp/caf\xC3\xA9.VLX", "/tmp/caf\xC3\xA9.VLX"},
      {"/tmp/\x1B[2J", "/tmp/\\x1B[2J"},
      {"a\nb\tc\x7F", "a\\x0Ab\\x09c\\x7F"},
      {"/tmp/\xC2\x9B" "31m", "/tmp/\\xC2\\x9B31m"},  // C1 CSI in its UTF-8 form
      {"/tmp/caf\xE9", "/tmp/caf\\xE9"},                // Latin-1, no UTF-8
      {"/tmp/\x9B" "31m", "/tmp/\\x9B31m"},             // a lone 8-bit CSI
  };
  for (const auto& [in, want] : cases)
    EXPECT_EQ(quiztool::TerminalSafe(in, quiztool::UnsafeShown::kEscaped), want)
        << quiztool::Printable(in);
}

// Each line of `err` is plain text: no control character but the line feed
// that ends it, and `shown` somewhere in it.
void ExpectPlainLines(const std::string& what, const std::string& err, const std::string& shown) {
  // This also fails on an empty text, so a command that says nothing about the name does not pass.
  EXPECT_NE(err.find(shown), std::string::npos) << what << ": " << quiztool::Printable(err, 600);
  for (std::size_t i = 0; i < err.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fall under the b < 0x20 test,
    // so UTF-8 text would be reported as control characters.
    const auto b = static_cast<unsigned char>(err[i]);
    // A line feed is accepted at the very end or where the next text begins as a message does: a
    // path, "Run" or "veltrix-quiz". One that came from the hostile name is followed by an escape
    // byte, so it reaches the check below.
    if (b == '\n' && (i + 1 == err.size() || err[i + 1] == '/' || err.compare(i + 1, 3, "Run") == 0 ||
                      err.compare(i + 1, 12, "veltrix-quiz") == 0))
      continue;
    EXPECT_FALSE(b < 0x20 || b == 0x7F)
        << what << ": byte " << int(b) << " in " << quiztool::Printable(err, 600);
  }
}

// Arguments are outside input too (a script passes file names on): the
// usage errors that repeat them keep the terminal as it was.
TEST(TerminalSafe, UsageErrorsRepeatingArgumentsStayPlainText) {
  const std::string hostile = "x\x1B]0;owned\x07\n\x1B[2J";
  // The same bytes in the escaped form of TerminalSafe; the messages must contain exactly this.
  const std::string shown = "x\\x1B]0;owned\\x07\\x0A\\x1B[2J";
  // The text is placed as command name, as option name and as option value, since each is repeated
  // by a different usage error.
  const std::vector<std::vector<std::string>> commands = {
      {hostile},
      {"--" + hostile},
      {"import", "w.tsv", "-o", "X.VLX", "--format", hostile},
      {"import", "w.tsv", "-o", "X.VLX", "--" + hostile},
      {"check", "A.VLX", "--" + hostile},
      {"history", "--days", hostile},
  };
  for (const auto& args : commands) {
    const auto run = testing_support::RunQuizTool(args);
    EXPECT_EQ(run.exitCode, 2) << quiztool::Printable(args.back());
    ExpectPlainLines(args[0], run.err, shown);
  }
}

// A file name is outside input: whatever it holds, a message about it is
// one line of plain text.
TEST(TerminalSafe, MessagesNamingHostileFilesStayOneLineOfText) {
  // Linux file names may hold any byte but "/" and NUL, so this name can really exist on disk.
  const std::string hostile = WorkPath("x\x1B]0;owned\x07\n\x1B[2J.VLX");
  const std::string shown = WorkPath("x\\x1B]0;owned\\x07\\x0A\\x1B[2J.VLX");
  // The count of 5 does not match the single pair, which leaves check something to report about
  // this file.
  testing_support::WriteHostFile(hostile, "A quiz\r\n5\r\nq\r\na\r\n");
  testing_support::WriteHostFile(WorkPath("w.tsv"), "q\ta\n");
  // The name is used as an existing input, a missing input and an output. The "-missing" suffix
  // comes after the hostile part, so `shown` is still found in those messages.
  const std::vector<std::vector<std::string>> commands = {
      {"check", hostile},
      {"export", hostile + "-missing"},
      {"merge", hostile, hostile + "-missing", "-o", WorkPath("R.VLX"), "--force"},
      {"import", WorkPath("w.tsv"), "-o", hostile, "--force"},
  };
  for (const auto& args : commands) ExpectPlainLines(args[0], testing_support::RunQuizTool(args).err, shown);
}

}  // namespace
