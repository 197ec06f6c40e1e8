// What the word-list formats share: fields with their place in the file,
// the options that pick the columns, and a reader of UTF-8 lines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/dos_files.h"
#include "quiztool/diagnostics.h"
#include "quiztool/quiz_model.h"

namespace quiztool {

// A field as the file holds it, quoting undone, still UTF-8, and where its
// characters stand: each segment is a run of the text that stands in one
// piece in the file, starting at `column` of `line`. (A quoted field with
// a doubled quote is two runs.)
struct SourceField {
  struct Segment {
    std::size_t offset;  // in `text`
    std::size_t line;
    std::size_t column;
    // Or, while the line is at hand, the column is worked out only when a
    // message needs it: the byte offset of the run in `lineText`.
    const std::string* lineText = nullptr;
    std::size_t lineOffset = 0;
  };
  std::string text;
  std::vector<Segment> segments;

  void Clear() {
    text.clear();
    segments.clear();
  }
  // A new run begins here (at the text's current end).
  void Mark(std::size_t line, std::size_t column) {
    if (!segments.empty() && segments.back().offset == text.size()) segments.pop_back();
    segments.push_back({text.size(), line, column});
  }
  // A run that begins at byte `offset` of `lineText`, which stays as it is
  // until the field is used or Resolve is called.
  void MarkInLine(std::size_t line, const std::string& lineText, std::size_t offset) {
    Mark(line, 0);
    segments.back().lineText = &lineText;
    segments.back().lineOffset = offset;
  }
  // Works out every column, so that the field may outlive its line.
  void Resolve();
  std::size_t line() const { return segments.empty() ? 0 : segments.front().line; }
  std::size_t column() const { return segments.empty() ? 0 : ColumnOf(segments.front()); }
  std::size_t ColumnOf(const Segment& segment) const;
  // The line and column of the character at byte `offset` of `text`.
  void PlaceOf(std::size_t offset, std::size_t& line, std::size_t& column) const;
};

struct WordListOptions {
  // 1-based columns for tsv and csv; translation ids for kvtml; fields of
  // a note for deck packages.
  std::size_t questionColumn = 1;
  std::size_t answerColumn = 2;
  bool columnsGiven = false;  // --columns: header lines do not move them
  bool header = false;        // tsv, csv: the first record names the columns
  // tsv, csv: what separates the fields; 0: TAB for tsv, and for csv the
  // one its first line shows.
  char separator = 0;
  // tsv, csv: the text's encoding as iconv names it; "" is UTF-8 (or
  // UTF-16 where a byte-order mark says so).
  std::string encoding;
  bool html = false;   // fields are HTML, to be made plain text
  std::string lesson;  // kvtml: the lesson whose entries are taken ("": all)
  std::string deck;    // deck packages: the deck whose notes are taken ("": the one)
  std::string sheet;   // spreadsheets: the sheet read ("": the first)
  bool firstCardOnly = false;  // deck packages, cloze rows: the first card of a note alone
};

// Where a format reader sends what it reads, in file order.
class PairSink {
 public:
  virtual ~PairSink() = default;
  virtual void Description(const SourceField& text) = 0;
  virtual void Pair(const SourceField& question, const SourceField& answer) = 0;
  // Why the list gives no pair, where the reader can tell (said only when
  // no pair came).
  virtual void Explain(std::string_view why) { (void)why; }
};

// Each reads the word list at `path`, reports its problems (a line
// without the chosen columns, bad quoting, bad XML...) and sends the rest
// to `sink`. false when the file could not be read at all (reported).
bool ReadTsv(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics);
bool ReadCsv(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics);
bool ReadKvtml(std::string_view path, const WordListOptions& options, PairSink& sink,
               Diagnostics& diagnostics);
bool ReadApkg(std::string_view path, const WordListOptions& options, PairSink& sink,
              Diagnostics& diagnostics);
bool ReadOds(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics);
bool ReadXlsx(std::string_view path, const WordListOptions& options, PairSink& sink,
              Diagnostics& diagnostics);

// What a vocabulary document holds, for info and for the message of an
// import that would give no pair.
struct KvtmlIdentifier {
  std::size_t id = 0;
  std::string name, locale;
  std::size_t texts = 0;  // entries with text in this language
};
struct KvtmlLesson {
  std::string name;
  std::size_t entries = 0;
};
struct KvtmlSummary {
  std::string version;  // "1" or "2"
  std::string title;
  std::vector<KvtmlIdentifier> identifiers;
  std::vector<KvtmlLesson> lessons;
  std::size_t entries = 0;
  std::size_t pairs = 0;  // with the options' columns (and lesson)
  std::string noPairs;    // why there are none
};
bool SummariseKvtml(std::string_view path, const WordListOptions& options, KvtmlSummary& summary,
                    Diagnostics& diagnostics);

// The separator a spreadsheet wrote in a csv, as its locale has it: of
// ',', ';' and TAB the one its first line holds most often outside quotes
// (a comma where none is there, or they tie).
char SniffSeparator(std::string_view line);

// The separator a "#separator:" line of a text export names (Tab, Comma,
// Semicolon, Pipe, Space, Colon, or the character itself); 0 for none.
char SeparatorNamed(std::string_view value);

// Reads a text file line by line: LF ends a line and a CR right before it
// goes too; a byte-order mark at the very start is dropped. Only the
// current line is held, and at most kMaxLine bytes of it: a longer line is
// no word list, and nothing after its first kMaxLine bytes is read, so a
// device or a pipe without line ends ends too.
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = kMaxLineBytes;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  int Open(std::string_view hostPath);  // 0 or the file layer's code ("-": standard input)
  // Decodes the text from `encoding` (an iconv name) to UTF-8 as it is
  // read; a byte that is not valid there is reported to `diagnostics` at
  // its line and column of `path`. false when iconv knows no such
  // encoding.
  bool Decode(const std::string& encoding, std::string_view path, Diagnostics& diagnostics);
  // The next line, without its line end; false at the end of the file.
  bool Next(std::string& line);
  std::size_t lineNumber() const { return lineNumber_; }  // of the line last given
  // Whether the file begins with a UTF-16 byte-order mark (then nothing
  // has been read yet).
  bool Utf16();
  // Lines end at a lone CR (old Mac text), not at LF.
  void CrLineEnds() { lineEnd_ = '\r'; }
  // Whether the end came from a failing read rather than the file's end.
  bool failed() const { return file_.readFailed; }
  // Whether the line last given was longer than kMaxLine (and was cut);
  // then it is the last one.
  bool cut() const { return cut_; }

