// Adding and deleting pairs of the loaded quiz file, each change made under
// the file's lock from the file as it stands.
#include "storage/quiz_edit.h"

#include <climits>
#include <cstring>
#include <string>

#include "storage/records.h"

namespace {
constexpr std::size_t kLineCapacity = kQuizLineLength;  // as Text255 keeps it
// A UTF-8 line is copied whole (up to the reading rules' room): its
// characters are counted when it is read, never cut as bytes.
std::size_t LineCapacity(QuizEncoding encoding) {
  return encoding == QuizEncoding::kUtf8 ? kRawUtf8LineBytes : kLineCapacity;
}

const std::string& QuizPath() { return QuizFileCursor.quizFile.name; }

// The new quiz file, written beside the old one; before it is put in place
// the temporary file gets a copy of it (dos::CloseSharing), a file of its
// own.
struct TwoFiles {
  dos::TextFile quiz;
  std::string temporaryPath;
  int failure = dos::kOk;
  QuizEncoding encoding = QuizEncoding::kCp437;  // the quiz's, as its first line gave it

  int Open(const std::string& quizPath) {
    temporaryPath = std::string(QuizDirectoryFile("tempfile.tmp").view());
    dos::Assign(quiz, quizPath);
    Note(dos::Create(quiz));
    return failure;
  }
  void Note(int result) {
    if (failure == dos::kOk) failure = result;
  }
  void Line(std::string_view text) {
    if (failure == dos::kOk) Note(WriteTextLine(quiz, text));
  }
  void Description(std::string_view text) {
    if (failure == dos::kOk) Note(WriteDescriptionLine(quiz, encoding, text));
  }
  void Number(long value) {
    if (failure == dos::kOk) Note(WriteNumberLine(quiz, value));
  }
  void Bytes(std::string_view bytes) {
    if (failure == dos::kOk) Note(dos::Write(quiz, bytes));
  }
  // `count` lines of `from` as the reading rules give them, then empty
  // ones for those the text lacks.
  void Lines(dos::TextFile& from, long count) {
    const long copied =
        CopyTextLines(from, count, LineCapacity(encoding), [this](std::string_view b) { Bytes(b); });
    for (long i = copied; i < count; ++i) Line("");
  }
  void Rest(dos::TextFile& from) {
    if (failure == dos::kOk) Note(CopyRestOfFile(from, quiz));
  }
  // The temporary file gets its content first, then the quiz file; when
  // either fails the quiz file keeps its old content. A file that failed
  // is thrown away, never put in place. A tempfile.tmp this user may not
  // replace at all (another user's, in a directory with the sticky bit)
  // is left as it is: a scratch file that nothing reads keeps no change
  // from the quiz.
  int Close() {
    const bool share = dos::MayReplace(temporaryPath) == dos::kOk;
    if (failure == dos::kOk)
      Note(share ? dos::CloseSharing(quiz, temporaryPath) : dos::Close(quiz));
    dos::Assign(quiz, "");
    return failure;
  }
};

// A forward cursor over the lines of the quiz file; `next` is the number
// of the line it reads next.
struct LineCursor {
  dos::TextFile file;
  long next = 1;

  int Open(const std::string& path) {
    dos::Assign(file, path);
    next = 1;
    return dos::OpenForReading(file);
  }
  void To(long line) {
    for (; next < line; ++next) SkipLine(file);
  }
  void ToEndOfText() {
    while (!AtEndOfText(file)) {
      SkipLine(file);
      ++next;
    }
  }
};

// Lines first..last; the lines past `linesThere` are written empty and not
// read.
void CopyLines(LineCursor& from, long first, long last, long linesThere, TwoFiles& out) {
  if (last < first) return;
  const long readable = (last < linesThere ? last : linesThere) - first + 1;
  if (readable > 0) {
    from.To(first);
    out.Lines(from.file, readable);
    from.next += readable;
  }
  for (long i = readable > 0 ? readable : 0; i < last - first + 1; ++i) out.Line("");
}

// The lock on the quiz file and then the one on the temporary file, always
// in that order, so two programs never wait for each other.
int LockQuizAndTemporary(dos::FileLock& quiz, dos::FileLock& temporary) {
  int rc = dos::LockFile(QuizPath(), quiz);
  if (rc == dos::kOk) rc = dos::LockFile(QuizDirectoryFile("tempfile.tmp"), temporary);
  return rc;
}
}  // namespace

