// kvtml, the XML vocabulary format of desktop trainers (version 2): a
// title, identifiers for the languages, and entries whose translations are
// told apart by their ids. Read with pugixml, which holds the whole
// document.
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_convert.h"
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

// The text of an element and the place where it begins.
void TakeText(const pugi::xml_node& element, const Places& places, SourceField& field) {
  field.Clear();
  const pugi::xml_node content = element.first_child();
  std::size_t line, column;
  if (content && (content.type() == pugi::node_pcdata || content.type() == pugi::node_cdata)) {
    places.Find(content.offset_debug(), line, column);
  } else {
    places.Find(element.offset_debug(), line, column);
  }
  field.Mark(line, column);
  field.text = element.text().get();
}

pugi::xml_node Translation(const pugi::xml_node& entry, std::size_t id) {
  const std::string wanted = std::to_string(id);
  for (pugi::xml_node t : entry.children("translation"))
    if (wanted == t.attribute("id").value()) return t;
  return {};
}

bool ReadWhole(std::string_view path, std::string& bytes, Diagnostics& diagnostics) {
  dos::TextFile file;
  const int rc = dos::OpenHostFileForReading(file, path);
  if (rc != dos::kOk) {
    diagnostics.Error(path, "cannot read it: " + DescribeFileCode(rc));
    return false;
  }
  while (dos::PeekByte(file) >= 0) {
    bytes.append(reinterpret_cast<const char*>(file.buffer) + file.bufferPosition,
                 file.bufferLength - file.bufferPosition);
    file.bufferPosition = file.bufferLength;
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
    TakeText(title, places, question);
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
    TakeText(q.child("text"), places, question);
    TakeText(a.child("text"), places, answer);
    if (!q.child("text")) places.Find(q.offset_debug(), question.segments[0].line, question.segments[0].column);
    if (!a.child("text")) places.Find(a.offset_debug(), answer.segments[0].line, answer.segments[0].column);
    sink.Pair(question, answer);
  }
  return true;
}

}  // namespace quiztool
