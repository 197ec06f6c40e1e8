// import: a word list (tsv, csv or kvtml, UTF-8) becomes a quiz file.
//
// The list is read once. Each pair is checked and converted, and while
// nothing is wrong it goes to the quiz writer, which keeps the pairs in a
// scratch file until the count (which comes first in a quiz) is known. A
// problem anywhere means nothing is written. Only one record is held in
// memory at a time.
#include <CLI/CLI.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_convert.h"
#include "platform/unicode_text.h"
#include "quiztool/commands.h"
#include "quiztool/formats/html_text.h"
#include "quiztool/import_options.h"
#include "quiztool/formats/import_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/package_history.h"
#include "quiztool/reshape.h"
#include "storage/history.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {


// Words a row of column names is made of (in lower case): what the
// columns hold, and the languages they are in.
bool HeaderWord(std::string_view text) {
  // All entries are lower case, since the text is folded before the comparison. The word for
  // French is split into two literals because a hex escape takes in every hex digit after it: the
  // "a" that follows would otherwise become part of the escape instead of a letter.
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
  // A folded copy without trailing blanks is compared, so "Answer  " matches "answer". Leading
  // blanks stay and prevent a match.
  std::string lower;
  // Folding covers A to Z alone. The bytes of an accented letter pass unchanged, so an accented
  // capital does not match its lower-case entry in the table.
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  while (!lower.empty() && lower.back() == ' ') lower.pop_back();
  // The whole field has to equal an entry; "word list" does not match although "word" does.
  for (const char* w : kWords)
    if (lower == w) return true;
  return false;
}

// Checks and converts each pair, and hands it to the writer while no error
// has been reported.
// The quiz's encoding: code page 437 when every field has a form there (as
// the quiz would be made without a choice), else UTF-8; or the one asked for.
enum class Target { kChoose, kCp437, kUtf8 };

// Receives what a format's reader finds, one call at a time, and feeds one or both quiz writers.
// With kChoose the pairs go to both writers until one does not fit code page 437, and from then on
// to the UTF-8 writer alone. That writer therefore holds the full list whichever way the choice
// falls, and no second reading is needed. The diagnostics, typography and writers are held by
// reference and must outlive the sink.
class ImportSink : public PairSink {
 public:
  ImportSink(std::string_view file, Diagnostics& diagnostics, char replacement,
             Typography& typography, QuizWriter& writer, Target target, QuizWriter& utf8Writer)
      : file_(file),
        diagnostics_(diagnostics),
        replacement_(replacement),
        typography_(typography),
        writer_(writer),
        target_(target),
        utf8Writer_(utf8Writer),
        fitsCp437_(target != Target::kUtf8) {}

  // Cleared by the first pair, whatever it holds, so the warning can come at most once.
  bool checkHeader = false;  // a first row like a header is warned about
  bool skipEmpty = false;    // pairs with an empty side are left out
  bool skipLong = false;     // pairs play cannot use whole are left out
  // Without it, one reported error stops all further writing, though the remaining rows are still
  // checked.
  bool skipBad = false;      // a pair goes on whatever the rows before it held
  // Not owned. Null means that no reviews are wanted, and it is tested before each use.
  ReviewImport* reviews = nullptr;  // --history: the cards' review log is gathered

  // Names the card for the next Pair call, so a reader has to call it before that pair.
  void Card(long long id) override { card_ = id; }
  // Dropped unless --history set a place to gather them.
  void Review(long long card, long long id, int ease, int type) override {
    if (reviews) reviews->Review(card, id, ease, type);
  }

  // A later call replaces an earlier description.
  void Description(const SourceField& text) override {
    description_ = text;
    description_->Resolve();  // it is used after its line is gone
  }

