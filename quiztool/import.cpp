// import: a word list (tsv, csv or kvtml, UTF-8) becomes a quiz file.
//
// The list is read once. Each pair is checked and converted, and while
// nothing is wrong it goes to the quiz writer, which keeps the pairs in a
// scratch file until the count (which comes first in a quiz) is known. A
// problem anywhere means nothing is written. Only one record is held in
// memory at a time.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/text_convert.h"
#include "quiztool/commands.h"
#include "quiztool/import_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/reshape.h"
#include "quiztool/word_list.h"

namespace quiztool {
namespace {

struct ImportOptions {
  std::string input;
  std::string output;
  std::string format;
  std::optional<std::string> description;
  std::string columns;
  bool header = false;
  std::optional<std::string> replace;
  bool force = false;
};

// Checks and converts each pair, and hands it to the writer while no error
// has been reported.
class ImportSink : public PairSink {
 public:
  ImportSink(std::string_view file, Diagnostics& diagnostics, char replacement,
             QuizWriter& writer)
      : file_(file), diagnostics_(diagnostics), replacement_(replacement), writer_(writer) {}

  void Description(const SourceField& text) override {
    description_ = text;
    description_->Resolve();  // it is used after its line is gone
  }

  void Pair(const SourceField& question, const SourceField& answer) override {
    ++pairs_;
    if (pairs_ == kMaxPairs + 1)
      diagnostics_.Error(file_, question.line(),
                         "more than " + WithThousands(kMaxPairs) + " pairs; a quiz holds at most " +
                             WithThousands(kMaxPairs));
    q_.clear();
    a_.clear();
    // Both fields are converted, so that the problems of each are reported.
    const bool questionOk = ConvertField(file_, question, "question", replacement_, q_, diagnostics_);
    const bool answerOk = ConvertField(file_, answer, "answer", replacement_, a_, diagnostics_);
    if (questionOk && answerOk && diagnostics_.errors() == 0) writer_.Add(q_, a_);
  }

  const std::optional<SourceField>& description() const { return description_; }

 private:
  std::string file_;
  Diagnostics& diagnostics_;
  char replacement_;
  QuizWriter& writer_;
  long pairs_ = 0;
  std::optional<SourceField> description_;
  std::string q_, a_;
};

using Reader = bool (*)(std::string_view, const WordListOptions&, PairSink&, Diagnostics&);

bool ParseColumns(std::string_view text, std::size_t& first, std::size_t& second) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto number = [](std::string_view s, std::size_t& value) {
    if (s.empty() || s.size() > 6) return false;
    value = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
  };
  return number(text.substr(0, comma), first) && number(text.substr(comma + 1), second);
}

int RunImport(const ImportOptions& o, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  const std::string format = WordListFormat(o.format, o.input);
  if (format.empty()) {
    diagnostics.Error(o.input, kUnknownFormatMessage);
    return kExitUsage;
  }
  WordListOptions list;
  list.header = o.header;
  if (format == "kvtml") {
    list.questionColumn = 0;
    list.answerColumn = 1;
  }
  if (!o.columns.empty()) {
    if (!ParseColumns(o.columns, list.questionColumn, list.answerColumn) ||
        (format != "kvtml" && (list.questionColumn == 0 || list.answerColumn == 0))) {
      diagnostics.Error("--columns",
                        format == "kvtml"
                            ? "give two translation ids, question first, e.g. --columns 1,0"
                            : "give two column numbers from 1, question first, e.g. --columns 2,1");
      return kExitUsage;
    }
  }
  char replacement = 0;
  if (o.replace) {
    const unsigned char c = o.replace->empty() ? 0 : static_cast<unsigned char>((*o.replace)[0]);
    if (o.replace->size() != 1 || c < 0x20 || c > 0x7E) {
      diagnostics.Error("--replace", "give one printable ASCII character, e.g. --replace '?'");
      return kExitUsage;
    }
    replacement = (*o.replace)[0];
  }
  const Reader read = format == "tsv" ? ReadTsv : format == "csv" ? ReadCsv : ReadKvtml;

  if (!MayWrite(o.output, o.force, diagnostics)) return kExitProblem;

  QuizWriter writer;
  int rc = writer.BeginWithoutHead(o.output, o.force);
  if (rc != dos::kOk) {
    diagnostics.Error(o.output, "cannot write it: " + DescribeFileCode(rc));
    return kExitProblem;
  }
  ImportSink sink(o.input, diagnostics, replacement, writer);
  if (!read(o.input, list, sink, diagnostics)) return kExitProblem;

  std::string description;
  if (o.description) {
    SourceField given;
    given.Mark(0, 1);
    given.text = *o.description;
    ConvertDescription("--description", given, replacement, description, diagnostics);
  } else if (sink.description()) {
    ConvertDescription(o.input, *sink.description(), replacement, description, diagnostics);
  } else {
    SourceField name;
    name.Mark(0, 0);
    name.text = std::string(BaseNameOf(o.output));
    ConvertDescription(o.output, name, '_', description, diagnostics);
  }
  if (diagnostics.errors()) return kExitProblem;  // the writer leaves nothing

  return CommitQuiz(writer, o.output, diagnostics, description) ? kExitOk : kExitProblem;
}

}  // namespace

void RegisterImport(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import",
      "Make a quiz file from a word list (UTF-8, a byte-order mark allowed, CR LF or LF\n"
      "line ends). Text goes to code page 437: a letter followed by a combining mark is\n"
      "composed first (e + U+0301 is \xC3\xA9). Every character without a code page 437\n"
      "form is reported with its line and column and nothing is written, unless\n"
      "--replace names a stand-in. A field with a line break, a TAB or a control\n"
      "character, a question or answer over 255 bytes, or more than 32,767 pairs is an\n"
      "error; a description over 40 characters is cut, with a warning.\n"
      "Formats: tsv (.tsv, .txt): one pair a line, question TAB answer; blank lines and\n"
      "the '#' lines at the top are skipped, '#description:TEXT' names the quiz.\n"
      "csv (.csv): RFC 4180, quoted fields may hold commas and doubled quotes.\n"
      "kvtml (.kvtml): version 2 XML; translation id 0 is the question, id 1 the\n"
      "answer, the title the description; an entry without both is left out, with a\n"
      "warning.\n"
      "Example: veltrix-quiz import words.tsv -o \"$(veltrix-quiz path)/FRENCH03.VLX\"");
  command->add_option("INPUT", options->input, "The word list to read")->required();
  command->add_option("-o,--output", options->output,
                      "The quiz file to write (an 8.3 name ending in .VLX lists as it is)")
      ->required();
  command->add_option("--format", options->format,
                      "tsv, csv or kvtml; by default the input's extension decides")
      ->check(CLI::IsMember({"tsv", "csv", "kvtml"}));
  command->add_option("--description", options->description,
                      "The quiz's description (at most 40 characters); else the one the input "
                      "gives, else the output's base name");
  command->add_option("--columns", options->columns,
                      "Q,A: the question's and the answer's columns (tsv, csv: 1-based, "
                      "default 1,2; kvtml: translation ids, default 0,1)");
  command->add_flag("--header", options->header, "csv: the first record names the columns; skip it");
  command->add_option("--replace", options->replace,
                      "C: put the ASCII character C for each character without a code page 437 "
                      "form, instead of stopping");
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  command->callback([options, &context] { context.exitCode = RunImport(*options, context); });
}

}  // namespace quiztool
