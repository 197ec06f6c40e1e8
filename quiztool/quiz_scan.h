// A quiz file's bytes as its author meant them and as the quiz program will
// read them. `check` reports what differs; `fix` repairs what it can.
//
// The author's lines end at CR LF, a lone CR or a lone LF; the program ends
// a line only at a CR, so a file saved with LF line ends reads as one long
// line. Everything here is counted in those author's lines, numbered from 1,
// and their columns in characters (a valid UTF-8 sequence is one character,
// any other byte one; a byte-order mark is not counted).
//
// The scanner is fed the file a chunk at a time and keeps only the current
// line's counters, so its memory does not grow with the file. A line of
// more than kMaxLineBytes is no quiz file: the scan stops there, so a
// device or a pipe without line ends (/dev/zero) is not read on forever.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quiztool/quiz_model.h"

namespace quiztool {

enum class FindingKind {
  kEmptyFile,          // no bytes at all
  kNoCountLine,        // the file ends after the description
  kCountEmpty,         // line 2 is blank
  kCountNotNumber,     // line 2 holds no number at all
  kCountNotPlain,      // a number, but not a plain decimal from 0 to 32,767
  kCountMismatch,      // a plain count that differs from the pairs present
  kTooManyPairs,       // more than 32,767 pairs
  kMissingAnswer,      // the last question has no answer line
  kLfLineEnds,         // lines that end with LF alone
  kNoFinalLineEnd,     // the last line has no line end
  kLongDescription,    // more than 40 characters (bytes of a code page 437 quiz)
  kLongLine,           // a question or answer of more than 255 characters
  kCtrlZ,              // a Ctrl-Z with bytes after it
  kUtf8,               // bytes that form UTF-8 sequences (a quiz without the mark)
  kInvalidUtf8,        // bytes that are no UTF-8 in a UTF-8 quiz (after the mark)
  kNot83Name,          // the file's name is not an 8.3 name
  kNotListed,          // the browser would not list the file at all
  kLineTooLong,        // a line of more than kMaxLineBytes: the scan stopped there
};

struct Finding {
  FindingKind kind;
  long line = 0;    // 0: the whole file
  long column = 0;  // 0: the whole line
  std::string message;
};

// What the scan learned besides its findings; `fix` works from these.
struct QuizShape {
  long lines = 0;             // author's lines before the end of the text
  long pairsPresent = 0;      // pairs after the count line
  bool strayBlankLine = false;  // an odd last line that is empty (not a question)
  bool hasCountLine = false;
  bool countIsNumber = false;   // line 2 starts with a number the program reads
  bool countPlain = false;
  long countValue = 0;          // when countPlain
  bool hasUtf8Sequences = false;
  bool validUtf8 = true;        // every byte belongs to a valid UTF-8 sequence
  bool hasBom = false;
  bool ctrlZBeforeEnd = false;
  bool ctrlZAtEnd = false;      // a Ctrl-Z as the very last byte
};

class QuizScanner {
 public:
  void Feed(std::string_view bytes);
  // Whether the scan stopped at an over-long line: nothing more is taken.
  bool stopped() const { return tooLong_; }
  // Ends the scan; findings come in the order of their lines, the file-wide
  // ones (count against pairs) with line 2.
  void Finish();

  const std::vector<Finding>& findings() const { return findings_; }
  // Pairs play cannot use whole (warnings of check; nothing fix repairs),
  // and their count.
  const std::vector<Finding>& notices() const { return notices_; }
  const LongPairs& longPairs() const { return long_; }
  const QuizShape& shape() const { return shape_; }

 private:
  void Byte(unsigned char b);
  void PlainRun(const unsigned char* run, std::size_t n);  // bytes below 128 that end nothing
  void EndCharacter(bool utf8Sequence);
  void EndLine(bool lfOnly, bool atEnd);
  void Invalid(long line, long column);  // bytes that are no UTF-8 there
  void Add(FindingKind kind, long line, long column, std::string message);

  QuizShape shape_;
  std::vector<Finding> findings_;
  std::vector<Finding> late_;  // the findings that need the whole file
  std::vector<Finding> notices_;
  LongPairs long_;
  long questionLine_ = 0;
  std::size_t questionLength_ = 0;

  bool stopped_ = false;         // past a Ctrl-Z
  bool tooLong_ = false;         // a line went past kMaxLineBytes
  bool pendingCr_ = false;       // a CR whose LF may come in the next chunk
  std::uint64_t offset_ = 0;     // bytes fed
  long line_ = 1;
  long column_ = 0;              // characters finished on this line
  long lineBytes_ = 0;
  bool lineOpen_ = false;        // bytes of the current line were seen
  bool lastLineEmpty_ = false;
  std::string countText_;        // the first bytes of line 2
  long ctrlZLine_ = 0, ctrlZColumn_ = 0;
  long lfLines_ = 0, firstLfLine_ = 0;
  long utf8Sequences_ = 0, firstUtf8Line_ = 0, firstUtf8Column_ = 0;

  // UTF-8 sequence being read.
  int need_ = 0;
  int have_ = 0;
  char32_t codePoint_ = 0;
  char32_t minimum_ = 0;
  long sequenceColumn_ = 0;
  long sequenceLine_ = 0;
};

// The scan of a whole buffer; for tests and small inputs.
QuizScanner ScanQuizBytes(std::string_view bytes);

// Feeds the host file's bytes to `each`, a buffer at a time, until its end
// or until `each` gives false: 0, or the file layer's code when it cannot
// be opened or a read fails.
int ReadHostFileChunks(std::string_view hostPath,
                       const std::function<bool(std::string_view)>& each);

// Scans a host file and finishes the scan: 0, or the file layer's code.
int ScanQuizFile(std::string_view hostPath, QuizScanner& scanner);

// The author's lines of a host file, as the scanner counts them: split at
// CR LF, CR or LF, up to a Ctrl-Z; a last line without a line end counts.
// Each line is given with its number and its full length in bytes; only
// its first `keep` bytes are held, so a file without line ends costs no
// more memory than a short one. 0, or the file layer's code.
int ReadAuthorLines(std::string_view hostPath, std::size_t keep,
                    const std::function<void(long number, std::string_view text,
                                             std::size_t length)>& each);

// Name findings for a quiz file: a name the browser never lists (hidden, or
// not .VLX), or one it lists under an alias. For an existing file the alias
// is the one the file layer gives it; for a file yet to be written, the
// name is only judged by its form.
std::vector<Finding> CheckQuizName(std::string_view hostPath);

// Bytes shown inside a message: printable ASCII as it is, anything else as
// \xNN, at most `limit` characters of the source.
std::string Printable(std::string_view bytes, std::size_t limit = 24);

}  // namespace quiztool
