// The shuffle command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterShuffle(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("shuffle", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz shuffle", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
