// OpenDocument spreadsheets (.ods): content.xml holds every sheet as a
// table of rows of cells, and each cell's text as the spreadsheet shows it
// (numbers and dates already formatted), in paragraphs. Rows and cells
// may stand for many (number-rows-repeated, number-columns-repeated):
// only what the pairs need is expanded.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quiztool/formats/spreadsheet.h"
#include "quiztool/formats/word_list.h"
#include "quiztool/quiz_model.h"

namespace quiztool {
namespace {

std::size_t Repeated(const pugi::xml_node& node, const char* attribute) {
  const char* value = node.attribute(attribute).value();
  const unsigned long n = *value ? std::strtoul(value, nullptr, 10) : 1;
  return n == 0 ? 1 : static_cast<std::size_t>(std::min<unsigned long>(n, 1u << 20));
}

// A cell's text: its paragraphs parted by line breaks, runs of blanks
// (text:s), tabs and line breaks inside them as the spreadsheet shows
// them. The paragraph is walked by its links, not by recursion.
std::string CellText(const pugi::xml_node& cell) {
  std::string text;
  bool firstParagraph = true;
  for (pugi::xml_node p = cell.child("text:p"); p; p = p.next_sibling("text:p")) {
    if (!firstParagraph) text += '\n';
    firstParagraph = false;
    for (pugi::xml_node node = p.first_child(); node;) {
      if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        text += node.value();
      } else if (node.type() == pugi::node_element) {
        const char* name = node.name();
        if (std::strcmp(name, "text:s") == 0) {
          text.append(std::min<std::size_t>(Repeated(node, "text:c"), 1024), ' ');
        } else if (std::strcmp(name, "text:tab") == 0) {
          text += ' ';
        } else if (std::strcmp(name, "text:line-break") == 0) {
          text += '\n';
        } else if (std::strcmp(name, "office:annotation") != 0 && node.first_child()) {
          node = node.first_child();
          continue;
        }
      }
      while (node != p && !node.next_sibling()) node = node.parent();
      if (node == p) break;
      node = node.next_sibling();
    }
  }
  return text;
}

// The document's sheets, parsed from content.xml; false when it cannot be
// read (reported).
bool LoadSheets(std::string_view path, pugi::xml_document& document,
                std::vector<pugi::xml_node>& tables, std::vector<std::string>& names,
                Diagnostics& diagnostics) {
  SheetArchive archive;
  if (!archive.Open(path, "an OpenDocument spreadsheet", diagnostics)) return false;
  std::string content;
  bool missing = false;
  if (!archive.Read("content.xml", content, missing)) {
    if (missing) diagnostics.Error(path, "no content.xml in the archive; it is no OpenDocument spreadsheet");
    return false;
  }
  if (!document.load_buffer(content.data(), content.size(),
                            pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8)) {
    diagnostics.Error(path, "content.xml is not well-formed XML; the spreadsheet is damaged");
    return false;
  }
  const pugi::xml_node spreadsheet =
      document.child("office:document-content").child("office:body").child("office:spreadsheet");
  for (pugi::xml_node t = spreadsheet.child("table:table"); t; t = t.next_sibling("table:table")) {
    tables.push_back(t);
    names.push_back(t.attribute("table:name").value());
  }
  return true;
}

}  // namespace

bool OdsSheets(std::string_view path, std::vector<std::string>& names, Diagnostics& diagnostics) {
  pugi::xml_document document;
  std::vector<pugi::xml_node> tables;
  return LoadSheets(path, document, tables, names, diagnostics);
}

bool ReadOds(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics) {
  pugi::xml_document document;
  std::vector<pugi::xml_node> tables;
  std::vector<std::string> names;
  if (!LoadSheets(path, document, tables, names, diagnostics)) return false;
  std::size_t chosen = 0;
  if (!ChooseSheet(path, names, options.sheet, chosen, diagnostics)) return true;
  SourceField title;
  title.Mark(0, 0);
  title.text = names[chosen];
  sink.Description(title);

  SheetRows rows(path, options, sink, diagnostics);
  const std::size_t wanted = rows.wanted();
  std::vector<std::string> cells;
  std::size_t number = 0;
  const pugi::xml_node table = tables[chosen];
  // The rows, also inside row groups and header rows, in document order.
  for (pugi::xml_node node = table.first_child(); node;) {
    if (node.type() == pugi::node_element && std::strcmp(node.name(), "table:table-row") == 0) {
      cells.clear();
      for (pugi::xml_node c = node.first_child(); c && cells.size() < wanted; c = c.next_sibling()) {
        if (std::strcmp(c.name(), "table:table-cell") != 0 &&
            std::strcmp(c.name(), "table:covered-table-cell") != 0)
          continue;
        const std::string text = CellText(c);
        for (std::size_t k = Repeated(c, "table:number-columns-repeated"); k > 0 && cells.size() < wanted; --k)
          cells.push_back(text);
      }
      const std::size_t repeats = Repeated(node, "table:number-rows-repeated");
      const bool empty =
          std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
      if (empty) {
        number += repeats;
      } else {
        for (std::size_t k = 0; k < repeats && k <= static_cast<std::size_t>(kMaxPairs); ++k)
          rows.Row(++number, cells);
      }
    } else if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != table && !node.next_sibling()) node = node.parent();
    if (node == table) break;
    node = node.next_sibling();
  }
  rows.Finish();
  return true;
}

}  // namespace quiztool