  // The order of the steps matters: rows left out return before the count, the count comes before
  // failed rows return, and the writers see a pair only when all checks are behind it. Problems
  // are reported on the way, so a list with errors is still read to its end and shows all its bad
  // rows in one run.
  void Pair(const SourceField& question, const SourceField& answer) override {
    // The card is taken and reset before any return. Otherwise a pair left out below would pass
    // its card on to the next pair, which would then get the wrong reviews.
    const long long card = card_;
    card_ = 0;
    // Both fields must be header words: "Word" with "Meaning" is warned about, "Word" with "Wort"
    // too, but "word" with "Haus" is not.
    if (checkHeader) {
      checkHeader = false;
      if (HeaderWord(question.text) && HeaderWord(answer.text))
        diagnostics_.Warning(file_, question.line(),
                             "the first row looks like a header (" + question.text + ", " +
                                 answer.text + "); it is imported as a pair (--header skips it)");
    }
    // This looks at the text as read. An answer that turns out empty only after conversion is
    // caught by the emptyAnswers_ count further down.
    if (question.text.empty() || answer.text.empty()) {
      const char* side = question.text.empty() && answer.text.empty() ? "an empty question and answer"
                         : question.text.empty()                   ? "an empty question"
                                                                   : "an empty answer";
      // Returning here keeps the pair out of pairs_, so it counts neither towards the quiz's limit
      // nor as a pair of the list.
      if (skipEmpty) {
        ++leftOut_;
        return;
      }
      diagnostics_.Warning(file_, question.line(),
                           std::string(side) + " (--skip-empty leaves such pairs out)");
    }
    // The conversions append to the string they are given, so what the previous pair left must go
    // first.
    q_.clear();
    a_.clear();
    std::string q8, a8;
    bool questionOk = false, answerOk = false, toCp437 = false, toUtf8 = false;
    // With code page 437 asked for, fitsCp437_ is never touched and stays true, which is how
    // Cp437() later reports the choice.
    if (target_ == Target::kCp437) {
      // Both fields are converted, so that the problems of each are reported.
      questionOk = ConvertField(file_, question, "question", replacement_, typography_, q_, diagnostics_);
      answerOk = ConvertField(file_, answer, "answer", replacement_, typography_, a_, diagnostics_);
      toCp437 = true;
    } else {
      // While every pair so far fits code page 437, this one goes there as
      // it would without a choice (with the same messages), and to the
      // UTF-8 quiz too; from the first character without a form, UTF-8
      // alone.
      if (fitsCp437_ && (NeedsUtf8(question) || NeedsUtf8(answer))) fitsCp437_ = false;
      // Once false, fitsCp437_ is not set again. The code page 437 quiz has then missed a pair and
      // can no longer be the one that is kept.
      if (fitsCp437_) {
        questionOk = ConvertField(file_, question, "question", replacement_, typography_, q_, diagnostics_);
        answerOk = ConvertField(file_, answer, "answer", replacement_, typography_, a_, diagnostics_);
        // The second conversion reports into a stream nobody reads. A fault in the field has
        // already been reported by the first, and counting it twice would also double the number
        // of errors. Whether the pair is good is decided by the first conversion alone.
        std::ostringstream unheard;
        Diagnostics quiet(unheard);
        ConvertFieldUtf8(file_, question, "question", q8, quiet);
        ConvertFieldUtf8(file_, answer, "answer", a8, quiet);
        toCp437 = toUtf8 = true;
      } else {
        questionOk = ConvertFieldUtf8(file_, question, "question", q8, diagnostics_);
        answerOk = ConvertFieldUtf8(file_, answer, "answer", a8, diagnostics_);
        toUtf8 = true;
      }
    }
    // What play cannot use whole is said, and with --long skip left out;
    // lengths in characters, as play counts them.
    if (questionOk && answerOk) {
      // Code page 437 has one byte for each character, so the size is the length. In UTF-8 the two
      // differ: "é" is one character but two bytes, and counting bytes would call accented text
      // too long too early.
      const std::size_t ql = toCp437 ? q_.size() : LineCharacters(QuizEncoding::kUtf8, q8);
      const std::size_t al = toCp437 ? a_.size() : LineCharacters(QuizEncoding::kUtf8, a8);
      // Judged only when both sides converted, because the output of a failed conversion need not
      // be the whole text. One pair can give several messages.
      const std::vector<std::string> tooLong =
          long_.Judge(ql, al, skipLong ? "left out, --long skip" : "--long skip leaves such pairs out");
      for (const std::string& message : tooLong)
        diagnostics_.Warning(file_, question.line(), message);
      // Leaves before the count, as an empty pair does, but is counted separately so that the
      // closing line can tell the two reasons apart.
      if (skipLong && !tooLong.empty()) {
        ++longLeftOut_;
        return;
      }
    }
    // Pairs that failed to convert count as well. A list of nothing but bad rows is thus not taken
    // for an empty one.
    ++pairs_;
    // The test is for equality, so the error comes once and not for each further pair: with a
    // limit of 32,767 it is reported at pair 32,768. The flag makes RunImport refuse the quiz even
    // with --skip-bad, since leaving out a row does not explain this error.
    if (pairs_ == kMaxPairs + 1) fatal_ = true;
    if (pairs_ == kMaxPairs + 1)
      diagnostics_.Error(file_, question.line(),
                         "more than " + WithThousands(kMaxPairs) + " pairs; a quiz holds at most " +
                             WithThousands(kMaxPairs));
    // Both sides must be good; half a pair is never written.
    if (!questionOk || !answerOk) return;
    if (toCp437 ? a_.empty() : a8.empty()) ++emptyAnswers_;
    // The count covers errors from anywhere in the run, not just this row's. After the first one
    // nothing more is added, as the quiz will not be written anyway.
    if (!skipBad && diagnostics_.errors() != 0) return;
    // Add comes before the reviews are told, because the writer's pair count after it is this
    // pair's number.
    if (toCp437) writer_.Add(q_, a_);
    if (toUtf8) utf8Writer_.Add(q8, a8);
    // Its number in each quiz: rows left out by --skip-bad have none.
    if (reviews && card && toCp437) reviews->Pair(card, static_cast<int>(writer_.pairs()), q_, a_);
    // Reviews are noted for both quizzes while both are being filled, since the one that is kept
    // is not known until the list has ended.
    if (reviews && card && toUtf8)
      reviews->Pair(card, static_cast<int>(utf8Writer_.pairs()), q8, a8, true);
  }

