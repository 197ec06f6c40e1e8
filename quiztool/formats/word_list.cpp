// Shared pieces of the word-list formats.
#include "quiztool/formats/word_list.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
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

std::string WordListFormat(std::string_view given, std::string_view hostPath) {
  if (!given.empty()) return std::string(given);
  const std::string ext = ExtensionOf(hostPath);
  if (ext == "tsv" || ext == "txt") return "tsv";
  if (ext == "csv") return "csv";
  if (ext == "kvtml") return "kvtml";
  if (ext == "apkg" || ext == "colpkg") return "apkg";
  return "";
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
  if (encoding.empty() && reader.Utf16()) encoding = "UTF-16";
  if (!encoding.empty() && !IsUtf8Name(encoding) && !reader.Decode(encoding, path, diagnostics)) {
    diagnostics.Error("--encoding", "iconv knows no encoding " + encoding);
    return false;
  }
  return true;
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
    const auto* lf = static_cast<const unsigned char*>(std::memchr(start, '\n', available));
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
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (++lineNumber_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return true;
}

}  // namespace quiztool
