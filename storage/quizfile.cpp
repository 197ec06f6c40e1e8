// The quiz file: reading rules, format, cursor and replacement.
#include "storage/quizfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "storage/records.h"

QuizFileCursorRecord QuizFileCursor;

// ------------------------------------------------------------ file names --
void PathText::Append(std::string_view text) {
  for (char c : text)
    if (length < sizeof chars) chars[length++] = c;
}

PathText QuizDirectoryFile(std::string_view name) {
  PathText path;
  path.Append(QuizOptions.quizDirectory);
  path.Append("\\");
  path.Append(name);
  return path;
}

PathText QuizFilePath() {
  PathText path = QuizDirectoryFile(QuizSession.quizName);
  path.Append(".VLX");
  return path;
}

// --------------------------------------------------------- reading rules --
namespace {
constexpr int kCtrlZ = 26;
constexpr int kCr = 13;
constexpr int kLf = 10;

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// The line is taken from the file's buffer a run at a time: play reads a
// big quiz file line after line, and a call per byte costs several times
// the reading itself. PeekByte only refills the buffer.
void ReadTextLine(dos::TextFile& file, char* text, std::uint8_t& length, std::size_t capacity) {
  length = 0;
  for (;;) {
    if (dos::PeekByte(file) < 0) return;
    const unsigned char* start = file.buffer + file.bufferPosition;
    const unsigned char* end = file.buffer + file.bufferLength;
    const auto* cr = static_cast<const unsigned char*>(
        std::memchr(start, kCr, static_cast<std::size_t>(end - start)));
    const unsigned char* lineEnd = cr ? cr : end;
    const auto* ctrlZ = static_cast<const unsigned char*>(
        std::memchr(start, kCtrlZ, static_cast<std::size_t>(lineEnd - start)));
    const unsigned char* stop = ctrlZ ? ctrlZ : lineEnd;

    const std::size_t run = static_cast<std::size_t>(stop - start);
    const std::size_t room = capacity - length;
    const std::size_t kept = run < room ? run : room;
    if (kept) std::memcpy(text + length, start, kept);
    length = static_cast<std::uint8_t>(length + kept);
    file.bufferPosition += run;

    if (stop == end) continue;         // the line goes on in the next buffer
    if (*stop == kCtrlZ) return;       // the end of the text stays where it is
    ++file.bufferPosition;             // the CR
    if (dos::PeekByte(file) == kLf) dos::ReadByte(file);
    return;
  }
}

void SkipLine(dos::TextFile& file) {
  std::uint8_t length;
  ReadTextLine(file, nullptr, length, 0);
}

std::int32_t ReadNumber(dos::TextFile& file) {
  int b;
  while ((b = dos::PeekByte(file)) >= 0 && b != kCtrlZ && b <= 32) dos::ReadByte(file);

  // The run of bytes above 32, checked as it is read:
  // [+|-] digits, or [+|-] $ hexdigits.
  bool negative = false, hex = false, valid = true;
  int digits = 0;
  std::uint64_t magnitude = 0;
  bool first = true;
  while ((b = dos::PeekByte(file)) > 32) {
    dos::ReadByte(file);
    if (first && (b == '+' || b == '-')) {
      negative = b == '-';
    } else if (digits == 0 && !hex && b == '$') {
      hex = true;
    } else {
      int d = hex ? HexDigit(b) : (b >= '0' && b <= '9' ? b - '0' : -1);
      if (d < 0) valid = false;
      else if (magnitude <= 0xFFFFFFFFu) magnitude = magnitude * (hex ? 16 : 10) + d;
      ++digits;
    }
    first = false;
  }
  SkipLine(file);

  if (!valid || digits == 0) return 0;
  if (hex) {
    if (magnitude > 0xFFFFFFFFu) return 0;
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return 0;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

std::int16_t ReadNumber16(dos::TextFile& file) {
  return static_cast<std::int16_t>(ReadNumber(file));
}

std::uint8_t ReadNumber8(dos::TextFile& file) {
  return static_cast<std::uint8_t>(ReadNumber(file));
}

// ----------------------------------------------------------------- writing --
int WriteTextLine(dos::TextFile& file, std::string_view text) {
  const int result = dos::Write(file, text);
  const int lineEnd = dos::Write(file, "\r\n");
  return result != dos::kOk ? result : lineEnd;
}

int WriteNumberLine(dos::TextFile& file, long value) {
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%ld\r\n", value);
  return dos::Write(file, std::string_view(digits, static_cast<std::size_t>(n)));
}

// ------------------------------------------------------------ LoadQuizFile --
bool LoadQuizFile() {
  CloseQuizFile();
  const PathText path = QuizFilePath();
  dos::TextFile& file = QuizFileCursor.quizFile;
  dos::Assign(file, path);

  dos::SearchRec found;
  if (dos::FindFirst(path, 0, found) != dos::kOk) return false;  // normal files only

  dos::OpenForReading(file);  // a failure reads as an empty file
  ReadTextLine(file, QuizSession.description);
  QuizSession.questionCount = ReadNumber16(file);
  ReadTextLine(file, QuizSession.questionText);
  ReadTextLine(file, QuizSession.answerText);
  dos::Close(file);
  return true;
}

// ----------------------------------------------------------- FetchQuestion --
void FetchQuestion(std::int16_t n) {
  QuizFileCursorRecord& cursor = QuizFileCursor;
  dos::TextFile& file = cursor.quizFile;

  if (n <= cursor.lastReadQuestion || cursor.quizFileClosed == 1 ||
      cursor.lastReadQuestion == QuizSession.questionCount) {
    dos::OpenForReading(file);  // closes an open file first
    ReadTextLine(file, QuizSession.description);
    QuizSession.questionCount = ReadNumber16(file);
    cursor.quizFileClosed = 0;
    cursor.lastReadQuestion = 0;
  }

  for (int pairs = n - 1 - cursor.lastReadQuestion; pairs > 0; --pairs) {
    SkipLine(file);
    SkipLine(file);
  }
  ReadTextLine(file, QuizSession.questionText);
  ReadTextLine(file, QuizSession.answerText);

  cursor.quizFileClosed = 0;
  if (n <= cursor.lastReadQuestion) {
    dos::Close(file);
    cursor.quizFileClosed = 1;
  }
  cursor.lastReadQuestion = n;
}

// --------------------------------------------------------- ReplaceQuizFile --
// The copy goes to the file the cursor is bound to, the quiz file that was
// read, and is done in-process: no command line is formed, so no quiz name
// or directory can change what is done, and the name is never cut short or
// stripped of its blanks. The copy replaces the quiz file in one step.
int ReplaceQuizFile() {
  dos::TextFile& file = QuizFileCursor.quizFile;
  dos::Close(file);
  QuizFileCursor.quizFileClosed = 1;
  const PathText temporary = QuizDirectoryFile("tempfile.tmp");
  if (file.name.empty()) return dos::CopyFile(temporary, QuizFilePath());
  return dos::CopyFile(temporary, file.name);
}

// ----------------------------------------------------------- CloseQuizFile --
void CloseQuizFile() {
  dos::Close(QuizFileCursor.quizFile);
  QuizFileCursor.quizFileClosed = 1;
}

// ------------------------------------------------------ adding, deleting --
bool AtEndOfText(dos::TextFile& file) {
  const int b = dos::PeekByte(file);
  return b < 0 || b == kCtrlZ;
}

int MeasureQuizFile(QuizFileShape& shape) {
  CloseQuizFile();
  dos::TextFile& file = QuizFileCursor.quizFile;
  shape = QuizFileShape{};
  const int opened = dos::OpenForReading(file);
  if (opened != dos::kOk) return opened;
  int b, last = -1, beforeLast = -1;
  bool inText = true;
  for (; (b = dos::ReadByte(file)) >= 0; ++shape.fileBytes) {
    if (b == kCtrlZ) inText = false;
    if (!inText) continue;
    ++shape.textBytes;
    beforeLast = last;
    last = b;
  }
  // A line ends at its CR; the LF after it belongs to that line end.
  shape.lineOpen = last >= 0 && last != kCr && !(last == kLf && beforeLast == kCr);

  dos::OpenForReading(file);
  while (!AtEndOfText(file)) {
    SkipLine(file);
    ++shape.lines;
  }
  CloseQuizFile();
  return dos::kOk;
}

namespace {
// Bytes for a file being written, passed on in chunks; the first failure
// is kept and stops the writing.
struct ChunkWriter {
  explicit ChunkWriter(dos::TextFile& file) : to(file) {}
  dos::TextFile& to;
  int failure = dos::kOk;
  char chunk[512] = {};
  std::size_t held = 0;

  void Put(int b) {
    chunk[held++] = static_cast<char>(b);
    if (held == sizeof chunk) Flush();
  }
  void Put(std::string_view bytes) {
    Flush();
    if (failure == dos::kOk) failure = dos::Write(to, bytes);
  }
  void Flush() {
    if (held > 0 && failure == dos::kOk) failure = dos::Write(to, std::string_view(chunk, held));
    held = 0;
  }
};
}  // namespace

int SpliceQuizFile(long at, long drop, std::string_view insert, long fileBytes) {
  CloseQuizFile();
  dos::TextFile& quizFile = QuizFileCursor.quizFile;
  const std::string name = quizFile.name;
  dos::TextFile old;
  dos::Assign(old, name);
  int failure = dos::OpenForReading(old);
  if (failure == dos::kOk) failure = dos::Create(quizFile);
  if (failure != dos::kOk) {
    dos::Close(old);
    return failure;
  }

  ChunkWriter out(quizFile);
  long read = 0;
  int b;
  for (; read < at && (b = dos::ReadByte(old)) >= 0; ++read) out.Put(b);
  out.Put(insert);
  for (long dropped = 0; dropped < drop && dos::ReadByte(old) >= 0; ++dropped) ++read;
  for (; (b = dos::ReadByte(old)) >= 0; ++read) out.Put(b);
  out.Flush();
  dos::Close(old);

  if (out.failure == dos::kOk && read != fileBytes) out.failure = dos::kDiskReadError;
  if (out.failure != dos::kOk) {
    dos::Assign(quizFile, name);  // throws the new content away: the old file stays
    return out.failure;
  }
  failure = dos::Close(quizFile);
  QuizFileCursor.quizFileClosed = 1;
  return failure;
}

int CopyRestOfFile(dos::TextFile& from, dos::TextFile& to) {
  ChunkWriter out(to);
  for (int b; (b = dos::ReadByte(from)) >= 0;) out.Put(b);
  out.Flush();
  return out.failure;
}