  // A character code page 437 has no form for (typographic punctuation
  // has its plain form, unless --strict).
  bool NeedsUtf8(const SourceField& field) const {
    // An encoding that was asked for answers the question without a look at the text.
    if (target_ != Target::kChoose) return target_ == Target::kUtf8;
    // Plain ASCII has the same form in both encodings, so the trial conversion is spared for it.
    bool high = false;
    for (char c : field.text) high |= static_cast<unsigned char>(c) >= 0x80;
    if (!high) return false;
    std::string unused;
    std::vector<textconv::Unmappable> problems;
    textconv::Utf8ToCp437(field.text, unused, problems);
    // Bytes that are not UTF-8 do not count here: they are an error in either encoding and no
    // reason to switch. A curly quote counts only with --strict, while a Cyrillic letter, which
    // code page 437 lacks, makes the result true.
    for (const textconv::Unmappable& p : problems)
      if (!p.invalidUtf8 && (typography_.strict || !PlainForm(p.codePoint))) return true;
    return false;
  }

  // Whether the quiz is code page 437: asked for, or every pair fitted.
  bool Cp437() const { return fitsCp437_; }

  // Keeps the reader's own reason for finding no pair; RunImport prefers it to its general
  // explanations.
  void Explain(std::string_view why) override { why_ = why; }

  // Empty when the reader gave no description, which is different from one with no text.
  const std::optional<SourceField>& description() const { return description_; }
  // Pairs of the list that were not left out, good or bad. How many were written is the writer's
  // count.
  long pairs() const { return pairs_; }
  long leftOut() const { return leftOut_; }
  long longLeftOut() const { return longLeftOut_; }
  long emptyAnswers() const { return emptyAnswers_; }
  bool fatal() const { return fatal_; }  // a problem no row's leaving out mends
  const LongPairs& longPairs() const { return long_; }
  const std::string& why() const { return why_; }

 private:
  std::string file_;
  Diagnostics& diagnostics_;
  char replacement_;
  Typography& typography_;
  QuizWriter& writer_;
  Target target_;
  QuizWriter& utf8Writer_;
  // True until a pair needs UTF-8, and false from the start when UTF-8 was asked for.
  bool fitsCp437_;
  long pairs_ = 0;
  long leftOut_ = 0;
  // Zero means that no card is waiting.
  long long card_ = 0;  // the card the next pair comes from
  long longLeftOut_ = 0;
  long emptyAnswers_ = 0;
  bool fatal_ = false;
  LongPairs long_;
  std::string why_;
  std::optional<SourceField> description_;
  // Members rather than locals, so that their memory is used again from pair to pair.
  std::string q_, a_;
};

}  // namespace

