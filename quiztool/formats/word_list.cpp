// Shared pieces of the word-list formats.
#include "quiztool/formats/word_list.h"

#include <iconv.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"

namespace quiztool {

void SourceField::PlaceOf(std::size_t offset, std::size_t& line, std::size_t& column) const {
  line = column = 0;
  if (segments.empty()) return;
  std::size_t k = 0;
  while (k + 1 < segments.size() && segments[k + 1].offset <= offset) ++k;
  const Segment& s = segments[k];
  line = s.line;
  column = ColumnOf(s) +
           textconv::CountCharacters(std::string_view(text).substr(s.offset, offset - s.offset));
}

std::size_t SourceField::ColumnOf(const Segment& segment) const {
  if (!segment.lineText) return segment.column;
  return quiztool::ColumnOf(*segment.lineText, segment.lineOffset);
}

void SourceField::Resolve() {
  for (Segment& s : segments) {
    s.column = ColumnOf(s);
    s.lineText = nullptr;
  }
}

std::string LineTooLongMessage() {
  return "a line of more than " + WithThousands(static_cast<long>(LineReader::kMaxLine)) +
         " bytes; this is no word list";
}

std::size_t ColumnOf(std::string_view line, std::size_t offset) {
  return 1 + textconv::CountCharacters(line.substr(0, offset));
}

std::string InputHostPath(std::string_view path) {
  return path == "-" ? std::string("/dev/stdin") : std::string(path);
}

bool IsUtf8Name(std::string_view encoding) {
  std::string plain;
  for (char c : encoding)
    if (c != '-' && c != '_') plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return plain == "utf8";
}

bool KnownEncoding(const std::string& encoding) {
  const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

LineReader::~LineReader() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

int LineReader::Open(std::string_view hostPath) {
  lineNumber_ = 0;
  return dos::OpenHostFileForReading(file_, InputHostPath(hostPath));
}

bool LineReader::Decode(const std::string& encoding, std::string_view path,
                        Diagnostics& diagnostics) {
  const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
  iconv_ = cd;
  encoding_ = encoding;
  path_ = std::string(path);
  diagnostics_ = &diagnostics;
  return true;
}

// A list full of bytes that do not decode is in another encoding: a few
// of them say so, and reading stops.
constexpr std::size_t kMaxBadBytes = 20;

// Decodes the file's next buffer into `decoded_`. iconv is told of bytes
// that do not decode one at a time: each is reported where it stands in
// the decoded text, and skipped.
bool LineReader::Refill() {
  decoded_.clear();
  decodedPosition_ = 0;
  const auto cd = static_cast<iconv_t>(iconv_);
  std::size_t tracked = 0;
  const auto track = [&](std::size_t upTo) {
    for (std::size_t i = tracked; i < upTo; ++i) {
      const auto b = static_cast<unsigned char>(decoded_[i]);
      if (b == '\n') {
        ++decodeLine_;
        decodeColumn_ = 0;
      } else if ((b & 0xC0) != 0x80) {
        ++decodeColumn_;
      }
    }
    tracked = upTo;
  };
  while (decoded_.empty()) {
    if (badBytes_ > kMaxBadBytes || dos::PeekByte(file_) < 0) {
      if (!carry_.empty() && badBytes_ <= kMaxBadBytes)
        diagnostics_->Error(path_, decodeLine_, decodeColumn_ + 1,
                            "the list ends inside a character of " + encoding_);
      carry_.clear();
      return false;
    }
    std::string input = std::move(carry_);
    carry_.clear();
    input.append(reinterpret_cast<const char*>(file_.buffer) + file_.bufferPosition,
                 file_.bufferLength - file_.bufferPosition);
    file_.bufferPosition = file_.bufferLength;
    char* in = input.data();
    std::size_t inLeft = input.size();
    decoded_.resize(input.size() * 4 + 16);
    tracked = 0;
    std::size_t produced = 0;
    while (inLeft > 0) {
      char* out = decoded_.data() + produced;
      std::size_t outLeft = decoded_.size() - produced;
      const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
      produced = decoded_.size() - outLeft;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        decoded_.resize(decoded_.size() * 2);
        continue;
      }
      if (errno == EINVAL) {  // a character the buffer ends inside
        carry_.assign(in, inLeft);
        break;
      }
      // EILSEQ: a byte that is not valid in the encoding, skipped.
      track(produced);
      if (++badBytes_ > kMaxBadBytes) {
        diagnostics_->Error(path_, decodeLine_, decodeColumn_ + 1,
                            "more bytes that are not " + encoding_ + " text; reading stops here");
        break;
      }
      diagnostics_->Error(path_, decodeLine_, decodeColumn_ + 1,
                          DescribeCharacter(static_cast<unsigned char>(*in), true) + " is not " +
                              encoding_ + " text (give --encoding with the list's own)");
      ++in;
      --inLeft;
    }
    decoded_.resize(produced);
    track(produced);
  }
  return true;
}

bool LineReader::Available(const unsigned char*& start, std::size_t& available) {
  if (!iconv_) {
    if (dos::PeekByte(file_) < 0) return false;
    start = file_.buffer + file_.bufferPosition;
    available = file_.bufferLength - file_.bufferPosition;
    return true;
  }
  if (decodedPosition_ == decoded_.size() && !Refill()) return false;
  start = reinterpret_cast<const unsigned char*>(decoded_.data()) + decodedPosition_;
  available = decoded_.size() - decodedPosition_;
  return true;
}

void LineReader::Consume(std::size_t n) {
  if (iconv_) decodedPosition_ += n;
  else file_.bufferPosition += n;
}

bool LineReader::Utf16() {
  if (dos::PeekByte(file_) < 0 || file_.bufferLength - file_.bufferPosition < 2) return false;
  const unsigned char a = file_.buffer[file_.bufferPosition], b = file_.buffer[file_.bufferPosition + 1];
  return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
}

bool OpenWordList(LineReader& reader, std::string_view path, const WordListOptions& options,
                  Diagnostics& diagnostics) {
  const int rc = reader.Open(path);
  if (rc != dos::kOk) {
    diagnostics.Error(path, CannotRead(InputHostPath(path), rc));
    return false;
  }
  // iconv's UTF-16 takes the byte order from the mark, and drops it.
  std::string encoding = options.encoding;
  const bool marked = reader.Utf16();
  if (encoding.empty() && marked) encoding = "UTF-16";
  if (!marked && path != "-") {
    // A named file's first bytes tell what it is: said once, here, and not
    // at every line that would not decode.
    const TextShape shape = SniffText(path);
    if (shape.crLineEnds && shape.utf16.empty()) reader.CrLineEnds();
    if (encoding.empty() && !shape.utf16.empty()) {
      encoding = shape.utf16;
      diagnostics.Warning(path, "no byte-order mark, but its bytes show UTF-16; read as " +
                                    shape.utf16 + " (--encoding says otherwise)");
    } else if (encoding.empty() && !shape.utf8) {
      diagnostics.Error(path, NotUtf8Message(shape));
      return false;
    }
  }
  if (!encoding.empty() && !IsUtf8Name(encoding) && !reader.Decode(encoding, path, diagnostics)) {
    diagnostics.Error("--encoding", "iconv knows no encoding " + encoding);
    return false;
  }
  return true;
}

std::string NotUtf8Message(const TextShape& shape) {
  if (shape.guess.empty())
    return "the text is not UTF-8, and which encoding it is in cannot be told; give "
           "--encoding NAME (iconv --list names those it knows)";
  return "the text is not UTF-8; it is most likely " + shape.guess + ": give --encoding " +
         shape.guess;
}

TextShape SniffText(std::string_view path) {
  TextShape shape;
  bool regular = false;
  if (!dos::HostFileExists(path, &regular) || !regular) return shape;
  dos::TextFile file;
  if (dos::OpenHostFileForReading(file, path) != dos::kOk) return shape;
  // The first 64 KiB tell: a list is written the same way all through (a
  // byte further on that does not decode is still reported where it is),
  // and a look at more would cost a large list's import a tenth.
  constexpr std::size_t kLooked = std::size_t{64} << 10;
  std::string sample;
  while (sample.size() < kLooked && dos::PeekByte(file) >= 0) {
    const std::size_t n = std::min(file.bufferLength - file.bufferPosition, kLooked - sample.size());
    sample.append(reinterpret_cast<const char*>(file.buffer) + file.bufferPosition, n);
    file.bufferPosition += n;
  }
  const bool whole = dos::PeekByte(file) < 0;
  shape.read = !file.readFailed;
  std::size_t even0 = 0, odd0 = 0;
  const auto crs = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\r'));
  const auto lfs = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\n'));
  for (const char* at = sample.data(), *end = at + sample.size();
       (at = static_cast<const char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at))));
       ++at)
    ((at - sample.data()) % 2 ? odd0 : even0) += 1;
  for (std::size_t i = 0; i < sample.size() && shape.utf8;) {
    // Runs of ASCII eight bytes at a time.
    std::uint64_t word;
    if (i + 8 <= sample.size() && (std::memcpy(&word, sample.data() + i, 8), (word & 0x8080808080808080u) == 0)) {
      i += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(sample[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + need > sample.size() && !whole) break;  // cut by the sample's end
    char32_t c;
    std::size_t length = 0;
    if (!textconv::DecodeUtf8(sample, i, c, length)) shape.utf8 = false;
    i += std::max<std::size_t>(length, 1);
  }
  // UTF-16 of text in a Latin script has a NUL in every other byte.
  const std::size_t seen = sample.size();
  if (seen >= 4 && (even0 > seen / 4 || odd0 > seen / 4) && (even0 == 0 || odd0 == 0)) {
    shape.utf16 = odd0 ? "UTF-16LE" : "UTF-16BE";
    shape.utf8 = false;
  }
  shape.crLineEnds = crs > 0 && lfs == 0;
  // The library is asked only about text that is not UTF-8.
  if (!shape.utf8 && shape.utf16.empty()) {
    if (uchardet_t detector = uchardet_new()) {
      if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        if (charset && *charset && !IsUtf8Name(charset) && std::string_view(charset) != "ASCII")
          shape.guess = charset;
      }
      uchardet_delete(detector);
    }
  }
  return shape;
}

bool EndOfWordList(const LineReader& reader, std::string_view path, Diagnostics& diagnostics) {
  if (!reader.failed()) return true;
  diagnostics.Error(path, reader.lineNumber() + 1, CannotRead(path, dos::kDiskReadError));
  return false;
}

// The line is taken from the file's buffer a run at a time, as the quiz
// reading rules do.
bool LineReader::Next(std::string& line) {
  line.clear();
  if (cut_) return false;  // the rest of an over-long line is never read
  bool any = false;
  for (;;) {
    const unsigned char* start;
    std::size_t available;
    if (!Available(start, available)) break;
    any = true;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(start, lineEnd_, available));
    const std::size_t run = lf ? static_cast<std::size_t>(lf - start) : available;
    const std::size_t room = kMaxLine - std::min(kMaxLine, line.size());
    if (run > room) {
      line.append(reinterpret_cast<const char*>(start), room);
      Consume(room);
      cut_ = true;
      break;
    }
    line.append(reinterpret_cast<const char*>(start), run);
    Consume(run);
    if (lf) {
      Consume(1);
      break;
    }
  }
  if (!any) return false;
  if (lineEnd_ == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  if (++lineNumber_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return true;
}

}  // namespace quiztool
