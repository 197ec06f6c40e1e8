// The missed command: a quiz of the questions whose latest try was wrong
// (or, with --all, that were ever missed), for the quiz program to play.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>

#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/history_report.h"
#include "quiztool/report_format.h"
#include "quiztool/reshape.h"
#include "storage/history.h"

namespace quiztool {

namespace {

// missed --list: the questions chosen, in the order the quiz would have.
std::string MissedListing(const MissedQuiz& missed, const std::string& quizKey,
                          ReportFormat format, const ChartStyle& style) {
  // pairs, numbers and misses run in parallel: index i is the same question in all three. The rows
  // are built once and serve every format.
  std::vector<MissCount> rows;
  for (std::size_t i = 0; i < missed.pairs.size(); ++i) {
    MissCount m;
    m.quizKey = quizKey;
    m.question = missed.numbers[i];
    // The quiz's text may be code page 437 or UTF-8; missed.utf8 tells the conversion which.
    m.questionText = history::TextFromQuiz(missed.pairs[i].question, missed.utf8);
    m.storedAnswer = history::TextFromQuiz(missed.pairs[i].answer, missed.utf8);
    m.misses = missed.misses[i];
    rows.push_back(std::move(m));
  }
  std::string out;
  if (format == ReportFormat::kText) return MissedList(rows, style, false);
  if (format == ReportFormat::kTsv) {
    // The two text columns go through TsvField, as a bare TAB or line break in a question would
    // upset the columns.
    out = "question\tmisses\ttext\tanswer\n";
    for (const MissCount& m : rows)
      out += std::to_string(m.question) + "\t" + std::to_string(m.misses) + "\t" +
             TsvField(m.questionText) + "\t" + TsvField(m.storedAnswer) + "\n";
    return out;
  }
  // Built by hand, with the comma put before each element except the first, so none trails at the
  // end.
  out = "{\"quiz\": " + JsonString(quizKey) + ",\n \"questions\": [";
  for (std::size_t i = 0; i < rows.size(); ++i)
    out += std::string(i ? ",\n  " : "\n  ") + "{\"question\": " + std::to_string(rows[i].question) +
           ", \"misses\": " + std::to_string(rows[i].misses) + ", \"text\": " +
           JsonString(rows[i].questionText) + ", \"answer\": " + JsonString(rows[i].storedAnswer) +
           "}";
  // Without rows the array closes at once as "[]"; otherwise the bracket goes on a line of its
  // own.
  out += rows.empty() ? "],\n \"left_out\": [" : "\n ],\n \"left_out\": [";
  // Only the JSON carries these texts within the listing; for the other formats they appear just
  // in the callback's warnings.
  for (std::size_t i = 0; i < missed.leftOut.size(); ++i)
    out += (i ? ", " : "") + JsonString(missed.leftOut[i]);
  return out + "]}\n";
}

}  // namespace

void RegisterMissed(CLI::App& app, CommandContext& context) {
  struct Options {
    std::string quiz;
    std::string output;
    std::string since;
    bool all = false;
    bool force = false;
    bool list = false;
    ReportFormat format = ReportFormat::kText;
  };
  // Shared with the callback, which runs after this function has returned.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "missed", "Make a quiz of the questions last answered wrong, most missed first");
  command->add_option("QUIZ", options->quiz, "The quiz file played")->required();
  command->add_option("-o,--output", options->output, "The quiz file to write (unless --list)");
  command->add_flag("--list", options->list, "List the questions instead of writing a quiz");
  AddFormatOption(*command, options->format);
  command->add_flag("--all", options->all, "Every question missed at least once");
  command->add_option("--since", options->since, "Only tries on or after this date (YYYY-MM-DD)")
      ->check(CLI::Validator(
          [](std::string& date) {
            // An empty string tells CLI11 that the value is accepted; other text is the error it
            // shows.
            return IsDate(date) ? std::string() : "not a date of the form YYYY-MM-DD: " + date;
          },
          "DATE"));
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    // --output cannot be marked required, because --list does without it. The check therefore
    // waits for the callback, and throws the parser's own error for a missing option.
    if (options->output.empty() && !options->list)
      throw CLI::RequiredError("--output (or --list)");
    Diagnostics& report = context.diagnostics;
    // Failure is assumed from here on, so each early return below reports a problem without
    // setting the code. Only a finished listing or a committed quiz changes it.
    context.exitCode = kExitProblem;
    // A listing writes no file, so there is no output to compare with the quiz.
    if (!options->list) RefuseOwnInput(options->output, {options->quiz});

    // The quiz as it is now: what the missed questions are taken from.
    QuizReader reader;
    if (!OpenQuiz(reader, options->quiz, report)) return;
    std::vector<QuizPair> quiz;
    // The whole quiz is held in memory, because SelectMissed matches the tries against all of its
    // pairs.
    for (QuizPair pair; reader.Next(pair);) quiz.push_back(pair);
    // Next also returns false when reading fails, so the loop's end alone does not prove that the
    // quiz was complete.
    if (!ReadToTheEnd(reader, options->quiz, report)) return;

    const TryFilter filter{history::QuizKey(options->quiz), options->since, Today()};
    std::vector<history::Try> tries;
    std::string path;
    // Tries are filtered as they are scanned, so only those the filter takes are kept.
    const int error = history::ScanHistoryFolder(
        [&filter, &tries](const history::Try& t) {
          if (filter.Takes(t)) tries.push_back(t);
        },
        &path);
    // ENOENT means there is no history yet and counts as an empty one: tries stays empty and the
    // command goes on to its usual answer for no missed questions.
    if (error && error != ENOENT) {
      report.Error(path, std::string("cannot read it: ") + std::strerror(error));
      return;
    }

    const MissedQuiz missed = SelectMissed(tries, filter, quiz, options->all, reader.utf8());
    ChartStyle style;
    style.utf8 = OutputIsUtf8();
    // Comes before the choice between list and quiz, so both give these warnings.
    for (const std::string& text : missed.leftOut)
      report.Warning(options->quiz, "left out, no longer in the quiz: \"" +
                                        Printable(text, style, 80) + "\"");
    if (options->list) {
      context.out << MissedListing(missed, history::QuizKey(options->quiz), options->format,
                                   style);
      // An empty listing is a success, whereas a quiz without pairs is refused below.
      context.exitCode = kExitOk;
      return;
    }
    // Tested before a writer exists, so an output file already there is not touched.
    if (missed.pairs.empty()) {
      std::string what = options->all ? "no question was ever missed" : "no question's latest try was wrong";
      if (!options->since.empty()) what += " since " + options->since;
      report.Error(options->quiz, what + "; no quiz written");
      return;
    }

    QuizWriter writer;
    writer.StandardOutput(context.out);
    // The pairs are passed on as they were read, so the new quiz must have the old one's encoding,
    // set before Begin.
    writer.SetEncoding(reader.encoding());
    // The count is handed over ahead of the pairs and must equal the number of Add calls below;
    // both come from missed.pairs.
    if (!WriteSucceeded(writer.Begin(options->output, options->force,
                                     MissedDescription(reader.description(), reader.utf8()),
                                     static_cast<long>(missed.pairs.size())),
                        options->output, report))
      return;
    for (const QuizPair& pair : missed.pairs) writer.Add(pair.question, pair.answer);
    // On failure the exit code is still the kExitProblem set at the start.
    if (!CommitQuiz(writer, options->output, report)) return;
    // The quiz itself on standard output: the summary goes with the messages.
    std::ostringstream summary;
    // One pair gives "1 question missed in" and the file name, three give "3 questions missed in".
    summary << missed.pairs.size() << (missed.pairs.size() == 1 ? " question" : " questions")
            << " missed in " << FileNameOf(options->quiz);
    if (IsStandardOutput(options->output))
      report.Note("standard output", summary.str());
    else
      context.out << options->output << ": " << summary.str() << "\n";
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
