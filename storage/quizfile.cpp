// The quiz file: reading rules, format, cursor and replacement.
#include "storage/quizfile.h"

#include <algorithm>
#include "platform/fast_paths.h"
#if VELTRIX_SSE2
#include <emmintrin.h>
#endif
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
}  // namespace

// The line is taken from the file's buffer a run at a time: play reads a
// big quiz file line after line, and a call per byte costs several times
// the reading itself. One pass over the line finds its end, the CR or a
// Ctrl-Z, whichever comes first, and copies the bytes kept on the way.
// Inlined into FetchQuestion, whose sequential pass over a quiz is all
// line reads.
namespace {
template <typename Length>
[[gnu::always_inline]] inline void TakeLine(dos::TextFile& file, char* text, Length& length,
                                            std::size_t capacity) {
  length = 0;
  if (file.mode != dos::TextFile::kInput) return;
  std::size_t kept = 0;
  for (;;) {
    if (file.bufferPosition >= file.bufferLength && !dos::Fill(file)) break;
    const unsigned char* const start = file.buffer + file.bufferPosition;
    const unsigned char* const end = file.buffer + file.bufferLength;
    const unsigned char* stop = end;  // the CR or the Ctrl-Z, or the buffer's end
#if VELTRIX_SSE2
    // Sixteen bytes at a time, each block compared with CR and Ctrl-Z at
    // once. While there is room for a whole block it is stored as it is;
    // what lies past the line's end is beyond `length` and means nothing.
    const __m128i crs = _mm_set1_epi8(kCr);
    const __m128i ctrlZs = _mm_set1_epi8(kCtrlZ);
    const unsigned char* p = start;
    for (; p + 16 <= end; p += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, crs), _mm_cmpeq_epi8(block, ctrlZs))));
      const std::size_t run = mask ? static_cast<std::size_t>(__builtin_ctz(mask)) : 16;
      if (capacity - kept >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + kept), block);
        kept += run;
      } else if (kept < capacity) {
        const std::size_t n = std::min(run, capacity - kept);
        std::memcpy(text + kept, p, n);
        kept += n;
      }
      if (mask) {
        stop = p + run;
        break;
      }
    }
    if (stop == end) {  // the last few bytes of the buffer
      for (; p < end && *p != kCr && *p != kCtrlZ; ++p)
        if (kept < capacity) text[kept++] = static_cast<char>(*p);
      stop = p;
    }
#else
    // The Ctrl-Z is found once per buffer (the file layer keeps it), then
    // each line is one search for its CR.
    const unsigned char* const textEnd = file.buffer + dos::TextEndInBuffer(file);
    const auto* cr = static_cast<const unsigned char*>(
        std::memchr(start, kCr, static_cast<std::size_t>(textEnd - start)));
    stop = cr ? cr : textEnd;
    const std::size_t n = std::min(static_cast<std::size_t>(stop - start), capacity - kept);
    if (n) std::memcpy(text + kept, start, n);
    kept += n;
#endif
    file.bufferPosition = static_cast<std::size_t>(stop - file.buffer);
    if (stop == end) continue;  // the line goes on in the next buffer
    if (*stop == kCr) {
      ++file.bufferPosition;
      if (dos::PeekByte(file) == kLf) ++file.bufferPosition;
    }
    break;  // a Ctrl-Z stays where it is: the text ends there
  }
  length = static_cast<Length>(kept);
}
}  // namespace

void ReadTextLine(dos::TextFile& file, char* text, std::uint8_t& length, std::size_t capacity) {
  TakeLine(file, text, length, capacity);
}

void SkipLine(dos::TextFile& file) {
  std::uint8_t length;
  TakeLine(file, nullptr, length, 0);
}

std::size_t ReadRawLine(dos::TextFile& file, char* text, std::size_t capacity) {
  std::size_t length;
  TakeLine(file, text, length, capacity);
  return length;
}

std::size_t ReadQuizLine(dos::TextFile& file, QuizEncoding encoding, char* text,
                         std::size_t capacity, std::size_t characters) {
  if (encoding == QuizEncoding::kCp437) {
    std::size_t length;
    TakeLine(file, text, length, std::min(capacity, characters));
    return length;
  }
  char raw[kRawUtf8LineBytes];
  std::size_t length;
  TakeLine(file, raw, length, sizeof raw);
  return KeepLine(encoding, std::string_view(raw, length), text, capacity, characters);
}

