// The companion's command line: the program and its commands.
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/terminal_text.h"
#include "veltrix_version.h"

namespace quiztool {
namespace {

// Help as the other two programs give it: the usage line first, then what
// the program or the command does, then the environment and the files.
class UsageFirst : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    return make_usage(app, name) + make_description(app) + make_positionals(app) +
           make_groups(app, mode) + make_subcommands(app, mode) + "\n" + make_footer(app);
  }
};

const char* const kHelpFooter =
    "Environment:\n"
    "  VELTRIX_DRIVE_C       host directory that is drive C (default\n"
    "                        $XDG_DATA_HOME/veltrix/C, or ~/.local/share/veltrix/C)\n"
    "  VELTRIX_DRIVE_A ... VELTRIX_DRIVE_Z\n"
    "                        host directories of the other drives\n"
    "  XDG_DATA_HOME, HOME   where the default drive C lies\n"
    "  XDG_STATE_HOME        where the answer history lies (history, missed)\n"
    "\n"
    "Files:\n"
    "  C:\\VELTRIX.OPT        the options file on drive C (.VELTRIX.OPT, hidden);\n"
    "                        list and path take the quiz directory from it\n"

    "\n"
    "Run 'veltrix-quiz COMMAND --help' for a command. See veltrix-quiz(1) and\n"
    "veltrix-quiz(5).\n";

// Help or version text that did not reach standard output is no success.
int Written(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return kExitOk;
  err << "veltrix-quiz: standard output: write error\n";
  return kExitProblem;
}

}  // namespace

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
  app.formatter(std::make_shared<UsageFirst>());
  app.footer(kHelpFooter);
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
  RegisterHistory(app, context);
  RegisterMissed(app, context);
  // The program's own help says where the history is as well.
  app.footer(std::string(kHelpFooter) + "\n" + kHistoryNote);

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
      err << "veltrix-quiz: " << (option ? "unknown option " : "unknown command ")
          << TerminalSafe(first, UnsafeShown::kEscaped) << "; the commands are " << names
          << " (try --help)\n";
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
    return Written(out, err);
  } catch (const CLI::CallForVersion&) {
    out << "veltrix-quiz " << CompanionVersion() << '\n';
    return Written(out, err);
  } catch (const CLI::ParseError& e) {
    // One line, as the other programs say a usage error. The parser's
    // message repeats the arguments it could not take, so every control
    // character in it, a line break included, is shown escaped.
    err << "veltrix-quiz: " << TerminalSafe(e.what(), UnsafeShown::kEscaped) << " (try --help)\n";
    return kExitUsage;
  }
  out.flush();
  if (!out) {
    // Once: a command that saw the failure has said so already.
    if (context.exitCode == kExitOk) err << "veltrix-quiz: standard output: write error\n";
    return kExitProblem;
  }
  return context.exitCode;
}

}  // namespace quiztool
