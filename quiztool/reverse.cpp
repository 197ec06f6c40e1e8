// The reverse command: the same quiz with questions and answers swapped.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "quiztool/commands.h"
#include "quiztool/quiz_model.h"
#include "quiztool/reshape.h"

namespace quiztool {

namespace {

// Copies one quiz into another, handing each pair to the writer with answer and question
// exchanged. The command line fills ReverseArguments, and the callback passes them to Reverse,
// which returns early at the first step that fails. Reverse returns nothing: a failure reaches the
// exit code only through the diagnostics.
struct ReverseArguments {
  std::string input;
  std::string output;
  bool force = false;
};

void Reverse(const ReverseArguments& args, Diagnostics& diagnostics, std::ostream& out) {
  if (!MayWrite(args.output, args.force, diagnostics)) return;
  QuizWriter writer;
  writer.StandardOutput(out);
  // Locked before the input is opened: when both are the same file, a change made between reading
  // and locking would be overwritten.
  if (!LockOutput(writer, args.output, diagnostics)) return;
  QuizReader reader;
  if (!OpenQuiz(reader, args.input, diagnostics)) return;
  const bool itself = KeepUncountedWhenRewritten(reader, writer);
  // A negative count is passed to Begin as 0.
  const long count = reader.count() > 0 ? reader.count() : 0;
  writer.SetEncoding(reader.encoding());
  if (!WriteSucceeded(writer.Begin(args.output, args.force, reader.description(), count),
                      args.output, diagnostics))
    return;
  QuizPair pair;
  while (reader.Next(pair)) writer.Add(pair.answer, pair.question);
  // Comes after the last counted pair, since these lines follow the pairs in the file, and before
  // the commit.
  if (itself) writer.AddUncounted(reader);
  if (!ReadToTheEnd(reader, args.input, diagnostics)) return;  // the writer leaves nothing
  CommitQuiz(writer, args.output, diagnostics);
}

}  // namespace

void RegisterReverse(CLI::App& app, CommandContext& context) {
  // Shared with the callback, because the options write into these fields and the callback reads
  // them after this function has returned.
  auto args = std::make_shared<ReverseArguments>();
  CLI::App* command =
      app.add_subcommand("reverse", "Write the quiz with its questions and answers swapped");
  command->add_option("QUIZ", args->input, "The quiz file to read (a host path)")->required();
  command->add_option("-o,--output", args->output, "The quiz file to write")->required();
  command->add_flag("-f,--force", args->force, "Replace OUTPUT when it exists");
  command->footer(
      "The quiz is read as the quiz program reads it: its description and the pairs\n"
      "its count line names; written over itself, it keeps the lines after those\n"
      "as they stand, uncounted.");
  command->callback([&context, args] {
    Reverse(*args, context.diagnostics, context.out);
    if (context.diagnostics.ExitStatus() != kExitOk) context.exitCode = kExitProblem;
  });
}

}  // namespace quiztool
