// The shuffle command: the same quiz with its pairs in random order; the
// same seed gives the same order on every machine.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quiztool/commands.h"
#include "quiztool/quiz_model.h"
#include "quiztool/reshape.h"
#include "quiztool/seeded_random.h"

namespace quiztool {

namespace {

// Reads every pair into memory, shuffles them with a SeededRandom and hands them to a QuizWriter
// in the new order. RegisterShuffle binds the options to one ShuffleArguments, and the command's
// callback passes that to Shuffle. Shuffle returns no status: a failed step ends it early, and the
// callback takes the exit code from the diagnostics.
struct ShuffleArguments {
  std::string input;
  std::string output;
  bool force = false;
  std::uint64_t seed = 0;
  bool seeded = false;
};

void Shuffle(const ShuffleArguments& args, Diagnostics& diagnostics, std::ostream& out) {
  if (!MayWrite(args.output, args.force, diagnostics)) return;
  QuizWriter writer;
  writer.StandardOutput(out);
  if (!LockOutput(writer, args.output, diagnostics)) return;
  QuizReader reader;
  if (!OpenQuiz(reader, args.input, diagnostics)) return;
  const bool itself = KeepUncountedWhenRewritten(reader, writer);
  // The one command that holds the whole quiz: at most 32,767 pairs of
  // 255-byte lines.
  std::vector<QuizPair> pairs;
  QuizPair pair;
  while (reader.Next(pair)) pairs.push_back(pair);
  // Checked before Begin, so an input that fails here starts no output.
  if (!ReadToTheEnd(reader, args.input, diagnostics)) return;

  std::uint64_t seed = args.seed;
  if (!args.seeded) {
    std::random_device device;
    // Each draw gives an unsigned int, 32 bits wide, so two are joined to fill the upper and lower
    // halves of the seed.
    seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }
  SeededRandom random(seed);
  ShuffleInPlace(pairs, random);
  writer.SetEncoding(reader.encoding());

  if (!WriteSucceeded(writer.Begin(args.output, args.force, reader.description(),
                                   static_cast<long>(pairs.size())),
                      args.output, diagnostics))
    return;
  for (const QuizPair& p : pairs) writer.Add(p.question, p.answer);
  // AddUncounted takes from the reader again, so the reader is checked a second time; on failure
  // the writer is abandoned and CommitQuiz is not reached.
  if (itself) {
    writer.AddUncounted(reader);
    if (!ReadToTheEnd(reader, args.input, diagnostics)) {
      writer.Abandon();
      return;
    }
  }
  CommitQuiz(writer, args.output, diagnostics);
}

}  // namespace

void RegisterShuffle(CLI::App& app, CommandContext& context) {
  // Shared because parsing happens after this function has returned: the callback's copy keeps the
  // fields the options write to alive.
  auto args = std::make_shared<ShuffleArguments>();
  CLI::App* command =
      app.add_subcommand("shuffle", "Write the quiz with its pairs in random order");
  command->add_option("QUIZ", args->input, "The quiz file to read (a host path)")->required();
  command->add_option("-o,--output", args->output, "The quiz file to write")->required();
  command->add_flag("-f,--force", args->force, "Replace OUTPUT when it exists");
  CLI::Option* seed =
      command
          ->add_option("--seed", args->seed,
                       "A whole number; the same seed gives the same order everywhere")
          ->check(CLI::Validator(
              [](std::string& text) -> std::string {
                // Checked as written: the conversion would take a larger
                // number as the largest, and -1 as the largest too.
                constexpr std::string_view kMost = "18446744073709551615";
                const bool digits = !text.empty() && text.size() <= kMost.size() &&
                                    text.find_first_not_of("0123456789") == std::string::npos;
                // Fewer digits than kMost is smaller whatever they are; only at 20 digits does
                // comparing as text match comparing as numbers. So "9" passes by its length, and
                // "18446744073709551616" fails on its last digit.
                if (digits && (text.size() < kMost.size() || text <= kMost)) return "";
                return "the seed is a whole number from 0 to " + std::string(kMost);
              },
              "SEED"));
  command->callback([&context, args, seed] {
    // Tells --seed 0 from no --seed, as both leave the seed 0.
    args->seeded = seed->count() > 0;
    Shuffle(*args, context.diagnostics, context.out);
    if (context.diagnostics.ExitStatus() != kExitOk) context.exitCode = kExitProblem;
  });
}

}  // namespace quiztool