QuizEncoding ReadQuizDescription(dos::TextFile& file, char* text, std::size_t capacity,
                                 std::size_t& length) {
  char raw[kUtf8Mark.size() + 3 * kDescriptionBytes];
  std::size_t n;
  TakeLine(file, raw, n, sizeof raw);
  const std::string_view line(raw, n);
  const QuizEncoding encoding = EncodingOfHead(line);
  const std::string_view body =
      encoding == QuizEncoding::kUtf8 ? line.substr(kUtf8Mark.size()) : line;
  length = KeepLine(encoding, body, text, capacity, kDescriptionLength);
  return encoding;
}

std::int32_t ReadNumber(dos::TextFile& file) {
  bool found;
  return ReadNumber(file, found);
}

std::int32_t ReadNumber(dos::TextFile& file, bool& found) {
  found = false;
  int b;
  while ((b = dos::PeekByte(file)) >= 0 && b != kCtrlZ && b <= 32) dos::ReadByte(file);

  // The run of bytes above 32, judged by the number rule as it is read.
  NumberRule rule;
  while ((b = dos::PeekByte(file)) > 32) {
    dos::ReadByte(file);
    rule.Feed(static_cast<unsigned char>(b));
  }
  SkipLine(file);
  const std::optional<std::int32_t> value = rule.Value();
  found = value.has_value();
  return value.value_or(0);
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

int WriteDescriptionLine(dos::TextFile& file, QuizEncoding encoding, std::string_view text) {
  if (encoding == QuizEncoding::kUtf8) {
    const int mark = dos::Write(file, kUtf8Mark);
    const int line = WriteTextLine(file, text);
    return mark != dos::kOk ? mark : line;
  }
  return WriteTextLine(file, text);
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

  dos::OpenFound(file, found);  // a failure reads as an empty file
  QuizSession.encoding = ReadQuizDescription(file, QuizSession.description);
  QuizSession.questionCount = ReadNumber16(file);
  ReadQuizLine(file, QuizSession.encoding, QuizSession.questionText);
  ReadQuizLine(file, QuizSession.encoding, QuizSession.answerText);
  dos::Close(file);
  return true;
}

// ----------------------------------------------------------- FetchQuestion --
int FetchQuestion(std::int16_t n) {
  QuizFileCursorRecord& cursor = QuizFileCursor;
  dos::TextFile& file = cursor.quizFile;

  int opened = dos::kOk;
  if (n <= cursor.lastReadQuestion || cursor.quizFileClosed == 1 ||
      cursor.lastReadQuestion == QuizSession.questionCount) {
    opened = dos::OpenForReading(file);  // closes an open file first
    QuizSession.encoding = ReadQuizDescription(file, QuizSession.description);
    QuizSession.questionCount = ReadNumber16(file);
    cursor.quizFileClosed = 0;
    cursor.lastReadQuestion = 0;
  }

  std::uint8_t skipped;
  for (int lines = 2 * (n - 1 - cursor.lastReadQuestion); lines > 0; --lines)
    TakeLine(file, nullptr, skipped, 0);
  if (QuizSession.encoding == QuizEncoding::kCp437) {
    TakeLine(file, QuizSession.questionText.chars, QuizSession.questionText.length, kQuizLineLength);
    TakeLine(file, QuizSession.answerText.chars, QuizSession.answerText.length, kQuizLineLength);
  } else {
    ReadQuizLine(file, QuizSession.encoding, QuizSession.questionText);
    ReadQuizLine(file, QuizSession.encoding, QuizSession.answerText);
  }

  cursor.quizFileClosed = 0;
  const bool failed = file.readFailed;
  if (n <= cursor.lastReadQuestion || failed || opened != dos::kOk) {
    dos::Close(file);
    cursor.quizFileClosed = 1;
  }
  cursor.lastReadQuestion = n;
  return opened != dos::kOk ? opened : failed ? dos::kDiskReadError : dos::kOk;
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

namespace {
// The CRs among `n` bytes. With SSE2 sixteen bytes at a time: a compare
// gives -1 in each byte that is a CR, which is taken from a byte counter
// and summed up before a counter can overflow. Elsewhere eight at a time:
// a byte of the word that equals CR becomes zero, and each zero byte
// leaves its top bit set.
long CountCrs(const unsigned char* bytes, std::size_t n) {
  long count = 0;
  std::size_t i = 0;
#if VELTRIX_SSE2
  const __m128i cr = _mm_set1_epi8(kCr);
  while (i + 16 <= n) {
    __m128i counters = _mm_setzero_si128();
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, cr));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
#else
  constexpr std::uint64_t kCrs = 0x0D0D0D0D0D0D0D0DULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    const std::uint64_t x = word ^ kCrs;
    const std::uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
    // One bit per CR, at the bottom of its byte; the multiply adds them up.
    count += static_cast<long>(((zeros >> 7) * 0x0101010101010101ULL) >> 56);
  }
#endif
  for (; i < n; ++i) count += bytes[i] == kCr;
  return count;
}
}  // namespace

