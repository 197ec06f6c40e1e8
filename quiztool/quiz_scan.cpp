// The byte scan behind `check` and `fix`.
#include "quiztool/quiz_scan.h"

#include <algorithm>
#include <cstdio>
#include "platform/fast_paths.h"
#if VELTRIX_SSE2
#include <emmintrin.h>
#endif

#include "platform/files/dos_files.h"
#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"
#include "storage/quiz_format.h"

namespace quiztool {

namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;
// Several messages in EndLine and Finish spell this limit out as "32,767", so a change here has to
// reach those texts as well.
constexpr long kMaxCount = kMaxPairs;
// Only this much of the count line is kept, however long the line is. lineBytes_ still counts the
// whole line, which is how EndLine can tell that the kept text is not all of it.
constexpr std::size_t kCountTextKept = 64;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The length of the run at the start of [p, end) that holds no CR, LF or
// Ctrl-Z, nor, when `stopAtHigh`, a byte above 127. Most bytes of a quiz
// are in such runs.
std::size_t RunLength(const unsigned char* p, const unsigned char* end, bool stopAtHigh) {
  const unsigned char* q = p;
#if VELTRIX_SSE2
  // Sixteen bytes at a time: the three bytes that matter, and the high bit.
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i ctrlZ = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  // The vector loop runs only while sixteen whole bytes are left, so it never loads past `end`.
  // The plain loop below takes the last 0 to 15 bytes, or everything when there is no SSE2.
  for (; q + 16 <= end; q += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_cmpeq_epi8(v, ctrlZ));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    // movemask collects the top bit of each byte, so applied to the text itself it marks exactly
    // the bytes from 0x80 up.
    if (stopAtHigh) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    // Bit i of the mask stands for byte i of the block, so the lowest set bit is the first hit.
    // With q - p = 32 and mask 0x0048 the run is 32 + 3 = 35 bytes long.
    if (mask) return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; q < end; ++q)
    if (*q == kCr || *q == kLf || *q == kCtrlZ || (stopAtHigh && *q >= 0x80)) break;
  return static_cast<std::size_t>(q - p);
}

