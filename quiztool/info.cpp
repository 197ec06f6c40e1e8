// info: what a word list, vocabulary document or deck package holds, and
// how many pairs an import of it with the same options would give,
// before anything is written.
#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "quiztool/formats/deck_package.h"
#include "quiztool/import_options.h"
#include "quiztool/formats/import_text.h"
#include "quiztool/formats/spreadsheet.h"
#include "quiztool/quiz_model.h"
#include "quiztool/terminal_text.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

// Counts the pairs an import would take, converting them as it would.
class CountingSink : public PairSink {
 public:
  CountingSink(std::string_view file, char replacement, Diagnostics& diagnostics)
      : file_(file), replacement_(replacement), diagnostics_(diagnostics) {}
  void Description(const SourceField& text) override { description_ = text.text; }
  // Tries each pair in code page 437 until one does not fit, then converts that pair again as
  // UTF-8. The switch holds for the rest of the read: later pairs go straight to UTF-8, and those
  // counted before it keep their place in the total.
  void Pair(const SourceField& question, const SourceField& answer) override {
    text_.clear();
    if (!utf8_) {
      // Code page 437 while every pair fits (the --replace stand-in asks
      // for it), as import chooses; otherwise UTF-8, with its messages.
      std::ostringstream unheard;
      Diagnostics fits(unheard);
      // Without a replacement character a misfit is no error yet, as the UTF-8 attempt below still
      // has its turn, so its messages go to a stream that is not printed. With one there is no
      // second attempt, and the messages must reach diagnostics_.
      Diagnostics& told = replacement_ ? diagnostics_ : fits;
      const bool q = ConvertField(file_, question, "question", replacement_, typography_, text_, told);
      // Both fields land in text_, one behind the other, so its size between the two conversions
      // is where they part. A question of 5 bytes and an answer of 3 give questionEnd 5 and an
      // answer length of 8 - 5 = 3. A byte is a character in code page 437, so these sizes can go
      // to Count as they are.
      const std::size_t questionEnd = text_.size();
      const bool a = ConvertField(file_, answer, "answer", replacement_, typography_, text_, told);
      if (q && a) {
        Count(questionEnd, text_.size() - questionEnd);
        return;
      }
      // A replacement character keeps the quiz in code page 437, so a pair that still fails is
      // left uncounted instead of turning the quiz to UTF-8.
      if (replacement_) return;
      utf8_ = true;
    }
    // The failed attempt may have left a converted question here, which would otherwise count as
    // part of this one.
    text_.clear();
    const bool q = ConvertFieldUtf8(file_, question, "question", text_, diagnostics_);
    const std::size_t questionEnd = text_.size();
    const bool a = ConvertFieldUtf8(file_, answer, "answer", text_, diagnostics_);
    // A UTF-8 character takes one to four bytes, so the two parts are measured with LineCharacters
    // rather than by their size in bytes.
    if (q && a)
      Count(LineCharacters(QuizEncoding::kUtf8, std::string_view(text_).substr(0, questionEnd)),
            LineCharacters(QuizEncoding::kUtf8, std::string_view(text_).substr(questionEnd)));
  }
  // A pair of these lengths in characters, as import counts it.
  void Count(std::size_t question, std::size_t answer) {
    // Judge sees the pair whether or not long pairs are skipped; its result leaves a pair out only
    // when skipLong is set.
    if (!long_.Judge(question, answer, "").empty() && skipLong) return;
    ++pairs_;
  }
  // Set by RunInfo between construction and the read; a later change would not touch pairs already
  // counted.
  bool skipLong = false;
  bool utf8() const { return utf8_; }
  // The reader's reason for an empty result. A later call replaces an earlier one, and RunInfo
  // prints it only when no pair was counted.
  void Explain(std::string_view why) override { why_ = why; }

  long pairs() const { return pairs_; }
  const std::string& description() const { return description_; }
  const std::string& why() const { return why_; }