 private:
  // The next bytes to read (from the file, or decoded), none at the end.
  bool Available(const unsigned char*& start, std::size_t& available);
  void Consume(std::size_t n);
  bool Refill();

  dos::TextFile file_;
  char lineEnd_ = '\n';
  std::size_t lineNumber_ = 0;
  bool cut_ = false;
  // Decoding: iconv's state, the text decoded and not yet read, bytes of
  // a character that the file's buffer ended inside, and where the decoded
  // text stands (for the messages of bytes that do not decode).
  void* iconv_ = nullptr;
  std::string decoded_;
  std::size_t decodedPosition_ = 0;
  std::string carry_;
  std::string encoding_;
  std::string path_;
  Diagnostics* diagnostics_ = nullptr;
  std::size_t decodeLine_ = 1, decodeColumn_ = 0;
  std::size_t badBytes_ = 0;
};

// The host path a word list named on the command line is read from: "-"
// is standard input.
std::string InputHostPath(std::string_view path);

// Opens a word list that is read a line at a time, decoding it from the
// encoding the options name (or UTF-16, where a byte-order mark says so);
// false when there is nothing to read, reported: the file cannot be opened.
bool OpenWordList(LineReader& reader, std::string_view path, const WordListOptions& options,
                  Diagnostics& diagnostics);

// What the first bytes (64 KiB) of a text file show of how it is written, for a
// list given without --encoding: whether it is UTF-8, UTF-16 without a
// byte-order mark (its NULs give it away), lines ended by CR alone, and
// the encoding a library made for guessing it (uchardet) names when it is
// not UTF-8 ("" when it cannot tell).
struct TextShape {
  bool read = false;  // a regular file whose start could be read
  bool utf8 = true;
  std::string utf16;  // "UTF-16LE", "UTF-16BE" or ""
  bool crLineEnds = false;
  std::string guess;
};
TextShape SniffText(std::string_view path);
// The one message for a list that is not UTF-8.
std::string NotUtf8Message(const TextShape& shape);

// Whether an encoding name is UTF-8 ("utf-8", "UTF8", "utf_8").
bool IsUtf8Name(std::string_view encoding);
// Whether iconv can decode this encoding to UTF-8.
bool KnownEncoding(const std::string& encoding);
// After its last line: false, reported, when the end came from a failing
// read rather than the end of the file.
bool EndOfWordList(const LineReader& reader, std::string_view path, Diagnostics& diagnostics);

// The message for a line LineReader cut.
std::string LineTooLongMessage();

// The column (1-based, in characters) of byte `offset` of a line.
std::size_t ColumnOf(std::string_view line, std::size_t offset);

}  // namespace quiztool