// One pass over the file's buffers. By the reading rules a line ends at a
// CR (with an LF right after it), so the readable text holds as many lines
// as CRs, and one more when bytes follow the last line end.
int MeasureQuizFile(QuizFileShape& shape) {
  CloseQuizFile();
  dos::TextFile& file = QuizFileCursor.quizFile;
  shape = QuizFileShape{};
  const int opened = dos::OpenForReading(file);
  if (opened != dos::kOk) return opened;
  long crs = 0;
  long lineEnd = 0;        // text bytes up to the end of the last line end
  bool crPending = false;  // the last text byte seen was a CR
  int last = -1, beforeLast = -1;
  bool inText = true;
  while (dos::Fill(file)) {
    const unsigned char* bytes = file.buffer;
    const std::size_t length = file.bufferLength;
    shape.fileBytes += static_cast<long>(length);
    if (!inText) continue;
    const std::size_t text = dos::TextEndInBuffer(file);
    if (text > 0) {
      if (crPending && bytes[0] == kLf) lineEnd = shape.textBytes + 1;
      crPending = false;
      // Only the number of CRs and the place of the last one matter.
      crs += CountCrs(bytes, text);
      if (const void* lastCr = memrchr(bytes, kCr, text)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const unsigned char*>(lastCr) - bytes);
        lineEnd = shape.textBytes + static_cast<long>(at) + 1;
        if (at + 1 < text && bytes[at + 1] == kLf) ++lineEnd;
        else if (at + 1 == text) crPending = true;
      }
      beforeLast = text >= 2 ? bytes[text - 2] : last;
      last = bytes[text - 1];
      shape.textBytes += static_cast<long>(text);
    }
    if (text < length) inText = false;
  }
  // A read that failed is no end of the file: what it would have said is
  // not known.
  if (file.readFailed) {
    CloseQuizFile();
    return dos::kDiskReadError;
  }
  shape.lines = crs + (shape.textBytes > lineEnd ? 1 : 0);
  // A line ends at its CR; the LF after it belongs to that line end.
  shape.lineOpen = last >= 0 && last != kCr && !(last == kLf && beforeLast == kCr);
  CloseQuizFile();
  return dos::kOk;
}

namespace {
// Passes `count` bytes (all that are left, for -1) of `from` to `out`, a
// buffer-full at a time: the number passed.
template <typename Out>
long PassBytes(dos::TextFile& from, long count, Out&& out) {
  long passed = 0;
  while ((count < 0 || passed < count) &&
         (from.bufferPosition < from.bufferLength || dos::Fill(from))) {
    std::size_t run = from.bufferLength - from.bufferPosition;
    if (count >= 0 && static_cast<long>(run) > count - passed) run = static_cast<std::size_t>(count - passed);
    out(std::string_view(reinterpret_cast<const char*>(from.buffer + from.bufferPosition), run));
    from.bufferPosition += run;
    passed += static_cast<long>(run);
  }
  return passed;
}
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

  int written = dos::kOk;
  auto put = [&](std::string_view bytes) {
    if (written == dos::kOk) written = dos::Write(quizFile, bytes);
  };
  long read = PassBytes(old, at, put);
  put(insert);
  read += PassBytes(old, drop, [](std::string_view) {});
  read += PassBytes(old, -1, put);
  const bool readFailed = old.readFailed;
  dos::Close(old);

  if (written == dos::kOk && (readFailed || read != fileBytes)) written = dos::kDiskReadError;
  if (written != dos::kOk) {
    dos::Assign(quizFile, name);  // throws the new content away: the old file stays
    return written;
  }
  failure = dos::Close(quizFile);
  QuizFileCursor.quizFileClosed = 1;
  return failure;
}

int CopyRestOfFile(dos::TextFile& from, dos::TextFile& to) {
  int failure = dos::kOk;
  PassBytes(from, -1, [&](std::string_view bytes) {
    if (failure == dos::kOk) failure = dos::Write(to, bytes);
  });
  return failure;
}

int CopyRestOfFile(dos::TextFile& from, dos::TextFile& to, dos::TextFile& alsoTo) {
  int failure = dos::kOk;
  PassBytes(from, -1, [&](std::string_view bytes) {
    if (failure == dos::kOk) failure = dos::Write(to, bytes);
    if (failure == dos::kOk) failure = dos::Write(alsoTo, bytes);
  });
  return failure;
}
