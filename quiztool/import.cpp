// The import command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterImport(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("import", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz import", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