std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Makes file bytes fit to stand between quotes in a message. Quotes and backslashes are escaped
// too, so an escape in the result cannot be confused with text from the file. `limit` counts input
// bytes, and one of them can become four characters: byte 0x82 gives \x82.
std::string Printable(std::string_view bytes, std::size_t limit) {
  std::string out;
  const std::size_t n = std::min(bytes.size(), limit);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

void QuizScanner::Add(FindingKind kind, long line, long column, std::string message) {
  findings_.push_back(Finding{kind, line, column, std::move(message)});
}

// In a UTF-8 quiz each run of bytes that is no UTF-8 is reported where it
// begins; in a code page 437 quiz they are characters like any other.
void QuizScanner::Invalid(long line, long column) {
  // Recorded with or without a mark, because Finish uses it to word the UTF-8 finding of a quiz
  // that has none.
  shape_.validUtf8 = false;
  if (!shape_.hasBom) return;
  Add(FindingKind::kInvalidUtf8, line, column,
      "bytes that are no UTF-8 in a UTF-8 quiz: the program shows U+FFFD for them");
}

// Takes the next piece of the file, which may be split anywhere, even inside a UTF-8 sequence or
// between CR and LF: what is pending lives in members, not in locals. Once a line has proved too
// long, the rest of the input is ignored.
void QuizScanner::Feed(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  while (p < end && !tooLong_) {
    // Between characters, a run of bytes below 128 that end nothing is
    // taken at once: each would do nothing but count.
    if (!stopped_ && !pendingCr_ && need_ == 0) {
      // The byte that passes a line's limit goes through Byte, which
      // reports it.
      const std::size_t room = lineBytes_ < static_cast<long>(kMaxLineBytes)
                                   ? kMaxLineBytes - static_cast<std::size_t>(lineBytes_)
                                   : 0;
      // Continuation bytes raise lineBytes_ without a limit check, so it can already stand above
      // the limit here. The comparison that sets `room` then gives 0 instead of letting the
      // unsigned subtraction wrap. A run of 0 falls through to Byte, so the loop always moves on.
      const std::size_t n = std::min(RunLength(p, end, true), room);
      if (n > 0) {
        PlainRun(p, n);
        p += n;
        continue;
      }
    }
    Byte(*p++);
  }
}

// What Byte does for each of `n` bytes below 128 that end nothing, at once.
void QuizScanner::PlainRun(const unsigned char* run, std::size_t n) {
  lineOpen_ = true;
  lineBytes_ += static_cast<long>(n);
  column_ += static_cast<long>(n);
  offset_ += n;
  if (line_ == 2 && countText_.size() < kCountTextKept)
    countText_.append(reinterpret_cast<const char*>(run), std::min(n, kCountTextKept - countText_.size()));
}

// A character ends: one column more, unless it is the byte-order mark.
void QuizScanner::EndCharacter(bool utf8Sequence) {
  if (utf8Sequence) {
    // offset_ already includes the sequence's last byte, so 3 means that the sequence was the
    // first three bytes of the file. The same code point further on is an ordinary character and
    // takes a column.
    if (codePoint_ == 0xFEFF && offset_ == 3) {
      shape_.hasBom = true;
    } else {
      ++column_;
    }
    shape_.hasUtf8Sequences = true;
    if (utf8Sequences_++ == 0) {
      firstUtf8Line_ = sequenceLine_;
      firstUtf8Column_ = shape_.hasBom && offset_ == 3 ? 1 : sequenceColumn_;
    }
  } else {
    ++column_;
  }
}

// Moves the scan on by one byte. The order of the checks matters: first what the previous bytes
// left open (Ctrl-Z seen, CR waiting for its LF, a sequence in progress), and only then what this
// byte means by itself.
void QuizScanner::Byte(unsigned char b) {
  if (stopped_) {
    if (!shape_.ctrlZBeforeEnd) shape_.ctrlZBeforeEnd = true;
    ++offset_;
    return;
  }
  // The CR has already ended the line, so an LF straight after it is swallowed and CR LF counts as
  // one line end. Any other byte is handled below as the start of the next line.
  if (pendingCr_) {
    pendingCr_ = false;
    if (b == kLf) {
      ++offset_;
      return;
    }
  }

  // A UTF-8 sequence in progress either goes on or turns out to be bytes of
  // their own.
  if (need_ > 0) {
    if (b >= 0x80 && b <= 0xBF) {
      // Each continuation byte adds six bits. For C3 A9 the lead leaves 0x03, and (0x03 << 6) |
      // 0x29 gives 0xE9.
      codePoint_ = (codePoint_ << 6) | (b & 0x3F);
      ++have_;
      ++offset_;
      ++lineBytes_;
      if (line_ == 2 && countText_.size() < kCountTextKept) countText_ += static_cast<char>(b);
      if (have_ == need_) {
        // The right number of bytes is not enough. `minimum_` rejects a value written longer than
        // it needs (E0 80 80 gives 0, below 0x800), and the other tests reject surrogates and
        // values past U+10FFFF.
        const bool valid = codePoint_ >= minimum_ && codePoint_ <= 0x10FFFF &&
                           !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
        need_ = 0;
        if (valid) {
          EndCharacter(true);
        } else {
          Invalid(sequenceLine_, sequenceColumn_);
          // A sequence that proves invalid counts as one column per byte, so have_ must be added
          // before it is cleared.
          column_ += have_;
        }
        have_ = 0;
      }
      return;
    }
    // The sequence broke off before it was complete. Its bytes are reported and counted, and `b`,
    // which is no part of it, goes on to be judged afresh below.
    Invalid(sequenceLine_, sequenceColumn_);
    column_ += have_;
    need_ = have_ = 0;
  }

  if (b == kCr || b == kLf) {
    // An LF that belongs to a CR was taken further up, so an LF arriving here stands alone.
    EndLine(b == kLf, false);
    pendingCr_ = b == kCr;
    ++offset_;
    return;
  }
  if (b == kCtrlZ) {
    // The line in progress is not ended here. Finish ends it if it holds anything, and reports it
    // as a last line without a line end.
    stopped_ = true;
    ctrlZLine_ = line_;
    ctrlZColumn_ = column_ + 1;
    ++offset_;
    return;
  }

  lineOpen_ = true;
  // The byte that passes the limit ends the scan: Feed takes nothing more, and Finish leaves the
  // findings as they stand.
  if (++lineBytes_ > static_cast<long>(kMaxLineBytes)) {
    tooLong_ = true;
    Add(FindingKind::kLineTooLong, line_, 0,
        "a line of more than " + WithThousands(static_cast<long>(kMaxLineBytes)) +
            " bytes; this is no quiz file (nothing after it was read)");
    return;
  }
  if (line_ == 2 && countText_.size() < kCountTextKept) countText_ += static_cast<char>(b);

  if (b < 0x80) {
    ++offset_;
    EndCharacter(false);
    return;
  }
  sequenceLine_ = line_;
  sequenceColumn_ = column_ + 1;
  // have_ and need_ both count the lead byte, so a two-byte sequence is complete when have_
  // reaches 2.
  have_ = 1;
  // C0 and C1 are left out because they could only begin overlong forms, and F5 upward would pass
  // U+10FFFF. Those, and a continuation byte without a lead, end in the last branch as one invalid
  // byte filling one column.
  if (b >= 0xC2 && b <= 0xDF) {
    need_ = 2, codePoint_ = b & 0x1F, minimum_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need_ = 3, codePoint_ = b & 0x0F, minimum_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need_ = 4, codePoint_ = b & 0x07, minimum_ = 0x10000;
  } else {
    have_ = 0;
    Invalid(line_, column_ + 1);
    EndCharacter(false);
  }
  ++offset_;
}

void QuizScanner::EndLine(bool lfOnly, bool atEnd) {
  // Byte settles an open sequence before it calls here, so this serves the call from Finish. It
  // has to come first, since the limits below use column_.
  if (need_ > 0) {  // a sequence cut short by the line end
    Invalid(sequenceLine_, sequenceColumn_);
    column_ += have_;
    need_ = have_ = 0;
  }
  ++shape_.lines;
  // A UTF-8 quiz's limits count characters (its mark none).
  if (shape_.hasBom) {
    if (line_ == 1 && column_ > static_cast<long>(kMaxDescription))
      Add(FindingKind::kLongDescription, 1, 0,
          "the description is " + std::to_string(column_) +
              " characters long: the program reads only its first " + std::to_string(kMaxDescription));
    if (line_ >= 3 && column_ > static_cast<long>(kMaxText))
      Add(FindingKind::kLongLine, line_, 0,
          "the line is " + std::to_string(column_) +
              " characters long: the program reads only its first " + std::to_string(kMaxText));
  } else if (line_ == 1 && lineBytes_ > static_cast<long>(kMaxDescription)) {
    Add(FindingKind::kLongDescription, 1, 0,
        "the description is " + std::to_string(lineBytes_) +
            " bytes long: the program reads only its first " + std::to_string(kMaxDescription));
  }
  if (line_ == 2) {
    shape_.hasCountLine = true;
    std::size_t start = 0;
    while (start < countText_.size() && static_cast<unsigned char>(countText_[start]) <= 32) ++start;
    std::size_t end = start;
    while (end < countText_.size() && static_cast<unsigned char>(countText_[end]) > 32) ++end;
    // The word is the first run of bytes above 32, so blanks around a number do not hide it from
    // ParseNumber. They do stop the line from being plain: "12 " gives the word "12", but end is 2
    // and the kept text is 3 long.
    const std::string_view word = std::string_view(countText_).substr(start, end - start);
    const bool digitsOnly =
        start == 0 && end == countText_.size() && lineBytes_ == static_cast<long>(countText_.size()) &&
        !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
          return IsDigit(static_cast<unsigned char>(c));
        });
    long value = 0;
    if (digitsOnly) {
      for (char c : word) {
        value = value * 10 + (c - '0');
        // Leaving the loop at the first value above the limit keeps a long row of digits from
        // overflowing. "99999" ends above the limit, is not plain, and goes on to ParseNumber.
        if (value > kMaxCount) break;
      }
    }
    if (word.empty()) {
      Add(FindingKind::kCountEmpty, 2, 0,
          "the count line is blank: the program takes the count from the next line "
          "and reads every line after it one line off");
    } else if (digitsOnly && value <= kMaxCount) {
      shape_.countIsNumber = true;
      shape_.countPlain = true;
      shape_.countValue = value;
    } else if (ParseNumber(word)) {
      shape_.countIsNumber = true;
      Add(FindingKind::kCountNotPlain, 2, 0,
          "the count line \"" + Printable(countText_) +
              "\" is not a plain decimal from 0 to 32,767");
    } else {
      Add(FindingKind::kCountNotNumber, 2, 0,
          "the count line \"" + Printable(countText_) +
              "\" holds no number: the program counts 0 questions");
    }
  }
  // Without a mark the limit counts bytes, so a two-byte UTF-8 character takes two of the 255
  // places here but only one in a quiz with the mark.
  if (!shape_.hasBom && line_ >= 3 && lineBytes_ > static_cast<long>(kMaxText)) {
    Add(FindingKind::kLongLine, line_, 0,
        "the line is " + std::to_string(lineBytes_) +
            " bytes long: the program reads only its first " + std::to_string(kMaxText));
  }
  if (line_ >= 3) {
    // As play holds them, cut at 255 characters: bytes of a code page 437
    // quiz, characters of a UTF-8 one.
    const long characters = shape_.hasBom ? column_ : lineBytes_;
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(characters), kMaxText);
    if (line_ % 2) {
      questionLine_ = line_;
      questionLength_ = length;
    } else {
      for (std::string& message : long_.Judge(questionLength_, length, ""))
        notices_.push_back({FindingKind::kLongLine, questionLine_, 0, std::move(message)});
    }
  }
  // The counter rises for each such line, but the line number is kept only for the first. Finish
  // makes one finding out of both.
  if (lfOnly && lfLines_++ == 0) firstLfLine_ = line_;
  if (atEnd) Add(FindingKind::kNoFinalLineEnd, line_, 0, "no line end after the last line");
  // Finish needs this to tell a stray blank line from a question without an answer. It must be
  // taken before lineBytes_ is reset.
  lastLineEmpty_ = lineBytes_ == 0;
  ++line_;
  column_ = 0;
  lineBytes_ = 0;
  lineOpen_ = false;
}

