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
#include "quiztool/formats/html_text.h"
#include "quiztool/import_options.h"
#include "quiztool/formats/import_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/reshape.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {


// Words a row of column names is made of (in lower case): what the
// columns hold, and the languages they are in.
bool HeaderWord(std::string_view text) {
  static const char* const kWords[] = {
      "question", "questions", "answer", "answers", "front", "back", "term", "terms",
      "definition", "definitions", "word", "words", "translation", "translations", "meaning",
      "meanings", "prompt", "response", "source", "target", "native", "foreign", "language",
      "vocabulary", "english", "german", "french", "spanish", "italian", "dutch", "portuguese",
      "russian", "polish", "latin", "greek", "swedish", "danish", "norwegian", "finnish",
      "turkish", "czech", "japanese", "chinese", "korean", "deutsch", "englisch",
      "franz\xC3\xB6sisch", ("fran\xC3\xA7" "ais"), "anglais", "allemand", "espa\xC3\xB1ol",
      "ingl\xC3\xA9s", "italiano", "nederlands", "engels", "duits", "frans", "frage", "antwort",
      "wort", "question text", "answer text"};
  std::string lower;
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  while (!lower.empty() && lower.back() == ' ') lower.pop_back();
  for (const char* w : kWords)
    if (lower == w) return true;
  return false;
}

// Checks and converts each pair, and hands it to the writer while no error
// has been reported.
class ImportSink : public PairSink {
 public:
  ImportSink(std::string_view file, Diagnostics& diagnostics, char replacement,
             Typography& typography, QuizWriter& writer)
      : file_(file),
        diagnostics_(diagnostics),
        replacement_(replacement),
        typography_(typography),
        writer_(writer) {}

  bool checkHeader = false;  // a first row like a header is warned about
  bool skipEmpty = false;    // pairs with an empty side are left out

  void Description(const SourceField& text) override {
    description_ = text;
    description_->Resolve();  // it is used after its line is gone
  }

  void Pair(const SourceField& question, const SourceField& answer) override {
    if (checkHeader) {
      checkHeader = false;
      if (HeaderWord(question.text) && HeaderWord(answer.text))
        diagnostics_.Warning(file_, question.line(),
                             "the first row looks like a header (" + question.text + ", " +
                                 answer.text + "); it is imported as a pair (--header skips it)");
    }
    if (question.text.empty() || answer.text.empty()) {
      const char* side = question.text.empty() && answer.text.empty() ? "an empty question and answer"
                         : question.text.empty()                   ? "an empty question"
                                                                   : "an empty answer";
      if (skipEmpty) {
        ++leftOut_;
        return;
      }
      diagnostics_.Warning(file_, question.line(),
                           std::string(side) + " (--skip-empty leaves such pairs out)");
    }
    ++pairs_;
    if (pairs_ == kMaxPairs + 1)
      diagnostics_.Error(file_, question.line(),
                         "more than " + WithThousands(kMaxPairs) + " pairs; a quiz holds at most " +
                             WithThousands(kMaxPairs));
    q_.clear();
    a_.clear();
    // Both fields are converted, so that the problems of each are reported.
    const bool questionOk =
        ConvertField(file_, question, "question", replacement_, typography_, q_, diagnostics_);
    const bool answerOk =
        ConvertField(file_, answer, "answer", replacement_, typography_, a_, diagnostics_);
    if (questionOk && answerOk && diagnostics_.errors() == 0) writer_.Add(q_, a_);
  }

  void Explain(std::string_view why) override { why_ = why; }

  const std::optional<SourceField>& description() const { return description_; }
  long pairs() const { return pairs_; }
  long leftOut() const { return leftOut_; }
  const std::string& why() const { return why_; }

 private:
  std::string file_;
  Diagnostics& diagnostics_;
  char replacement_;
  Typography& typography_;
  QuizWriter& writer_;
  long pairs_ = 0;
  long leftOut_ = 0;
  std::string why_;
  std::optional<SourceField> description_;
  std::string q_, a_;
};

}  // namespace

