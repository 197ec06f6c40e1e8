// kvtml, the XML vocabulary format of desktop trainers (version 2): a
// title, identifiers for the languages, and entries whose translations are
// told apart by their ids. Read with pugixml, which holds the whole
// document.
#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_convert.h"
#include "quiztool/quiz_model.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

// Lines and columns of byte offsets in the document. A machine writes
// XML on one line, so a column is never counted from the line's start:
// the characters before every kStep-th byte are counted once, and a
// column is the count at its offset less the count at its line's start,
// each found from the checkpoint before it.
class Places {
 public:
  explicit Places(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts_.push_back(i + 1);
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
      if (i >= checkpoints_.size() * kStep) checkpoints_.push_back({i, count});
      i += Step(i);
      ++count;
    }
  }
  void Find(std::ptrdiff_t offset, std::size_t& line, std::size_t& column) const {
    const auto at = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text_.size());
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), at);
    const std::size_t index = static_cast<std::size_t>(it - starts_.begin()) - 1;
    line = index + 1;
    std::size_t from = starts_[index];
    if (index == 0 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) from = std::min<std::size_t>(3, at);
    column = 1 + CharactersBefore(at) - CharactersBefore(from);
  }

 private:
  static constexpr std::size_t kStep = 4096;
  struct Checkpoint {
    std::size_t offset, characters;
  };
  std::size_t Step(std::size_t i) const {
    if (static_cast<unsigned char>(text_[i]) < 0x80) return 1;
    char32_t c;
    std::size_t length = 1;
    textconv::DecodeUtf8(text_, i, c, length);
    return std::max<std::size_t>(length, 1);
  }
  // The characters before byte `at` (counted by the same steps from the
  // document's start, so that two counts always agree).
  std::size_t CharactersBefore(std::size_t at) const {
    if (checkpoints_.empty()) return 0;
    std::size_t k = std::min(at / kStep, checkpoints_.size() - 1);
    while (k > 0 && checkpoints_[k].offset > at) --k;
    std::size_t i = checkpoints_[k].offset, count = checkpoints_[k].characters;
    while (i < at) {
      i += Step(i);
      ++count;
    }
    return count;
  }

  std::string_view text_;
  std::vector<std::size_t> starts_;
  std::vector<Checkpoint> checkpoints_;
};

// The decoded length of the character reference or entity at `raw[p]`
// ("&amp;" is one byte, "&#x142;" two); `end` is set past its ';'.
// Whether raw[p + 1, semicolon) can be the name of an entity or a
// character reference (the parser takes an '&' before anything else as it
// stands).
bool ReferenceName(std::string_view raw, std::size_t p, std::size_t semicolon) {
  if (semicolon == std::string_view::npos || semicolon == p + 1 || semicolon - p > 40) return false;
  for (std::size_t i = p + 1; i < semicolon; ++i) {
    const char c = raw[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          (c == '#' && i == p + 1) || c == '_' || c == '-' || c == '.'))
      return false;
  }
  return true;
}

std::size_t EntityLength(std::string_view raw, std::size_t p, std::size_t& end) {
  end = raw.find(';', p);
  if (!ReferenceName(raw, p, end)) {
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

// Where a text is read from: the document, for messages.
struct Source {
  std::string_view path;
  std::string_view raw;
  const Places& places;
  Diagnostics& diagnostics;
};

// Checks the references of the raw text [p, end) of a text node: each
// names a character of Unicode other than NUL, or is one of the five
// entities XML defines (the parser leaves any other as it stands, and cuts
// the text at a NUL). Each that does not is reported; false then.
bool CheckReferences(const Source& source, std::size_t p, std::size_t end, std::string_view what) {
  bool ok = true;
  const std::string_view text = source.raw.substr(0, end);  // no search runs past the node
  for (std::size_t at = text.find('&', p); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::size_t semicolon = text.find(';', at);
    if (!ReferenceName(text, at, semicolon)) continue;  // an '&' that stands for itself
    const std::string_view name = text.substr(at + 1, semicolon - at - 1);
    std::string problem;
    if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long cp = 0;
      bool number = !digits.empty() && digits.size() <= 10;
      for (char c : digits) {
        const int v = c >= '0' && c <= '9'             ? c - '0'
                      : hex && c >= 'a' && c <= 'f'   ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                                      : -1;
        if (v < 0) number = false;
        else cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
      }
      const std::string reference = "&" + std::string(name) + ";";
      if (!number)
        problem = "character reference " + reference + " is no number";
      else if (cp == 0)
        problem = "control character U+0000 in the " + std::string(what) + " (" + reference + ")";
      else if (cp >= 0xD800 && cp <= 0xDFFF)
        problem = "character reference " + reference + " names a UTF-16 surrogate, no character";
      else if (cp > 0x10FFFF)
        problem = "character reference " + reference + " is beyond Unicode (its last is U+10FFFF)";
    } else if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
      problem = "entity &" + std::string(name) +
                "; is not defined (XML defines &amp; &lt; &gt; &quot; &apos;; give others as "
                "characters or &#...; references)";
    }
    if (problem.empty()) continue;
    std::size_t line, column;
    source.places.Find(static_cast<std::ptrdiff_t>(at), line, column);
    source.diagnostics.Error(source.path, line, column, problem);
    ok = false;
  }
  return ok;
}