// Call it once, after the last Feed. It closes an unfinished last line, then judges what only the
// whole text can show, such as the number of pairs against the count.
void QuizScanner::Finish() {
  if (tooLong_) return;  // what was read is no quiz to judge further
  // After a final line end lineOpen_ is false, so no extra empty line is counted.
  if (lineOpen_ || need_ > 0) EndLine(false, true);
  if (stopped_) {
    if (shape_.ctrlZBeforeEnd) {
      Add(FindingKind::kCtrlZ, ctrlZLine_, ctrlZColumn_,
          "Ctrl-Z before the end of the file: the program reads nothing after it");
    } else {
      shape_.ctrlZAtEnd = true;
    }
  }

  if (shape_.lines == 0) {
    Add(FindingKind::kEmptyFile, 0, 0, "the file is empty: it has no description and no count line");
  } else if (!shape_.hasCountLine) {
    Add(FindingKind::kNoCountLine, 1, 0, "there is no count line after the description");
  }

  // The description and the count line are not pairs. With 7 lines, 5 remain: the odd one is
  // either a stray blank line or a question lacking its answer, and both ways 2 pairs are present.
  long after = shape_.lines > 2 ? shape_.lines - 2 : 0;
  if (after % 2 == 1) {
    if (lastLineEmpty_) {
      shape_.strayBlankLine = true;
    } else {
      Add(FindingKind::kMissingAnswer, shape_.lines, 0, "the last question has no answer line");
    }
    --after;
  }
  shape_.pairsPresent = after / 2;

  // With too many pairs no count could be right, so the mismatch is not reported as well. The
  // mismatch also needs a plain count, as countValue is set for no other.
  if (shape_.pairsPresent > kMaxCount) {
    Add(FindingKind::kTooManyPairs, 2, 0,
        Plural(shape_.pairsPresent, "pair is", "pairs are") +
            " present, more than the 32,767 the program can count");
  } else if (shape_.countPlain && shape_.countValue != shape_.pairsPresent) {
    Add(FindingKind::kCountMismatch, 2, 0,
        "the count is " + std::to_string(shape_.countValue) + " but " +
            Plural(shape_.pairsPresent, "pair is", "pairs are") + " present");
  }
  if (lfLines_ > 0) {
    Add(FindingKind::kLfLineEnds, firstLfLine_, 0,
        "this line ends with LF alone" +
            (lfLines_ > 1 ? " (" + std::to_string(lfLines_) + " lines do)" : std::string()) +
            ": the program reads on to the next CR as one line");
  }
  if (utf8Sequences_ > 0 && !shape_.hasBom) {
    Add(FindingKind::kUtf8, firstUtf8Line_, firstUtf8Column_,
        "bytes that form UTF-8 sequences (" + std::to_string(utf8Sequences_) +
            " in all), as a UTF-8 editor saves text: the program shows each byte as a "
            "character of its own" +
            (shape_.validUtf8 ? "" : " (the file is not UTF-8 throughout)"));
  }

  // The findings made in Finish often point at early lines, so they are sorted into place. Column
  // 0 stands for a whole line and comes before findings at a column of it; findings at the same
  // place keep the order in which they were made.
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  });
}

