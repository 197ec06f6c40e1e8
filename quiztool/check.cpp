// The check command: what in a quiz file would surprise a user of the quiz
// program, one line per finding.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "quiztool/commands.h"
#include "quiztool/quiz_model.h"
#include "quiztool/quiz_scan.h"
#include "quiztool/reshape.h"

namespace quiztool {

namespace {

// Reports every finding for one file; true when there was none.
bool CheckOne(const std::string& path, Diagnostics& diagnostics) {
  // The diagnostics are shared by all files of the run, so this file's result is how far the error
  // count grows from here. Warnings do not move it: a file with warnings alone still returns true.
  const std::size_t before = diagnostics.errors();
  QuizScanner scanner;
  const int rc = ScanQuizFile(path, scanner);
  // A file that could not be scanned gets the read failure as its one report; its name is not
  // judged either.
  if (rc != 0) {
    ReportReadFailure(path, rc, diagnostics);
    return false;
  }
  for (const Finding& finding : CheckQuizName(path))
    diagnostics.Error(path, finding.message);
  for (const Finding& finding : scanner.findings())
    diagnostics.Error(path, static_cast<std::size_t>(finding.line),
                      static_cast<std::size_t>(finding.column), finding.message);
  // Pairs play cannot use whole are no fault of the file: warnings.
  for (const Finding& notice : scanner.notices())
    diagnostics.Warning(path, static_cast<std::size_t>(notice.line), notice.message);
  // However many pairs are too long, they share one summary, given without a line number.
  if (scanner.longPairs().any()) diagnostics.Warning(path, scanner.longPairs().Summary());
  return diagnostics.errors() == before;
}

}  // namespace

void RegisterCheck(CLI::App& app, CommandContext& context) {
  // CLI11 fills the list while parsing, after this function has returned; the callback's copy of
  // the pointer keeps it alive until then. `context` is held by reference and must outlive the
  // parse.
  auto files = std::make_shared<std::vector<std::string>>();
  CLI::App* command = app.add_subcommand(
      "check", "Report what in quiz files would surprise a user of the quiz program");
  command->add_option("QUIZ", *files, "Quiz files to check (host paths)")->required();
  command->footer(
      "One line per finding: a count line that is not a plain decimal from 0 to 32,767,\n"
      "a count that differs from the pairs present, line ends of LF alone, no line end\n"
      "after the last line, a line longer than 255 bytes or a description longer than\n"
      "40, a Ctrl-Z before the end, bytes that form UTF-8 sequences, a name that is not\n"
      "8.3. Exit code 0 when nothing is found, 1 otherwise. 'veltrix-quiz fix' repairs\n"
      "what can be repaired. Warnings, which leave the exit code 0 and which fix leaves\n"
      "alone: an answer longer than the 126 characters a typed line holds (never judged\n"
      "right), a question longer than the 131 play shows whole (only its end shows).");
  command->callback([&context, files] {
    // The result is dropped on purpose: a file with findings does not stop the ones after it, and
    // the exit code comes from the error total below.
    for (const std::string& path : *files) CheckOne(path, context.diagnostics);
    if (context.diagnostics.ExitStatus() != kExitOk) context.exitCode = kExitProblem;
  });
}

}  // namespace quiztool
