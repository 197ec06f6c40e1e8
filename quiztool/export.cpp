// The export command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterExport(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("export", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz export", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