// Appends the text of one text node to the field with the place of each
// run of it in the file: a run ends at each entity and line break, so that
// a column reported later names the character as it stands in the file.
bool AppendTextNode(const pugi::xml_node& node, const Source& source, std::string_view what,
                    SourceField& field) {
  const bool pcdata = node.type() == pugi::node_pcdata;
  std::size_t p = static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
  const std::string_view raw = source.raw;
  const std::size_t rawEnd = pcdata ? std::min(raw.size(), raw.find('<', p)) : raw.size();
  if (pcdata && !CheckReferences(source, p, rawEnd, what)) return false;
  std::size_t line, column;
  source.places.Find(static_cast<std::ptrdiff_t>(p), line, column);
  const std::size_t start = field.text.size();
  field.text += node.value();
  const auto mark = [&](std::size_t offset) {
    if (!field.segments.empty() && field.segments.back().offset == offset) field.segments.pop_back();
    field.segments.push_back({offset, line, column});
  };
  mark(start);
  for (std::size_t d = start; d < field.text.size() && p < rawEnd;) {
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
  return true;
}

// Every text inside the element, in document order. The walk goes down
// and up the tree by its links, not by recursion, so that elements nested
// however deep cost no stack.
bool AppendContent(const pugi::xml_node& element, const Source& source, std::string_view what,
                   SourceField& field) {
  bool ok = true;
  for (pugi::xml_node node = element.first_child(); node;) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
      ok &= AppendTextNode(node, source, what, field);
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != element && !node.next_sibling()) node = node.parent();
    if (node == element) break;
    node = node.next_sibling();
  }
  return ok;
}

// The whole text of an element (the text of every element inside it
// included, in order). For an element that is not there (a translation
// without <text>), empty text at `owner`. false when a reference in it
// was reported.
bool TakeText(const pugi::xml_node& element, const pugi::xml_node& owner, const Source& source,
              std::string_view what, SourceField& field) {
  field.Clear();
  const bool ok = element ? AppendContent(element, source, what, field) : true;
  if (field.segments.empty()) {
    std::size_t line, column;
    source.places.Find((element ? element : owner).offset_debug(), line, column);
    field.segments.push_back({0, line, column});
  }
  return ok;
}

// Whether an element holds any text (walked as AppendContent walks).
bool HasText(const pugi::xml_node& element) {
  if (!element) return false;
  for (pugi::xml_node node = element.first_child(); node;) {
    if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
        *node.value() != '\0')
      return true;
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != element && !node.next_sibling()) node = node.parent();
    if (node == element) break;
    node = node.next_sibling();
  }
  return false;
}

// Each <container> below `lessons`, parents before their children, in
// document order, without recursion.
template <typename Visit>
void EachContainer(const pugi::xml_node& lessons, Visit visit) {
  if (!lessons) return;
  for (pugi::xml_node node = lessons.child("container"); node;) {
    visit(node);
    if (pugi::xml_node inner = node.child("container")) {
      node = inner;
      continue;
    }
    while (node != lessons && !node.next_sibling("container")) node = node.parent();
    if (node == lessons) break;
    node = node.next_sibling("container");
  }
}

