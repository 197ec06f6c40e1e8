// The quiz file: the reading rules shared by every text file of the quiz
// program, the quiz file's format, the forward cursor over it, and its
// replacement from the temporary file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "platform/fast_paths.h"
#if VELTRIX_SSE2
#include <emmintrin.h>
#endif
#include <string_view>

#include "platform/files/dos_files.h"
#include "storage/quiz_format.h"
#include "toolkit/bounded_text.h"

// ------------------------------------------------------------ the cursor --
struct QuizFileCursorRecord {
  dos::TextFile quizFile;             // bound to the loaded quiz's path (LoadQuizFile,
                                      // or the new-quiz screen with dos::Assign)
  std::int16_t lastReadQuestion = 0;  // question whose answer line was read last
  std::uint8_t quizFileClosed = 0;    // 1: re-open before the next read
};
extern QuizFileCursorRecord QuizFileCursor;

// ------------------------------------------------------------ file names --
// A DOS path formed from the quiz directory and a file name; long enough for
// a full quiz directory, a backslash and a padded name with its extension.
struct PathText {
  char chars[320] = {};
  std::size_t length = 0;

  void Append(std::string_view text);
  std::string_view view() const { return std::string_view(chars, length); }
  operator std::string_view() const { return view(); }  // NOLINT
};

// quizDirectory + "\" + name, e.g. the temporary file or the progress file.
PathText QuizDirectoryFile(std::string_view name);
// quizDirectory + "\" + quizName + ".VLX"; a browser-padded name keeps its
// blanks, which the file layer drops when it looks the file up.
PathText QuizFilePath();

// --------------------------------------------------------- reading rules --
// A line: the bytes up to the next CR, at most `capacity` of them kept; the
// rest of the line goes, with its CR and an LF right after it. A lone LF is
// an ordinary byte. Ctrl-Z (26) ends the readable text wherever it stands;
// at or past the end the text is empty. The bytes of `text` past the line
// read, up to `capacity`, may be overwritten.
void ReadTextLine(dos::TextFile& file, char* text, std::uint8_t& length, std::size_t capacity);
template <std::size_t N>
void ReadTextLine(dos::TextFile& file, BoundedText<N>& text) {
  ReadTextLine(file, text.chars, text.length, N);
}
void SkipLine(dos::TextFile& file);
// The same line reader for a line of any length: the bytes kept, at most
// `capacity`.
std::size_t ReadRawLine(dos::TextFile& file, char* text, std::size_t capacity);

// A quiz line in the quiz's encoding: at most `characters` characters kept
// (storage/quiz_format.h), a UTF-8 line in NFC.
std::size_t ReadQuizLine(dos::TextFile& file, QuizEncoding encoding, char* text,
                         std::size_t capacity, std::size_t characters);
template <std::size_t N>
void ReadQuizLine(dos::TextFile& file, QuizEncoding encoding, BoundedText<N>& text,
                  std::size_t characters = kQuizLineLength) {
  text.length = static_cast<typename BoundedText<N>::Length>(
      ReadQuizLine(file, encoding, text.chars, N, characters));
}
// A quiz's first line: the mark read off it, the description kept as its
// encoding counts it (40 characters), and the encoding given back.
QuizEncoding ReadQuizDescription(dos::TextFile& file, char* text, std::size_t capacity,
                                 std::size_t& length);
template <std::size_t N>
QuizEncoding ReadQuizDescription(dos::TextFile& file, BoundedText<N>& text) {
  std::size_t length = 0;
  const QuizEncoding encoding = ReadQuizDescription(file, text.chars, N, length);
  text.length = static_cast<typename BoundedText<N>::Length>(length);
  return encoding;
}

// A number: bytes up to 32 are passed over (line ends too), then the run of
// bytes above 32 is the number, by the number rule (storage/quiz_format.h);
// what the rule refuses gives 0. The rest of the number's line is skipped.
std::int32_t ReadNumber(dos::TextFile& file);
// The same; `found` tells a number read from the 0 that no number gives.
std::int32_t ReadNumber(dos::TextFile& file, bool& found);
// The same, kept in the field's width: 16 bits for counts and positions,
// 8 bits for option flags (higher bits dropped).
std::int16_t ReadNumber16(dos::TextFile& file);
std::uint8_t ReadNumber8(dos::TextFile& file);

// Copies up to `count` lines of `from`, each as ReadRawLine reads it (at
// most `capacity` bytes kept, up to kRawUtf8LineBytes) and WriteTextLine writes it (CR LF after it),
// handing the bytes to `out`. Lines that already read as they are written
// (short enough, ending in CR LF) go on in runs, a buffer-full at a time.
// Stops at the end of the readable text; gives the number of lines copied.
template <typename Out>
long CopyTextLines(dos::TextFile& from, long count, std::size_t capacity, Out&& out);

// ----------------------------------------------------------------- writing --
// Every line written ends with CR LF. Both give the file layer's result
// code: 0, or the first failure of the writes.
int WriteTextLine(dos::TextFile& file, std::string_view text);
int WriteNumberLine(dos::TextFile& file, long value);  // signed decimal
// The first line of a quiz: the UTF-8 mark first in a UTF-8 quiz.
int WriteDescriptionLine(dos::TextFile& file, QuizEncoding encoding, std::string_view text);