 private:
  std::string file_;
  char replacement_;
  // Held by reference, unlike the file name, which is copied: the Diagnostics must outlive the
  // sink.
  Diagnostics& diagnostics_;
  Typography typography_;
  LongPairs long_;
  std::string text_, description_, why_;
  long pairs_ = 0;
  bool utf8_ = false;  // a pair needs a UTF-8 quiz
};

// Names, titles and descriptions come out of the input file, so they pass through here before they
// are printed.
std::string Safe(std::string_view text) { return TerminalSafe(text, UnsafeShown::kEscaped); }

// Changes A to Z only ('A' is 65, and 65 + 32 is 'a'), so the length stays the same and the bytes
// of other characters are left alone.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

// A TAB between quotes would look like blank space, so it is named instead.
std::string SeparatorName(char c) {
  if (c == '\t') return "TAB";
  return std::string("'") + c + "'";
}

// The first row of a list: its separator and columns.
void DescribeLines(const ImportOptions& o, const std::string& format, const WordListOptions& list,
                   std::ostream& out) {
  LineReader reader;
  std::ostringstream quiet;
  // Problems met in this look at the first row stay unheard. They do not raise RunInfo's error
  // count either, so it goes on to read the whole list and tells the reason from there.
  Diagnostics none(quiet);
  // A byte-order mark settles the encoding, so SniffText is asked only when there is none;
  // otherwise shape keeps its defaults.
  const bool utf16 = reader.Open(o.input) == dos::kOk && reader.Utf16();
  const TextShape shape = utf16 ? TextShape() : SniffText(o.input);
  // The order of the cases matters: an encoding given as an option wins over whatever the bytes
  // show, then come the mark, UTF-16 without a mark, UTF-8, and last a guess, which is worded as
  // one.
  out << "encoding: "
      << (!list.encoding.empty() ? Safe(list.encoding) + " (given)"
          : utf16                ? std::string("UTF-16 (its byte-order mark)")
          : !shape.utf16.empty() ? shape.utf16 + " (no byte-order mark; its bytes show it)"
          : shape.utf8           ? std::string("UTF-8")
          : shape.guess.empty()  ? std::string("not UTF-8, and which one cannot be told (give --encoding NAME)")
                                 : Safe(shape.guess) + " most likely (not UTF-8: give --encoding " +
                                       Safe(shape.guess) + ")")
      << '\n';
  if (shape.crLineEnds && shape.utf16.empty()) out << "line ends: CR alone (old Mac text)\n";
  // The reader was opened above only to look for the mark; this opens it for the rows, with the
  // list's options.
  if (!OpenWordList(reader, o.input, list, none)) return;
  std::string line;
  char separator = list.separator;
  bool sniffed = false, named = false;
  // Ends at the first row that is neither empty nor a tsv header line. A list without such a row
  // gets no separator and no columns line.
  while (reader.Next(line)) {
    if (line.empty()) continue;
    // Only tsv has these header lines; in a csv a row that begins with '#' is the first row like
    // any other.
    if (format == "tsv" && line[0] == '#') {
      // The header lines of a text export say how it is written, as
      // import reads them.
      if (!separator && line.size() > 11 && Lower(line.substr(0, 11)) == "#separator:") {
        // The name starts after the 11 characters of "#separator:". A result of 0 leaves the
        // separator open, so a later header line or the first row can still settle it. A separator
        // given as an option is not replaced, because the test above asks for none.
        separator = SeparatorNamed(line.substr(11));
        named = separator != 0;
      }
      if (line.size() > 6 && Lower(line.substr(0, 6)) == "#html:")
        out << "html: " << Safe(line.substr(6)) << " (its #html: line)\n";
      continue;
    }
    // Neither an option nor a header line gave a separator: a csv has it sniffed from this row, a
    // tsv falls back to TAB.
    if (!separator) {
      separator = format == "csv" ? SniffSeparator(line) : '\t';
      sniffed = format == "csv";
    }
    // Each separator adds one to the starting 1: "a;b;c" with ';' gives 3.
    std::size_t columns = 1;
    for (char c : line) columns += c == separator;
    out << "separator: " << SeparatorName(separator)
        << (list.separator ? " (given)"
            : named        ? " (its #separator: line)"
            : sniffed      ? " (found from the first line)"
                           : "")
        << '\n';
    out << "columns: " << columns << " in the first row" << (o.header ? " (a header, --header)" : "")
        << '\n';
    return;
  }
}

