// The fix command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterFix(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("fix", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz fix", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