// Whether `text` is a number written as std::to_string writes it (the
// form Translation compares with), and its value.
bool CanonicalNumber(const char* text, std::size_t& value) {
  value = 0;
  if (!*text || (text[0] == '0' && text[1])) return false;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || c - text > 18) return false;
    value = value * 10 + static_cast<std::size_t>(*c - '0');
  }
  return true;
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
  const int rc = dos::OpenHostFileForReading(file, InputHostPath(path));
  if (rc != dos::kOk) {
    diagnostics.Error(path, CannotRead(InputHostPath(path), rc));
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

// A vocabulary document of either layout. Version 2: identifiers with
// ids, <entries> of <entry> with a <translation id="N"><text> per
// language, lessons as <lessons><container><name> holding <entry id>.
// Version 1: <e> entries of an original <o> and translations <t> (column
// 0 is <o>, column k the k-th <t>), the title an attribute of the root,
// lessons as <lesson><desc no="N"> named by each entry's m="N".
class Document {
 public:
  Document(std::string_view path, Diagnostics& diagnostics) : path_(path), diagnostics_(diagnostics) {}

  // Reads and parses the document; false when it cannot be read at all
  // (`readable` false) or is no kvtml document (reported).
  bool Load(bool& readable) {
    readable = ReadWhole(path_, bytes_, diagnostics_);
    if (!readable) return false;
    places_.emplace(bytes_);
    const pugi::xml_parse_result parsed = document_.load_buffer(
        bytes_.data(), bytes_.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
        pugi::encoding_utf8);
    if (!parsed) {
      std::size_t line, column;
      places_->Find(parsed.offset, line, column);
      diagnostics_.Error(path_, line, column,
                         std::string("not well-formed XML: ") + parsed.description());
      return false;
    }
    root_ = document_.document_element();
    if (std::strcmp(root_.name(), "kvtml") != 0) {
      diagnostics_.Error(path_, std::string("not a kvtml document (its root element is <") +
                                    root_.name() + ">)");
      return false;
    }
    const std::string version = root_.attribute("version").value();
    first_ = root_.child("e") || (!version.empty() && (version[0] == '0' || version[0] == '1'));
    if (!first_ && !version.empty() && version[0] != '2') {
      diagnostics_.Error(path_, "kvtml version " + version + " is not read; versions 1 and 2 are");
      return false;
    }
    if (first_) {
      for (pugi::xml_node e : root_.children("e")) entries_.push_back(e);
    } else {
      for (pugi::xml_node e : root_.child("entries").children("entry")) entries_.push_back(e);
    }
    return true;
  }

  bool firstLayout() const { return first_; }
  const std::vector<pugi::xml_node>& entries() const { return entries_; }
  Source source() const { return {path_, bytes_, *places_, diagnostics_}; }

  // The title, when there is one.
  bool Title(SourceField& field) const {
    if (first_) {
      const pugi::xml_attribute title = root_.attribute("title");
      if (!title) return false;
      field.Clear();
      std::size_t line, column;
      places_->Find(root_.offset_debug(), line, column);
      field.text = title.value();
      field.segments.push_back({0, line, column});
      return true;
    }
    const pugi::xml_node title = root_.child("information").child("title");
    if (!title) return false;
    TakeText(title, title, source(), "description", field);
    return true;
  }

  // The element holding the text of column `id` of an entry (none when
  // the entry has no such translation), and the element a message about
  // it names.
  pugi::xml_node Side(const pugi::xml_node& entry, std::size_t id, pugi::xml_node& owner) const {
    if (first_) {
      owner = entry;
      if (id == 0) return entry.child("o");
      std::size_t k = 0;
      for (pugi::xml_node t : entry.children("t"))
        if (++k == id) return t;
      return {};
    }
    owner = Translation(entry, id);
    return owner ? owner.child("text") : pugi::xml_node();
  }
  bool HasSide(const pugi::xml_node& entry, std::size_t id) const {
    pugi::xml_node owner;
    const pugi::xml_node side = Side(entry, id, owner);
    return first_ ? bool(side) : bool(owner);
  }

  std::string EntryName(const pugi::xml_node& entry, std::size_t index) const {
    return first_ ? std::to_string(index + 1) : std::string(entry.attribute("id").value());
  }

  // Each column of the entry that holds text, once, in the order the
  // entry gives them: one pass over the entry, however many identifiers
  // the document has. Version 2 takes the first translation of an id, as
  // Side does.
  template <typename Visit>
  void EachText(const pugi::xml_node& entry, Visit visit) const {
    if (first_) {
      std::size_t column = 0;
      if (HasText(entry.child("o"))) visit(column);
      for (pugi::xml_node t : entry.children("t"))
        if (++column, HasText(t)) visit(column);
      return;
    }
    seen_.clear();
    for (pugi::xml_node t : entry.children("translation")) {
      std::size_t id = 0;
      if (!CanonicalNumber(t.attribute("id").value(), id)) continue;
      if (std::find(seen_.begin(), seen_.end(), id) != seen_.end()) continue;
      seen_.push_back(id);
      if (HasText(t.child("text"))) visit(id);
    }
  }

  std::vector<KvtmlIdentifier> Identifiers() const {
    std::vector<KvtmlIdentifier> ids;
    if (!first_) {
      for (pugi::xml_node i : root_.child("identifiers").children("identifier")) {
        KvtmlIdentifier id;
        const char* value = i.attribute("id").value();
        char* end;
        id.id = std::strtoul(value, &end, 10);
        if (*value == '\0' || *end != '\0') continue;
        id.name = i.child("name").text().get();
        id.locale = i.child("locale").text().get();
        ids.push_back(id);
      }
    } else {
      // A column for <o> and each <t>; its locale from the first entry
      // whose side in it names one.
      std::vector<bool> located;
      const auto take = [&](const pugi::xml_node& side, std::size_t c) {
        if (ids.size() <= c) {
          for (std::size_t k = ids.size(); k <= c; ++k) ids.push_back({k, "", "", 0});
          located.resize(c + 1, false);
        }
        if (side && !located[c] && side.attribute("l")) {
          ids[c].locale = side.attribute("l").value();
          located[c] = true;
        }
      };
      for (const pugi::xml_node& e : entries_) {
        take(e.child("o"), 0);
        std::size_t c = 0;
        for (pugi::xml_node t : e.children("t")) take(t, ++c);
      }
    }
    std::unordered_map<std::size_t, std::vector<std::size_t>> where;
    for (std::size_t k = 0; k < ids.size(); ++k) where[ids[k].id].push_back(k);
    for (const pugi::xml_node& e : entries_)
      EachText(e, [&](std::size_t column) {
        if (const auto it = where.find(column); it != where.end())
          for (std::size_t k : it->second) ++ids[k].texts;
      });
    return ids;
  }

  // The lessons by name, each with the entries it holds (a lesson inside
  // another counts for both).
  std::vector<KvtmlLesson> Lessons() const {
    std::vector<KvtmlLesson> lessons;
    if (first_) {
      for (pugi::xml_node d : root_.child("lesson").children("desc")) {
        KvtmlLesson lesson;
        lesson.name = d.text().get();
        const std::string no = d.attribute("no").value();
        for (const pugi::xml_node& e : entries_) lesson.entries += no == e.attribute("m").value();
        lessons.push_back(lesson);
      }
      return lessons;
    }
    // A lesson's count is its own entries and those of every lesson in
    // it: summed from the innermost out, each container counted once.
    std::vector<pugi::xml_node> containers;
    EachContainer(root_.child("lessons"), [&](const pugi::xml_node& c) { containers.push_back(c); });
    std::vector<std::size_t> counts(containers.size(), 0);
    std::vector<std::size_t> parents(containers.size(), containers.size());
    {
      std::vector<std::pair<pugi::xml_node, std::size_t>> open;  // the path from the top
      for (std::size_t k = 0; k < containers.size(); ++k) {
        while (!open.empty() && open.back().first != containers[k].parent()) open.pop_back();
        if (!open.empty()) parents[k] = open.back().second;
        open.push_back({containers[k], k});
        for (pugi::xml_node e : containers[k].children("entry")) {
          (void)e;
          ++counts[k];
        }
      }
    }
    for (std::size_t k = containers.size(); k-- > 0;)
      if (parents[k] < containers.size()) counts[parents[k]] += counts[k];
    for (std::size_t k = 0; k < containers.size(); ++k) {
      KvtmlLesson lesson;
      lesson.name = containers[k].child("name").text().get();
      lesson.entries = counts[k];
      lessons.push_back(lesson);
    }
    return lessons;
  }

  // Keeps only the entries of the lesson named `name`; false when the
  // document has no such lesson.
  bool KeepLesson(const std::string& name) {
    std::vector<pugi::xml_node> kept;
    bool found = false;
    if (first_) {
      for (pugi::xml_node d : root_.child("lesson").children("desc")) {
        if (name != d.text().get()) continue;
        found = true;
        const std::string no = d.attribute("no").value();
        for (const pugi::xml_node& e : entries_)
          if (no == e.attribute("m").value()) kept.push_back(e);
        break;
      }
    } else {
      std::vector<std::string> ids;
      EachContainer(root_.child("lessons"), [&](const pugi::xml_node& c) {
        if (found || name != c.child("name").text().get()) return;
        found = true;
        CollectIds(c, ids);
      });
      std::sort(ids.begin(), ids.end());
      for (const pugi::xml_node& e : entries_)
        if (std::binary_search(ids.begin(), ids.end(), std::string(e.attribute("id").value())))
          kept.push_back(e);
    }
    if (found) entries_ = std::move(kept);
    return found;
  }

 private:
  static void CollectIds(const pugi::xml_node& container, std::vector<std::string>& ids) {
    const auto take = [&](const pugi::xml_node& c) {
      for (pugi::xml_node e : c.children("entry")) ids.push_back(e.attribute("id").value());
    };
    take(container);
    EachContainer(container, take);
  }

  std::string path_;
  Diagnostics& diagnostics_;
  std::string bytes_;
  std::optional<Places> places_;
  pugi::xml_document document_;
  pugi::xml_node root_;
  bool first_ = false;
  std::vector<pugi::xml_node> entries_;
  mutable std::vector<std::size_t> seen_;  // EachText: the ids of the entry met so far
};

std::string IdentifierText(const KvtmlIdentifier& id) {
  std::string text = std::to_string(id.id);
  std::string about = id.locale;
  if (!id.name.empty()) about += (about.empty() ? "" : ", ") + id.name;
  if (!about.empty()) text += " (" + about + ")";
  return text;
}

std::string LessonsText(const std::vector<KvtmlLesson>& lessons) {
  if (lessons.empty()) return "it has no lessons";
  std::string text = "its lessons are ";
  for (std::size_t k = 0; k < lessons.size(); ++k)
    text += (k ? ", " : "") + lessons[k].name + " (" + std::to_string(lessons[k].entries) +
            (lessons[k].entries == 1 ? " entry)" : " entries)");
  return text;
}

// How many entries have text on both sides.
std::size_t CountPairs(const Document& document, std::size_t q, std::size_t a) {
  std::size_t n = 0;
  for (const pugi::xml_node& e : document.entries()) {
    pugi::xml_node owner;
    n += HasText(document.Side(e, q, owner)) && HasText(document.Side(e, a, owner));
  }
  return n;
}

// Why no pair comes from the chosen columns: what the document has, and
// which --columns would give pairs.
std::string NoPairs(const Document& document, const WordListOptions& options) {
  const std::vector<KvtmlIdentifier> ids = document.Identifiers();
  if (document.entries().empty())
    return options.lesson.empty() ? "the document holds no entries"
                                  : "lesson " + options.lesson + " holds no entries";
  std::string text = "no entry has text in both " + std::to_string(options.questionColumn) +
                     " and " + std::to_string(options.answerColumn) + "; the document has ";
  if (ids.size() == 1) text += "one identifier, " + IdentifierText(ids[0]);
  else if (ids.empty()) text += "no identifiers";
  else {
    text += std::to_string(ids.size()) + " identifiers, ";
    for (std::size_t k = 0; k < ids.size(); ++k) text += (k ? ", " : "") + IdentifierText(ids[k]);
  }
  // The pairs of columns that would give pairs, among the identifiers
  // with the most text (each entry looked at once, whatever the number of
  // identifiers).
  constexpr std::size_t kCandidates = 8;
  std::vector<std::size_t> candidates;  // indexes into ids
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (ids[k].texts) candidates.push_back(k);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](std::size_t x, std::size_t y) { return ids[x].texts > ids[y].texts; });
  if (candidates.size() > kCandidates) candidates.resize(kCandidates);
  std::sort(candidates.begin(), candidates.end());
  std::vector<std::size_t> together(candidates.size() * candidates.size(), 0);
  std::vector<std::size_t> in;
  for (const pugi::xml_node& e : document.entries()) {
    in.clear();
    document.EachText(e, [&](std::size_t column) {
      for (std::size_t c = 0; c < candidates.size(); ++c)
        if (ids[candidates[c]].id == column && std::find(in.begin(), in.end(), c) == in.end())
          in.push_back(c);
    });
    for (std::size_t x : in)
      for (std::size_t y : in)
        if (x != y) ++together[x * candidates.size() + y];
  }
  std::string would;
  for (std::size_t x = 0; x < candidates.size(); ++x)
    for (std::size_t y = 0; y < candidates.size(); ++y) {
      const std::size_t n = together[x * candidates.size() + y];
      if (x == y || n == 0 || ids[candidates[x]].id == ids[candidates[y]].id) continue;
      would += (would.empty() ? "" : ", ") + ("--columns " + std::to_string(ids[candidates[x]].id) +
                                              "," + std::to_string(ids[candidates[y]].id) +
                                              " gives " + std::to_string(n) +
                                              (n == 1 ? " pair" : " pairs"));
    }
  if (would.empty())
    return text + (ids.size() < 2 ? "; a quiz needs two languages, so no --columns gives pairs"
                                  : "; no two of them hold text in one entry, so no --columns "
                                    "gives pairs");
  return text + "; " + would;
}

}  // namespace

