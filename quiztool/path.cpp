// The path command: the host path of the quiz directory, so that a script
// can put a new quiz where the program finds it.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "quiztool/quiz_directory.h"
#include "quiztool/terminal_text.h"
#include "storage/settings.h"

namespace quiztool {

void RegisterPath(CLI::App& app, CommandContext& context) {
  CLI::App* command =
      app.add_subcommand("path", "Print the host path of the program's quiz directory");
  command->footer(
      "The quiz directory is the one in the program's options file on drive C\n"
      "(C:\\VELTRIX when there is none). For example:\n"
      "  veltrix-quiz import words.tsv -o \"$(veltrix-quiz path)/FRENCH03.VLX\"");
  command->callback([&context] {
    const std::string directory = QuizDirectoryFromOptions();
    std::string hostPath;
    if (dos::HostPathOf(directory, hostPath) != dos::kOk) {
      context.diagnostics.Error(directory, QuizDirectoryProblem(directory));
      context.exitCode = kExitProblem;
      return;
    }
    context.out << TerminalSafe(hostPath) << '\n';
    std::uint8_t attributes = 0;
    if (dos::GetFileAttributes(directory, attributes) != dos::kOk ||
        !(attributes & dos::kDirectory))
      context.diagnostics.Warning(
          hostPath, std::string("the quiz directory does not exist yet: ") + kFirstRunAdvice);
  });
}

}  // namespace quiztool
