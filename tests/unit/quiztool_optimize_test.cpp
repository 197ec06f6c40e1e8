// optimize, and the parameters file review and due schedule with: the fit
// written beside and renamed into the state directory, --dry-run, the
// too-little-history case, --evaluate, the file's errors (each naming the
// file), and the same-day rule of fitted parameters in the scheduler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "quiztool/history_report.h"
#include "quiztool/schedule/fsrs.h"
#include "quiztool/schedule/optimizer.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"
#include "storage/history.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/fsrs_fit_history.h"
#include "tests/unit/quiztool_support.h"

using namespace testing_support;

namespace {

// The deck's size, and also the limit on the fixture's tries: SetUp keeps only tries of cards
// below it, so each has its pair in the quiz.
constexpr std::uint32_t kCards = 300;

// Gives each test a deck, a state directory without history or parameters, and a set of tries. A
// test decides which history to write, usually by turning the tries into lines with HistoryOf.
class OptimizeCommand : public ::testing::Test {
 protected:
  // Parents are made before their children. The state directory must exist before a test puts a
  // history or a parameters file in it.
  void SetUp() override {
    MakeHostDirectory(SandboxRoot() + "/work");
    MakeHostDirectory(SandboxRoot() + "/state");
    MakeHostDirectory(SandboxRoot() + "/state/veltrix");
    quiz = SandboxRoot() + "/work/DECK.VLX";
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::uint32_t i = 0; i < kCards; ++i)
      pairs.emplace_back("Q" + std::to_string(i) + "?", "A" + std::to_string(i));
    WriteHostFile(quiz, QuizBytes("Deck", pairs));
    // The sparse fixture's first cards, dated from 2026-01-01.
    for (const FitTry& t : FitHistory("sparse"))
      if (t.card < kCards) tries.push_back(t);
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of whoever runs the tests
    // does not decide how the tool's output looks.
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override { unsetenv("LC_ALL"); }

  // Day 0 of a try is 2026-01-01, so day 3 becomes 2026-01-04. Every try is at 10:00 UTC, which
  // makes the days between tries whole.
  std::string HistoryOf(const std::vector<FitTry>& list) const {
    const std::string key = history::QuizKey(quiz);
    const long first = quiztool::DayNumber("2026-01-01");
    std::string out;
    for (const FitTry& t : list) {
      history::Try h;
      h.time = quiztool::DateOfDay(first + t.day) + "T10:00:00+00:00";
      // The history holds the quiz under its key, not under the path as the test spells it.
      h.quizPath = key;
      // Cards count from 0 and questions from 1: card 0 is question 1, whose text is "Q0?".
      h.question = static_cast<int>(t.card) + 1;
      h.right = t.right;
      // The texts must stay the same as those SetUp writes into the deck for this card.
      h.questionText = "Q" + std::to_string(t.card) + "?";
      h.storedAnswer = "A" + std::to_string(t.card);
      // Every stored answer begins with "A", so "?" is a wrong answer for any card.
      h.typedAnswer = t.right ? h.storedAnswer : "?";
      out += history::FormatLine(h);
    }
    return out;
  }

