// Reading and writing quiz files for the companion.
#include "quiztool/quiz_model.h"

#include <cstdlib>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/files/host_files.h"
#include "platform/text_convert.h"
#include "platform/unicode_text.h"
#include "quiztool/terminal_text.h"
#include "quiztool/quiz_scan.h"
#include "storage/quiz_convert.h"
#include "storage/quizfile.h"
#include "toolkit/bounded_text.h"

namespace quiztool {

// ------------------------------------------------------------ QuizReader --
int QuizReader::Open(std::string_view hostPath) {
  const int rc = dos::OpenHostFileForReading(file_, hostPath, true);
  // The state is reset even when the open failed, so that a reader used again holds no pairs of
  // the file before it and Next returns false at once.
  description_.clear();
  count_ = read_ = 0;
  failed_ = false;
  if (rc != dos::kOk) return rc;
  BoundedText<kDescriptionBytes> description;
  // The order is the file's: description, count, pairs. The description line also settles the
  // encoding that every later line is read by.
  encoding_ = ReadQuizDescription(file_, description);
  description_.assign(description.chars, description.length);
  count_ = ReadNumber16(file_);
  return dos::kOk;
}

// Reads the question line, then the answer line, up to the number of pairs the head gives,
// whatever else follows in the file.
bool QuizReader::Next(QuizPair& pair) {
  if (read_ >= count_) return false;
  ++read_;
  BoundedText<kQuizLineBytes> text;
  ReadQuizLine(file_, encoding_, text);
  pair.question.assign(text.chars, text.length);
  ReadQuizLine(file_, encoding_, text);
  pair.answer.assign(text.chars, text.length);
  // The last counted pair closes the file, and the failure flag is saved before that. With a count
  // of 3 this happens in the third call, and the fourth returns false. When uncounted pairs are to
  // be kept, the file stays open for AddUncounted.
  if (read_ == count_ && !keepUncounted_) {
    failed_ = file_.readFailed;
    dos::Close(file_);
  }
  return true;
}

// ------------------------------------------------------------ QuizWriter --
namespace {
// The description is cut to the limit of the encoding first; the count line is written only if the
// description line went well.
int WriteHead(dos::TextFile& file, QuizEncoding encoding, std::string_view description, long count) {
  const std::string cut = DescriptionCut(description, encoding);
  const int rc = WriteDescriptionLine(file, encoding, cut);
  return rc ? rc : WriteNumberLine(file, count);
}
}  // namespace

// Only the way from UTF-8 to code page 437 can fail: false when the conversion fails or even one
// character has no place there. As out is cleared first, text must not be a view into it.
bool TextInEncoding(std::string_view text, QuizEncoding from, QuizEncoding to, std::string& out) {
  out.clear();
  if (from == to) {
    out.assign(text);
    return true;
  }
  if (to == QuizEncoding::kUtf8) {
    textconv::Cp437ToUtf8(text, out);
    return true;
  }
  std::vector<textconv::Unmappable> problems;
  return textconv::Utf8ToCp437(text, out, problems) && problems.empty();
}

std::string DescriptionCut(std::string_view description, QuizEncoding encoding) {
  // The limit counts characters. In code page 437 each is one byte, but in UTF-8 an e with an
  // acute accent takes two, so a cut by bytes could keep fewer characters or split one.
  if (encoding == QuizEncoding::kUtf8)
    return std::string(description.substr(0, unicode::PrefixBytes(description, kMaxDescription)));
  return std::string(description.substr(0, kMaxDescription));
}

namespace {
// A scratch file for what goes to standard output, where temporary files
// go.
int CreateOutputScratch(dos::TextFile& file) {
  // TMPDIR counts only as an absolute path; unset, empty or relative, it gives way to /tmp.
  const char* tmp = std::getenv("TMPDIR");
  return dos::CreateScratchFile(file, std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/veltrix-quiz");
}
}  // namespace

// Drops whatever was being written, then takes the lock alone. A Begin with the same path
// afterwards keeps it, so a caller can hold the target while it still reads.
int QuizWriter::Lock(std::string_view hostPath) {
  Abandon();
  if (IsStandardOutput(hostPath) && out_) return error_ = dos::kOk;  // no file to lock
  error_ = dos::LockHostForWriting(write_, hostPath);
  return error_;
}

// For a caller that knows the number of pairs beforehand, since the count is written ahead of
// them. When it is not known, BeginWithoutHead and Commit with a description do the same work in
// another order.
int QuizWriter::Begin(std::string_view hostPath, bool replaceExisting,
                      std::string_view description, long count) {
  if (IsStandardOutput(hostPath) && out_) {
    Abandon();
    // Output for the stream is gathered in a scratch file, so a failure halfway leaves nothing
    // half printed. These flags must follow Abandon, which clears them.
    toStream_ = spooling_ = true;
    error_ = CreateOutputScratch(spool_);
    if (error_ == dos::kOk) error_ = WriteHead(spool_, encoding_, description, count);
    headWritten_ = true;
    return error_;
  }
  // A lock held on this very path is kept, not released and taken again, which would let another
  // writer in between. A lock on any other path is given up by Lock.
  const bool locked = write_.lock.held && write_.file.name == hostPath;
  if (!locked) Lock(hostPath);
  error_ = locked ? dos::kOk : error_;
  if (error_ == dos::kOk) error_ = dos::BeginWriting(write_, replaceExisting);
  if (error_ == dos::kOk) error_ = WriteHead(write_.file, encoding_, description, count);
  return error_;
}

// The pairs go to a scratch file because the head needs their number. The target is neither locked
// nor touched until Commit with a description, which is why its path and the replace choice are
// kept here.
int QuizWriter::BeginWithoutHead(std::string_view hostPath, bool replaceExisting) {
  Abandon();
  path_ = std::string(hostPath);
  replace_ = replaceExisting;
  spooling_ = true;
  toStream_ = IsStandardOutput(hostPath) && out_;
  error_ = toStream_ ? CreateOutputScratch(spool_) : dos::CreateScratchFile(spool_, hostPath);
  return error_;
}

// After the first error further pairs are counted but not written, and the error stays until
// Commit returns it. A caller may therefore add in a loop without a test for each pair.
void QuizWriter::Add(std::string_view question, std::string_view answer) {
  ++pairs_;
  if (error_) return;
  dos::TextFile& file = spooling_ ? spool_ : write_.file;
  error_ = WriteTextLine(file, question);
  if (!error_) error_ = WriteTextLine(file, answer);
}

// Takes over the counted pairs not yet read. Between two code page 437 quizzes the lines are
// copied without building pairs; if either side is UTF-8, they go through Next and Add.
void QuizWriter::AddRest(QuizReader& reader) {
  if (reader.read_ >= reader.count_) return;
  if (reader.encoding_ != QuizEncoding::kCp437 || encoding_ != QuizEncoding::kCp437) {
    // Pair by pair, each read by the reading rules (NFC) and converted.
    std::string question, answer;
    for (QuizPair pair; reader.Next(pair);) {
      TextInEncoding(pair.question, reader.encoding_, encoding_, question);
      TextInEncoding(pair.answer, reader.encoding_, encoding_, answer);
      Add(question, answer);
    }
    return;
  }
  // Two lines make a pair: with a count of 10 and 4 read, 6 pairs or 12 lines are left.
  const long pairs = reader.count_ - reader.read_;
  pairs_ += pairs;
  dos::TextFile& file = spooling_ ? spool_ : write_.file;
  const auto write = [&](std::string_view bytes) {
    if (!error_) error_ = dos::Write(file, bytes);
  };
  // Lines past the end of the readable text read as empty ones.
  for (long line = CopyTextLines(reader.file_, 2 * pairs, kMaxText, write); line < 2 * pairs; ++line)
    write("\r\n");
  // The copy went around Next, so the reader is brought to the end by hand: all pairs read, the
  // failure flag saved, the file closed.
  reader.read_ = reader.count_;
  reader.failed_ = reader.file_.readFailed;
  dos::Close(reader.file_);
}

// Compares device and inode, not names, so a quiz reached by a link or another path is still
// recognised. False when no lock is held or either stamp cannot be had.
bool QuizWriter::Replaces(const QuizReader& reader) const {
  dos::FileStamp target, read;
  return write_.lock.held && dos::StampOf(write_.lock, target) == dos::kOk &&
         dos::StampOf(reader.file_, read) == dos::kOk && target.device == read.device &&
         target.inode == read.inode;
}

void QuizWriter::AddUncounted(QuizReader& reader) {
  // A reader whose file is no longer open for input has nothing left to copy.
  if (reader.file_.mode != dos::TextFile::kInput) return;
  // Passes over counted pairs that were not read, so that only what follows them is copied. The
  // lines copied do not raise pairs_, and so stay outside the head's count in the new file too.
  for (long line = 2L * (reader.count_ - reader.read_); line > 0; --line) SkipLine(reader.file_);
  if (reader.read_ < reader.count_) reader.read_ = reader.count_;
  dos::TextFile& file = spooling_ ? spool_ : write_.file;
  // A code page 437 quiz written over itself as UTF-8 (merged with a UTF-8
  // quiz): its uncounted pairs become UTF-8 like its counted ones.
  const int rc = reader.encoding_ == QuizEncoding::kCp437 && encoding_ == QuizEncoding::kUtf8
                     ? CopyRestAsUtf8(reader.file_, file)
                     : CopyRestOfFile(reader.file_, file);
  // An earlier error is kept, as it is the one that explains the failure; the reader is closed
  // either way.
  if (!error_) error_ = rc;
  reader.failed_ = reader.file_.readFailed;
  dos::Close(reader.file_);
}

// Standard output gets the head (unless the scratch file begins with it)
// and the pairs, once all of them were written without a failure.
int QuizWriter::Stream(std::string_view description, bool headWritten) {
  dos::TextFile whole;
  dos::TextFile* from = &spool_;
  // Here the scratch file holds pairs alone. A second one gets the head, now that pairs_ is final,
  // and then the pairs, so a failure of this copying still comes before the first byte of output.
  if (!error_ && !headWritten) {
    error_ = CreateOutputScratch(whole);
    if (!error_) error_ = WriteHead(whole, encoding_, description, pairs_);
    if (!error_) error_ = dos::RewindScratchFile(spool_);
    if (!error_) error_ = dos::CopyScratchFile(spool_, whole);
    from = &whole;
  }
  if (!error_) error_ = dos::RewindScratchFile(*from);
  // Peeking fills the buffer when it is used up; its unread part is then written in one piece.
  // Moving the position to the end makes the next peek load more, without which the same bytes
  // would be written again and again.
  while (!error_ && dos::PeekByte(*from) >= 0) {
    out_->write(reinterpret_cast<const char*>(from->buffer) + from->bufferPosition,
                static_cast<std::streamsize>(from->bufferLength - from->bufferPosition));
    from->bufferPosition = from->bufferLength;
  }
  // A failed read ends the loop just as the end of the file does, so the flag has to tell them
  // apart.
  if (!error_ && from->readFailed) error_ = dos::kDiskReadError;
  if (!error_ && !out_->flush()) error_ = dos::kDiskWriteError;
  dos::Close(whole);
  // Saved first, because Abandon sets error_ back to 0.
  const int rc = error_;
  Abandon();
  return rc;
}

int QuizWriter::Commit() {
  // Comes before the test of spooling_, which is also set for standard output with its head
  // written.
  if (toStream_ && headWritten_) return Stream("", true);
  // Still spooling at this point means the head was never written, so the quiz cannot be finished
  // without a description and is given up.
  if (error_ || spooling_) {
    const int rc = error_ ? error_ : dos::kFileNotOpenForOutput;
    Abandon();
    return rc;
  }
  error_ = dos::FinishWriting(write_);
  return error_;
}

// Ends a writer begun without a head. For one begun with a head the description is ignored, as it
// already stands in the file.
int QuizWriter::Commit(std::string_view description) {
  if (toStream_) return Stream(description, headWritten_);
  if (!spooling_) return Commit();
  if (!error_) error_ = dos::RewindScratchFile(spool_);
  // The lock is taken only now: the list was read meanwhile, not the target.
  if (!error_) error_ = dos::LockHostForWriting(write_, path_);
  // The replace choice is applied here, under the lock, so a target that appeared while the pairs
  // were gathered is judged as it is now.
  if (!error_) error_ = dos::BeginWriting(write_, replace_);
  if (!error_) error_ = WriteHead(write_.file, encoding_, description, pairs_);
  if (!error_) error_ = dos::CopyScratchFile(spool_, write_.file);
  // Cleared so that the plain Commit finishes the file instead of refusing it. If a step above
  // failed, error_ makes that Commit abandon the target.
  spooling_ = false;
  dos::Close(spool_);
  return Commit();
}

// Assigning a fresh binding discards the sibling being written.
void QuizWriter::Abandon() {
  // Leaves the writer ready for another Begin, with no lock, scratch file, count or error carried
  // over.
  dos::AbandonWriting(write_);
  dos::Assign(spool_, "");
  spooling_ = false;
  toStream_ = false;
  headWritten_ = false;
  pairs_ = 0;
  error_ = 0;
}

// An early test, so that a command can refuse before it does its work. Something that is no
// regular file is refused even when replacing is allowed.
bool MayWrite(std::string_view hostPath, bool replaceExisting, Diagnostics& diagnostics) {
  if (IsStandardOutput(hostPath)) return true;
  bool regular = false;
  if (!dos::HostFileExists(hostPath, &regular)) return true;
  if (!regular) {
    diagnostics.Error(hostPath, "not a file one can write a quiz or a list to (a directory?)");
    return false;
  }
  if (replaceExisting) return true;
  diagnostics.Error(hostPath, DescribeFileCode(dos::kFileExists));
  return false;
}

void RefuseOwnInput(const std::string& output, const std::vector<std::string>& inputs) {
  // Compares the files themselves, so an input named by another path is caught too. The exception
  // leaves through CLI11, which reports it as a fault of the command line.
  for (const std::string& input : inputs)
    if (hostfiles::SameFile(output, input))
      throw CLI::ValidationError(
          TerminalSafe(output),
          (output == input ? std::string("it is also an input")
                           : "it is the same file as the input " + TerminalSafe(input)) +
              "; a command never writes over a file it reads (name another output)");
}

std::string CannotRead(std::string_view hostPath, int code) {
  bool regular = false;
  // Access denied is also what a directory can give, so that one code is looked into before it is
  // described.
  if (code == dos::kAccessDenied && dos::HostFileExists(hostPath, &regular) && !regular)
    return "cannot read it: not a file (a directory?)";
  return "cannot read it: " + DescribeFileCode(code);
}

// Only warns: the quiz is written under that name all the same.
void WarnAboutListing(std::string_view hostPath, Diagnostics& diagnostics) {
  if (IsStandardOutput(hostPath)) return;
  // The same rule as check's name findings.
  for (const Finding& finding : CheckQuizName(hostPath))
    diagnostics.Warning(hostPath, finding.message);
}

// ------------------------------------------------------------- file names --
std::string_view FileNameOf(std::string_view hostPath) {
  while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.remove_suffix(1);
  // The result is a view into the caller's text. "/a/b/" gives "b", as the end slash was taken
  // off; "/" alone gives an empty name.
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string_view BaseNameOf(std::string_view hostPath) {
  std::string_view name = FileNameOf(hostPath);
  const std::size_t dot = name.rfind('.');
  // Only the last dot counts, and not one at the start: "a.tar.gz" gives "a.tar", while ".words"
  // stays whole.
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Without the dot and in lower case: "LIST.TXT" gives "txt". A name such as ".txt" or "words."
// gives an empty extension.
std::string ExtensionOf(std::string_view hostPath) {
  std::string_view name = FileNameOf(hostPath);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Also adds to the totals that Summary prints, so it must be called once for each pair. A pair
// with both sides too long gives two messages.
std::vector<std::string> LongPairs::Judge(std::size_t question, std::size_t answer,
                                          std::string_view advice) {
  std::vector<std::string> messages;
  const std::string tail = advice.empty() ? "" : " (" + std::string(advice) + ")";
  if (question > kLongestQuestionShown) {
    ++questions;
    messages.push_back("the question is " + WithThousands(static_cast<long>(question)) +
                       " characters long; play shows " + std::to_string(kLongestQuestionShown) +
                       " at most, and of a longer one only its end" + tail);
  }
  if (answer > kLongestTypedAnswer) {
    ++answers;
    messages.push_back("the answer is " + WithThousands(static_cast<long>(answer)) +
                       " characters long; a typed answer holds at most " +
                       std::to_string(kLongestTypedAnswer) + ", so this one is never judged right" +
                       tail);
  }
  return messages;
}

// Empty when no long pair was met, which lets a caller tell whether there is something to report.
std::string LongPairs::Summary() const {
  std::string parts;
  if (answers)
    parts = WithThousands(answers) + (answers == 1 ? " answer" : " answers") + " longer than " +
            std::to_string(kLongestTypedAnswer) + " characters (never judged right)";
  if (questions)
    parts += (parts.empty() ? "" : " and ") + WithThousands(questions) +
             (questions == 1 ? " question" : " questions") + " longer than " +
             std::to_string(kLongestQuestionShown) + " characters (only the end shows)";
  return parts;
}

}  // namespace quiztool