// "2,1" gives first 2 and second 1. Blanks, signs and a second comma are refused, as in "1,2,3",
// where the part after the first comma is "2,3" and holds a non-digit. On failure the outputs may
// already have been changed, so callers must not use them.
static bool ParseColumns(std::string_view text, std::size_t& first, std::size_t& second) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto number = [](std::string_view s, std::size_t& value) {
    // Six digits at most keep the value at or below 999,999, so the sum below cannot overflow.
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
  // The first form is a backslash and a "t" as typed in a shell, two characters; the last is a
  // real TAB.
  if (text == "\\t" || text == "tab" || text == "TAB" || text == "\t") return '\t';
  // The double quote is refused because it encloses fields in csv. Anything outside printable
  // ASCII is refused too, which includes characters that take several bytes in UTF-8.
  if (text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F && text[0] != '"') return text[0];
  return 0;
}

static std::string PairsWord(long n) { return WithThousands(n) + (n == 1 ? " pair" : " pairs"); }

// The format is settled first because nearly all later checks depend on it. An option that does
// not apply to the format is an error and is not passed over silently. The first mistake ends the
// checks, and the outputs are then only partly filled.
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
  // Starts from the defaults, so nothing a caller left in the structure survives.
  list = WordListOptions();
  list.header = o.header;
  list.html = o.html;
  list.lesson = o.lesson;
  list.deck = o.deck;
  // Translation ids count from 0, columns from 1. These defaults have to be set before --columns
  // is read, which may replace them.
  if (format == "kvtml") {
    list.questionColumn = 0;
    list.answerColumn = 1;
  }
  // Zero is a valid translation id but not a column: "0,1" is accepted for kvtml and refused for
  // the other formats.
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
  // An option given as an empty text is still given: it names no separator and is reported, while
  // an absent one leaves the default.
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
    // Checked here so that a misspelt name is a usage error before any input is read.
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
  if (o.history && format != "apkg") {
    diagnostics.Error("--history", "only deck packages (apkg, colpkg) have a review log");
    return kExitUsage;
  }
  list.firstCardOnly = o.cards == "first";
  list.sheet = o.sheet;
  if (!o.sheet.empty() && format != "ods" && format != "xlsx") {
    diagnostics.Error("--sheet", "only spreadsheets (ods, xlsx) have sheets");
    return kExitUsage;
  }
  if (list.firstCardOnly && format == "kvtml") {
    diagnostics.Error("--cards", "only deck packages and flash-card text exports have cards");
    return kExitUsage;
  }
  if (!o.deck.empty() && format != "apkg") {
    diagnostics.Error("--deck", "only deck packages (apkg, colpkg) have decks");
    return kExitUsage;
  }
  // Zero stands for no replacement. It cannot clash with a real one, as control characters are
  // refused below.
  replacement = 0;
  if (o.replace) {
    // The size is counted in bytes, so "é" typed in a UTF-8 terminal is two and is refused. An
    // empty text is refused as well.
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

// Runs in stages: check the options, open the writers, read the list through the sink, settle
// encoding and description, commit one quiz, then add the history and the closing line. Each
// return before CommitQuiz leaves no quiz behind.
int RunImport(const ImportOptions& o, CommandContext& context) {
  Diagnostics& diagnostics = context.diagnostics;
  std::string format;
  WordListOptions list;
  char replacement = 0;
  if (const int rc = ListOptionsOf(o, format, list, replacement, diagnostics); rc != kExitOk)
    return rc;
  const bool lines = format == "tsv" || format == "csv";
  const Reader read = ReaderOf(format);

  // Standard input has no path that could be the same as the output.
  if (o.input != "-") RefuseOwnInput(o.output, {o.input});
  if (o.history && IsStandardOutput(o.output)) {
    diagnostics.Error("--history", "the tries are of the quiz written, which standard output is "
                                   "not; give -o a file");
    return kExitUsage;
  }
  if (o.history && !history::HistoryEnabled()) {
    diagnostics.Error("--history", "VELTRIX_HISTORY=off stops the answer history; unset it to "
                                   "bring the review log in; nothing was written");
    return kExitProblem;
  }
  list.reviews = o.history;
  // Asked before the list is read, so that a refusal does not come after a long import.
  if (!MayWrite(o.output, o.force, diagnostics)) return kExitProblem;

  // --replace stands in for characters code page 437 lacks: it asks for
  // code page 437.
  const Target target = o.quizEncoding == "cp437" || (o.quizEncoding.empty() && replacement)
                            ? Target::kCp437
                        : o.quizEncoding == "utf-8" ? Target::kUtf8
                                                    : Target::kChoose;
  // Two writers, as the encoding may stay open until the end of the list. Just one of them can be
  // committed.
  QuizWriter writer, utf8Writer;
  writer.StandardOutput(context.out);
  utf8Writer.StandardOutput(context.out);
  utf8Writer.SetEncoding(QuizEncoding::kUtf8);
  // The head needs the count and the description, and neither is known yet. A fixed encoding
  // begins one writer, an open choice begins both. The second is not begun when the first failed,
  // so rc keeps the first failure.
  int rc = target == Target::kUtf8 ? dos::kOk : writer.BeginWithoutHead(o.output, o.force);
  if (rc == dos::kOk && target != Target::kCp437) rc = utf8Writer.BeginWithoutHead(o.output, o.force);
  if (rc != dos::kOk) {
    diagnostics.Error(o.output, "cannot write it: " + DescribeFileCode(rc));
    return kExitProblem;
  }
  Typography typography;
  typography.strict = o.strict;
  ImportSink sink(o.input, diagnostics, replacement, typography, writer, target, utf8Writer);
  // Only line formats have a row that could be a header, and with --header it is skipped already.
  sink.checkHeader = lines && !o.header;
  sink.skipEmpty = o.skipEmpty;
  sink.skipLong = o.longPairs == "skip";
  sink.skipBad = o.skipBad;
  ReviewImport reviews;
  if (o.history) sink.reviews = &reviews;
  if (!read(o.input, list, sink, diagnostics)) return kExitProblem;
  // Taken between reading and the description, so that later errors can be told from those of the
  // list. With 3 errors here and a faulty description the total is 4, and --skip-bad then writes
  // nothing.
  const std::size_t rowProblems = diagnostics.errors();

  std::string description;
  SourceField described;
  std::string_view describedIn;
  // The option wins over the description in the list. With neither, describedIn stays empty and
  // the name of a file is used below.
  if (o.description) {
    described.Mark(0, 1);
    described.text = *o.description;
    describedIn = "--description";
  } else if (sink.description()) {
    described = *sink.description();
    describedIn = o.input;
  }
  // Without a description the quiz is named after its file, or after the
  // list when the quiz goes to standard output (its name there is "-").
  const std::string_view namedAfter =
      IsStandardOutput(o.output) && !IsStandardOutput(o.input) ? o.input : o.output;
  // The pairs may all fit code page 437 and the description still not. The quiz is then UTF-8, and
  // its writer already has all the pairs. Only a description that was given can cause this; a file
  // name used in its place does not change the encoding.
  bool cp437 = sink.Cp437();
  if (cp437 && target == Target::kChoose && !describedIn.empty())
    cp437 = !sink.NeedsUtf8(described);  // the description must fit too
  if (!cp437) {
    if (!describedIn.empty()) {
      ConvertDescriptionUtf8(describedIn, described, description, diagnostics);
    } else {
      SourceField name;
      name.Mark(0, 0);
      name.text = std::string(BaseNameOf(namedAfter));
      std::ostringstream unheard;
      Diagnostics quiet(unheard);  // a host name's odd bytes stand as U+FFFD
      ConvertDescriptionUtf8(namedAfter, name, description, quiet);
      description = unicode::Normalize(description);
    }
  } else if (!describedIn.empty()) {
    // The same typography counter is passed on, so plain forms used in the description are part of
    // the one warning that follows.
    ConvertDescription(describedIn, described, replacement, description, diagnostics,
                       &typography);
  } else {
    // A character of the file name without a code page 437 form becomes "_", since a name nobody
    // chose as a description should not stop the import for that.
    SourceField name;
    name.Mark(0, 0);
    name.text = std::string(BaseNameOf(namedAfter));
    ConvertDescription(namedAfter, name, '_', description, diagnostics);
  }
  // The other writer is given up before the commit, as both were begun for the same output. With a
  // fixed encoding it was never begun.
  QuizWriter& chosen = cp437 ? writer : utf8Writer;
  (cp437 ? utf8Writer : writer).Abandon();
  // Kept until the encoding is settled: a UTF-8 quiz keeps these characters as they are, and the
  // warning would be untrue for it.
  if (cp437 && typography.plain)
    diagnostics.Warning(o.input, WithThousands(typography.plain) +
                                     (typography.plain == 1 ? " typographic character" :
                                                              " typographic characters") +
                                     " (curly quotes, dashes, ..., blanks, bullets) taken in "
                                     "plain form (--strict makes them errors)");
  if (sink.longPairs().any()) diagnostics.Warning(o.input, sink.longPairs().Summary());
  // Said only when nothing else went wrong, because earlier errors already explain why there is no
  // quiz. The error reported here makes the check below return.
  if (diagnostics.errors() == 0 && sink.pairs() == 0) {
    std::string why = sink.why();
    if (why.empty())
      why = sink.longLeftOut() && !sink.leftOut()
                ? "every pair is too long for play, and --long skip leaves them out"
            : sink.leftOut() ? "every pair has an empty question or answer, and --skip-empty "
                               "leaves them out"
                             : "the list holds no pair";
    diagnostics.Error(o.input, "nothing to import: " + why + "; no quiz was written");
  }
  // With --skip-bad the good rows are written when every problem was a
  // row's (each reported above), and the exit code still says there were
  // some; any other problem means nothing is written.
  const bool skipped = o.skipBad && rowProblems > 0 && diagnostics.errors() == rowProblems &&
                       !sink.fatal() && chosen.pairs() > 0;
  // For example, 10 pairs of which 2 have one error each: rowProblems and errors() are both 2 and
  // 8 pairs are in the writer, so with --skip-bad the 8 are written and the exit code is
  // kExitProblem.
  if (diagnostics.errors() && !skipped) return kExitProblem;  // the writer leaves nothing

  // Counts what reached the writer, which with --skip-bad is less than the sink's number of pairs.
  const long written = chosen.pairs();
  if (!CommitQuiz(chosen, o.output, diagnostics, description)) return kExitProblem;
  long added = 0, present = 0;
  // Comes after the commit, since the tries belong to a quiz that exists. If writing them fails,
  // the exit code reports a problem although the quiz is in place.
  if (o.history) {
    if (reviews.ungraded())
      diagnostics.Warning(o.input, WithThousands(reviews.ungraded()) +
                                       (reviews.ungraded() == 1 ? " review log entry" : " review log entries") +
                                       " without a grade (a due date set by hand, a card "
                                       "rescheduled, a filtered deck that did not reschedule) "
                                       "left out of the answer history");
    if (reviews.outOfRange())
      diagnostics.Warning(o.input, WithThousands(reviews.outOfRange()) +
                                       (reviews.outOfRange() == 1 ? " review" : " reviews") +
                                       " dated before year 1 or after 9999 left out");
    // Whether the UTF-8 quiz was chosen is passed along, because the reviews were gathered for
    // both.
    if (!reviews.Write(history::QuizKey(o.output), DosPathInQuizDirectory(o.output), &chosen != &writer,
                       diagnostics, added, present))
      return kExitProblem;
  }
  if (!o.quiet) {
    std::string line = PairsWord(written) + " written from " +
                       (o.input == "-" ? std::string("standard input") : o.input);
    std::vector<std::string> notes;
    if (sink.leftOut()) notes.push_back(PairsWord(sink.leftOut()) + " with an empty side left out");
    if (sink.longLeftOut()) notes.push_back(PairsWord(sink.longLeftOut()) + " too long for play left out");
    if (sink.emptyAnswers())
      notes.push_back(WithThousands(sink.emptyAnswers()) +
                      " with an empty answer, which Enter on nothing answers right");
    // This counts errors, not rows: a row with a bad question and a bad answer adds two.
    if (skipped)
      notes.push_back(WithThousands(static_cast<long>(rowProblems)) +
                      (rowProblems == 1 ? " problem" : " problems") +
                      " reported above, their rows left out by --skip-bad");
    // The first note opens the bracket and the others follow a semicolon, as in "12 pairs written
    // from words.tsv (1 pair with an empty side left out; 2 pairs too long for play left out)".
    for (std::size_t k = 0; k < notes.size(); ++k) line += (k ? "; " : " (") + notes[k];
    if (!notes.empty()) line += ")";
    if (o.history) {
      line += "; " + WithThousands(added) + (added == 1 ? " try" : " tries") +
              " added to the answer history";
      if (present) line += " (" + WithThousands(present) + " already there)";
    }
    diagnostics.Note(IsStandardOutput(o.output) ? "standard output" : o.output, line);
  }
  // A quiz with rows left out by --skip-bad is written, but a script can still see that there were
  // problems.
  return skipped ? kExitProblem : kExitOk;
}

}  // namespace