  std::string quiz;
  std::vector<FitTry> tries;
  // Where optimize writes the FSRS-6 parameters, and where due and review look when no file is
  // named. Only the path is set here; the file is missing until a test or a run makes it.
  const std::string parametersFile = SandboxRoot() + "/state/veltrix/fsrs-parameters.txt";
};

// The numbers of the "parameters" array of a JSON report.
std::string JsonArray(const std::string& json, const std::string& name) {
  // The opening bracket is part of the search, so the "parameters" object in the report of due is
  // not mistaken for the array optimize writes. The text runs to the first ']', which suits a flat
  // list of numbers. A missing array gives an empty string, which matches no list of weights.
  const std::size_t at = json.find("\"" + name + "\": [");
  if (at == std::string::npos) return "";
  const std::size_t from = json.find('[', at) + 1;
  return json.substr(from, json.find(']', from) - from);
}

// The steps build on each other: the dry run must come while no file exists, and the later due and
// --evaluate runs use the file that the second optimize writes.
TEST_F(OptimizeCommand, FitsWritesTheFileAndDueSchedulesWithIt) {
  WriteHostFile(HistoryFile(), HistoryOf(tries));
  // The same tries are fitted here directly, so the command can be held to the exact numbers and
  // not just to plausible ones.
  quiztool::fsrs::ReviewLog log = FitLog(tries);
  const quiztool::fsrs::Fit expected = quiztool::fsrs::FitParameters(log);
  // Nothing below means anything without a fit, so the test stops here if the tries no longer
  // allow one.
  ASSERT_EQ(expected.outcome, quiztool::fsrs::Fit::kFitted);

  // --dry-run: the same figures, nothing written.
  CompanionRun run = RunQuizTool({"optimize", "--dry-run", "--format", "json", "--now", "2028-01-01"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The numbers are compared as text, in the form the tool itself prints them. The --now date
  // keeps the run independent of the day the test is run.
  EXPECT_EQ(JsonArray(run.out, "parameters"), quiztool::fsrs::WeightList(expected.w));
  EXPECT_NE(run.out.find("\"file\": null"), std::string::npos) << run.out;
  EXPECT_FALSE(HostExists(parametersFile));

  // Naming the quiz must not change the fit, since it is the only quiz in the history; the file
  // read back below is held to the same expected weights.
  run = RunQuizTool({"optimize", quiz, "--now", "2028-01-01"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Written to " + parametersFile), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Defaults    "), std::string::npos) << run.out;
  // The whole directory is listed, so a temporary file left over from writing the parameters would
  // be noticed.
  EXPECT_EQ(HostNames(SandboxRoot() + "/state/veltrix"),
            (std::set<std::string>{"fsrs-parameters.txt", "history.tsv"}));
  quiztool::fsrs::Parameters read;
  EXPECT_EQ(quiztool::fsrs::ParseParameters(ReadHostFile(parametersFile), read), "");
  // Exact equality, not closeness: the decimals in the file must read back to the very values the
  // fit returned.
  EXPECT_EQ(read.w, expected.w);

  // due names the file and its parameters; --default-parameters passes it by.
  run = RunQuizTool({"due", "--format", "json", "--now", "2028-01-01"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"parameters\": {\"model\": \"fsrs-6\", \"file\": \"" + parametersFile + "\""),
            std::string::npos) << run.out;
  EXPECT_EQ(JsonArray(run.out, "w"), quiztool::fsrs::WeightList(expected.w));
  const std::string fittedDue = run.out;
  run = RunQuizTool({"due", "--default-parameters", "--format", "json", "--now", "2028-01-01"});
  EXPECT_NE(run.out.find("\"parameters\": {\"model\": \"fsrs-6\", \"file\": null"),
            std::string::npos) << run.out;
  // Naming the file in the report is not enough. If due printed the fitted parameters but
  // scheduled with the defaults, the reports would still differ here only in their parameters
  // part.
  EXPECT_NE(run.out, fittedDue) << "the fitted parameters schedule otherwise";
  run = RunQuizTool({"due", "--now", "2028-01-01"});
  EXPECT_NE(run.out.find("Parameters: fitted, from " + parametersFile), std::string::npos);

  // --evaluate scores what review and due use.
  run = RunQuizTool({"optimize", "--evaluate", "--format", "json", "--now", "2028-01-01"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  quiztool::fsrs::Evaluation e;
  // Scores the fitted weights on the same log, because by now the command finds them in the
  // parameters file.
  ASSERT_TRUE(quiztool::fsrs::Evaluate(log, expected.w, e));
  char figures[96];
  // The figures are rounded to four decimals as in the report. The text takes about 40 characters,
  // well inside the buffer, and snprintf would cut rather than overrun.
  std::snprintf(figures, sizeof figures, "{\"log_loss\": %.4f, \"rmse_bins\": %.4f}", e.logLoss,
                e.rmseBins);
  EXPECT_NE(run.out.find(figures), std::string::npos) << run.out << figures;

  // FSRS-7: its own fit and file, which due --model fsrs-7 schedules with,
  // leaving FSRS-6's as it was.
  const std::string file7 = SandboxRoot() + "/state/veltrix/fsrs7-parameters.txt";
  // Kept to show after the FSRS-7 fit that the FSRS-6 file has not changed by a single byte.
  const std::string file6 = ReadHostFile(parametersFile);
  run = RunQuizTool({"optimize", "--model", "fsrs-7", "--now", "2028-01-01", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const quiztool::fsrs::Fit7 fit7 = quiztool::fsrs::FitFsrs7(log);
  ASSERT_TRUE(fit7.fitted);
  const std::string numbers7 = quiztool::fsrs::NumberList(fit7.w.data(), fit7.w.size());
  EXPECT_EQ(JsonArray(run.out, "parameters"), numbers7);
  EXPECT_NE(run.out.find("\"file\": \"" + file7 + "\""), std::string::npos) << run.out;
  quiztool::fsrs7::Weights read7{};
  EXPECT_EQ(quiztool::fsrs::ParseFsrs7Parameters(ReadHostFile(file7), read7), "");
  EXPECT_EQ(read7, fit7.w);
  EXPECT_EQ(ReadHostFile(parametersFile), file6);
  run = RunQuizTool({"due", "--model", "fsrs-7", "--format", "json", "--now", "2028-01-01"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole object is matched, numbers included, so due must have loaded the new file and not
  // merely printed its path.
  EXPECT_NE(run.out.find("\"parameters\": {\"model\": \"fsrs-7\", \"file\": \"" + file7 + "\", "
                         "\"w\": [" + numbers7 + "]}"),
            std::string::npos) << run.out;
}

TEST_F(OptimizeCommand, TooLittleHistoryKeepsTheParametersAndSaysWhy) {
  // Seven reviews to learn from, all of one first interval seen too
  // rarely (fewer than 20 times) to learn from: none is left.
  std::vector<FitTry> few;
  // Seven cards with two tries each make 14 tries. A card's first try has nothing before it, so
  // only the seven on day 3 count as reviews. They share the first interval of three days, and 7
  // is below 20, so all are left out and 0 remain where 8 are needed.
  for (std::uint32_t card = 0; card < 7; ++card) {
    few.push_back({card, 0, true});
    few.push_back({card, 3, card % 2 == 0});
  }
  WriteHostFile(HistoryFile(), HistoryOf(few));
  // The file holds the default weights with a note. Comparing its bytes later also notices a
  // rewrite with the same numbers but another note.
  WriteHostFile(parametersFile, quiztool::fsrs::FormatParametersFile({}, "kept"));
  const std::string before = ReadHostFile(parametersFile);
  const CompanionRun run = RunQuizTool({"optimize", "--now", "2028-01-01"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("too little history to fit (14 tries of 7 cards): the history holds 7 "
                         "reviews to learn from (a try a day or more after the one before it), 0 once first "
                         "intervals too rare to learn from are left out; a fit needs 8"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadHostFile(parametersFile), before);
}

// Each faulty content is tried through every way a file is loaded: named on the command line, and
// found in the state directory by due, review and optimize --evaluate.
TEST_F(OptimizeCommand, AParametersFileThatIsNoGoodIsAnErrorNamingIt) {
  WriteHostFile(HistoryFile(), HistoryOf(tries));
  const std::string defaults = quiztool::fsrs::WeightList(quiztool::fsrs::DefaultWeights());
  // Cutting at the last comma drops the last of the 21 numbers, which leaves 20.
  std::string twenty = defaults.substr(0, defaults.rfind(','));
  struct Case {
    // Weights count from w0, so the eighth number, 0.9, is w7. Numbers may be parted by commas or
    // by spaces, and a line starting with '#' is passed over before the "x" is met. "nan" does
    // parse as a number and is refused by a check of its own, which a plain comparison with the
    // bounds could miss.
    const char* what;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"too short", twenty, "holds 20 numbers; FSRS-6 takes 21 (w0 ... w20)"},
      {"too long", defaults + ", 0.5", "more than 21 numbers"},
      {"out of bounds", "0.2 1.2 2.3 8.2 6.4 0.8 3.0 0.9 1.8 0.1 0.7 1.4 0.06 0.2 1.6 0.6 1.8 0 0 0 0.15",
       "w7 is 0.9, outside 0.001 to 0.75"},
      {"not a number", "# a comment\n0.2 x", "not a number: x"},
      {"not finite", "nan " + defaults.substr(defaults.find(',') + 1), "w0 is not a finite number"},
      {"empty", "", "holds 0 numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string named = SandboxRoot() + "/work/named.txt";
    // Both files get the same bytes, so the expected reason is the same whichever one a command
    // reads; only the path in the message differs.
    WriteHostFile(named, c.bytes);
    WriteHostFile(parametersFile, c.bytes);
    const std::vector<std::vector<std::string>> commands = {
        {"due", "--parameters", named},
        {"due"},
        {"review", "-o", SandboxRoot() + "/work/R.VLX"},
        {"optimize", "--evaluate"}};
    for (const auto& args : commands) {
      const CompanionRun run = RunQuizTool(args);
      // The size is tested first, because {"due"} has no second argument to look at. The review
      // command has three arguments as well, but its second is -o, so it reads the default file.
      const std::string& file = args.size() == 3 && args[1] == "--parameters" ? named : parametersFile;
      EXPECT_EQ(run.exitCode, 1) << args[0];
      EXPECT_NE(run.err.find(file + ": not an FSRS parameters file: " + c.message), std::string::npos)
          << args[0] << ": " << run.err;
      EXPECT_EQ(run.out, "");
    }
    // review must load the parameters before it creates its output, or a failed run would leave a
    // quiz behind.
    EXPECT_FALSE(HostExists(SandboxRoot() + "/work/R.VLX"));
    // Whatever the file holds, --default-parameters schedules without it.
    EXPECT_EQ(RunQuizTool({"due", "--default-parameters"}).exitCode, 0);
  }

  // A file that cannot be read: a named one missing, or a directory.
  CompanionRun run = RunQuizTool({"due", "--parameters", SandboxRoot() + "/work/missing.txt"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("missing.txt: cannot read the FSRS parameters: No such file"),
            std::string::npos) << run.err;
  // The file must go first, as a directory cannot be made under a name that is taken.
  std::remove(parametersFile.c_str());
  MakeHostDirectory(parametersFile);
  run = RunQuizTool({"due"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(parametersFile + ": cannot read the FSRS parameters"), std::string::npos)
      << run.err;
  // optimize cannot put its file in place of the directory, and says so.
  run = RunQuizTool({"optimize", "--now", "2028-01-01"});
  // The history is still long enough for a fit, so this failure comes from the last step: a file
  // cannot be renamed over a directory.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(parametersFile + ": cannot write the parameters"), std::string::npos)
      << run.err;
}

// FSRS-7 counts the time between tries to the second: a miss and a right
// retry ten minutes later leave the question due again the same day, where
// FSRS-6 waits whole days. It schedules with its own defaults only.
TEST_F(OptimizeCommand, Fsrs7SchedulesRetriesByTheSecond) {
  const std::string key = history::QuizKey(quiz);
  std::string lines;
  // The second try is ten minutes after the first. Counted in whole days, the time between them is
  // 0.
  for (const auto& [time, right] : std::vector<std::pair<std::string, bool>>{
           {"2026-03-01T09:00:00+01:00", false}, {"2026-03-01T09:10:00+01:00", true}}) {
    history::Try h;
    h.time = time;
    h.quizPath = key;
    h.question = 1;
    h.right = right;
    h.questionText = "Q0?";
    h.storedAnswer = "A0";
    h.typedAnswer = right ? "A0" : "?";
    lines += history::FormatLine(h);
  }
  WriteHostFile(HistoryFile(), lines);
  WriteHostFile(parametersFile, "not even numbers");  // FSRS-7 does not read it
  const std::string out = SandboxRoot() + "/work/R.VLX";
  CompanionRun run = RunQuizTool({"review", quiz, "-o", out, "--now", "2026-03-01", "--model", "fsrs-7"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Only question 1 has been tried. The other 299 have no history, and they do not appear as new
  // in the count.
  EXPECT_EQ(run.out, out + ": 1 due, 0 new, from 1 quiz\n");
  run = RunQuizTool({"due", quiz, "--now", "2026-03-01", "--model", "fsrs-7", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A null file and the first numbers of the built-in weights show that the unreadable FSRS-6 file
  // next to the history was neither used nor complained about.
  EXPECT_NE(run.out.find("\"parameters\": {\"model\": \"fsrs-7\", \"file\": null, \"w\": [0.1104, "
                         "2.2395,"),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"due_today\": 1"), std::string::npos) << run.out;
  // FSRS-6 (the defaults: the file is no good) has it due days later.
  run = RunQuizTool({"due", quiz, "--now", "2026-03-01", "--default-parameters", "--format", "json"});
  EXPECT_NE(run.out.find("\"due_today\": 0"), std::string::npos) << run.out;
  // Two tries the same day: nothing for optimize to learn from.
  run = RunQuizTool({"optimize", "--model", "fsrs-7", "--evaluate", "--now", "2026-03-01"});
  // Scoring needs reviews just as fitting does, so --evaluate fails on this history too.
  EXPECT_EQ(run.exitCode, 1);
  run = RunQuizTool({"optimize", "--model", "fsrs-7"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("too little history to fit"), std::string::npos) << run.err;
  // An FSRS-6 file is no FSRS-7 file.
  WriteHostFile(parametersFile, quiztool::fsrs::FormatParametersFile({}, ""));
  // The file is valid for FSRS-6, so it is the count that gives it away: 21 numbers where FSRS-7
  // takes 34. The model asked for decides how a named file is read.
  run = RunQuizTool({"due", quiz, "--model", "fsrs-7", "--parameters", parametersFile});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(parametersFile + ": not an FSRS-7 parameters file: holds 21 numbers; "
                                          "FSRS-7 takes 34 (w0 ... w33)"),
            std::string::npos) << run.err;

  long long local = 0, utc = 0;
  ASSERT_TRUE(quiztool::SecondsOf("2026-03-01T09:10:05-02:30", local, utc));
  // local counts the clock reading as written, with no offset applied: 09:10:05 is 33005 seconds
  // into the day.
  EXPECT_EQ(local, quiztool::DayNumber("2026-03-01") * 86400LL + 9 * 3600 + 10 * 60 + 5);
  // An offset of -02:30 means UTC is ahead, so 9000 seconds are added and 09:10:05 becomes
  // 11:40:05.
  EXPECT_EQ(utc, local + 2 * 3600 + 30 * 60);
  // A time without seconds and offset is refused, since it does not fix a moment.
  EXPECT_FALSE(quiztool::SecondsOf("2026-03-01T09:10", local, utc));
}

TEST(FsrsParameters, TheFileReadsBackAndTheBoundsAreTheReferenceClipping) {
  quiztool::fsrs::Parameters p;
  // Six values lie outside their bounds and move to the nearest one: w0 from 1000 to 100, w1 from
  // -5 to 0.001, w4 from 0 to 1, w7 from 0.9 to 0.75, w16 from 9 to 6 and w20 from 0.05 to 0.1.
  // The others come through unchanged, the zeros at w17 to w19 included.
  p.w = quiztool::fsrs::Clipped({1000, -5, 2.3065, 8.2956, 0, 0.8334, 3.0194, 0.9, 1.8722, 0.1666,
                                 0.796, 1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 9, 0, 0, 0, 0.05});
  EXPECT_EQ(quiztool::fsrs::WeightList(p.w),
            "100, 0.001, 2.3065, 8.2956, 1, 0.8334, 3.0194, 0.75, 1.8722, 0.1666, 0.796, 1.4835, "
            "0.0614, 0.2629, 1.6483, 0.6014, 6, 0, 0, 0, 0.1");
  quiztool::fsrs::Parameters back;
  // Several weights now sit exactly on a bound, so reading them back also shows that the bounds
  // themselves are allowed.
  ASSERT_EQ(quiztool::fsrs::ParseParameters(quiztool::fsrs::FormatParametersFile(p, "a note"), back), "");
  EXPECT_EQ(back.w, p.w);
  // w17 to w19 are 0 here and not in the defaults, and that is what separates the two results.
  EXPECT_TRUE(back.SameDayKeepsStability());
  EXPECT_FALSE(quiztool::fsrs::Parameters{}.SameDayKeepsStability());
}

// With fitted parameters (w17 ... w19 at 0) a same-day try keeps the
// stability, as the optimizer's model does; the difficulty still moves.
TEST(FsrsParameters, FittedParametersKeepTheStabilityOnASameDayTry) {
  quiztool::fsrs::Parameters fitted;
  // Everything else stays at the defaults, so any difference between the two schedulers comes from
  // these three weights.
  fitted.w[17] = fitted.w[18] = fitted.w[19] = 0;
  const quiztool::fsrs::Scheduler withFit(0.9, fitted), withDefaults(0.9);
  for (const bool right : {false, true}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    quiztool::fsrs::Card a, b;
    // Both cards get the same two tries, on days 100 and 104. The days differ, so the same-day
    // weights play no part yet and the cards are still alike.
    for (const auto* s : {&withFit, &withDefaults}) {
      quiztool::fsrs::Card& card = s == &withFit ? a : b;
      s->Review(card, 100, true);
      s->Review(card, 104, true);
    }
    // Copied before the next try changes the card. The stability also serves as the earlier value
    // of b, which is equal up to this point.
    const double stability = a.stability, difficulty = a.difficulty;
    // Day 104 again, so no day has passed since the last try: this is the same-day case.
    withFit.Review(a, 104, right);
    withDefaults.Review(b, 104, right);
    // Exact equality is meant: the stability must be left alone, not worked out again to nearly
    // the same value.
    EXPECT_EQ(a.stability, stability);
    EXPECT_NE(a.difficulty, difficulty);
    // The difficulty does not depend on w17 to w19, so both schedulers must move it to the same
    // value.
    EXPECT_EQ(a.difficulty, b.difficulty);
    if (!right) {
      EXPECT_LT(b.stability, stability) << "the defaults' lapse lowers it";
    }
    // Even right after a same-day try, wrong or right, the next one is at least a day away.
    EXPECT_GE(a.interval, 1);
  }
}

}  // namespace
