// The merge command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterMerge(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("merge", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz merge", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
