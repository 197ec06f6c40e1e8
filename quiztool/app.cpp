// The companion's command line: the program and its commands.
#include <CLI/CLI.hpp>

#include "quiztool/commands.h"
#include "quiztool/history_note.h"
#include "quiztool/terminal_text.h"
#include "veltrix_version.h"

namespace quiztool {
namespace {

// Help lines fit an 80-column terminal.
constexpr std::size_t kHelpWidth = 80;

// TEXT with its lines broken at spaces so that none is wider than WIDTH
// characters (a word longer than that stands alone on its line).
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::size_t column = 0;  // characters on the current output line
    std::size_t i = 0;
    while (i < line.size()) {
      const std::size_t wordEnd = std::min(line.find(' ', i), line.size());
      std::size_t chars = 0;  // UTF-8: count the lead bytes only
      for (std::size_t k = i; k < wordEnd; ++k) chars += (line[k] & 0xC0) != 0x80;
      if (column > 0 && column + 1 + chars > width) {
        out += '\n';
        column = 0;
      } else if (column > 0 || i > 0) {
        out += ' ';
        ++column;
      }
      out.append(line, i, wordEnd - i);
      column += chars;
      i = wordEnd + 1;
    }
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// Help as the other two programs give it: the usage line first, then what
// the program or the command does, then the environment and the files.
// The descriptions beside the names are wrapped to the help's width, and
// the program's list of commands gives each one's first sentence.
class UsageFirst : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    return make_usage(app, name) + make_description(app) + make_positionals(app) +
           make_groups(app, mode) + make_subcommands(app, mode) + "\n" + make_footer(app);
  }
  std::string make_description(const CLI::App* app) const override {
    return Wrapped(CLI::Formatter::make_description(app), kHelpWidth);
  }
  std::string make_option(const CLI::Option* opt, bool positional) const override {
    return Row(make_option_name(opt, positional) + make_option_opts(opt), make_option_desc(opt));
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    std::string text = sub->get_description();
    for (char& c : text) c = c == '\n' ? ' ' : c;
    const std::size_t stop = text.find(". ");
    return Row(sub->get_display_name(true),
               stop == std::string::npos ? text : text.substr(0, stop + 1));
  }

 private:
  // The options of an option group (fix's target) are shown two columns
  // further in, so every description leaves those two columns free.
  std::string Row(const std::string& name, const std::string& description) const {
    const std::size_t column = get_column_width();
    std::stringstream out;
    CLI::detail::format_help(out, name, Wrapped(description, kHelpWidth - column - 2), column);
    return out.str();
  }
};

const char* const kHelpFooter =
    "Environment:\n"
    "  VELTRIX_DRIVE_C       host directory that is drive C (default\n"
    "                        $XDG_DATA_HOME/veltrix/C, or ~/.local/share/veltrix/C)\n"
    "  VELTRIX_DRIVE_A ... VELTRIX_DRIVE_Z\n"
    "                        host directories of the other drives\n"
    "  XDG_DATA_HOME, HOME   where the default drive C lies\n"
    "  XDG_STATE_HOME        where the answer history lies (history, missed,\n"
    "                        review, due)\n"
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
  app.set_version_flag("-V,--version", std::string("veltrix-quiz ") + CompanionVersion(),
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
  RegisterReview(app, context);
  RegisterDue(app, context);
  RegisterOptimize(app, context);
  RegisterInfo(app, context);
  // The program's own help says where the history is as well.
  app.footer(std::string(kHelpFooter) + "\n" + kHistoryNote);

  // A first word that names no command, said plainly (the parser would
  // only say that a command is missing).
  if (argc > 1) {
    const std::string first = argv[1];
    const bool option = !first.empty() && first[0] == '-';
    std::string names;
    bool known = option && (first == "-h" || first == "--help" || first == "-V" ||
                            first == "--version");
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
