// The path command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterPath(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("path", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz path", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
