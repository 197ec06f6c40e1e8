// The due command: per quiz, the questions due today, overdue and never
// tried by the FSRS model over the answer history, the retention the
// learner had over the last 30 days, and how many fall due on each of the
// next days.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/text_convert.h"
#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/report_format.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"

namespace quiztool {

namespace {

struct DueCounts {
  long questions = 0, dueToday = 0, overdue = 0, notTried = 0;
  std::vector<std::pair<std::string, long>> forecast;  // date, falling due
};

// A card never reviewed counts as not tried and nowhere else. A reviewed one falls under today,
// overdue or one forecast day, or under none of these when it is due later than `days` ahead, so
// the parts can add up to less than `questions`.
DueCounts CountsOf(const QuizCards& quiz, long today, int days) {
  DueCounts c;
  c.questions = static_cast<long>(quiz.cards.size());
  // Slot 0 is tomorrow, since cards due today have their own count.
  std::vector<long> ahead(static_cast<std::size_t>(days));
  for (const fsrs::Card& card : quiz.cards) {
    if (card.reviews == 0) {
      ++c.notTried;
      continue;
    }
    // With today 100 and 14 days, a card due on day 101 goes to slot 0 and one due on 114 to slot
    // 13; one due on 115 is left out.
    const long due = card.DueDay();
    if (due == today) ++c.dueToday;
    else if (due < today) ++c.overdue;
    else if (due - today <= days) ++ahead[static_cast<std::size_t>(due - today - 1)];
  }
  // Days with nothing due are entered too, so each forecast has exactly `days` entries in date
  // order. The totals and the TSV columns match days by position and depend on this.
  for (int d = 1; d <= days; ++d)
    c.forecast.emplace_back(DateOfDay(today + d), ahead[static_cast<std::size_t>(d - 1)]);
  return c;
}

std::string Percentage(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

// A number wider than its column is kept whole and pushes the rest of the line right.
std::string RightAligned(long value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The width is in characters, not bytes, so names with multi-byte UTF-8 letters do not come out
// short of padding.
std::string PaddedTo(std::string text, std::size_t width) {
  const std::size_t shown = textconv::CountCharacters(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

// The cards falling due over the next days as columns: one a day (one per
// few days when they are many), as high as its count against the highest,
// in four rows of eighth blocks (in ASCII, '#' for the most part of a row
// and '.' for a little). Seven lines whatever the number of days.
std::string ForecastChart(const std::vector<std::pair<std::string, long>>& days,
                          const ChartStyle& style) {
  constexpr std::size_t kMostColumns = 24;
  constexpr int kRows = 4;
  // Rounds up, so the columns stay within the limit: 14 days give 1 a column, 30 give 2 (15
  // columns), 366 give 16 (23 columns, the last covering 14 days). `days` must not be empty, as
  // its first and last entries are read below; the lower bound of 1 on --days ensures that.
  const std::size_t per = (days.size() + kMostColumns - 1) / kMostColumns;
  std::vector<long> columns;
  std::vector<std::string> labels;
  for (std::size_t d = 0; d < days.size(); d += per) {
    long sum = 0;
    for (std::size_t i = d; i < days.size() && i < d + per; ++i) sum += days[i].second;
    columns.push_back(sum);
    // Each column is labelled with its first day. The day is cut out by position, so this depends
    // on the layout of the text DateOfDay returns.
    labels.push_back(days[d].first.substr(8, 2));  // the day of the month
  }
  // The scale is the highest column sum, which can exceed any single day's count when a column
  // spans several days.
  long most = 0;
  for (long c : columns) most = std::max(most, c);
  std::string out = "Falling due " + days.front().first + " to " + days.back().first +
                    (per == 1 ? "" : ", " + std::to_string(per) + " days a column") + "\n";
  static const char* const kEighths[] = {"\u2581", "\u2582", "\u2583", "\u2584",
                                         "\u2585", "\u2586", "\u2587", "\u2588"};
  // Rows are built from the top down; the first carries the scale's highest value.
  for (int row = 0; row < kRows; ++row) {
    std::string line = row == 0 ? RightAligned(most, 5) + " |" : std::string("      |");
    for (long c : columns) {
      // The height in eighths of a row, 32 at most, rounded to the nearest by doubling both sides:
      // 3 cards against a highest of 10 give (192 + 10) / 20 = 10. When nothing falls due, `most`
      // is 0 and the division is skipped.
      long height = most > 0 ? (c * kRows * 8 * 2 + most) / (2 * most) : 0;
      // One card against 65 or more would round to 0.
      if (c > 0 && height == 0) height = 1;  // a card falling due is never lost
      // The part of the height that lies in this row, once the rows beneath are filled. A height
      // of 10 gives 8 in the bottom row, 2 in the one above and 0 in the upper two.
      const long here = std::clamp<long>(height - (kRows - 1 - row) * 8, 0, 8);
      std::string cell;
      if (here == 0) cell = " ";
      else if (style.utf8) cell = kEighths[here - 1];
      else cell = here >= 4 ? "#" : ".";
      // Three characters a column, the same width the axis and the two-digit labels use.
      line += " " + cell + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "    0 +" + std::string(columns.size() * 3, '-') + "\n       ";
  for (const std::string& label : labels) out += label + " ";
  out.pop_back();
  return out + "\n";
}

// The columns' rows of the table: the quiz's name, its counts and its
// retention over the last 30 days.
constexpr std::size_t kLongestName = 24;

// No reviews is answered first, so that no share of zero is computed; 18 right of 20 reads "90% of
// 20".
std::string Retention(const QuizCards& quiz) {
  if (quiz.recentReviews == 0) return "no reviews";
  return std::to_string(Percent(quiz.recentRight, quiz.recentReviews)) + "% of " +
         std::to_string(quiz.recentReviews);
}

// One screen for all quizzes: the totals, a line a quiz, and the forecast
// of all of them together (with `perQuiz`, one per quiz after the table).
std::string TextReport(const std::vector<QuizCards>& quizzes, const std::vector<DueCounts>& counts,
                       const std::string& today, double retention, const ChartStyle& style,
                       bool perQuiz) {
  DueCounts all;
  // The dates come from the first quiz, so `counts` must not be empty; the callback calls this
  // only when there are quizzes. All forecasts cover the same days, which lets the loop below add
  // them by index.
  all.forecast = counts.front().forecast;
  for (auto& day : all.forecast) day.second = 0;
  // The width of the heading "Quiz", the least the name column can have.
  std::size_t width = 4;
  std::vector<std::string> names;
  for (std::size_t q = 0; q < quizzes.size(); ++q) {
    const DueCounts& c = counts[q];
    all.questions += c.questions;
    all.dueToday += c.dueToday;
    all.overdue += c.overdue;
    all.notTried += c.notTried;
    for (std::size_t d = 0; d < c.forecast.size(); ++d) all.forecast[d].second += c.forecast[d].second;
    names.push_back(Printable(FileNameOf(quizzes[q].path), style, kLongestName));
    width = std::max(width, textconv::CountCharacters(names.back()));
  }
  std::string out = today + ": " + std::to_string(all.dueToday) + " due today, " +
                    std::to_string(all.overdue) + " overdue, " + std::to_string(all.notTried) +
                    " new, of " + std::to_string(all.questions) +
                    (all.questions == 1 ? " question in " : " questions in ") +
                    std::to_string(quizzes.size()) + (quizzes.size() == 1 ? " quiz\n" : " quizzes\n");
  // The headings are spaced to the widths 7, 9, 7 and 11 used for the numbers below; change both
  // together.
  out += PaddedTo("Quiz", width) + "  Today  Overdue    New  Questions  Right, last 30 days\n";
  for (std::size_t q = 0; q < quizzes.size(); ++q) {
    const DueCounts& c = counts[q];
    out += PaddedTo(names[q], width) + RightAligned(c.dueToday, 7) + RightAligned(c.overdue, 9) +
           RightAligned(c.notTried, 7) + RightAligned(c.questions, 11) + "  " +
           Retention(quizzes[q]) + "\n";
  }
  out += "\nDesired retention " + Percentage(retention) + ".\n";
  // With `perQuiz` the combined chart is left out. Each quiz's chart is scaled to its own highest
  // column, so heights do not compare between charts.
  if (!perQuiz) return out + ForecastChart(all.forecast, style);
  for (std::size_t q = 0; q < quizzes.size(); ++q)
    out += "\n" + names[q] + ": " + ForecastChart(counts[q].forecast, style);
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
    bool perQuiz = false;
    ParameterChoice parameters;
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
  command->add_flag("--per-quiz", options->perQuiz, "A forecast chart for each quiz (text)");
  AddFormatOption(*command, options->format);
  AddParameterOptions(*command, options->parameters, true);
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    Diagnostics& report = context.diagnostics;
    // Set to failure first, so each early return below leaves it so; only reaching the end makes
    // it kExitOk.
    context.exitCode = kExitProblem;
    const std::string today = TodayOf(options->now);
    LoadedParameters parameters;
    if (!LoadParameters(options->parameters, report, parameters)) return;
    CardCollector collector(options->retention, today, parameters.parameters, parameters.model,
                            parameters.fsrs7);
    // The named quizzes are added before the history is read, and the first that fails ends the
    // command. Output is collected in `out` until the end, so nothing has been printed by then.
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
      // One column a day, in the order of the forecast values each row appends.
      for (int d = 1; d <= options->days; ++d) out += "\t" + DateOfDay(collector.today() + d);
      out += "\n";
    } else if (options->format == ReportFormat::kJson) {
      // Opens the object and its "quizzes" array; both are closed after the loop, also when there
      // are no quizzes.
      out = "{\"date\": \"" + today + "\", \"desired_retention\": " + Fraction(options->retention) +
            ", \"parameters\": {\"model\": \"" +
            (parameters.model == fsrs::Model::kFsrs7 ? "fsrs-7" : "fsrs-6") + "\", \"file\": " +
            (parameters.file.empty() ? std::string("null") : JsonString(parameters.file)) +
            ", \"w\": [" +
            (parameters.model == fsrs::Model::kFsrs7
                 ? fsrs::NumberList(parameters.fsrs7.data(), parameters.fsrs7.size())
                 : fsrs::WeightList(parameters.parameters.w)) +
            "]}, \"quizzes\": [";
    } else if (quizzes.empty()) {
      out = "No quizzes to count: the answer history names none that is still there.\n";
    }
    // Runs parallel to `quizzes`: the same index means the same quiz.
    std::vector<DueCounts> counts;
    for (const QuizCards& quiz : quizzes)
      counts.push_back(CountsOf(quiz, collector.today(), options->days));
    if (options->format == ReportFormat::kText && !quizzes.empty())
      out = TextReport(quizzes, counts, today, options->retention, style, options->perQuiz);
    for (std::size_t q = 0; q < quizzes.size() && options->format != ReportFormat::kText; ++q) {
      const QuizCards& quiz = quizzes[q];
      const DueCounts& c = counts[q];
      if (options->format == ReportFormat::kTsv) {
        out += TsvField(quiz.key) + "\t" + std::to_string(c.questions) + "\t" +
               std::to_string(c.dueToday) + "\t" + std::to_string(c.overdue) + "\t" +
               std::to_string(c.notTried) + "\t" + std::to_string(quiz.recentReviews) + "\t" +
               std::to_string(quiz.recentRight) + "\t" + Fraction(options->retention);
        for (const auto& [date, count] : c.forecast) out += "\t" + std::to_string(count);
        out += "\n";
      } else if (options->format == ReportFormat::kJson) {
        // The comma goes before every quiz but the first, and a quiz without recent reviews has a
        // null retention instead of a division by zero.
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
      }
    }
    if (options->format == ReportFormat::kJson) out += quizzes.empty() ? "]}\n" : "\n ]}\n";
    if (options->format == ReportFormat::kText)
      out += "\nParameters: " + ParametersSource(parameters) + "\n";
    context.out << out;
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