// ------------------------------------------------------------- operations --
// Binds the quiz file to QuizFilePath() and, when a normal file is there,
// reads the description, the count and the first pair; leaves the file
// closed with quizFileClosed at 1. Gives false for "not found".
bool LoadQuizFile();
// Reads question n and its answer through the cursor, re-opening the file
// only when going back, when closed, or once the last counted question was
// read. 0; OpenForReading's code; or 100 when a read failed, which is never
// taken for the end of the file: the texts then mean nothing and the file
// is closed.
int FetchQuestion(std::int16_t n);
// Puts the content of quizDirectory + "\tempfile.tmp" over the quiz file
// that was loaded, atomically; the temporary file stays. Gives the copy's
// result code; on a failure the quiz file keeps its old content.
int ReplaceQuizFile();
// Closes the quiz file if it is open; quizFileClosed becomes 1.
void CloseQuizFile();

// ---------------------------------------------------- adding and deleting --
// The readable text of a quiz file ends at its first Ctrl-Z. New pairs go
// at the end of that text, and every rewrite keeps what stands after it
// byte for byte, though nothing reads it.

// At a Ctrl-Z or at the end of the file: no more readable lines.
bool AtEndOfText(dos::TextFile& file);

// The bound quiz file as adding needs to know it.
struct QuizFileShape {
  long lines = 0;         // readable lines, by the reading rules
  long textBytes = 0;     // bytes of the readable text
  long fileBytes = 0;     // every byte of the file
  bool lineOpen = false;  // the readable text ends inside a line (no CR)
};
// Closes the quiz file and reads it through: 0, OpenForReading's code, or
// 100 when a read failed before the end of the file.
int MeasureQuizFile(QuizFileShape& shape);

// Replaces the quiz file, in one step, by its first `at` bytes, then
// `insert`, then what follows its first at + drop bytes. `fileBytes` is the
// size the file has now; when a read fails or the file does not read as
// that many bytes (someone else's change) nothing is replaced and the
// result is 100. Otherwise 0, or the first failing step's code; on any failure
// the quiz file keeps its old content. The quiz file is left closed.
int SpliceQuizFile(long at, long drop, std::string_view insert, long fileBytes);

// Copies what is left to read in `from` to `to`, byte for byte: 0 or the
// first failing write's code (a failed read shows in from.readFailed).
int CopyRestOfFile(dos::TextFile& from, dos::TextFile& to);
// The same to two files at once.
int CopyRestOfFile(dos::TextFile& from, dos::TextFile& to, dos::TextFile& alsoTo);

// ------------------------------------------------------------ CopyTextLines --
template <typename Out>
long CopyTextLines(dos::TextFile& file, long count, std::size_t capacity, Out&& out) {
  long copied = 0;
  while (copied < count) {
    if (file.bufferPosition >= file.bufferLength && !dos::Fill(file)) break;
    if (file.mode != dos::TextFile::kInput) break;
    const std::size_t ctrlZAt = dos::TextEndInBuffer(file);
    if (file.bufferPosition == ctrlZAt) break;  // at the Ctrl-Z
    const unsigned char* start = file.buffer + file.bufferPosition;
    const unsigned char* textEnd = file.buffer + ctrlZAt;
    const unsigned char* p = start;
#if VELTRIX_SSE2
    // Sixteen bytes at a time. A block whose every CR has its LF after it
    // and whose first CR ends a line short enough is taken whole: the lines
    // that begin inside a block are shorter than it, so only the first can
    // be too long. Any other block goes the line-by-line way below.
    if (capacity >= 16) {
      const __m128i crs = _mm_set1_epi8(13);
      const __m128i lfs = _mm_set1_epi8(10);
      for (const unsigned char* scan = p; copied < count && scan + 17 <= textEnd; scan += 16) {
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scan)), crs)));
        if (mask == 0) {
          if (static_cast<std::size_t>(scan + 16 - p) > capacity) break;  // a line too long
          continue;
        }
        const unsigned lfAfter = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scan + 1)), lfs)));
        const long lines = __builtin_popcount(mask);
        if ((mask & ~lfAfter) != 0 || copied + lines > count ||
            static_cast<std::size_t>(scan + __builtin_ctz(mask) - p) > capacity)
          break;
        copied += lines;
        p = scan + (31 - __builtin_clz(mask)) + 2;
      }
    }
#endif
    while (copied < count) {
      const auto* cr = static_cast<const unsigned char*>(
          std::memchr(p, 13, static_cast<std::size_t>(textEnd - p)));
      if (!cr || static_cast<std::size_t>(cr - p) > capacity || cr + 1 >= textEnd || cr[1] != 10) break;
      p = cr + 2;
      ++copied;
    }
    if (p > start) {
      out(std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start)));
      file.bufferPosition += static_cast<std::size_t>(p - start);
      continue;
    }
    // A line to be cut, without its LF, or across the buffer's edge.
    char text[kRawUtf8LineBytes];
    const std::size_t length = ReadRawLine(file, text, capacity < sizeof text ? capacity : sizeof text);
    out(std::string_view(text, length));
    out(std::string_view("\r\n", 2));
    ++copied;
  }
  return copied;
}
