// The list command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterList(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("list", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz list", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