void DescribeKvtml(const ImportOptions& o, const WordListOptions& list, std::ostream& out,
                   Diagnostics& diagnostics) {
  KvtmlSummary summary;
  WordListOptions all = list;
  // Cleared in a copy, so that the summary covers the whole document and lists its lessons even
  // when --lesson names one. RunInfo's count still uses the caller's options, with the lesson.
  all.lesson.clear();
  if (!SummariseKvtml(o.input, all, summary, diagnostics)) return;
  out << "layout: version " << summary.version << '\n';
  out << "title: " << Safe(summary.title) << '\n';
  out << "identifiers:";
  if (summary.identifiers.empty()) out << " none";
  out << '\n';
  // An identifier 0 named English with locale en and 12 texts prints as "0 English (en): 12
  // entries with text"; an empty name or locale is left out together with its blank or brackets.
  for (const KvtmlIdentifier& id : summary.identifiers)
    out << "  " << id.id << (id.name.empty() ? "" : " " + Safe(id.name))
        << (id.locale.empty() ? "" : " (" + Safe(id.locale) + ")") << ": " << id.texts
        << (id.texts == 1 ? " entry" : " entries") << " with text\n";
  out << "lessons:" << (summary.lessons.empty() ? " none" : "") << '\n';
  for (const KvtmlLesson& lesson : summary.lessons)
    out << "  " << Safe(lesson.name) << ": " << lesson.entries
        << (lesson.entries == 1 ? " entry" : " entries") << '\n';
  out << "entries: " << summary.entries << '\n';
}

void DescribePackage(const ImportOptions& o, std::ostream& out, Diagnostics& diagnostics) {
  DeckPackage package;
  if (!package.Open(o.input, diagnostics)) return;
  out << "layout: " << (package.current() ? "current" : "older") << " (" << package.layout() << ")\n";
  std::vector<PackageNoteType> types;
  std::vector<PackageDeck> decks;
  long long notes = 0, cards = 0;
  // The tables wait until all four queries have succeeded, and the first failure stops the rest;
  // only the layout line is out by then.
  if (!package.NoteTypes(types) || !package.Decks(decks) || !package.Count("notes", notes) ||
      !package.Count("cards", cards))
    return;
  out << "note types:\n";
  for (const PackageNoteType& t : types) {
    std::string fields;
    for (const std::string& f : t.fields) fields += (fields.empty() ? "" : ", ") + Safe(f);
    out << "  " << Safe(t.name) << " (" << fields << "): " << t.notes
        << (t.notes == 1 ? " note" : " notes") << '\n';
  }
  out << "decks with cards:\n";
  for (const PackageDeck& d : decks)
    out << "  " << Safe(d.name) << ": " << d.notes << (d.notes == 1 ? " note, " : " notes, ")
        << d.cards << (d.cards == 1 ? " card" : " cards") << '\n';
  out << "notes: " << notes << ", cards: " << cards << '\n';
}

void DescribeSheets(const ImportOptions& o, const std::string& format, std::ostream& out,
                    Diagnostics& diagnostics) {
  std::vector<std::string> names;
  // A format other than "ods" is read as xlsx, since RunInfo sends here whatever its other
  // branches did not take.
  if (!(format == "ods" ? OdsSheets(o.input, names, diagnostics) : XlsxSheets(o.input, names, diagnostics)))
    return;
  out << "sheets:" << (names.empty() ? " none" : "") << '\n';
  // Marks the sheet an import would read: the first when no sheet is named, otherwise the one
  // whose name is exactly the same. If none matches, no line is marked.
  for (std::size_t k = 0; k < names.size(); ++k)
    out << "  " << Safe(names[k])
        << ((o.sheet.empty() ? k == 0 : names[k] == o.sheet) ? " (read)" : "") << '\n';
}

