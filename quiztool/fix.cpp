// The fix command: writes a quiz file the way the quiz program reads it
// right: CR LF after every line, the count equal to the pairs present, text
// in code page 437. What it cannot repair without guessing it reports, and
// then it writes nothing.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "quiztool/formats/import_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/quiz_scan.h"
#include "quiztool/reshape.h"

namespace quiztool {

namespace {

// A valid character that code page 437 can hold takes at most 4 bytes of
// UTF-8, so a line with more than this many bytes is too long whatever it
// holds; only so much of a line is kept in memory.
constexpr std::size_t kLineKept = 4 * kMaxText + 64;

struct FixArguments {
  std::string input;
  std::string output;
  bool inPlace = false;
  bool force = false;
  std::string replace;
};

// The findings that fix cannot repair without guessing what the author
// meant; each is reported with what to do. True when there was none.
bool ReportUnrepairable(const std::string& path, const QuizScanner& scanner,
                        Diagnostics& diagnostics) {
  bool repairable = true;
  for (const Finding& f : scanner.findings()) {
    std::string advice;
    switch (f.kind) {
      case FindingKind::kEmptyFile: advice = "there is nothing to repair"; break;
      case FindingKind::kCountNotNumber:
        advice = "fix cannot tell a count line from a question; put the count on line 2";
        break;
      case FindingKind::kTooManyPairs: advice = "split it into smaller quizzes"; break;
      case FindingKind::kLineTooLong: advice = "there is nothing to repair"; break;
      case FindingKind::kMissingAnswer: advice = "add its answer or remove it"; break;
      case FindingKind::kCtrlZ:
        advice = "fix cannot tell whether what follows belongs to the quiz; remove the Ctrl-Z "
                 "or what follows it";
        break;
      default: continue;
    }
    repairable = false;
    diagnostics.Error(path, static_cast<std::size_t>(f.line), static_cast<std::size_t>(f.column),
                      f.message + "; " + advice);
  }
  return repairable;
}

void Fix(const FixArguments& args, Diagnostics& diagnostics, std::ostream& out) {
  const std::size_t errorsBefore = diagnostics.errors();
  const std::string& input = args.input;
  const std::string output = args.inPlace ? args.input : args.output;

  // Read twice, first to find what to repair: a pipe or a device would
  // give its bytes only once.
  bool regular = false;
  if (dos::HostFileExists(input, &regular) && !regular) {
    ReportReadFailure(input, dos::kAccessDenied, diagnostics);
    return;
  }
  if (!args.inPlace && !MayWrite(output, args.force, diagnostics)) return;
  // The output's lock first: repaired in place, the quiz is read and
  // replaced under it, as the quiz program changes it, so a program adding
  // to it meanwhile loses nothing. A lock not had is nothing written; a
  // quiz with nothing to repair is left as it is, so there the lock's
  // failure matters only once there is something to write.
  QuizWriter writer;
  writer.StandardOutput(out);
  const int locked = writer.Lock(output);
  if (!args.inPlace && !WriteSucceeded(locked, output, diagnostics)) return;
  QuizScanner scanner;
  if (const int rc = ScanQuizFile(input, scanner); rc != 0) {
    ReportReadFailure(input, rc, diagnostics);
    return;
  }
  if (!ReportUnrepairable(input, scanner, diagnostics)) return;
  const QuizShape& shape = scanner.shape();
  if (args.inPlace && scanner.findings().empty()) return;  // nothing to rewrite
  if (!WriteSucceeded(locked, output, diagnostics)) return;

  // A UTF-8 quiz (the mark) stays one; a file of UTF-8 text without the
  // mark becomes code page 437.
  const bool utf8Quiz = shape.hasBom;
  if (utf8Quiz) writer.SetEncoding(QuizEncoding::kUtf8);
  const bool convert = !utf8Quiz && shape.hasUtf8Sequences && shape.validUtf8;
  if (!utf8Quiz && shape.hasUtf8Sequences && !convert) {
    diagnostics.Warning(input,
                        "the file is not UTF-8 throughout, so its bytes are kept as code page "
                        "437, including those that look like UTF-8");
  }
  const char replacement = args.replace.empty() ? 0 : args.replace[0];
  const long lastLine = 2 + 2 * shape.pairsPresent;

  // Each line as the program will hold it, or its errors. Converted text
  // gets the import's checks and messages.
  auto text = [&](long number, std::string_view bytes, std::size_t length,
                  std::string& out) -> bool {
    out.clear();
    const std::string what = number == 1 ? "description" : number % 2 ? "question" : "answer";
    if (length > bytes.size()) {  // longer than any line that could fit
      if (number != 1) {
        diagnostics.Error(input, static_cast<std::size_t>(number),
                          "the " + what + " is " + std::to_string(length) +
                              " bytes long; a quiz holds at most 255");
        return false;
      }
      // Only the description's first 40 characters stay; the part kept
      // ends before a character the cut went through.
      while (convert && !bytes.empty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80)
        bytes.remove_suffix(1);
      if (convert && !bytes.empty() && static_cast<unsigned char>(bytes.back()) >= 0xC0)
        bytes.remove_suffix(1);
    }
    if (utf8Quiz) {
      if (number == 1) bytes.remove_prefix(std::min<std::size_t>(3, bytes.size()));
      SourceField field;
      field.Mark(static_cast<std::size_t>(number), 1);
      field.text.assign(bytes);
      return number == 1 ? ConvertDescriptionUtf8(input, field, out, diagnostics)
                         : ConvertFieldUtf8(input, field, what, out, diagnostics);
    }
    if (convert) {
      if (number == 1 && shape.hasBom) bytes.remove_prefix(3);
      SourceField field;
      field.Mark(static_cast<std::size_t>(number), 1);
      field.text.assign(bytes);
      return number == 1 ? ConvertDescription(input, field, replacement, out, diagnostics)
                         : ConvertField(input, field, what, replacement, out, diagnostics);
    }
    out.assign(bytes);
    if (number == 1 && out.size() > kMaxDescription) {
      diagnostics.Warning(input, 1,
                          "the description is " + std::to_string(length) +
                              " characters long; it is cut to its first 40, as the program "
                              "keeps it");
      out.resize(kMaxDescription);
    }
    if (number != 1 && out.size() > kMaxText) {
      diagnostics.Error(input, static_cast<std::size_t>(number),
                        "the " + what + " is " + std::to_string(out.size()) +
                            " bytes long; a quiz holds at most 255");
      return false;
    }
    return true;
  };

  bool begun = false;
  std::string question, converted;
  auto begin = [&](const std::string& description) {
    if (diagnostics.errors() != errorsBefore) return;
    begun = WriteSucceeded(writer.Begin(output, args.force || args.inPlace, description,
                                        shape.pairsPresent),
                           output, diagnostics);
  };

  long linesRead = 0;
  const int rc = ReadAuthorLines(input, kLineKept,
                                 [&](long number, std::string_view bytes, std::size_t length) {
    linesRead = number;
    if (number == 2 || number > lastLine) return;  // the count is written anew
    if (!text(number, bytes, length, converted)) return;
    if (number == 1) {
      begin(converted);
    } else if (number % 2 == 1) {
      question = converted;
    } else if (begun) {
      writer.Add(question, converted);
    }
  });
  if (rc != 0) {
    ReportReadFailure(input, rc, diagnostics);
  } else if (linesRead != shape.lines && diagnostics.errors() == errorsBefore) {
    diagnostics.Error(input, "it changed while it was read; nothing was written");
  }
  if (diagnostics.errors() != errorsBefore || !begun) {
    writer.Abandon();
    return;
  }
  CommitQuiz(writer, output, diagnostics);
}

}  // namespace

void RegisterFix(CLI::App& app, CommandContext& context) {
  auto args = std::make_shared<FixArguments>();
  CLI::App* command = app.add_subcommand(
      "fix", "Rewrite a quiz file the way the quiz program reads it right");
  command->add_option("QUIZ", args->input, "The quiz file to repair (a host path)")->required();
  CLI::App* target = command->add_option_group("target", "Where the repaired quiz goes");
  target->add_option("-o,--output", args->output, "Write the repaired quiz to this file");
  target->add_flag("--in-place", args->inPlace, "Replace QUIZ itself with the repaired quiz");
  target->require_option(1);
  command->add_flag("-f,--force", args->force, "Replace OUTPUT when it exists");
  command
      ->add_option("--replace", args->replace,
                   "Put this ASCII character in place of each character code page 437 lacks")
      ->check([](const std::string& value) -> std::string {
        if (value.size() == 1 && value[0] >= 32 && value[0] < 127) return "";
        return "--replace takes one printable ASCII character";
      });
  command->footer(
      "Repairs: CR LF after every line (also the last), the count on line 2 equal to\n"
      "the pairs present, UTF-8 text without the mark converted to code page 437 when\n"
      "the whole file is UTF-8 (a UTF-8 quiz stays one), a description longer than 40\n"
      "cut (with a warning), a Ctrl-Z at the very end and a blank line after the last\n"
      "pair dropped. A line longer than 255 characters, a question without an answer,\n"
      "a Ctrl-Z before the end, a count line without a number, characters that code\n"
      "page 437 lacks in a code page 437 quiz and bytes that are no UTF-8 in a UTF-8\n"
      "quiz are reported, and then nothing is written. --in-place leaves a file with\n"
      "nothing to repair untouched.");
  command->callback([&context, args] {
    Fix(*args, context.diagnostics, context.out);
    if (context.diagnostics.ExitStatus() != kExitOk) context.exitCode = kExitProblem;
  });
}

}  // namespace quiztool
