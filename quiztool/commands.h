// The companion's commands. Each Register function adds its subcommand,
// with its options and its --help text, to the program's command line; the
// subcommand's callback does the work, reports through `context`, and sets
// context.exitCode.
#pragma once
#include <ostream>

#include "quiztool/diagnostics.h"

namespace CLI {
class App;
}

namespace quiztool {

// What a command writes to and where its result goes.
struct CommandContext {
  std::ostream& out;         // standard output: exported text, listings
  Diagnostics& diagnostics;  // standard error: findings, warnings, failures
  int exitCode = kExitOk;
};

void RegisterImport(CLI::App& app, CommandContext& context);
void RegisterInfo(CLI::App& app, CommandContext& context);
void RegisterExport(CLI::App& app, CommandContext& context);
void RegisterCheck(CLI::App& app, CommandContext& context);
void RegisterFix(CLI::App& app, CommandContext& context);
void RegisterReverse(CLI::App& app, CommandContext& context);
void RegisterShuffle(CLI::App& app, CommandContext& context);
void RegisterMerge(CLI::App& app, CommandContext& context);
void RegisterList(CLI::App& app, CommandContext& context);
void RegisterPath(CLI::App& app, CommandContext& context);
void RegisterHistory(CLI::App& app, CommandContext& context);
void RegisterMissed(CLI::App& app, CommandContext& context);
void RegisterReview(CLI::App& app, CommandContext& context);
void RegisterDue(CLI::App& app, CommandContext& context);
void RegisterOptimize(CLI::App& app, CommandContext& context);

// Runs the companion on `args` (without the program name), as main does:
// the exit code, 0, 1 or 2. Tests call it in-process.
int RunCompanion(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The version the companion reports.
const char* CompanionVersion();

}  // namespace quiztool
