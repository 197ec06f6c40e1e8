// export: a quiz file becomes a UTF-8 word list (tsv, csv or kvtml).
//
// The quiz is read by the program's own reading rules, so the list holds
// exactly the description and the `count` pairs that play would ask. A
// quiz the format cannot carry is refused and nothing is written: a file
// is written beside its place and only renamed there at the end; for
// standard output the quiz is first read through once to check it.
#include <CLI/CLI.hpp>

#include <array>
#include <chrono>
#include <vector>
#include <sstream>
#include <string>

#include "platform/text_convert.h"
#include "quiztool/commands.h"
#include "quiztool/formats/deck_package.h"
#include "quiztool/formats/formats.h"
#include "quiztool/quiz_model.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

struct ExportOptions {
  std::string quiz;
  std::string output;
  std::string format;
  bool force = false;
};

// Where the list goes: a file written beside and renamed, or standard
// output. Text is collected and handed on in large pieces.
class Sink {
 public:
  Sink(std::ostream& out) : out_(&out) {}
  int OpenFile(const std::string& path, bool replace) {
    out_ = nullptr;
    return dos::CreateHostFile(file_, path, replace);
  }
  void Put(std::string_view text) {
    if (discard_) return;
    pending_ += text;
    if (pending_.size() >= 1 << 16) Flush();
  }
  // Takes nothing: for a pass that only checks.
  void Discard() { discard_ = true; }
  // Drops what was put: the file being written never appears.
  void Abandon() {
    pending_.clear();
    dos::Assign(file_, "");
  }
  int Finish() {
    Flush();
    if (out_) {
      out_->flush();
      return *out_ ? dos::kOk : dos::kDiskWriteError;
    }
    if (error_) {
      dos::Assign(file_, "");
      return error_;
    }
    return dos::Close(file_);
  }

 private:
  void Flush() {
    if (out_) out_->write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    else if (!error_) error_ = dos::Write(file_, pending_);
    pending_.clear();
  }
  std::ostream* out_;
  dos::TextFile file_;
  std::string pending_;
  bool discard_ = false;
  int error_ = 0;
};

// Standard output takes tsv unless --format says otherwise.
std::string FormatOf(const ExportOptions& o) {
  if (o.format.empty() && o.output.empty()) return "tsv";
  return WordListFormat(o.format, o.output);
}

// Which bytes a format cannot carry in a field: a table per format, so
// that the check of a long quiz costs a load per byte.
using ByteSet = std::array<bool, 256>;
ByteSet MakeSet(bool (*test)(unsigned char)) {
  ByteSet set{};
  for (int b = 0; b < 256; ++b) set[b] = test(static_cast<unsigned char>(b));
  return set;
}
const ByteSet kTabOrBreak = MakeSet([](unsigned char c) { return c == '\t' || c == '\r' || c == '\n'; });
// XML 1.0 has no place for the other control characters.
const ByteSet kNotXml =
    MakeSet([](unsigned char c) { return c < 0x20 && c != '\t' && c != '\r' && c != '\n'; });

bool Holds(std::string_view text, const ByteSet& set) {
  bool found = false;
  for (char c : text) found |= set[static_cast<unsigned char>(c)];
  return found;
}

// A quiz's text as UTF-8: a UTF-8 quiz's as it is.
std::string Utf8(const QuizReader& reader, std::string_view text) {
  std::string out;
  TextInEncoding(text, reader.encoding(), QuizEncoding::kUtf8, out);
  return out;
}

// A field with a ';' or a TAB is quoted too: import finds a csv's
// separator from what its first line holds outside quotes.
void PutCsvField(Sink& sink, std::string_view utf8) {
  const bool quote = utf8.find_first_of(",;\t\"\r\n") != std::string_view::npos;
  if (!quote) {
    sink.Put(utf8);
    return;
  }
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  sink.Put(quoted);
}

void PutXmlText(Sink& sink, std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;  // a parser would make a bare CR a LF
      default: out += c;
    }
  }
  sink.Put(out);
}

