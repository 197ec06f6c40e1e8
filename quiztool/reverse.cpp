// The reverse command (not built yet).
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

namespace quiztool {

void RegisterReverse(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("reverse", "(not built yet)");
  command->allow_extras();
  command->callback([&context] {
    context.diagnostics.Error("veltrix-quiz reverse", "not built yet");
    context.exitCode = kExitUsage;
  });
}

}  // namespace quiztool
