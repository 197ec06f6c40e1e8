// The history command: the tries of one quiz per day, or of every quiz,
// as a chart, then the questions missed most.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/report_format.h"
#include "quiztool/schedule/review_cards.h"
#include "storage/history.h"

namespace quiztool {

// A variable set to the empty string counts as unset. The first one with a value decides alone:
// LC_ALL=C gives false even when LANG=en_US.UTF-8. With none of them set the answer is false, and
// the charts fall back to ASCII.
bool OutputIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    // Spellings differ between systems, so dashes and underscores are dropped and ASCII capitals
    // lowered before the search: "en_US.UTF-8" becomes "enus.utf8".
    std::string v;
    for (const char* c = value; *c; ++c)
      if (*c != '-' && *c != '_') v += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    return v.find("utf8") != std::string::npos;
  }
  return false;
}

void RegisterHistory(CLI::App& app, CommandContext& context) {
  struct Options {
    std::string quiz;
    int days = 30;
    std::string now;
    ReportFormat format = ReportFormat::kText;
  };
  // The callback runs when the command line is parsed, after this function has returned. Its copy
  // of the pointer keeps the option fields alive for CLI11 to write to; `context` is held by
  // reference and must outlive `app`'s parsing.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "history", "Show the answer history: tries per day as a chart, and the questions missed most");
  command->add_option("QUIZ", options->quiz,
                      "A quiz file: its tries day by day (without it: one line per quiz)");
  command->add_option("--days", options->days, "How many days back, today included")
      ->check(CLI::Range(1, 36500))
      ->capture_default_str();
  command->add_option("--now", options->now, "The day the window ends on (default: now)")
      ->check(NowValidator());
  AddFormatOption(*command, options->format);
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    // Set first so that every early return below reports failure; only the last line of the
    // callback changes it to success.
    context.exitCode = kExitProblem;
    if (!options->quiz.empty() && !dos::HostFileExists(options->quiz)) {
      context.diagnostics.Error(options->quiz, "cannot read it: no such file");
      return;
    }
    const std::string folder = history::HistoryDirectory();
    if (folder.empty()) {
      context.diagnostics.Error("veltrix-quiz history",
                                "no state directory: neither XDG_STATE_HOME nor HOME is set");
      return;
    }
    // Both ends of the window count, so its first day lies `days` - 1 before today: 30 days ending
    // 2026-03-30 start on 2026-03-01.
    const std::string today = TodayOf(options->now);
    // Counted as the lines go by: memory follows the days and questions.
    // The window ends on today: a try dated later (a clock set wrong, a
    // machine in another zone) is not one of the last N days.
    HistoryCounts counts(TryFilter{options->quiz.empty() ? "" : history::QuizKey(options->quiz),
                                   DaysBefore(today, options->days - 1), today});
    std::string path;
    const int error = history::ScanHistoryFolder(
        [&counts](const history::Try& t) { counts.Take(t); }, &path);
    // ENOENT only means that nothing has been recorded yet: the counts stay empty and the reports
    // below still come out.
    if (error && error != ENOENT) {
      context.diagnostics.Error(path, std::string("cannot read it: ") + std::strerror(error));
      return;
    }
    if (options->format == ReportFormat::kTsv) {
      context.out << HistoryTsv(counts);
    } else if (options->format == ReportFormat::kJson) {
      context.out << HistoryJson(counts, today, options->days);
    } else {
      ChartStyle style;
      style.utf8 = OutputIsUtf8();
      if (options->quiz.empty())
        context.out << AllQuizzesReport(counts, options->days, style);
      else
        context.out << QuizReport(counts, FileNameOf(options->quiz), options->days, style);
      // Only the text report gets this remark; in TSV or JSON it would break the format for a
      // program reading it.
      if (error == ENOENT)
        context.out << "(No answer history yet: " << folder << " holds none.)\n";
    }
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
