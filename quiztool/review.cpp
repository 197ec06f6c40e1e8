// The review command: a quiz of the questions due today by the FSRS model
// over the answer history, least likely remembered first, then questions
// never tried; beside it the side file that names where each pair came
// from, so that play counts its tries for the questions themselves.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/quiz_directory.h"
#include "quiztool/reshape.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"
#include "quiztool/terminal_text.h"
#include "storage/history.h"
#include "storage/quiz_listing.h"
#include "storage/settings.h"

namespace quiztool {

// Builds a quiz from the cards that are due and, on request, from questions never tried. The
// callback has a CardCollector load the quizzes and the history, sorts the cards into due and
// fresh picks, trims both lists, then writes the pairs, and after them the origins file that lists
// the source of each pair in the same order. The helpers ahead of it check and resolve the time
// and the retention share. NowValidator accepts exactly what LocalDateOf can turn into a date.
CLI::Validator NowValidator() {
  return CLI::Validator(
      [](std::string& when) {
        std::string date;
        return LocalDateOf(when, date)
                   ? std::string()
                   : "not an ISO 8601 date or date and time from 0001-01-01 to 9998-12-30 "
                         "(2026-12-25, 2026-12-25T08:30): " +
                         when;
      },
      "TIME");
}

void AddRetentionOption(CLI::App& command, double& retention) {
  // A range lets "nan" through, as no comparison with it is false.
  const CLI::Validator number(
      [](std::string& text) {
        double value = 0;
        // Only a parsed NaN is refused here; text that is no number passes on to the range check
        // that follows.
        return CLI::detail::lexical_cast(text, value) && std::isnan(value)
                   ? "not a number: " + text
                   : std::string();
      },
      "");
  command.add_option("--retention", retention, "The share of questions to be remembered when due")
      ->check(number)
      ->check(CLI::Range(fsrs::kLowestRetention, fsrs::kHighestRetention))
      ->capture_default_str();
}

// An empty text, as when --now is not given, or one that LocalDateOf refuses falls back to the
// current date.
std::string TodayOf(const std::string& now) {
  std::string date;
  if (!now.empty() && LocalDateOf(now, date)) return date;
  return Today();
}

namespace {

constexpr std::string_view kReviewName = "REVIEW.VLX";

// REVIEW.VLX in the quiz directory: its host path, and whether it may be
// replaced (a review quiz, known by its side file, or --force). False, said,
// when the quiz directory is not there or a quiz of another kind is.
bool ReviewInQuizDirectory(std::string& output, bool& force, Diagnostics& report) {
  const std::string directory = QuizDirectoryFromOptions();
  std::string hostDirectory;
  if (dos::HostPathOf(directory, hostDirectory) != dos::kOk) {
    report.Error(directory, QuizDirectoryProblem(directory));
    return false;
  }
  std::uint8_t attributes = 0;
  if (dos::GetFileAttributes(directory, attributes) != dos::kOk ||
      !(attributes & dos::kDirectory)) {
    report.Error(hostDirectory, std::string("the quiz directory does not exist yet: ") +
                                    kFirstRunAdvice);
    return false;
  }
  if (dos::HostPathOf(directory + "\\" + std::string(kReviewName), output) != dos::kOk) {
    report.Error(directory, QuizDirectoryProblem(directory));
    return false;
  }
  bool regular = false;
  if (force || !dos::HostFileExists(output, &regular) || !regular) return true;
  std::vector<history::Origin> origins;
  if (history::ReadOrigins(history::OriginsPath(output), origins)) {
    force = true;  // the review quiz written before
    return true;
  }
  report.Error(output, "the quiz directory holds a REVIEW.VLX that is no review quiz (it has no "
                       "side file REVIEW.VLX.origin): --force replaces it, -o writes elsewhere");
  return false;
}

// The name `veltrix NAME` plays a quiz by, when it lies in the quiz
// directory (the browser's name without .VLX); "" elsewhere.
std::string NameToPlay(const std::string& output) {
  const std::string directory = QuizDirectoryFromOptions();
  std::string hostDirectory, listed;
  const std::size_t slash = output.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : output.substr(0, slash + 1);
  if (dos::HostPathOf(directory, hostDirectory) != dos::kOk ||
      !hostfiles::SameFile(parent, hostDirectory) ||
      dos::DosNameOfHostFile(output, listed) != dos::kOk || listed.size() < 5 ||
      listed.compare(listed.size() - 4, 4, ".VLX") != 0)
    return "";
  return TerminalSafe(listed.substr(0, listed.size() - 4));
}

// The host paths of the quizzes the quiz directory lists, in its order.
std::vector<std::string> QuizDirectoryQuizzes() {
  const std::string directory = QuizDirectoryFromOptions();
  std::vector<std::string> names, paths;
  ListQuizFiles(directory, [&names](const dos::SearchRec& search) { names.push_back(search.name); });
  for (const std::string& name : names) {
    std::string path;
    if (dos::HostPathOf(directory + "\\" + name, path) == dos::kOk) paths.push_back(path);
  }
  return paths;
}

// A card by its position: `quiz` indexes the collector's quizzes, `pair` the cards and pairs of
// that quiz, counted from 0. `recall` orders the due cards and is left at 0 for fresh ones.
struct Pick {
  std::size_t quiz, pair;
  double recall;
};

}  // namespace

void RegisterReview(CLI::App& app, CommandContext& context) {
  struct Options {
    std::vector<std::string> quizzes;
    std::string output;
    std::string now;
    long limit = -1;
    long fresh = 0;
    double retention = fsrs::kDefaultRetention;
    bool force = false;
    ParameterChoice parameters;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "review", "Make a quiz of the questions due today, least likely remembered first");
  command->add_option("QUIZ", options->quizzes,
                      "Quiz files (without them: every quiz the history names)");
  command->add_option("-o,--output", options->output,
                      "The quiz file to write (default: REVIEW.VLX in the quiz directory)");
  command->add_option("--now", options->now, "The time to review at (default: now)")
      ->check(NowValidator());
  command->add_option("--limit", options->limit, "At most this many questions due")
      ->check(CLI::Range(0L, kMaxPairs));
  command->add_option("--new", options->fresh, "Then up to this many questions never tried")
      ->check(CLI::Range(0L, kMaxPairs))
      ->capture_default_str();
  AddRetentionOption(*command, options->retention);
  command->add_flag("-f,--force", options->force,
                    "Replace OUTPUT if it exists (an earlier review quiz needs none)");
  AddParameterOptions(*command, options->parameters, true);
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    Diagnostics& report = context.diagnostics;
    context.exitCode = kExitProblem;
    // Without -o the review goes where the quiz program lists it, and
    // replaces the review quiz written there before.
    const bool inQuizDirectory = options->output.empty();
    bool force = options->force;
    std::string output = options->output;
    if (inQuizDirectory && !ReviewInQuizDirectory(output, force, report)) return;
    RefuseOwnInput(output, options->quizzes);
    if (!MayWrite(output, force, report)) return;
    const std::string today = TodayOf(options->now);
    LoadedParameters parameters;
    if (!LoadParameters(options->parameters, report, parameters)) return;
    CardCollector collector(options->retention, today, parameters.parameters, parameters.model,
                            parameters.fsrs7);
    for (const std::string& quiz : options->quizzes)
      if (!collector.AddQuiz(quiz, report)) return;
    if (collector.ReadHistory(report) != 0) return;
    // New material: the quizzes of the quiz directory the history has
    // never named.
    if (options->quizzes.empty() && options->fresh > 0)
      for (const std::string& path : QuizDirectoryQuizzes()) collector.AddNeverNamed(path);
    std::vector<std::string> inputs;
    for (const QuizCards& quiz : collector.quizzes()) inputs.push_back(quiz.path);
    RefuseOwnInput(output, inputs);

    // The cards due, least likely remembered first, ties in quiz and
    // question order; then the questions never tried, in quiz order.
    const std::vector<QuizCards>& quizzes = collector.quizzes();
    std::vector<Pick> due, fresh;
    for (std::size_t q = 0; q < quizzes.size(); ++q)
      for (std::size_t i = 0; i < quizzes[q].cards.size(); ++i) {
        const fsrs::Card& card = quizzes[q].cards[i];
        if (card.reviews > 0 && card.DueDay() <= collector.today())
          due.push_back({q, i, collector.scheduler().Retrievability(card, collector.today())});
        else if (card.reviews == 0 && static_cast<long>(fresh.size()) < options->fresh)
          fresh.push_back({q, i, 0});
      }
    std::stable_sort(due.begin(), due.end(),
                     [](const Pick& a, const Pick& b) { return a.recall < b.recall; });
    const std::size_t allDue = due.size();
    if (options->limit >= 0 && due.size() > static_cast<std::size_t>(options->limit))
      due.resize(static_cast<std::size_t>(options->limit));
    // A quiz holds 32,767 pairs at most.
    const std::size_t most = static_cast<std::size_t>(kMaxPairs);
    if (due.size() > most) due.resize(most);
    if (fresh.size() > most - due.size()) fresh.resize(most - due.size());
    if (due.empty() && fresh.empty()) {
      report.Error(output, "nothing is due on " + today +
                                        (options->fresh > 0 ? " and no question is new" : "") +
                                        "; no quiz written");
      return;
    }

    std::vector<Pick> picks = due;
    picks.insert(picks.end(), fresh.begin(), fresh.end());
    std::string description = "Review: " + std::to_string(due.size()) + " due";
    if (!fresh.empty()) description += ", " + std::to_string(fresh.size()) + " new";
    // UTF-8 when a card comes from a UTF-8 quiz; every other text converted.
    QuizWriter writer;
    writer.StandardOutput(context.out);
    for (const Pick& p : picks)
      if (quizzes[p.quiz].encoding == QuizEncoding::kUtf8) writer.SetEncoding(QuizEncoding::kUtf8);
    if (!WriteSucceeded(writer.Begin(output, force, description,
                                     static_cast<long>(picks.size())),
                        output, report))
      return;
    std::vector<history::Origin> origins;
    std::vector<bool> used(quizzes.size());
    for (const Pick& p : picks) {
      const QuizCards& quiz = quizzes[p.quiz];
      std::string question, answer;
      TextInEncoding(quiz.pairs[p.pair].question, quiz.encoding, writer.encoding(), question);
      TextInEncoding(quiz.pairs[p.pair].answer, quiz.encoding, writer.encoding(), answer);
      writer.Add(question, answer);
      origins.push_back({quiz.key, static_cast<int>(p.pair + 1), std::string(quiz.Text(p.pair))});
      used[p.quiz] = true;
    }
    // Standard output has nothing beside it.
    const bool piped = IsStandardOutput(output);
    if (piped) {
      report.Warning("standard output", "no side file of origins goes with a quiz on standard "
                                        "output: tries of it will count for it, not for the "
                                        "questions it holds");
      if (!CommitQuiz(writer, output, report)) return;
    } else {
      // The side file first, written beside and renamed into place like the
      // quiz: the old quiz's side file must not stay beside the new quiz. One
      // that cannot be written leaves both as they were.
      const std::string originsPath = history::OriginsPath(output);
      std::string oldOrigins;
      const bool hadOrigins = hostfiles::ReadWholeFile(originsPath, oldOrigins) == 0;
      const auto writeSide = [&originsPath](const std::string& bytes) {
        dos::TextFile side;
        int rc = dos::CreateHostFile(side, originsPath, true);
        if (rc == 0) rc = dos::Write(side, bytes);
        const int closed = dos::Close(side);
        return rc == 0 ? closed : rc;
      };
      if (const int rc = writeSide(history::FormatOrigins(origins)); rc != 0) {
        writer.Abandon();
        report.Error(originsPath, "cannot write it: " + DescribeFileCode(rc) + "; nothing was written");
        return;
      }
      if (!CommitQuiz(writer, output, report)) {
        // The old quiz stays: so does its side file, or none.
        if (hadOrigins) {
          writeSide(oldOrigins);
        } else {
          dos::Erase(dos::AbsoluteHostPath(originsPath));
        }
        return;
      }
    }

    const long from = std::count(used.begin(), used.end(), true);
    std::ostringstream summary;
    summary << due.size() << " due, " << fresh.size() << " new, from " << from
            << (from == 1 ? " quiz" : " quizzes");
    if (allDue > due.size()) summary << " (" << allDue - due.size() << " more due, left out)";
    const std::string name = piped ? "" : inQuizDirectory ? "REVIEW" : NameToPlay(output);
    if (!name.empty()) summary << "; play it with: veltrix " << name;
    if (piped)
      report.Note("standard output", summary.str());
    else
      context.out << output << ": " << summary.str() << "\n";
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
