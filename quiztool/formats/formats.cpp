// The table of formats.
#include "quiztool/formats/formats.h"

#include "quiztool/quiz_model.h"

namespace quiztool {
namespace {

// Finds the reader of a word list by format name or file extension, both from one constant table.
// WordListFormat settles the name, passing on a given one unchecked, and ReaderOf then finds its
// reader through FormatNamed.
constexpr Format kFormats[] = {
    {"tsv", "tsv txt", true, ReadTsv},
    {"csv", "csv", true, ReadCsv},
    {"kvtml", "kvtml", false, ReadKvtml},
    {"apkg", "apkg colpkg", false, ReadApkg},
    {"ods", "ods", false, ReadOds},
    {"xlsx", "xlsx", false, ReadXlsx},
};

// Compares whole words: "tsv txt" holds "txt", but "xlsx" does not hold "xls".
bool HasWord(std::string_view words, std::string_view word) {
  for (std::size_t from = 0; from <= words.size();) {
    std::size_t blank = words.find(' ', from);
    if (blank == std::string_view::npos) blank = words.size();
    if (words.substr(from, blank - from) == word) return true;
    from = blank + 1;
  }
  return false;
}

}  // namespace

const Format* FormatNamed(std::string_view name) {
  for (const Format& f : kFormats)
    if (name == f.name) return &f;
  return nullptr;
}

std::string WordListFormat(std::string_view given, std::string_view hostPath) {
  if (!given.empty()) return std::string(given);
  const std::string ext = ExtensionOf(hostPath);
  if (ext.empty()) return "";
  for (const Format& f : kFormats)
    if (HasWord(f.extensions, ext)) return f.name;
  return "";
}

Reader ReaderOf(const std::string& format) {
  const Format* f = FormatNamed(format);
  // A name the table lacks gets ReadKvtml; only FormatNamed shows, by nullptr, that it is unknown.
  return f ? f->read : ReadKvtml;
}

}  // namespace quiztool
