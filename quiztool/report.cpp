// The report command: the answer history and the schedule of its quizzes
// as one HTML page of charts (quiztool/report_page.h). Its numbers come
// from the code behind history and due: HistoryCounts over the same
// window, and the cards of CardCollector counted by DueCountsOf.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "quiztool/due_counts.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/quiz_model.h"
#include "quiztool/report_page.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"
#include "storage/history.h"

namespace quiztool {

namespace {

constexpr const char* kDefaultOutput = "veltrix-report.html";
constexpr int kForecastDays = 30;

struct ReportOptions {
  std::vector<std::string> quizzes;
  std::string output = kDefaultOutput;
  int days = 30;
  std::string now;
  double retention = fsrs::kDefaultRetention;
  ParameterChoice parameters;
  bool force = false;
};

int RunReport(const ReportOptions& o, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  const bool toStandardOutput = o.output == "-";
  const std::string folder = history::HistoryDirectory();
  if (folder.empty()) {
    diagnostics.Error("veltrix-quiz report",
                      "no state directory: neither XDG_STATE_HOME nor HOME is set");
    return kExitProblem;
  }
  // The page never takes the place of what it is made from, --force or
  // not: a quiz named, or a file of the history.
  if (!toStandardOutput) {
    std::vector<std::string> inputs = o.quizzes;
    for (const std::string& file : history::HistoryFiles()) inputs.push_back(file);
    RefuseOwnInput(o.output, inputs);
  }
  if (!toStandardOutput && !MayWrite(o.output, o.force, diagnostics)) return kExitProblem;
  const std::string today = TodayOf(o.now);
  // Dates have four-digit years: a window reaching past the first day of
  // year 1 starts there.
  const int days = static_cast<int>(std::min<long>(o.days, DayNumber(today) - DayNumber("0001-01-01") + 1));
  // The scheduler as due has it: the same parameters and model.
  LoadedParameters parameters;
  if (!LoadParameters(o.parameters, diagnostics, parameters)) return kExitProblem;
  CardCollector collector(o.retention, today, parameters.parameters, parameters.model,
                          parameters.fsrs7);
  std::set<std::string, std::less<>> keys;
  for (const std::string& quiz : o.quizzes) {
    if (!collector.AddQuiz(quiz, diagnostics)) return kExitProblem;
    keys.insert(history::QuizKey(quiz));
  }

  // The history's side, as `history` counts it: the same window and
  // reader; one quiz by the filter, several by passing the others' tries
  // over (HistoryCounts orders only by the tries it is given, so the
  // numbers are those of the same filter).
  HistoryCounts counts(TryFilter{keys.size() == 1 ? *keys.begin() : "",
                                 DaysBefore(today, days - 1), today});
  std::string path;
  const int error = history::ScanHistoryFolder(
      [&](const history::Try& t) {
        if (keys.size() <= 1 || keys.count(t.quizPath)) counts.Take(t);
      },
      &path);
  if (error && error != ENOENT) {
    diagnostics.Error(path, std::string("cannot read it: ") + std::strerror(error));
    return kExitProblem;
  }
  // The schedule's side, as `due` counts it.
  if (collector.ReadHistory(diagnostics) != 0) return kExitProblem;

  ReportData data;
  data.today = today;
  data.days = days;
  data.retention = o.retention;
  data.parameters = ParametersSource(parameters);
  data.byDay = counts.ByDay();
  data.missed = counts.MostMissed(10);
  data.stability = StabilityCounts(collector.quizzes());
  for (int d = 1; d <= kForecastDays; ++d)
    data.forecast.emplace_back(DateOfDay(collector.today() + d), 0);
  const std::vector<Totals> tried = counts.ByQuiz();
  for (const QuizCards& quiz : collector.quizzes()) {
    ReportQuiz row;
    for (const Totals& t : tried)
      if (t.label == quiz.key) {
        row.tries = t.tries;
        row.triesRight = t.right;
      }
    row.path = quiz.path;
    row.due = DueCountsOf(quiz, collector.today(), kForecastDays);
    row.reviews = quiz.recentReviews;
    row.right = quiz.recentRight;
    for (std::size_t d = 0; d < row.due.forecast.size(); ++d)
      data.forecast[d].second += row.due.forecast[d].second;
    data.quizzes.push_back(std::move(row));
  }
  const std::string page = ReportPage(data);

  if (toStandardOutput) {
    context.out << page;
    context.out.flush();
    if (!context.out) {
      diagnostics.Error("standard output", "cannot write it: " + DescribeFileCode(dos::kDiskWriteError));
      return kExitProblem;
    }
    return kExitOk;
  }
  // Written beside, then renamed into place: the page appears whole or not
  // at all, and without --force never over a file that appeared meanwhile.
  dos::TextFile file;
  int written = dos::CreateHostFile(file, o.output, o.force);
  if (written == dos::kOk) {
    written = dos::Write(file, page);
    if (written == dos::kOk) written = dos::Close(file);
    else dos::Assign(file, "");
  }
  if (written != dos::kOk) {
    diagnostics.Error(o.output, "cannot write it: " + DescribeFileCode(written) +
                                    "; nothing was written");
    return kExitProblem;
  }
  context.out << o.output << ": " << data.quizzes.size()
              << (data.quizzes.size() == 1 ? " quiz, " : " quizzes, ")
              << (days == 1 ? std::string("today") : "the last " + std::to_string(days) + " days")
              << "\n";
  return kExitOk;
}

}  // namespace

void RegisterReport(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ReportOptions>();
  CLI::App* command = app.add_subcommand(
      "report",
      "Write a progress report: one HTML page of charts. Tries per day, the share\n"
      "right per week, the cards falling due, how well they are known, the quizzes\n"
      "and the questions missed most, each with its numbers in a table. The page\n"
      "needs nothing else (no script, nothing fetched) and prints on A4.\n"
      "Examples:\n"
      "  veltrix-quiz report                          (writes veltrix-report.html)\n"
      "  veltrix-quiz report FRENCH03.VLX --days 90 -o french.html");
  command->add_option("QUIZ", options->quizzes,
                      "Quiz files (without them: every quiz the history names)");
  command->add_option("-o,--output", options->output,
                      "The page to write ('-': standard output)")
      ->capture_default_str();
  command->add_option("--days", options->days, "How many days back, today included")
      ->check(CLI::Range(1, 36500))
      ->capture_default_str();
  command->add_option("--now", options->now, "The time to count at (default: now)")
      ->check(NowValidator());
  AddRetentionOption(*command, options->retention);
  AddParameterOptions(*command, options->parameters, true);
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  command->footer(kHistoryNote);
  command->callback([options, &context] { context.exitCode = RunReport(*options, context); });
}

}  // namespace quiztool