QuizScanner ScanQuizBytes(std::string_view bytes) {
  QuizScanner scanner;
  scanner.Feed(bytes);
  scanner.Finish();
  return scanner;
}

// ------------------------------------------------------------ host files --
int ReadHostFileChunks(std::string_view hostPath,
                       const std::function<bool(std::string_view)>& each) {
  dos::TextFile file;
  const int rc = dos::OpenHostFileForReading(file, hostPath, true);
  if (rc != dos::kOk) return rc;
  // PeekByte fills the file's buffer; its content is taken whole.
  while (dos::PeekByte(file) >= 0) {
    const bool more =
        each(std::string_view(reinterpret_cast<const char*>(file.buffer) + file.bufferPosition,
                              file.bufferLength - file.bufferPosition));
    // Marks the chunk as used up, so that the next PeekByte refills the buffer instead of offering
    // the same bytes again. The view given to `each` points into this buffer and must not be kept
    // after the call.
    file.bufferPosition = file.bufferLength;
    if (!more) break;
  }
  // A failing read is no end of the file: what came before it is not the
  // whole quiz.
  const bool failed = file.readFailed;
  dos::Close(file);
  return failed ? dos::kDiskReadError : dos::kOk;
}

int ScanQuizFile(std::string_view hostPath, QuizScanner& scanner) {
  const int rc = ReadHostFileChunks(hostPath, [&](std::string_view bytes) {
    scanner.Feed(bytes);
    return !scanner.stopped();
  });
  // After a failed open or read the scanner is left unfinished: its findings are unsorted and the
  // count has not been compared, so they are no verdict on the quiz.
  if (rc == dos::kOk) scanner.Finish();
  return rc;
}