Reader ReaderOf(const std::string& format) {
  if (format == "tsv") return ReadTsv;
  if (format == "csv") return ReadCsv;
  if (format == "apkg") return ReadApkg;
  return ReadKvtml;
}

static bool ParseColumns(std::string_view text, std::size_t& first, std::size_t& second) {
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

// The separator --separator names: the character, or TAB written "\t" or
// "tab"; 0 when it names none.
static char SeparatorOption(const std::string& text) {
  if (text == "\\t" || text == "tab" || text == "TAB" || text == "\t") return '\t';
  if (text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F && text[0] != '"') return text[0];
  return 0;
}

static std::string PairsWord(long n) { return WithThousands(n) + (n == 1 ? " pair" : " pairs"); }

int ListOptionsOf(const ImportOptions& o, std::string& format, WordListOptions& list,
                  char& replacement, Diagnostics& diagnostics) {
  format = WordListFormat(o.format, o.input);
  if (format.empty()) {
    diagnostics.Error(o.input, o.input == "-" ? "standard input has no name to tell the format "
                                                "from; give --format tsv, csv, kvtml or apkg"
                                              : kUnknownFormatMessage);
    return kExitUsage;
  }
  const bool lines = format == "tsv" || format == "csv";
  list = WordListOptions();
  list.header = o.header;
  list.html = o.html;
  list.lesson = o.lesson;
  list.deck = o.deck;
  if (format == "kvtml") {
    list.questionColumn = 0;
    list.answerColumn = 1;
  }
  if (!o.columns.empty()) {
    list.columnsGiven = true;
    if (!ParseColumns(o.columns, list.questionColumn, list.answerColumn) ||
        (format != "kvtml" && (list.questionColumn == 0 || list.answerColumn == 0))) {
      diagnostics.Error("--columns",
                        format == "kvtml"
                            ? "give two translation ids, question first, e.g. --columns 1,0"
                            : "give two column numbers from 1, question first, e.g. --columns 2,1");
      return kExitUsage;
    }
  }
  if (o.separator) {
    list.separator = SeparatorOption(*o.separator);
    if (!lines || !list.separator) {
      diagnostics.Error("--separator", lines ? "give one printable character other than '\"', "
                                               "or \\t for TAB, e.g. --separator ';'"
                                             : "only tsv and csv lists have a separator");
      return kExitUsage;
    }
  }
  if (!o.encoding.empty()) {
    if (!lines) {
      diagnostics.Error("--encoding", "only tsv and csv lists take it; an XML document names "
                                      "its own encoding");
      return kExitUsage;
    }
    if (!KnownEncoding(o.encoding)) {
      diagnostics.Error("--encoding", "iconv knows no encoding " + o.encoding +
                                          " (iconv --list names those it knows)");
      return kExitUsage;
    }
    list.encoding = o.encoding;
  }
  if (!o.lesson.empty() && format != "kvtml") {
    diagnostics.Error("--lesson", "only vocabulary documents (kvtml) have lessons");
    return kExitUsage;
  }
  if (!o.deck.empty() && format != "apkg") {
    diagnostics.Error("--deck", "only deck packages (apkg, colpkg) have decks");
    return kExitUsage;
  }
  replacement = 0;
  if (o.replace) {
    const unsigned char c = o.replace->empty() ? 0 : static_cast<unsigned char>((*o.replace)[0]);
    if (o.replace->size() != 1 || c < 0x20 || c > 0x7E) {
      diagnostics.Error("--replace", "give one printable ASCII character, e.g. --replace '?'");
      return kExitUsage;
    }
    replacement = (*o.replace)[0];
  }
  return kExitOk;
}

namespace {

int RunImport(const ImportOptions& o, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  std::string format;
  WordListOptions list;
  char replacement = 0;
  if (const int rc = ListOptionsOf(o, format, list, replacement, diagnostics); rc != kExitOk)
    return rc;
  const bool lines = format == "tsv" || format == "csv";
  const Reader read = ReaderOf(format);

  if (o.input != "-") RefuseOwnInput(o.output, {o.input});
  if (!MayWrite(o.output, o.force, diagnostics)) return kExitProblem;

  QuizWriter writer;
  int rc = writer.BeginWithoutHead(o.output, o.force);
  if (rc != dos::kOk) {
    diagnostics.Error(o.output, "cannot write it: " + DescribeFileCode(rc));
    return kExitProblem;
  }
  Typography typography;
  typography.strict = o.strict;
  ImportSink sink(o.input, diagnostics, replacement, typography, writer);
  sink.checkHeader = lines && !o.header;
  sink.skipEmpty = o.skipEmpty;
  if (!read(o.input, list, sink, diagnostics)) return kExitProblem;

  std::string description;
  if (o.description) {
    SourceField given;
    given.Mark(0, 1);
    given.text = *o.description;
    ConvertDescription("--description", given, replacement, description, diagnostics,
                       &typography);
  } else if (sink.description()) {
    ConvertDescription(o.input, *sink.description(), replacement, description, diagnostics,
                       &typography);
  } else {
    SourceField name;
    name.Mark(0, 0);
    name.text = std::string(BaseNameOf(o.output));
    ConvertDescription(o.output, name, '_', description, diagnostics);
  }
  if (typography.plain)
    diagnostics.Warning(o.input, WithThousands(typography.plain) +
                                     (typography.plain == 1 ? " typographic character" :
                                                              " typographic characters") +
                                     " (curly quotes, dashes, ..., blanks, bullets) taken in "
                                     "plain form (--strict makes them errors)");
  if (diagnostics.errors() == 0 && sink.pairs() == 0) {
    std::string why = sink.why();
    if (why.empty())
      why = sink.leftOut() ? "every pair has an empty question or answer, and --skip-empty "
                             "leaves them out"
                           : "the list holds no pair";
    diagnostics.Error(o.input, "nothing to import: " + why + "; no quiz was written");
  }
  if (diagnostics.errors()) return kExitProblem;  // the writer leaves nothing

  if (!CommitQuiz(writer, o.output, diagnostics, description)) return kExitProblem;
  if (!o.quiet) {
    std::string line = PairsWord(sink.pairs()) + " written from " +
                       (o.input == "-" ? std::string("standard input") : o.input);
    if (sink.leftOut())
      line += " (" + PairsWord(sink.leftOut()) + " with an empty side left out)";
    diagnostics.Note(o.output, line);
  }
  return kExitOk;
}

}  // namespace

void AddListOptions(CLI::App* command, ImportOptions& options) {
  command->add_option("--format", options.format,
                      "tsv, csv, kvtml or apkg; by default the input's extension decides")
      ->check(CLI::IsMember({"tsv", "csv", "kvtml", "apkg"}));
  command->add_option("--columns", options.columns,
                      "Q,A: the question's and the answer's columns (tsv, csv: 1-based, "
                      "default 1,2; kvtml: translation ids, default 0,1; apkg: a note's "
                      "fields, 1-based, default 1,2)");
  command->add_flag("--header", options.header,
                    "tsv, csv: the first row names the columns; skip it");
  command->add_option("--separator", options.separator,
                      "C: tsv, csv: the character between fields (\\t for TAB); csv finds "
                      "',' ';' or TAB from its first line without it");
  command->add_option("--encoding", options.encoding,
                      "NAME: tsv, csv: the text's encoding, any name iconv knows "
                      "(windows-1252, iso-8859-15, utf-16 ...); default UTF-8");
  command->add_flag("--html", options.html,
                    "tsv, csv: the fields are HTML: tags removed, entities decoded");
  command->add_option("--lesson", options.lesson,
                      "NAME: kvtml: only the entries of this lesson");
  command->add_option("--deck", options.deck,
                      "NAME: apkg: the notes of this deck and its subdecks (where cards are in "
                      "several)");
}

void RegisterImport(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import",
      "Make a quiz file from a word list, a vocabulary document or a deck package. Text\n"
      "is UTF-8 (a byte-order mark allowed; UTF-16 with one is recognised), or in the\n"
      "encoding --encoding names; CR LF or LF line ends. It goes to code page 437: a\n"
      "letter followed by a combining mark is composed first (e + U+0301 is \xC3\xA9); curly\n"
      "quotes, dashes, the ellipsis, Unicode blanks and the bullet go in plain form\n"
      "(' \" ... - blank *), counted in one warning, unless --strict. Every other\n"
      "character without a code page 437 form is reported with its line and column and\n"
      "nothing is written, unless --replace names a stand-in. A field with a line\n"
      "break, a TAB or a control character, a question or answer over 255 bytes, more\n"
      "than 32,767 pairs, or no pair at all is an error; a description over 40\n"
      "characters is cut, with a warning. A first row that looks like column names, and\n"
      "an empty question or answer, are warned about. The last line on standard error\n"
      "says how many pairs went to which file (-q leaves it out).\n"
      "Formats: tsv (.tsv, .txt): one pair a line, question TAB answer; blank lines and\n"
      "the '#' lines at the top are skipped, '#description:TEXT' names the quiz; the\n"
      "header lines of a flash-card text export (#separator:, #html:, #columns:, #tags\n"
      "column:, #deck column:, #notetype column:, #guid column:) are honoured.\n"
      "csv (.csv): RFC 4180, quoted fields may hold the separator and doubled quotes;\n"
      "the separator (',' ';' or TAB) is found from the first line unless --separator.\n"
      "kvtml (.kvtml): XML of version 2 (translation id 0 the question, id 1 the\n"
      "answer) or version 1 (<o> and <t>); the title is the description; an entry\n"
      "without both is left out, with a warning.\n"
      "apkg (.apkg, .colpkg): a flash-card deck package, older or current layout; each\n"
      "note of the deck gives a pair (field 1 the question, field 2 the answer), in\n"
      "creation order; the deck's name is the description; HTML becomes text, media\n"
      "references are left out; LINE in a message is the note's place in that order.\n"
      "Examples:\n"
      "  veltrix-quiz import words.tsv -o \"$(veltrix-quiz path)/FRENCH03.VLX\"\n"
      "  veltrix-quiz import liste.csv --encoding windows-1252 -o DEUTSCH.VLX\n"
      "  veltrix-quiz import export.txt -o CARDS.VLX      (#separator:tab, #html:true)\n"
      "  veltrix-quiz import words.txt --separator ';' --header -o WORDS.VLX\n"
      "  veltrix-quiz import - --format tsv -o PIPED.VLX < words.tsv\n"
      "  veltrix-quiz import animals.kvtml --lesson Birds -o BIRDS.VLX\n"
      "  veltrix-quiz import shared.apkg --deck 'French::Verbs' -o VERBS.VLX");
  command->add_option("INPUT", options->input, "The word list to read ('-': standard input)")
      ->required();
  command->add_option("-o,--output", options->output,
                      "The quiz file to write (an 8.3 name ending in .VLX lists as it is)")
      ->required();
  AddListOptions(command, *options);
  command->add_option("--description", options->description,
                      "The quiz's description (at most 40 characters); else the one the input "
                      "gives, else the output's base name");
  command->add_option("--replace", options->replace,
                      "C: put the ASCII character C for each character without a code page 437 "
                      "form, instead of stopping");
  command->add_flag("--strict", options->strict,
                    "Typographic punctuation without a code page 437 form is an error too");
  command->add_flag("--skip-empty", options->skipEmpty,
                    "Leave out pairs whose question or answer is empty");
  command->add_flag("-q,--quiet", options->quiet, "No closing line on standard error");
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  command->callback([options, &context] { context.exitCode = RunImport(*options, context); });
}

}  // namespace quiztool
