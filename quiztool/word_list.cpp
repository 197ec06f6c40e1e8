// Shared pieces of the word-list formats.
#include "quiztool/word_list.h"

#include <algorithm>
#include <cstring>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"

namespace quiztool {

// Reads word lists line by line and turns offsets in a field's text back into places in the
// source. OpenWordList comes first, then LineReader::Next until it gives false, then
// EndOfWordList, which tells the end of the list from a failed read. A SourceField holds segments,
// each tying a stretch of its text to a line and column.
void SourceField::PlaceOf(std::size_t offset, std::size_t& line, std::size_t& column) const {
  line = column = 0;
  if (segments.empty()) return;
  // Takes the last segment starting at or before the offset, so segments must be in ascending
  // order. With starts 0, 5 and 9, offset 7 picks the second and adds the characters in bytes 5
  // and 6 to its column.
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

// Needed before the lines behind lineText change or go away: it stores the columns and drops the
// pointers.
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

// Columns start at 1 and count characters, not bytes; an offset past the end counts the whole
// line.
std::size_t ColumnOf(std::string_view line, std::size_t offset) {
  return 1 + textconv::CountCharacters(line.substr(0, offset));
}

int LineReader::Open(std::string_view hostPath) {
  lineNumber_ = 0;
  return dos::OpenHostFileForReading(file_, hostPath);
}

bool LineReader::Utf16() {
  // The peek must come before the buffer is looked at directly. The position is not moved, so Next
  // still gets these two bytes.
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
  return "";
}

bool OpenWordList(LineReader& reader, std::string_view path, Diagnostics& diagnostics) {
  const int rc = reader.Open(path);
  if (rc != dos::kOk) {
    diagnostics.Error(path, CannotRead(path, rc));
    return false;
  }
  if (reader.Utf16()) {
    diagnostics.Error(path, "the list is UTF-16 text; save it as UTF-8");
    return false;
  }
  return true;
}

bool EndOfWordList(const LineReader& reader, std::string_view path, Diagnostics& diagnostics) {
  if (!reader.failed()) return true;
  // lineNumber counts the lines already handed out, hence the one after.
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
    if (dos::PeekByte(file_) < 0) break;
    any = true;
    const unsigned char* start = file_.buffer + file_.bufferPosition;
    const std::size_t available = file_.bufferLength - file_.bufferPosition;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(start, '\n', available));
    const std::size_t run = lf ? static_cast<std::size_t>(lf - start) : available;
    const std::size_t room = kMaxLine - std::min(kMaxLine, line.size());
    // A line of exactly kMaxLine bytes still fits. With 10 bytes of room and a run of 12, 10 are
    // kept, the cut line is returned, and the next call gives false.
    if (run > room) {
      line.append(reinterpret_cast<const char*>(start), room);
      file_.bufferPosition += room;
      cut_ = true;
      break;
    }
    line.append(reinterpret_cast<const char*>(start), run);
    file_.bufferPosition += run;
    if (lf) {
      ++file_.bufferPosition;
      break;
    }
  }
  // An empty line has read its line feed and counts as a line; only when no byte was left is it
  // the end.
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (++lineNumber_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return true;
}

}  // namespace quiztool
