// The check command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterCheck(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("check", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz check", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
