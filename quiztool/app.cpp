// The companion's command line: the program and its commands.
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"

#ifndef VELTRIX_VERSION
#define VELTRIX_VERSION "2.0.0"
#endif

namespace quiztool {

const char* CompanionVersion() { return VELTRIX_VERSION; }

int RunCompanion(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics(err);
  CommandContext context{out, diagnostics};

  CLI::App app(
      "veltrix-quiz: brings word lists into VELTRIX quizzes and out again, and checks\n"
      "and reshapes quiz files. Paths are host paths. Every command that writes a\n"
      "quiz writes it whole or not at all and never replaces a file unless --force.\n"
      "Exit codes: 0 done, 1 a problem in the input (each one reported), 2 a usage\n"
      "error. Messages go to standard error as FILE:LINE:COLUMN: message.",
      "veltrix-quiz");
  app.set_version_flag("--version", std::string("veltrix-quiz ") + CompanionVersion(),
                       "Print the version and exit");
  app.require_subcommand(1, 1);
  app.fallthrough(false);

  RegisterImport(app, context);
  RegisterExport(app, context);
  RegisterCheck(app, context);
  RegisterFix(app, context);
  RegisterReverse(app, context);
  RegisterShuffle(app, context);
  RegisterMerge(app, context);
  RegisterList(app, context);
  RegisterPath(app, context);

  // A first word that names no command, said plainly (the parser would
  // only say that a command is missing).
  if (argc > 1) {
    const std::string first = argv[1];
    const bool option = !first.empty() && first[0] == '-';
    std::string names;
    bool known = option && (first == "-h" || first == "--help" || first == "--version");
    for (const CLI::App* sub : app.get_subcommands({})) {
      names += (names.empty() ? "" : ", ") + sub->get_name();
      known = known || (!option && sub->get_name() == first);
    }
    if (!known) {
      err << "veltrix-quiz: " << (option ? "unknown option " : "unknown command ") << first
          << "; the commands are " << names << "\n"
          << "Run 'veltrix-quiz --help' for the commands, or 'veltrix-quiz COMMAND --help'.\n";
      return kExitUsage;
    }
  }

  // CLI11 reads the arguments last to first.
  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);
  try {
    app.parse(args);
  } catch (const CLI::CallForHelp&) {
    // Help for the command that was named, or for the program.
    const CLI::App* shown = &app;
    for (const CLI::App* sub : app.get_subcommands()) shown = sub;
    out << (shown == &app ? app.help() : shown->help("veltrix-quiz"));
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    out << "veltrix-quiz " << CompanionVersion() << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "veltrix-quiz: " << e.what() << "\n"
        << "Run 'veltrix-quiz --help' for the commands, or 'veltrix-quiz COMMAND --help'.\n";
    return kExitUsage;
  }
  out.flush();
  if (!out) {
    err << "veltrix-quiz: standard output: write error\n";
    return kExitProblem;
  }
  return context.exitCode;
}

}  // namespace quiztool
