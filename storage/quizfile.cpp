// The quiz file: reading rules, format, cursor and replacement.
#include "storage/quizfile.h"

#include <cstdio>
#include <cstring>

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
void WriteTextLine(dos::TextFile& file, std::string_view text) {
  dos::Write(file, text);
  dos::Write(file, "\r\n");
}

void WriteNumberLine(dos::TextFile& file, long value) {
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%ld\r\n", value);
  dos::Write(file, std::string_view(digits, static_cast<std::size_t>(n)));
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
void ReplaceQuizFile() {
  dos::TextFile& file = QuizFileCursor.quizFile;
  dos::Close(file);
  QuizFileCursor.quizFileClosed = 1;
  const PathText temporary = QuizDirectoryFile("tempfile.tmp");
  if (file.name.empty()) {
    dos::CopyFile(temporary, QuizFilePath());
  } else {
    dos::CopyFile(temporary, file.name);
  }
}

// ----------------------------------------------------------- CloseQuizFile --
void CloseQuizFile() {
  dos::Close(QuizFileCursor.quizFile);
  QuizFileCursor.quizFileClosed = 1;
}
