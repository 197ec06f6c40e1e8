// The merge command: the pairs of several quizzes one after another in one
// new quiz.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "quiztool/commands.h"
#include "quiztool/formats/import_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/reshape.h"

namespace quiztool {

namespace {

struct MergeArguments {
  std::vector<std::string> inputs;
  std::string output;
  std::string description;
  // Tells an empty --description from none at all, as the string is empty in both cases.
  bool described = false;
  bool force = false;
};

// Reads the inputs twice: the first pass gathers counts, encoding and description, the second
// copies the pairs. counts[i] belongs to inputs[i] by position, which holds because one quiz that
// fails to open ends the merge before the second pass.
void Merge(const MergeArguments& args, Diagnostics& diagnostics, std::ostream& out) {
  // First the counts, so that the merged count is known before the first
  // pair is written and nothing is written when it would not fit.
  if (!MayWrite(args.output, args.force, diagnostics)) return;
  QuizWriter writer;
  writer.StandardOutput(out);
  // Asked for before the inputs are read, since the output may be one of them.
  if (!LockOutput(writer, args.output, diagnostics)) return;
  long total = 0;
  std::string description;
  std::vector<long> counts;
  QuizEncoding firstEncoding = QuizEncoding::kCp437;
  bool readable = true;
  for (const std::string& input : args.inputs) {
    QuizReader reader;
    if (!OpenQuiz(reader, input, diagnostics)) {
      // The loop goes on, so that one run tries every input; the merge stops after it.
      readable = false;
      continue;
    }
    // Still empty only at the first quiz opened, so the description and firstEncoding are those of
    // the first input.
    if (counts.empty()) {
      description = reader.description();
      firstEncoding = reader.encoding();
    }
    if (reader.utf8()) writer.SetEncoding(QuizEncoding::kUtf8);  // any UTF-8 quiz makes it one
    // A negative count adds nothing instead of lowering the total: 10, -5 and 7 give 17.
    counts.push_back(reader.count() > 0 ? reader.count() : 0);
    total += counts.back();
  }
  if (!readable) return;
  if (total > kMaxPairs) {
    diagnostics.Error(args.output, "the merged quiz would have " + WithThousands(total) +
                                       " pairs, more than the 32,767 the program can count; "
                                       "nothing was written");
    return;
  }
  if (args.described) {  // typed on the command line: UTF-8, as an import's
    SourceField given;
    given.Mark(0, 1);
    given.text = args.description;
    description.clear();
    std::string cp437;
    // A trial conversion: cp437 is not used afterwards, only whether the text fits. If it does
    // not, the merged quiz becomes UTF-8 even when all the inputs are code page 437.
    if (writer.encoding() == QuizEncoding::kCp437 && !TextInEncoding(unicode::Normalize(args.description), QuizEncoding::kUtf8, QuizEncoding::kCp437, cp437))
      writer.SetEncoding(QuizEncoding::kUtf8);  // a description that needs it
    if (writer.encoding() == QuizEncoding::kUtf8) {
      if (!ConvertDescriptionUtf8("--description", given, description, diagnostics)) return;
    } else if (!ConvertDescription("--description", given, 0, description, diagnostics)) {
      return;
    }
  } else {
    std::string converted;
    // The description is still in the first quiz's encoding, while a later input may have turned
    // the writer to UTF-8. The byte 0x82, é in code page 437, must then become C3 A9.
    TextInEncoding(description, firstEncoding, writer.encoding(), converted);
    description = converted;
  }

  // Begin takes the encoding, the description and the total before a pair is added, so all three
  // must be final here.
  if (!WriteSucceeded(writer.Begin(args.output, args.force, description, total), args.output,
                      diagnostics))
    return;
  const std::string* itself = nullptr;  // the input that is the output
  for (std::size_t i = 0; i < args.inputs.size(); ++i) {
    QuizReader reader;
    if (!OpenQuiz(reader, args.inputs[i], diagnostics)) {
      writer.Abandon();
      return;
    }
    // Clamped as in the first pass, so that a negative count compares equal to its stored 0. The
    // total already went to Begin, and a quiz grown from 40 pairs to 41 would make it wrong.
    if (std::max<long>(reader.count(), 0) != counts[i]) {  // changed since the first reading
      writer.Abandon();
      diagnostics.Error(args.inputs[i], "the quiz changed while it was read; nothing was written");
      return;
    }
    // Only the first match is kept, so a quiz named twice among the inputs has its uncounted lines
    // added once.
    if (!itself && writer.Replaces(reader)) itself = &args.inputs[i];
    writer.AddRest(reader);
    if (!ReadToTheEnd(reader, args.inputs[i], diagnostics)) return;  // the writer leaves nothing
  }
  // A quiz merged into itself keeps its uncounted lines, after every pair.
  if (itself) {
    // Opened once more, after the loop: with A and B merged into A, the order is A's pairs, B's
    // pairs, then A's uncounted lines.
    QuizReader reader;
    if (!OpenQuiz(reader, *itself, diagnostics)) {
      writer.Abandon();
      return;
    }
    reader.KeepUncounted();
    writer.AddUncounted(reader);
    if (!ReadToTheEnd(reader, *itself, diagnostics)) return;
  }
  // The result can be ignored here because the callback takes the exit code from the diagnostics.
  CommitQuiz(writer, args.output, diagnostics);
}

}  // namespace

void RegisterMerge(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<MergeArguments>();
  CLI::App* command =
      app.add_subcommand("merge", "Write the pairs of several quizzes one after another");
  // The negative upper bound means no limit, so QUIZ takes two files or more.
  command->add_option("QUIZ", args->inputs, "The quiz files to merge, in order (host paths)")
      ->required()
      ->expected(2, -1);
  command->add_option("-o,--output", args->output, "The quiz file to write")->required();
  CLI::Option* description = command->add_option(
      "--description", args->description, "The merged quiz's description (else the first quiz's)");
  command->add_flag("-f,--force", args->force, "Replace OUTPUT when it exists");
  command->footer(
      "Each quiz is read as the quiz program reads it: its description and the pairs\n"
      "its count line names. The quiz written over is kept whole: what it holds after\n"
      "its counted pairs follows the merged pairs, uncounted.");
  command->callback([&context, args, description] {
    // Known only once the command line is parsed, hence set in the callback.
    args->described = description->count() > 0;
    Merge(*args, context.diagnostics, context.out);
    if (context.diagnostics.ExitStatus() != kExitOk) context.exitCode = kExitProblem;
  });
}

}  // namespace quiztool
