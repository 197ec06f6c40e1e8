// kvtml, the XML vocabulary format of desktop trainers (version 2): a
// title, identifiers for the languages, and entries whose translations are
// told apart by their ids. Read with pugixml, which holds the whole
// document.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"
#include "quiztool/word_list.h"

namespace quiztool {
namespace {

// Lines and columns of byte offsets in the document.
class Places {
 public:
  explicit Places(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts_.push_back(i + 1);
  }
  void Find(std::ptrdiff_t offset, std::size_t& line, std::size_t& column) const {
    const auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), at);
    const std::size_t index = static_cast<std::size_t>(it - starts_.begin()) - 1;
    line = index + 1;
    std::size_t from = starts_[index];
    if (index == 0 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) from = std::min<std::size_t>(3, at);
    column = 1 + textconv::CountCharacters(text_.substr(from, at - from));
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};

// The decoded length of the character reference or entity at `raw[p]`
// ("&amp;" is one byte, "&#x142;" two); `end` is set past its ';'.
std::size_t EntityLength(std::string_view raw, std::size_t p, std::size_t& end) {
  end = raw.find(';', p);
  if (end == std::string_view::npos) {
    end = p + 1;
    return 1;
  }
  ++end;
  if (p + 1 < raw.size() && raw[p + 1] == '#') {
    const bool hex = p + 2 < raw.size() && (raw[p + 2] == 'x' || raw[p + 2] == 'X');
    const std::string digits(raw.substr(p + (hex ? 3 : 2), end - 1 - p - (hex ? 3 : 2)));
    const unsigned long cp = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  return 1;
}

// The text of an element with the place of each run of it in the file:
// a run ends at each entity and line break, so that a column reported
// later names the character as it stands in the file. For an element that
// is not there (a translation without <text>), empty text at `owner`.
void TakeText(const pugi::xml_node& element, const pugi::xml_node& owner, std::string_view raw,
              const Places& places, SourceField& field) {
  field.Clear();
  field.text = element.text().get();
  const pugi::xml_node content = element.first_child();
  const bool pcdata = content && content.type() == pugi::node_pcdata;
  const bool cdata = content && content.type() == pugi::node_cdata;
  std::size_t line, column;
  if (!pcdata && !cdata) {
    places.Find((element ? element : owner).offset_debug(), line, column);
    field.segments.push_back({0, line, column});
    return;
  }
  std::size_t p = static_cast<std::size_t>(std::max<std::ptrdiff_t>(content.offset_debug(), 0));
  places.Find(static_cast<std::ptrdiff_t>(p), line, column);
  const auto mark = [&](std::size_t offset) {
    if (!field.segments.empty() && field.segments.back().offset == offset) field.segments.pop_back();
    field.segments.push_back({offset, line, column});
  };
  mark(0);
  for (std::size_t d = 0; d < field.text.size() && p < raw.size();) {
    const auto c = static_cast<unsigned char>(raw[p]);
    if (c == '&' && pcdata) {
      std::size_t end;
      d += EntityLength(raw, p, end);
      column += end - p;
      p = end;
      mark(d);
    } else if (c == '\r' || c == '\n') {
      p += c == '\r' && p + 1 < raw.size() && raw[p + 1] == '\n' ? 2 : 1;
      ++d;
      ++line;
      column = 1;
      mark(d);
    } else {
      const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      p += length;
      d += length;
      ++column;
    }
  }
}

pugi::xml_node Translation(const pugi::xml_node& entry, std::size_t id) {
  const std::string wanted = std::to_string(id);
  for (pugi::xml_node t : entry.children("translation"))
    if (wanted == t.attribute("id").value()) return t;
  return {};
}

// The document is held whole (pugixml has no streaming reader); one
// larger than this could not be a quiz's worth of words.
constexpr std::size_t kMaxDocument = 64u << 20;

bool ReadWhole(std::string_view path, std::string& bytes, Diagnostics& diagnostics) {
  dos::TextFile file;
  const int rc = dos::OpenHostFileForReading(file, path);
  if (rc != dos::kOk) {
    diagnostics.Error(path, CannotRead(path, rc));
    return false;
  }
  while (dos::PeekByte(file) >= 0) {
    bytes.append(reinterpret_cast<const char*>(file.buffer) + file.bufferPosition,
                 file.bufferLength - file.bufferPosition);
    file.bufferPosition = file.bufferLength;
    if (bytes.size() > kMaxDocument) {
      diagnostics.Error(path, "more than 64 MiB of XML; a quiz holds far fewer words");
      return false;
    }
  }
  if (file.readFailed) {
    diagnostics.Error(path, CannotRead(path, dos::kDiskReadError));
    return false;
  }
  return true;
}

}  // namespace

bool ReadKvtml(std::string_view path, const WordListOptions& options, PairSink& sink,
               Diagnostics& diagnostics) {
  std::string bytes;
  if (!ReadWhole(path, bytes, diagnostics)) return false;
  const Places places(bytes);

  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(bytes.data(), bytes.size(),
                           pugi::parse_default | pugi::parse_ws_pcdata_single,
                           pugi::encoding_utf8);
  if (!parsed) {
    std::size_t line, column;
    places.Find(parsed.offset, line, column);
    diagnostics.Error(path, line, column, std::string("not well-formed XML: ") + parsed.description());
    return true;
  }
  const pugi::xml_node root = document.document_element();
  if (std::strcmp(root.name(), "kvtml") != 0) {
    diagnostics.Error(path, std::string("not a kvtml document (its root element is <") +
                                root.name() + ">)");
    return true;
  }
  const std::string version = root.attribute("version").value();
  if (!version.empty() && version[0] != '2') {
    diagnostics.Error(path, "kvtml version " + version + " is not read; version 2 is");
    return true;
  }

  SourceField question, answer;
  const pugi::xml_node title = root.child("information").child("title");
  if (title) {
    TakeText(title, title, bytes, places, question);
    sink.Description(question);
  }
  for (pugi::xml_node entry : root.child("entries").children("entry")) {
    const pugi::xml_node q = Translation(entry, options.questionColumn);
    const pugi::xml_node a = Translation(entry, options.answerColumn);
    if (!q || !a) {
      std::size_t line, column;
      places.Find(entry.offset_debug(), line, column);
      diagnostics.Warning(path, line,
                          "entry " + std::string(entry.attribute("id").value()) +
                              " has no translation " +
                              std::to_string(!q ? options.questionColumn : options.answerColumn) +
                              "; it is left out");
      continue;
    }
    TakeText(q.child("text"), q, bytes, places, question);
    TakeText(a.child("text"), a, bytes, places, answer);
    sink.Pair(question, answer);
  }
  return true;
}

}  // namespace quiztool