// Writes the list, checking each field as it goes; false (reported) at the
// first thing the format cannot carry.
bool WriteList(const ExportOptions& o, const std::string& format, Sink& sink,
               Diagnostics& diagnostics) {
  QuizReader reader;
  reader.Open(o.quiz);
  const auto refuse = [&](std::size_t line, const std::string& what) {
    diagnostics.Error(o.quiz, line,
                      what + ", which " + format + " cannot carry; " +
                          (format == "tsv" ? "export to csv instead (--format csv)"
                                           : "nothing was written"));
    return false;
  };
  // What the format cannot carry in a field.
  const ByteSet* const barred =
      format == "tsv" ? &kTabOrBreak : format == "kvtml" ? &kNotXml : nullptr;
  const char* const barredWhat = format == "tsv" ? " holds a TAB or a line break"
                                                 : " holds a control character";
  if (format == "tsv" && Holds(reader.description(), kTabOrBreak))
    return refuse(1, "the description holds a TAB or a line break");
  if (format == "kvtml" && Holds(reader.description(), kNotXml))
    return refuse(1, "the description holds a control character");

  const std::string description = Utf8(reader, reader.description());
  if (format == "tsv") {
    sink.Put("#description:" + description + "\n");
  } else if (format == "kvtml") {
    sink.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kvtml version=\"2.0\">\n"
             " <information>\n  <generator>veltrix-quiz ");
    sink.Put(CompanionVersion());
    sink.Put("</generator>\n  <title>");
    PutXmlText(sink, description);
    sink.Put("</title>\n </information>\n <identifiers>\n"
             "  <identifier id=\"0\">\n   <name>Question</name>\n  </identifier>\n"
             "  <identifier id=\"1\">\n   <name>Answer</name>\n  </identifier>\n"
             " </identifiers>\n <entries>\n");
  }
  QuizPair pair;
  std::string q, a;
  for (std::size_t k = 1; reader.Next(pair); ++k) {
    const std::size_t line = 3 + 2 * (k - 1);
    if (barred && Holds(pair.question, *barred))
      return refuse(line, "question " + std::to_string(k) + barredWhat);
    if (barred && Holds(pair.answer, *barred))
      return refuse(line + 1, "answer " + std::to_string(k) + barredWhat);
    TextInEncoding(pair.question, reader.encoding(), QuizEncoding::kUtf8, q);
    TextInEncoding(pair.answer, reader.encoding(), QuizEncoding::kUtf8, a);
    if (format == "tsv") {
      if (k == 1 && !q.empty() && q[0] == '#')
        return refuse(line, "question 1 begins with '#' (a header line in tsv)");
      sink.Put(q);
      sink.Put("\t");
      sink.Put(a);
      sink.Put("\n");
    } else if (format == "csv") {
      // RFC 4180 records end with CR LF.
      PutCsvField(sink, q);
      sink.Put(",");
      PutCsvField(sink, a);
      sink.Put("\r\n");
    } else {
      sink.Put("  <entry id=\"" + std::to_string(k - 1) +
               "\">\n   <translation id=\"0\">\n    <text>");
      PutXmlText(sink, q);
      sink.Put("</text>\n   </translation>\n   <translation id=\"1\">\n    <text>");
      PutXmlText(sink, a);
      sink.Put("</text>\n   </translation>\n  </entry>\n");
    }
  }
  if (format == "kvtml") sink.Put(" </entries>\n</kvtml>\n");
  if (reader.failed()) {
    diagnostics.Error(o.quiz, CannotRead(o.quiz, dos::kDiskReadError));
    return false;
  }
  return true;
}

