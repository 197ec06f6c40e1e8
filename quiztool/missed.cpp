// The missed command: a quiz of the questions whose latest try was wrong
// (or, with --all, that were ever missed), for the quiz program to play.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <memory>

#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/reshape.h"
#include "storage/history.h"

namespace quiztool {

void RegisterMissed(CLI::App& app, CommandContext& context) {
  struct Options {
    std::string quiz;
    std::string output;
    std::string since;
    bool all = false;
    bool force = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "missed", "Make a quiz of the questions last answered wrong, most missed first");
  command->add_option("QUIZ", options->quiz, "The quiz file played")->required();
  command->add_option("-o,--output", options->output, "The quiz file to write")->required();
  command->add_flag("--all", options->all, "Every question missed at least once");
  command->add_option("--since", options->since, "Only tries on or after this date (YYYY-MM-DD)")
      ->check(CLI::Validator(
          [](std::string& date) {
            return IsDate(date) ? std::string() : "not a date of the form YYYY-MM-DD: " + date;
          },
          "DATE"));
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    Diagnostics& report = context.diagnostics;
    context.exitCode = kExitProblem;

    // The quiz as it is now: what the missed questions are taken from.
    QuizReader reader;
    if (!OpenQuiz(reader, options->quiz, report)) return;
    std::vector<QuizPair> quiz;
    for (QuizPair pair; reader.Next(pair);) quiz.push_back(pair);
    if (!ReadToTheEnd(reader, options->quiz, report)) return;

    const TryFilter filter{history::QuizKey(options->quiz), options->since};
    const std::string path = history::HistoryPath();
    std::vector<history::Try> tries;
    const int error =
        path.empty() ? ENOENT
                     : history::ReadHistory(path, tries, nullptr, [&filter](const history::Try& t) {
                         return filter.Takes(t);
                       });
    if (error && error != ENOENT) {
      report.Error(path, std::string("cannot read it: ") + std::strerror(error));
      return;
    }

    const MissedQuiz missed = SelectMissed(tries, filter, quiz, options->all);
    ChartStyle style;
    style.utf8 = OutputIsUtf8();
    for (const std::string& text : missed.leftOut)
      report.Warning(options->quiz, "left out, no longer in the quiz: \"" +
                                        Printable(text, style, 80) + "\"");
    if (missed.pairs.empty()) {
      std::string what = options->all ? "no question was ever missed" : "no question's latest try was wrong";
      if (!options->since.empty()) what += " since " + options->since;
      report.Error(options->quiz, what + "; no quiz written");
      return;
    }

    QuizWriter writer;
    if (!WriteSucceeded(writer.Begin(options->output, options->force,
                                     MissedDescription(reader.description()),
                                     static_cast<long>(missed.pairs.size())),
                        options->output, report))
      return;
    for (const QuizPair& pair : missed.pairs) writer.Add(pair.question, pair.answer);
    if (!CommitQuiz(writer, options->output, report)) return;
    context.out << options->output << ": " << missed.pairs.size()
                << (missed.pairs.size() == 1 ? " question" : " questions") << " missed in "
                << FileNameOf(options->quiz) << "\n";
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