// Binds each option to a field of the structure, which must stay in place until the command line
// has been parsed. Options with a fixed set of values are checked during parsing, so later code
// may compare them with a single word, as ListOptionsOf does with "first".
void AddListOptions(CLI::App* command, ImportOptions& options) {
  command->add_option("--format", options.format,
                      "tsv, csv, kvtml, apkg, ods or xlsx; by default the input's extension decides")
      ->check(CLI::IsMember({"tsv", "csv", "kvtml", "apkg", "ods", "xlsx"}));
  command->add_option("--sheet", options.sheet,
                      "NAME: ods, xlsx: the sheet read (default: the first)");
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
  command->add_option("--long", options.longPairs,
                      "warn or skip: a pair whose answer is longer than a typed line holds (126) "
                      "or whose question is longer than play shows whole (131) is warned about "
                      "(the default), or left out")
      ->check(CLI::IsMember({"warn", "skip"}));
  command->add_option("--cards", options.cards,
                      "all or first: apkg, and cloze rows of tsv and csv: a pair for every "
                      "card a note has (the default), or for its first card alone")
      ->check(CLI::IsMember({"all", "first"}));
  command->add_option("--deck", options.deck,
                      "NAME: apkg: the notes of this deck and its subdecks (where cards are in "
                      "several)");
}