// A deck package: built whole in memory (a quiz is small), then written
// as the other formats are. The deck is named by the description, or by
// the quiz's base name when it has none.
bool WritePackage(const ExportOptions& o, Sink& sink, Diagnostics& diagnostics) {
  QuizReader reader;
  if (reader.Open(o.quiz) != dos::kOk) {
    diagnostics.Error(o.quiz, CannotRead(o.quiz, dos::kDiskReadError));
    return false;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  QuizPair pair;
  while (reader.Next(pair)) pairs.emplace_back(Utf8(reader, pair.question), Utf8(reader, pair.answer));
  if (reader.failed()) {
    diagnostics.Error(o.quiz, CannotRead(o.quiz, dos::kDiskReadError));
    return false;
  }
  std::string deck = Utf8(reader, reader.description());
  while (!deck.empty() && deck.back() == ' ') deck.pop_back();
  if (deck.empty()) deck = std::string(BaseNameOf(o.quiz));
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  std::string problem;
  const std::string bytes = MakeDeckPackage(deck, pairs, now, problem);
  if (bytes.empty()) {
    diagnostics.Error(o.output.empty() ? "standard output" : o.output,
                      "cannot make the deck package: " + problem);
    return false;
  }
  sink.Put(bytes);
  return true;
}

int RunExport(ExportOptions o, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  if (o.output == "-") o.output.clear();  // standard output, by name
  const std::string format = FormatOf(o);
  if (format.empty() || format == "ods" || format == "xlsx") {
    // Spreadsheets are read, not written: they take a csv.
    diagnostics.Error(o.output, format.empty()
                                    ? "cannot tell the format from the name; give --format tsv, "
                                      "csv, kvtml or apkg"
                                    : "spreadsheets are read, not written; export a csv, which "
                                      "every spreadsheet opens");
    return kExitUsage;
  }
  // The quiz is read more than once (a first pass before standard output
  // is given anything): a pipe or a device would give its bytes only once,
  // and the later passes would write a quiz cut short.
  if (bool regular = false; dos::HostFileExists(o.quiz, &regular) && !regular) {
    diagnostics.Error(o.quiz, CannotRead(o.quiz, dos::kAccessDenied));
    return kExitProblem;
  }
  QuizReader probe;
  const int rc = probe.Open(o.quiz);
  if (rc != dos::kOk) {
    diagnostics.Error(o.quiz, CannotRead(o.quiz, rc));
    return kExitProblem;
  }
  if (!o.output.empty()) RefuseOwnInput(o.output, {o.quiz});
  if (!o.output.empty() && !MayWrite(o.output, o.force, diagnostics)) return kExitProblem;

  // Standard output cannot take back what it was given: the quiz is
  // checked through once before anything goes there.
  if (o.output.empty() && format != "apkg") {
    std::ostringstream discarded;
    Sink check(discarded);
    check.Discard();
    if (!WriteList(o, format, check, diagnostics)) return kExitProblem;
  }

  Sink sink(context.out);
  if (!o.output.empty()) {
    const int opened = sink.OpenFile(o.output, o.force);
    if (opened != dos::kOk) {
      diagnostics.Error(o.output, "cannot write it: " + DescribeFileCode(opened));
      return kExitProblem;
    }
  }
  if (!(format == "apkg" ? WritePackage(o, sink, diagnostics)
                         : WriteList(o, format, sink, diagnostics))) {
    sink.Abandon();
    return kExitProblem;
  }
  const int written = sink.Finish();
  if (written != dos::kOk) {
    diagnostics.Error(o.output.empty() ? "standard output" : o.output,
                      "cannot write it: " + DescribeFileCode(written) +
                          (o.output.empty() ? "" : "; nothing was written"));
    return kExitProblem;
  }
  return kExitOk;
}

}  // namespace

void RegisterExport(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand(
      "export",
      "Write a quiz as a UTF-8 word list. The quiz is read as the program reads it: the\n"
      "description and the pairs its count line names, as play asks them.\n"
      "tsv begins with '#description:TEXT', then question TAB answer a line (LF); a\n"
      "quiz with a TAB or a line break in a field, or a first question beginning with\n"
      "'#', is refused: export it to csv. csv is RFC 4180 (CR LF) and has no\n"
      "description: give it back with import --description. kvtml is version 2 XML.\n"
      "apkg is a flash-card deck package (older layout, which every current version\n"
      "imports): one Basic note (Front, Back) per pair, in a deck named by the\n"
      "description.\n"
      "Export and import give back the same quiz file byte for byte for tsv and kvtml.\n"
      "Examples:\n"
      "  veltrix-quiz export FRENCH03.VLX -o french.tsv\n"
      "  veltrix-quiz export FRENCH03.VLX -o - --format csv | less\n"
      "  veltrix-quiz export FRENCH03.VLX -o french.apkg     (for the phone)");
  command->add_option("QUIZ", options->quiz, "The quiz file to read")->required();
  command->add_option("-o,--output", options->output,
                      "The word list to write ('-' or none: standard output, tsv unless --format)");
  command->add_option("--format", options->format,
                      "tsv, csv, kvtml or apkg; by default OUTPUT's extension decides")
      ->check(CLI::IsMember({"tsv", "csv", "kvtml", "apkg"}));
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  command->callback([options, &context] { context.exitCode = RunExport(*options, context); });
}

}  // namespace quiztool