// Works in two steps: it describes the input by its format, then runs the format's reader into a
// CountingSink, so the number comes from converting the pairs and not from an estimate.
int RunInfo(const ImportOptions& o, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  std::string format;
  WordListOptions list;
  char replacement = 0;
  if (const int rc = ListOptionsOf(o, format, list, replacement, diagnostics); rc != kExitOk)
    return rc;
  if (o.input == "-") {
    diagnostics.Error("-", "info reads its input more than once; give it a file's name");
    return kExitUsage;
  }
  // A pipe read a second time would wait for ever for a writer long gone.
  if (bool regular = false; dos::HostFileExists(o.input, &regular) && !regular) {
    diagnostics.Error(o.input, "not a regular file; info reads its input more than once, which "
                               "a pipe or a device cannot give");
    return kExitProblem;
  }
  std::ostream& out = context.out;
  out << "file: " << Safe(o.input) << '\n' << "format: " << format << '\n';
  // The Describe functions return nothing, so a failure shows as a rise in this count.
  const std::size_t errorsBefore = diagnostics.errors();
  if (format == "tsv" || format == "csv") DescribeLines(o, format, list, out);
  else if (format == "kvtml") DescribeKvtml(o, list, out, diagnostics);
  else if (format == "apkg") DescribePackage(o, out, diagnostics);
  else DescribeSheets(o, format, out, diagnostics);
  if (diagnostics.errors() != errorsBefore) return kExitProblem;

  // The pairs, as import would count them; its messages are import's.
  std::ostringstream messages;
  // Messages of the trial read are collected, not printed: on failure one of them is quoted below,
  // and on success they are dropped.
  Diagnostics quiet(messages);
  CountingSink sink(o.input, replacement, quiet);
  sink.skipLong = o.longPairs == "skip";
  const bool read = ReaderOf(format)(o.input, list, sink, quiet);
  // Printed ahead of the failure test, so a description that was reached is shown even when the
  // read then fails.
  if (!sink.description().empty()) out << "description: " << Safe(sink.description()) << '\n';
  if (!read || quiet.errors()) {
    // The first error is the reason, not a warning before it.
    std::istringstream lines(messages.str());
    // With "x: warning: a" followed by "x: b", first becomes "x: b".
    std::string first, message;
    while (std::getline(lines, message))
      if (message.find(": warning: ") == std::string::npos) {
        first = message;
        break;
      }
    out << "pairs: none; import would say: " << first << '\n';
    return kExitProblem;
  }
  // The read went well but gave nothing, which still counts as a problem. The reader's own reason
  // is preferred to the general one.
  if (sink.pairs() == 0) {
    out << "pairs: none (" << Safe(sink.why().empty() ? "the list holds no pair" : sink.why())
        << ")\n";
    return kExitProblem;
  }
  out << "pairs: " << WithThousands(sink.pairs()) << '\n';
  if (sink.utf8()) out << "quiz: UTF-8 (a character has no code page 437 form)\n";
  return kExitOk;
}

}  // namespace

void RegisterInfo(CLI::App& app, CommandContext& context) {
  // The callback runs after this function has returned. Its copy of the shared pointer keeps the
  // options alive while the parser fills them; context is only referred to and must outlive the
  // app.
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "info",
      "Say what a word list, vocabulary document or deck package holds, before\n"
      "importing it: its format, encoding, separator and columns; a document's\n"
      "identifiers (names and locales) and lessons; a package's layout, note types and\n"
      "decks, with their counts; and the number of pairs import would give with the\n"
      "same options. Nothing is written. Exit 1 when the input cannot be read or an\n"
      "import would give no pair (the reason is said).\n"
      "Examples:\n"
      "  veltrix-quiz info words.csv\n"
      "  veltrix-quiz info animals.kvtml --lesson Birds\n"
      "  veltrix-quiz info shared.apkg --deck 'French::Verbs'");
  command->add_option("INPUT", options->input, "The list, document or package")
      ->required();
  AddListOptions(command, *options);
  command->callback([options, &context] { context.exitCode = RunInfo(*options, context); });
}

}  // namespace quiztool
