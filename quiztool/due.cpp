// The due command: per quiz, the questions due today, overdue and never
// tried by the FSRS model over the answer history, the retention the
// learner had over the last 30 days, and how many fall due on each of the
// next days.
#include <CLI/CLI.hpp>

#include <memory>

#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/report_format.h"
#include "quiztool/schedule/review_cards.h"

namespace quiztool {

namespace {

struct DueCounts {
  long questions = 0, dueToday = 0, overdue = 0, notTried = 0;
  std::vector<std::pair<std::string, long>> forecast;  // date, falling due
};

DueCounts CountsOf(const QuizCards& quiz, long today, int days) {
  DueCounts c;
  c.questions = static_cast<long>(quiz.cards.size());
  std::vector<long> ahead(static_cast<std::size_t>(days));
  for (const fsrs::Card& card : quiz.cards) {
    if (card.reviews == 0) {
      ++c.notTried;
      continue;
    }
    const long due = card.DueDay();
    if (due == today) ++c.dueToday;
    else if (due < today) ++c.overdue;
    else if (due - today <= days) ++ahead[static_cast<std::size_t>(due - today - 1)];
  }
  for (int d = 1; d <= days; ++d)
    c.forecast.emplace_back(DateOfDay(today + d), ahead[static_cast<std::size_t>(d - 1)]);
  return c;
}

std::string Percentage(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

std::string TextReport(const QuizCards& quiz, const DueCounts& c, double retention,
                       int days, const ChartStyle& style) {
  std::string out = Printable(FileNameOf(quiz.path), style, 60) + ": " +
                    std::to_string(c.dueToday) + " due today, " + std::to_string(c.overdue) +
                    " overdue, " + std::to_string(c.notTried) + " not yet tried, of " +
                    std::to_string(c.questions) + (c.questions == 1 ? " question\n" : " questions\n");
  out += "Retention over the last 30 days: ";
  if (quiz.recentReviews == 0) out += "no reviews";
  else
    out += std::to_string(Percent(quiz.recentRight, quiz.recentReviews)) + "% of " +
           std::to_string(quiz.recentReviews) + (quiz.recentReviews == 1 ? " review" : " reviews");
  out += " (desired " + Percentage(retention) + ")\n\n";
  out += "Falling due in the next " + (days == 1 ? std::string("day") : std::to_string(days) + " days") +
         "\n" + CountChart(c.forecast, "  Due", style);
  return out;
}

}  // namespace

void RegisterDue(CLI::App& app, CommandContext& context) {
  struct Options {
    std::vector<std::string> quizzes;
    std::string now;
    int days = 14;
    double retention = fsrs::kDefaultRetention;
    ReportFormat format = ReportFormat::kText;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "due", "Show per quiz the questions due, overdue and new, and those falling due soon");
  command->add_option("QUIZ", options->quizzes,
                      "Quiz files (without them: every quiz the history names)");
  command->add_option("--now", options->now, "The time to count at (default: now)")
      ->check(NowValidator());
  command->add_option("--days", options->days, "How many days ahead to chart")
      ->check(CLI::Range(1, 366))
      ->capture_default_str();
  AddRetentionOption(*command, options->retention);
  AddFormatOption(*command, options->format);
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    Diagnostics& report = context.diagnostics;
    context.exitCode = kExitProblem;
    const std::string today = TodayOf(options->now);
    CardCollector collector(options->retention, today);
    for (const std::string& quiz : options->quizzes)
      if (!collector.AddQuiz(quiz, report)) return;
    if (collector.ReadHistory(report) != 0) return;

    ChartStyle style;
    style.utf8 = OutputIsUtf8();
    const std::vector<QuizCards>& quizzes = collector.quizzes();
    std::string out;
    if (options->format == ReportFormat::kTsv) {
      out = "quiz\tquestions\tdue_today\toverdue\tnot_tried\treviews_30_days\tright_30_days\t"
            "desired_retention";
      for (int d = 1; d <= options->days; ++d) out += "\t" + DateOfDay(collector.today() + d);
      out += "\n";
    } else if (options->format == ReportFormat::kJson) {
      out = "{\"date\": \"" + today + "\", \"desired_retention\": " + Fraction(options->retention) +
            ", \"quizzes\": [";
    } else if (quizzes.empty()) {
      out = "No quizzes to count: the answer history names none that is still there.\n";
    }
    for (std::size_t q = 0; q < quizzes.size(); ++q) {
      const QuizCards& quiz = quizzes[q];
      const DueCounts c = CountsOf(quiz, collector.today(), options->days);
      if (options->format == ReportFormat::kTsv) {
        out += TsvField(quiz.key) + "\t" + std::to_string(c.questions) + "\t" +
               std::to_string(c.dueToday) + "\t" + std::to_string(c.overdue) + "\t" +
               std::to_string(c.notTried) + "\t" + std::to_string(quiz.recentReviews) + "\t" +
               std::to_string(quiz.recentRight) + "\t" + Fraction(options->retention);
        for (const auto& [date, count] : c.forecast) out += "\t" + std::to_string(count);
        out += "\n";
      } else if (options->format == ReportFormat::kJson) {
        out += std::string(q ? ",\n  " : "\n  ") + "{\"quiz\": " + JsonString(quiz.key) +
               ", \"questions\": " + std::to_string(c.questions) + ", \"due_today\": " +
               std::to_string(c.dueToday) + ", \"overdue\": " + std::to_string(c.overdue) +
               ", \"not_tried\": " + std::to_string(c.notTried) + ", \"reviews_30_days\": " +
               std::to_string(quiz.recentReviews) + ", \"right_30_days\": " +
               std::to_string(quiz.recentRight) + ", \"retention_30_days\": " +
               (quiz.recentReviews
                    ? Fraction(static_cast<double>(quiz.recentRight) /
                               static_cast<double>(quiz.recentReviews))
                    : std::string("null")) +
               ",\n   \"forecast\": [";
        for (std::size_t d = 0; d < c.forecast.size(); ++d)
          out += std::string(d ? ", " : "") + "{\"date\": \"" + c.forecast[d].first +
                 "\", \"due\": " + std::to_string(c.forecast[d].second) + "}";
        out += "]}";
      } else {
        if (q) out += "\n";
        out += TextReport(quiz, c, options->retention, options->days, style);
      }
    }
    if (options->format == ReportFormat::kJson) out += quizzes.empty() ? "]}\n" : "\n ]}\n";
    context.out << out;
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