bool SummariseKvtml(std::string_view path, const WordListOptions& options, KvtmlSummary& summary,
                    Diagnostics& diagnostics) {
  Document document(path, diagnostics);
  bool readable;
  if (!document.Load(readable)) return false;
  summary.version = document.firstLayout() ? "1" : "2";
  SourceField title;
  if (document.Title(title)) summary.title = title.text;
  summary.identifiers = document.Identifiers();
  summary.lessons = document.Lessons();
  summary.entries = document.entries().size();
  if (!options.lesson.empty() && !document.KeepLesson(options.lesson)) {
    diagnostics.Error(path, "no lesson is named " + options.lesson + "; " +
                                LessonsText(summary.lessons));
    return false;
  }
  summary.pairs = CountPairs(document, options.questionColumn, options.answerColumn);
  if (summary.pairs == 0) summary.noPairs = NoPairs(document, options);
  return true;
}

bool ReadKvtml(std::string_view path, const WordListOptions& options, PairSink& sink,
               Diagnostics& diagnostics) {
  Document document(path, diagnostics);
  bool readable;
  if (!document.Load(readable)) return !readable ? false : true;
  if (!options.lesson.empty() && !document.KeepLesson(options.lesson)) {
    diagnostics.Error(path, "no lesson is named " + options.lesson + "; " +
                                LessonsText(document.Lessons()));
    return true;
  }
  const Source source = document.source();
  SourceField question, answer;
  if (document.Title(question)) sink.Description(question);
  if (CountPairs(document, options.questionColumn, options.answerColumn) == 0) {
    sink.Explain(NoPairs(document, options));
    return true;
  }
  const std::vector<pugi::xml_node>& entries = document.entries();
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const pugi::xml_node& entry = entries[k];
    const bool haveQ = document.HasSide(entry, options.questionColumn);
    const bool haveA = document.HasSide(entry, options.answerColumn);
    if (!haveQ || !haveA) {
      std::size_t line, column;
      source.places.Find(entry.offset_debug(), line, column);
      diagnostics.Warning(path, line,
                          "entry " + document.EntryName(entry, k) + " has no translation " +
                              std::to_string(!haveQ ? options.questionColumn : options.answerColumn) +
                              "; it is left out");
      continue;
    }
    pugi::xml_node qOwner, aOwner;
    const pugi::xml_node q = document.Side(entry, options.questionColumn, qOwner);
    const pugi::xml_node a = document.Side(entry, options.answerColumn, aOwner);
    const bool qOk = TakeText(q, qOwner, source, "question", question);
    const bool aOk = TakeText(a, aOwner, source, "answer", answer);
    if (qOk && aOk) sink.Pair(question, answer);
  }
  return true;
}

}  // namespace quiztool
