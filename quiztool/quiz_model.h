// A quiz as the companion handles it: a description and question/answer
// pairs in code page 437, read from a host path by the quiz program's own
// reading rules and written the way the program writes it. Both directions
// stream: one pair at a time is in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>
#include <string_view>

#include "platform/files/dos_files.h"
#include "quiztool/diagnostics.h"
#include "storage/quiz_format.h"

namespace quiztool {

// The quiz file's limits, by their names in the companion.
constexpr std::size_t kMaxDescription = kDescriptionLength;
constexpr std::size_t kMaxText = kQuizLineLength;
constexpr long kMaxPairs = kMostQuestions;
// A longer line is no text a person wrote (/dev/zero, a file without line
// ends): reading stops there, and memory stays small whatever the input.
constexpr std::size_t kMaxLineBytes = 1 << 20;

struct QuizPair {
  std::string question;  // code page 437, or UTF-8 in a UTF-8 quiz
  std::string answer;
};

// Reads a quiz file as play does: the description as the program holds it
// (its first 40 characters), the count by the number rule (16 bits), then
// `count` pairs of lines, each cut at 255 characters; pairs missing from
// the file read as empty text, as they do in play. A quiz of either
// encoding: the texts are as it holds them (code page 437 bytes, or UTF-8
// in NFC after the mark).
class QuizReader {
 public:
  // 0, or the file layer's code (2 no such file, 5 permission denied...).
  int Open(std::string_view hostPath);
  const std::string& description() const { return description_; }
  QuizEncoding encoding() const { return encoding_; }
  bool utf8() const { return encoding_ == QuizEncoding::kUtf8; }
  std::int16_t count() const { return count_; }
  // The next of the `count` pairs; false once they are all read.
  bool Next(QuizPair& pair);
  // Whether a read failed (what follows it read as empty text, as in play,
  // but a command must not pass that off as the quiz).
  bool failed() const { return failed_ || file_.readFailed; }
  // Keeps the file open past the last counted pair, for
  // QuizWriter::AddUncounted.
  void KeepUncounted() { keepUncounted_ = true; }

 private:
  friend class QuizWriter;  // AddRest copies the pairs left straight from the file
  dos::TextFile file_;
  std::string description_;
  std::int16_t count_ = 0;
  std::int16_t read_ = 0;
  bool failed_ = false;
  QuizEncoding encoding_ = QuizEncoding::kCp437;
  bool keepUncounted_ = false;
};

// Writes a quiz file in the program's format: the description line, the
// count, then a question line and an answer line per pair, every line
// ending in CR LF. The file is written beside its target and appears whole
// at Commit, or not at all: a writer that is abandoned, destroyed or fails
// leaves whatever was at the path before.
class QuizWriter {
 public:
  // The encoding of the quiz written (before Begin): code page 437, unless
  // set to UTF-8, when the mark goes first and every text is UTF-8.
  void SetEncoding(QuizEncoding encoding) { encoding_ = encoding; }
  QuizEncoding encoding() const { return encoding_; }
  // Takes the target's lock now, before the command reads what the new
  // file is made from (a quiz replaced by one made from itself): nothing
  // replaces the target from here to Commit. Begin takes it otherwise.
  // 0, or the lock's code (32: another program holds it).
  int Lock(std::string_view hostPath);
  // Begins the quiz file with its head. Unless `replaceExisting`, an
  // existing file is never replaced (80). 0 or the file layer's code.
  int Begin(std::string_view hostPath, bool replaceExisting, std::string_view description,
            long count);
  // Begins a quiz file whose description and count are known only at the
  // end: the pairs wait in a scratch file beside the target, and
  // Commit(description) takes the lock and puts the head, with the number
  // of pairs added, before them.
  int BeginWithoutHead(std::string_view hostPath, bool replaceExisting);
  // Appends a pair; failures are kept for Commit.
  void Add(std::string_view question, std::string_view answer);
  // Appends the pairs `reader` has not given yet, as its Next would give
  // them; runs of lines the reading changes nothing in are copied whole. A
  // code page 437 quiz's pairs become UTF-8 in a UTF-8 writer.
  void AddRest(QuizReader& reader);
  // Whether `reader` reads the very file this writer replaces (a quiz
  // written over itself, `-o` naming the input), which the lock taken
  // first keeps as it is meanwhile.
  bool Replaces(const QuizReader& reader) const;
  // Appends what `reader`'s file holds after its counted pairs, byte for
  // byte and uncounted: pairs another program was adding when the quiz
  // was rewritten, which its count rewrite counts in later, and whatever
  // follows the readable text. `reader` must keep them (KeepUncounted).
  void AddUncounted(QuizReader& reader);
  long pairs() const { return pairs_; }
  // Puts the file in place: 0, or the first failure's code (then nothing
  // was written).
  int Commit();
  int Commit(std::string_view description);
  void Abandon();
  // Where the path "-" writes: the quiz is kept in a scratch file and goes
  // to `out` whole at Commit, so that a failure on the way writes nothing
  // there either. Without it, "-" is standard output's descriptor.
  void StandardOutput(std::ostream& out) { out_ = &out; }