namespace {
// The lines before the first pair: the description, then the count's line
// and any blank lines the number rule passes over before it (a count on
// line 3 after an empty line 2 is a count all the same). Without a number
// the count is 0 and the pairs are taken to start on line 3. 0,
// OpenForReading's code or 100.
int HeadLines(std::string_view path, long& lines) {
  dos::TextFile file;
  dos::Assign(file, path);
  lines = 2;
  if (const int rc = dos::OpenForReading(file)) return rc;
  SkipLine(file);
  long lineEnds = 0;
  int b;
  while ((b = dos::PeekByte(file)) >= 0 && b != 26 && b <= 32) {
    if (b == 13) ++lineEnds;
    dos::ReadByte(file);
  }
  // Text that is no number is no count line: it stays a line of the quiz.
  bool number = false;
  if (b > 32) ReadNumber(file, number);
  if (number) lines += lineEnds;
  return file.readFailed ? dos::kDiskReadError : dos::kOk;
}
}  // namespace

int ReadQuizCount(std::string_view path, std::int16_t& count) {
  dos::TextFile file;
  dos::Assign(file, path);
  count = 0;
  const int rc = dos::OpenForReading(file);
  if (rc != dos::kOk) return rc;
  SkipLine(file);
  count = ReadNumber16(file);
  return file.readFailed ? dos::kDiskReadError : dos::kOk;
}

// ------------------------------------------------------------ adding --
namespace {
// The locks of one step of adding, let go of at its end; their lock files
// stay open for the next pair.
struct StepLocks {
  AddedPairs& added;
  ~StepLocks() {
    dos::Release(added.temporaryLock);
    dos::Release(added.quizLock);
  }
};

// Both locks and their lock files, gone at the end of the step that ends a
// run of adding.
struct LastStepLocks {
  AddedPairs& added;
  ~LastStepLocks() {
    dos::Unlock(added.temporaryLock);
    dos::Unlock(added.quizLock);
  }
};
}  // namespace

int AddQuizPair(AddedPairs& added, std::string_view question, std::string_view answer) {
  CloseQuizFile();
  StepLocks step{added};
  if (int rc = dos::LockFile(QuizPath(), added.quizLock)) return rc;

  // The quiz as the lock found it: its path is read once a pair.
  dos::FileStamp now;
  if (int rc = dos::StampOf(added.quizLock, now)) return rc;
  // tempfile.tmp left as a second name of the quiz by an older program:
  // pairs then go in place into both, tempfile.tmp being a scratch file
  // that nothing reads before the count rewrite gives it its content
  // again. Its lock is held for that.
  std::uint64_t names = 1;
  if (now.links == 2) {
    dos::FileStamp temporary;
    if (dos::LockFile(QuizDirectoryFile("tempfile.tmp"), added.temporaryLock) == dos::kOk &&
        dos::StampOf(added.temporaryLock, temporary) == dos::kOk && temporary.inode == now.inode &&
        temporary.device == now.device)
      names = 2;
  }
  // A quiz this user may add to in place but not replace (another user's,
  // in a directory with the sticky bit) would keep its pairs uncounted:
  // the count rewrite replaces it. Nothing goes in then.
  if (added.pairs == 0) {
    if (int rc = dos::MayReplace(QuizPath())) return rc;
  }
  QuizFileShape shape;
  if (added.pairs == 0 || added.shared || !(now == added.stamp)) {
    if (int rc = MeasureQuizFile(shape)) return rc;
    if (added.pairs == 0) {
      added.before = shape;
      if (int rc = ReadQuizCount(QuizPath(), added.beforeCount)) return rc;
    } else {
      added.shared = true;
    }
  } else {
    // The file as this program left it: the text ends after its last pair.
    shape.textBytes = added.before.textBytes + added.insertedBytes;
    shape.fileBytes = added.FileBytesNow();
  }

  std::string bytes;
  bytes.reserve(question.size() + answer.size() + 6);
  if (shape.lineOpen) bytes += "\r\n";
  bytes.append(question).append("\r\n").append(answer).append("\r\n");

  // In place when the pair goes at the very end of the text, in a file of
  // one name or of the quiz's and tempfile.tmp's; a file of other names is
  // replaced instead, which gives the quiz its own file again.
  int failure;
  if (shape.textBytes == shape.fileBytes && now.links == names) {
    failure = dos::AppendInPlace(added.quizLock, bytes, added.stamp, names);
    // A user who may write the directory but not the file itself (another
    // user's quiz in a class directory) replaces it as a whole instead; a
    // read-only file is refused there too.
    if (failure == dos::kAccessDenied) {
      failure = SpliceQuizFile(shape.textBytes, 0, bytes, shape.fileBytes);
      if (failure == dos::kOk) dos::StampOf(added.quizLock, added.stamp);
    }
  } else {
    failure = SpliceQuizFile(shape.textBytes, 0, bytes, shape.fileBytes);
    if (failure == dos::kOk) dos::StampOf(added.quizLock, added.stamp);
  }
  if (failure != dos::kOk) return failure;
  ++added.pairs;
  added.typed.emplace_back(question, answer);
  if (!added.shared) added.insertedBytes += static_cast<long>(bytes.size());
  return dos::kOk;
}

