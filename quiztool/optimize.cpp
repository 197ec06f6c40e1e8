// The optimize command: the FSRS-6 parameters fitted to the learner's own
// answer history (quiztool/schedule/optimizer.h), with the log loss and
// binned RMSE of the defaults and of the fit over the same history, written
// to the parameters file that review and due then schedule with.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>

#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/report_format.h"
#include "quiztool/schedule/optimizer.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"

namespace quiztool {

namespace {

// Adds a subcommand whose callback turns the answer history into one review log, then either
// scores the parameters in use or fits new ones, writes them and prints both sets of figures. The
// collector passes each try to a hook that numbers the cards and fills the log, so the log is
// complete once the history has been read, and evaluation and fit work on that same log. The exit
// code is set to a problem first and to success only after a result was printed, so an early
// return counts as a failure.
std::string Figure(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", x);
  return text;
}

// The figures go in as bare JSON numbers, rounded to four decimals: a log loss of 0.34567 reads
// 0.3457.
std::string JsonEvaluation(const fsrs::Evaluation& e) {
  return "{\"log_loss\": " + Figure(e.logLoss) + ", \"rmse_bins\": " + Figure(e.rmseBins) + "}";
}

// Seven to a line: "  w0-w6     0.417897 1.26557 ...".
std::string TextWeights(const std::vector<double>& w) {
  // With 21 weights i takes 0, 7 and 14, giving the labels w0-w6, w7-w13 and w14-w20. When the
  // count is no multiple of seven, end stops at the size and the last line is shorter.
  std::string out;
  for (std::size_t i = 0; i < w.size(); i += 7) {
    const std::size_t end = std::min(w.size(), i + 7);
    std::string line = "  w" + std::to_string(i) + "-w" + std::to_string(end - 1);
    // Pads the label to 12 columns so that the weights of each line start at the same place: "
    // w14-w20" has 9 characters and gets 3 blanks.
    line.resize(12, ' ');
    for (std::size_t k = i; k < end; ++k) {
      char text[32];
      std::snprintf(text, sizeof text, "%s%.6g", k == i ? "" : " ", w[k]);
      line += text;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

void RegisterOptimize(CLI::App& app, CommandContext& context) {
  struct Options {
    std::vector<std::string> quizzes;
    std::string now;
    bool dryRun = false;
    bool evaluate = false;
    ReportFormat format = ReportFormat::kText;
    ParameterChoice parameters;
  };
  // The callback runs while the command line is parsed, after this function has returned, so it
  // shares ownership of the options. The context is held by reference and must outlive that parse.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "optimize", "Fit the FSRS parameters that review and due schedule with to the history");
  command->add_option("QUIZ", options->quizzes,
                      "Quiz files (without them: every quiz the history names)");
  command->add_option("--now", options->now, "Leave out the tries after this time (default: now)")
      ->check(NowValidator());
  command->add_flag("--dry-run", options->dryRun, "Print the fit without writing it");
  command->add_flag("--evaluate", options->evaluate,
                    "Only score the parameters review and due use, without a fit");
  AddParameterOptions(*command, options->parameters, true);
  // The transformer replaces the word typed with the enum value before it is stored; ignoring
  // case, "JSON" is taken as well.
  static const std::map<std::string, ReportFormat> kForms = {{"text", ReportFormat::kText},
                                                             {"json", ReportFormat::kJson}};
  command->add_option("--format", options->format, "text (default), json for scripts")
      ->transform(CLI::CheckedTransformer(kForms, CLI::ignore_case))
      ->option_text("text|json");
  command->footer(kHistoryNote);

  command->callback([options, &context] {
    Diagnostics& report = context.diagnostics;
    context.exitCode = kExitProblem;
    // This choice picks the evaluator, the fit and the file writer below, and whether a try's time
    // of day is worked out at all.
    const bool fsrs7 = options->parameters.model == fsrs::Model::kFsrs7;
    LoadedParameters current;
    // Only an evaluation needs the parameters in use; a fit takes nothing from them, so it does
    // not load them.
    if (options->evaluate && !LoadParameters(options->parameters, report, current)) return;
    const std::string path = ParametersPath();
    // Tested before the history is read and fitted, so that a long fit is not lost for want of a
    // place to write it. The two options that write nothing pass with an empty path.
    if (!options->evaluate && !options->dryRun && path.empty()) {
      report.Error("optimize",
                   "no state directory to write the parameters to: neither XDG_STATE_HOME nor "
                   "HOME is set (--dry-run prints them)");
      return;
    }

    CardCollector collector(fsrs::kDefaultRetention, TodayOf(options->now));
    fsrs::ReviewLog log;
    std::unordered_map<std::uint64_t, std::uint32_t> cardIds;
    // Must be set before ReadHistory, which delivers the tries. It fills the log and the card
    // numbers by reference.
    collector.onTry = [&](std::size_t quiz, std::size_t pair, long day, bool right,
                          std::string_view time) {
      // One key for each card: the quiz's index in the upper 32 bits, the pair's in the lower.
      // Quiz 2, pair 5 gives 2 * 4294967296 + 5 = 8589934597.
      const std::uint64_t key = (static_cast<std::uint64_t>(quiz) << 32) | pair;
      // The size is taken before the insertion, so new cards are numbered 0, 1, 2 and so on
      // without gaps, and a card seen before keeps its number.
      const auto [it, added] = cardIds.try_emplace(key, static_cast<std::uint32_t>(cardIds.size()));
      long long local = 0, utc = fsrs::ReviewLog::kNoSecond;
      // Only FSRS-7 gets seconds; for FSRS-6 the try carries its day alone. A time that does not
      // read is set back to kNoSecond, whatever the attempt left in utc.
      if (fsrs7 && !SecondsOf(time, local, utc)) utc = fsrs::ReviewLog::kNoSecond;
      log.Add(it->second, day, right, utc);
    };
    // The quizzes named have to be known to the collector before it reads the history; the first
    // one that fails ends the command.
    for (const std::string& quiz : options->quizzes)
      if (!collector.AddQuiz(quiz, report)) return;
    if (collector.ReadHistory(report) != 0) return;
    const bool json = options->format == ReportFormat::kJson;
    const std::string counted = WithThousands(static_cast<long>(log.size())) +
                                (log.size() == 1 ? " try" : " tries") + " of " +
                                WithThousands(static_cast<long>(cardIds.size())) +
                                (cardIds.size() == 1 ? " card" : " cards");

    if (options->evaluate) {
      // A false return means there was no prediction to score, so e is not printed.
      fsrs::Evaluation e;
      if (!(fsrs7 ? fsrs::EvaluateFsrs7(log, e, current.fsrs7)
                  : fsrs::Evaluate(log, current.parameters.w, e))) {
        report.Error("optimize", "nothing to evaluate: the history holds no try a day or more "
                                 "after the one before it (" + counted + ")");
        return;
      }
      if (json)
        context.out << "{\"model\": \"" << (fsrs7 ? "fsrs-7" : "fsrs-6")
                    << "\", \"parameters_file\": "
                    << (current.file.empty() ? std::string("null") : JsonString(current.file))
                    << ", \"parameters\": ["
                    << (fsrs7 ? fsrs::NumberList(current.fsrs7.data(), current.fsrs7.size())
                              : fsrs::WeightList(current.parameters.w))
                    << "], \"tries\": " << log.size() << ", \"reviews\": " << e.predictions
                    << ", \"evaluation\": " << JsonEvaluation(e) << "}\n";
      else
        context.out << "Parameters: " << ParametersSource(current) << "\n"
                    << "Over " << WithThousands(e.predictions) << " reviews (" << counted
                    << "): log loss " << Figure(e.logLoss) << ", binned RMSE "
                    << Figure(e.rmseBins) << "\n";
      context.exitCode = kExitOk;
      return;
    }

    // hardware_concurrency may return 0 when it cannot tell. The bounds turn 0 into 1, leave 4 as
    // it is and cut 16 to 8.
    const int threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    // The fit, as the model's weights, and the figures of its defaults and of it.
    std::vector<double> weights;
    // partly stays empty for a full fit; otherwise it holds the reason why only a part was fitted,
    // shown in the text report.
    std::string outcome = "fitted", partly;
    long predictions = 0;
    fsrs::Evaluation defaults, fitted;
    fsrs::Fit fit6;
    fsrs::Fit7 fit7;
    if (fsrs7) {
      fit7 = fsrs::FitFsrs7(log, threads);
      if (!fit7.fitted) {
        report.Error("optimize", "too little history to fit (" + counted + "): " + fit7.why +
                                     "; the parameters stay as they are");
        return;
      }
      // Both models end in the same vector, so the printing below need not know which one was
      // fitted.
      weights.assign(fit7.w.begin(), fit7.w.end());
      predictions = fit7.predictions;
      // Defaults and fit are scored over the same log, which makes the figures comparable. It is
      // also the log the fit was made from, so they do not tell how it does on unseen reviews.
      fsrs::EvaluateFsrs7(log, defaults);
      fsrs::EvaluateFsrs7(log, fitted, fit7.w);
    } else {
      fit6 = fsrs::FitParameters(log, threads);
      if (fit6.outcome == fsrs::Fit::kTooLittle) {
        report.Error("optimize", "too little history to fit (" + counted + "): " + fit6.why +
                                     "; the parameters stay as they are");
        return;
      }
      // Unlike kTooLittle, this outcome is still a result: it is written and printed like a full
      // fit, only under another outcome name.
      if (fit6.outcome == fsrs::Fit::kInitialOnly) {
        outcome = "initial_stabilities";
        partly = fit6.why;
      }
      weights.assign(fit6.w.begin(), fit6.w.end());
      predictions = fit6.predictions;
      fsrs::Evaluate(log, fsrs::DefaultWeights(), defaults);
      fsrs::Evaluate(log, fit6.w, fitted);
    }

    bool written = false;
    const std::string target = ParametersPath(options->parameters.model);
    if (!options->dryRun) {
      const std::string comment = "fitted by veltrix-quiz optimize from " + counted + " (log loss " +
                                  Figure(fitted.logLoss) + ", binned RMSE " +
                                  Figure(fitted.rmseBins) + ")";
      // Only the weights are set; the other members keep their defaults. With FSRS-7 this object
      // is built but not written, as fit7 goes to its own writer.
      fsrs::Parameters parameters;
      parameters.w = fit6.w;
      const int rc = fsrs7 ? WriteFsrs7ParametersFile(target, fit7.w, comment)
                           : WriteParametersFile(target, parameters, comment);
      // Returns before anything is printed, so a script gets no result on the output for a fit
      // that was not stored.
      if (rc != 0) {
        report.Error(target, "cannot write the parameters: " + DescribeFileCode(rc) +
                                 "; review and due keep the parameters they had");
        return;
      }
      written = true;
    }

    const char* model = fsrs7 ? "FSRS-7" : "FSRS-6";
    if (json) {
      context.out << "{\"model\": \"" << (fsrs7 ? "fsrs-7" : "fsrs-6") << "\", \"outcome\": \""
                  << outcome << "\", \"tries\": " << log.size() << ", \"cards\": " << cardIds.size()
                  << ", \"reviews\": " << predictions << ", \"parameters\": ["
                  << fsrs::NumberList(weights.data(), weights.size())
                  << "], \"defaults\": " << JsonEvaluation(defaults)
                  << ", \"fitted\": " << JsonEvaluation(fitted) << ", \"file\": "
                  << (written ? JsonString(target) : std::string("null")) << "}\n";
    } else {
      std::string out = std::string(model) + " parameters fitted to " +
                        WithThousands(predictions) + " reviews (" + counted + ")";
      out += partly.empty() ? ":\n" : "; " + partly + ":\n";
      out += TextWeights(weights);
      out += "\n              Log loss  Binned RMSE\n";
      // A figure below 10 takes six characters, so 14 + 6 + 4 puts the second one at column 24,
      // where "Binned RMSE" starts in the heading.
      out += "  Defaults    " + Figure(defaults.logLoss) + "    " + Figure(defaults.rmseBins) + "\n";
      out += "  Fitted      " + Figure(fitted.logLoss) + "    " + Figure(fitted.rmseBins) + "\n\n";
      out += written ? "Written to " + target + "; review and due schedule with them" +
                           (fsrs7 ? " with --model fsrs-7.\n" : ".\n")
                     : std::string("Not written (--dry-run).\n");
      context.out << out;
    }
    context.exitCode = kExitOk;
  });
}

}  // namespace quiztool