 private:
  // The target's lock and the new content beside it.
  dos::LockedWrite write_;
  dos::TextFile spool_;  // BeginWithoutHead: the pairs so far
  bool spooling_ = false;
  std::string path_;
  bool replace_ = false;
  long pairs_ = 0;
  int error_ = 0;
  std::ostream* out_ = nullptr;
  bool toStream_ = false;     // the target is "-"
  bool headWritten_ = false;  // Begin put the head into the scratch file
  int Stream(std::string_view description, bool headWritten);
  QuizEncoding encoding_ = QuizEncoding::kCp437;
};

// Whether a command's output names standard output.
inline bool IsStandardOutput(std::string_view hostPath) { return hostPath == "-"; }

// A text of a quiz of `from`'s encoding as one of `to`'s holds it: code page
// 437 becomes UTF-8; the other way only when every character has a form
// there (false otherwise, and `out` means nothing).
bool TextInEncoding(std::string_view text, QuizEncoding from, QuizEncoding to, std::string& out);
// A description cut to the 40 characters a quiz holds.
std::string DescriptionCut(std::string_view description, QuizEncoding encoding);

// Whether a command may write `hostPath`: not a directory, and not an
// existing file unless `replaceExisting`; what stands in the way is
// reported. (The write itself checks again when it puts the file there.)
bool MayWrite(std::string_view hostPath, bool replaceExisting, Diagnostics& diagnostics);

// A usage error (CLI::ValidationError, exit 2) when `output` is one of
// `inputs`: the same file by device and inode, so a second name or a link
// is caught too. A command whose output is not its input reshaped (review,
// missed, import, export) never writes over a file it reads, --force or
// not: the input would be lost.
void RefuseOwnInput(const std::string& output, const std::vector<std::string>& inputs);

// "cannot read it: ..." for a file that would not open with `code`; a
// directory is called one.
std::string CannotRead(std::string_view hostPath, int code);

// A warning when the program will not list the quiz file just written
// under its own name: a name not ending in .VLX, or a hidden one (a
// leading dot), is not listed at all, and a name that is not 8.3 is listed
// by its alias (which the warning gives).
void WarnAboutListing(std::string_view hostPath, Diagnostics& diagnostics);

// The last component of a host path ("words/FRENCH03.VLX" gives
// "FRENCH03.VLX") and that name without its extension ("FRENCH03").
std::string_view FileNameOf(std::string_view hostPath);
std::string_view BaseNameOf(std::string_view hostPath);
// The extension in lower case without its dot ("tsv"), "" when none.
std::string ExtensionOf(std::string_view hostPath);

// Pairs play cannot use whole: an answer longer than a typed line holds
// (never judged right), a question too long for its window (only its end
// shows). Import and check give the same messages: one per pair, and one
// count at the end. `advice` follows each pair's message ("" for none).
struct LongPairs {
  long answers = 0, questions = 0;

  // Counts the pair and gives its messages (none, one or two).
  // Lengths in characters (code page 437 bytes).
  std::vector<std::string> Judge(std::size_t question, std::size_t answer, std::string_view advice);
  bool any() const { return answers || questions; }
  std::string Summary() const;  // "" when there were none
};


}  // namespace quiztool