namespace {
// How many of the added pairs the quiz still holds after its `head` lines,
// anywhere and either way round (a command may have shuffled or reversed
// them): each two lines in a row that are one of them count once. 0 or the
// read's code.
int AddedPairsFound(const AddedPairs& added, long head, long& found) {
  found = 0;
  std::vector<std::pair<std::string, std::string>> left = added.typed;
  LineCursor cursor;
  if (int rc = cursor.Open(QuizPath())) return rc;
  cursor.To(head + 1);
  Text255 line;
  std::string previous;
  bool havePrevious = false;
  while (!left.empty() && !AtEndOfText(cursor.file)) {
    ReadTextLine(cursor.file, line);
    const std::string_view text = line.view();
    bool matched = false;
    if (havePrevious) {
      for (auto it = left.begin(); it != left.end(); ++it) {
        if ((it->first == previous && it->second == text) ||
            (it->second == previous && it->first == text)) {
          left.erase(it);
          ++found;
          matched = true;
          break;
        }
      }
    }
    havePrevious = !matched;
    if (havePrevious) previous.assign(text);
  }
  const bool failed = cursor.file.readFailed;
  dos::Close(cursor.file);
  return failed ? dos::kDiskReadError : dos::kOk;
}
}  // namespace

int RewriteQuizCount(AddedPairs& added, std::int16_t& newCount) {
  added.missing = 0;
  CloseQuizFile();
  LastStepLocks step{added};
  if (int rc = LockQuizAndTemporary(added.quizLock, added.temporaryLock)) return rc;

  dos::FileStamp now;
  if (int rc = dos::StampOf(added.quizLock, now)) return rc;
  if (!(now == added.stamp)) added.shared = true;

  QuizFileShape shape = added.before;
  std::int16_t found = added.beforeCount;
  if (added.shared) {
    if (int rc = MeasureQuizFile(shape)) return rc;
    if (int rc = ReadQuizCount(QuizPath(), found)) return rc;
  }
  long head = 2;
  if (int rc = HeadLines(QuizPath(), head)) return rc;
  // A count line below zero counts no pair.
  const long oldCount = found < 0 ? 0 : found;
  long total = oldCount + added.pairs;
  // Shared, another program may have counted this program's pairs already
  // (the companion's fix counts every pair there), or replaced the file by
  // one without them (made from its counted pairs): the count never names
  // more pairs than a file holds that held all it counted.
  const long present = shape.lines > 2 ? (shape.lines - 2) / 2 : 0;
  if (added.shared && oldCount <= present && total > present) total = present;
  if (added.shared) {
    long found = 0;
    if (int rc = AddedPairsFound(added, head, found)) return rc;
    added.missing = static_cast<int>(added.pairs - found);
  }
  newCount = static_cast<std::int16_t>(total > kMostQuestions ? kMostQuestions : total);

  const long linesBefore = shape.lines;
  const long counted = head + 2 * oldCount;
  // Alone, the added pairs are the last lines of the text; shared, they
  // stay where they are, among the lines already there.
  const long addedLines = added.shared ? 0 : 2L * added.pairs;
  const long padTo = added.shared ? head + 2L * newCount : counted;

  TwoFiles out;
  LineCursor first, second;
  if (int rc = first.Open(QuizPath())) return rc;
  if (out.Open(QuizPath()) != dos::kOk) return out.Close();

  QuizSession.description.Clear();
  if (linesBefore >= 1) {
    out.encoding = QuizSession.encoding = ReadQuizDescription(first.file, QuizSession.description);
    ++first.next;
  }
  out.Description(QuizSession.description);
  out.Number(newCount);
  if (added.shared) {
    CopyLines(first, head + 1, padTo > linesBefore ? padTo : linesBefore, linesBefore, out);
    first.ToEndOfText();
    out.Rest(first.file);
  } else if (counted >= linesBefore) {
    // The usual case: the added pairs follow the counted ones at once.
    CopyLines(first, head + 1, counted, linesBefore, out);
    CopyLines(first, linesBefore + 1, linesBefore + addedLines, linesBefore + addedLines, out);
    first.ToEndOfText();
    out.Rest(first.file);
  } else {
    // Lines beyond the old count stood before the added pairs: those are
    // read with a second cursor, and the lines between go after them.
    out.Note(second.Open(QuizPath()));
    CopyLines(first, head + 1, counted, linesBefore, out);
    CopyLines(second, linesBefore + 1, linesBefore + addedLines, linesBefore + addedLines, out);
    CopyLines(first, counted + 1, linesBefore, linesBefore, out);
    second.ToEndOfText();
    out.Rest(second.file);
  }
  // A failed read is no end of the file: nothing is replaced.
  if (first.file.readFailed || second.file.readFailed) out.Note(dos::kDiskReadError);
  dos::Close(first.file);
  dos::Close(second.file);
  const int rc = out.Close();
  QuizFileCursor.quizFileClosed = 1;
  if (rc == dos::kOk) dos::StampOf(added.quizLock, added.stamp);
  return rc;
}