void RegisterImport(CLI::App& app, CommandContext& context) {
  // The parser keeps references to these fields after this function has returned. The callback
  // holds a copy of the shared pointer, which keeps them alive until the command runs.
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand(
      "import",
      "Make a quiz file from a word list, a vocabulary document or a deck package. Text\n"
      "is UTF-8 (a byte-order mark allowed; UTF-16 with one is recognised), or in the\n"
      "encoding --encoding names; CR LF or LF line ends. It goes to code page 437 when\n"
      "every character fits: a letter followed by a combining mark is composed first\n"
      "(e + U+0301 is \xC3\xA9); curly quotes, dashes, the ellipsis, Unicode blanks and the\n"
      "bullet go in plain form (' \" ... - blank *), counted in one warning, unless\n"
      "--strict. Otherwise the quiz is UTF-8 and keeps every character as it is (in\n"
      "NFC). With --quiz-encoding cp437 (or --replace) each character without a code\n"
      "page 437 form is reported with its line and column and nothing is written,\n"
      "unless --replace names a stand-in. A field with a line break, a TAB or a\n"
      "control character, a question or answer over 255 characters, more\n"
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
  command->add_flag("--skip-bad", options->skipBad,
                    "Write the good rows even when others have problems (each is reported); "
                    "the exit code is 1 when any was left out");
  command->add_option("--quiz-encoding", options->quizEncoding,
                      "cp437 or utf-8: the quiz's encoding; by default code page 437 when every "
                      "character has a form there, else UTF-8")
      ->check(CLI::IsMember({"cp437", "utf-8"}));
  command->add_flag("--history", options->history,
                    "apkg: also write each imported card's reviews from the package's review "
                    "log to the answer history, as tries of OUTPUT (grades 2-4 right, 1 wrong; "
                    "a try the history holds already is not written again)");
  command->add_flag("-q,--quiet", options->quiet, "No closing line on standard error");
  command->add_flag("-f,--force", options->force, "Replace OUTPUT if it exists");
  // Runs after parsing, when the fields are filled. The context is captured by reference and has
  // to outlive the app; the result goes out through its exitCode because a callback returns
  // nothing.
  command->callback([options, &context] { context.exitCode = RunImport(*options, context); });
}

}  // namespace quiztool