// Calls `each` for every line with its number from 1, at most `keep` of its bytes, and its full
// length, so a caller can see that a line was cut. CR, LF and CR LF each end a line, blank lines
// are given too, and Ctrl-Z ends the text. The text passed is reused for the next line, so a
// caller that needs it later must copy it.
int ReadAuthorLines(std::string_view hostPath, std::size_t keep,
                    const std::function<void(long, std::string_view, std::size_t)>& each) {
  std::string line;
  std::size_t length = 0;
  long number = 0;
  // These live outside the chunk callback because a line, or a CR LF pair, can be split between
  // two chunks.
  bool open = false, afterCr = false, stopped = false;
  auto end = [&] {
    each(++number, line, length);
    line.clear();
    length = 0;
    open = false;
  };
  const int rc = ReadHostFileChunks(hostPath, [&](std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const last = p + bytes.size();
    while (p < last) {
      if (stopped) return false;
      const unsigned char b = *p;
      if (afterCr) {
        afterCr = false;
        if (b == kLf) {
          ++p;
          continue;
        }
      }
      if (b == kCr || b == kLf) {
        end();
        afterCr = b == kCr;
        ++p;
      } else if (b == kCtrlZ) {
        // The byte is not consumed, so the loop comes round once more and returns false, which
        // ends the reading.
        stopped = true;
      } else {
        // The line's bytes up to its end, at once.
        const std::size_t n = RunLength(p, last, false);
        // The byte at `p` is no CR, LF or Ctrl-Z, so the run is at least one byte long and the
        // loop always advances.
        open = true;
        if (line.size() < keep)
          line.append(reinterpret_cast<const char*>(p), std::min(n, keep - line.size()));
        length += n;
        p += n;
      }
    }
    return true;
  });
  // Gives the last line when no line end followed it. After a failed read it is withheld, since it
  // may be only part of a line.
  if (rc == dos::kOk && open) end();
  return rc;
}

// ------------------------------------------------------------------ names --
std::vector<Finding> CheckQuizName(std::string_view hostPath) {
  std::vector<Finding> out;
  const std::string_view fileName = FileNameOf(hostPath);
  if (!fileName.empty() && fileName[0] == '.') {
    out.push_back({FindingKind::kNotListed, 0, 0,
                   "a name that begins with a dot is hidden: the program does not list it"});
    return out;
  }
  // ExtensionOf gives lower case, so .VLX and .vlx both pass.
  if (ExtensionOf(fileName) != "vlx") {
    out.push_back({FindingKind::kNotListed, 0, 0,
                   "the program lists only files whose names end in .VLX"});
    return out;
  }
  // An existing file: the name the file layer really gives it.
  std::string dosName;
  bool alias = false;
  if (dos::DosNameOfHostFile(hostPath, dosName, &alias) == dos::kOk) {
    if (alias) {
      std::string shown;
      // The file layer's name is in code page 437, while the message is UTF-8.
      textconv::Cp437ToUtf8(dosName, shown);
      out.push_back({FindingKind::kNot83Name, 0, 0,
                     "not an 8.3 name: the program will list it by its alias, " + shown});
    }
  } else if (!dos::HasOwnDosName(fileName)) {
    out.push_back({FindingKind::kNot83Name, 0, 0,
                   "not an 8.3 name: the program will list it by an alias"});
  }
  return out;
}

}  // namespace quiztool