int TakeBackAddedPairs(AddedPairs& added) {
  if (added.shared) return kQuizChanged;
  CloseQuizFile();
  LastStepLocks step{added};
  if (int rc = dos::LockFile(QuizPath(), added.quizLock)) return rc;
  dos::FileStamp now;
  if (dos::StampOf(added.quizLock, now) != dos::kOk || !(now == added.stamp)) return kQuizChanged;
  return SpliceQuizFile(added.before.textBytes, added.insertedBytes, "", added.FileBytesNow());
}

// ---------------------------------------------------------- deleting --
int DeleteQuizPair(std::int16_t c, std::string_view shownQuestion, std::string_view shownAnswer,
                   std::int16_t& newCount) {
  CloseQuizFile();
  dos::FileLock quizLock, temporaryLock;
  if (int rc = LockQuizAndTemporary(quizLock, temporaryLock)) return rc;
  std::int16_t found = 0;
  if (int rc = ReadQuizCount(QuizPath(), found)) return rc;
  if (c < 1 || c > found) return kQuizChanged;
  newCount = static_cast<std::int16_t>(found - 1);

  dos::TextFile old;
  dos::Assign(old, QuizPath());
  if (int rc = dos::OpenForReading(old)) return rc;
  TwoFiles out;
  if (out.Open(QuizPath()) != dos::kOk) return out.Close();

  BoundedText<kQuizLineBytes> question, answer;
  // The pair is looked for where the viewer found it: the count is read by
  // the number rule, which passes over blank lines before it.
  out.encoding = QuizSession.encoding = ReadQuizDescription(old, QuizSession.description);
  ReadNumber16(old);
  out.Description(QuizSession.description);
  out.Number(newCount);
  out.Lines(old, 2L * (c - 1));
  ReadQuizLine(old, out.encoding, question);
  ReadQuizLine(old, out.encoding, answer);
  // A failed read is no end of the file, and no change by another program.
  if (old.readFailed) out.Note(dos::kDiskReadError);
  if (out.failure == dos::kOk && (question.view() != shownQuestion || answer.view() != shownAnswer))
    out.Note(kQuizChanged);
  // The pairs after it (empty ones for those the file lacks), the lines the
  // count did not cover, then what follows the readable text: nothing of
  // the file but the deleted pair goes.
  out.Lines(old, 2L * (newCount - c + 1));
  CopyTextLines(old, LONG_MAX, LineCapacity(out.encoding), [&out](std::string_view b) { out.Bytes(b); });
  out.Rest(old);
  if (old.readFailed) out.Note(dos::kDiskReadError);
  dos::Close(old);
  return out.Close();
}
