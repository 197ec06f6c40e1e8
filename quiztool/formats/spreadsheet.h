// What the spreadsheet readers (.ods, .xlsx) share: both are zip archives
// of XML. An entry is read into memory within a bound, never extracted;
// the rows of the chosen sheet go, as the spreadsheet shows their cells,
// to one place that picks the question and the answer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quiztool/diagnostics.h"
#include "quiztool/formats/word_list.h"

struct zip;

namespace quiztool {

// The most an XML entry of a spreadsheet may unpack to.
constexpr std::size_t kMaxSheetEntry = std::size_t{64} << 20;

// A spreadsheet archive, open for reading its entries.
class SheetArchive {
 public:
  SheetArchive() = default;
  SheetArchive(const SheetArchive&) = delete;
  SheetArchive& operator=(const SheetArchive&) = delete;
  ~SheetArchive();

  // false when it is no zip archive or cannot be read (reported).
  bool Open(std::string_view path, std::string_view kind, Diagnostics& diagnostics);
  // The entry named `name`: false when there is none (`missing`) or it
  // cannot be read (reported).
  bool Read(const std::string& name, std::string& bytes, bool& missing);

 private:
  std::string path_;
  Diagnostics* diagnostics_ = nullptr;
  struct zip* zip_ = nullptr;
};

// Takes the rows of a sheet, in order, and hands the pairs on.
class SheetRows {
 public:
  SheetRows(std::string_view path, const WordListOptions& options, PairSink& sink,
            Diagnostics& diagnostics)
      : path_(path), options_(options), sink_(sink), diagnostics_(diagnostics) {}

  // The columns the row needs (the rest may be left unread).
  std::size_t wanted() const;
  // Row `number` (1-based) with its cells' text; a cell may hold line
  // breaks, which become blanks.
  void Row(std::size_t number, std::vector<std::string>& cells);
  // After the last row: the warnings that count.
  void Finish();

 private:
  std::string path_;
  const WordListOptions& options_;
  PairSink& sink_;
  Diagnostics& diagnostics_;
  bool headerSkipped_ = false;
  bool anyRow_ = false;
  std::size_t lineBreaks_ = 0;
  SourceField question_, answer_;
};

// The sheet to read: the one --sheet names, else the first. false, with
// the names there are, when none is named so.
bool ChooseSheet(std::string_view path, const std::vector<std::string>& names,
                 const std::string& wanted, std::size_t& chosen, Diagnostics& diagnostics);

// The names of a spreadsheet's sheets, in order (for info); false when it
// cannot be read (reported).
bool OdsSheets(std::string_view path, std::vector<std::string>& names, Diagnostics& diagnostics);
bool XlsxSheets(std::string_view path, std::vector<std::string>& names, Diagnostics& diagnostics);

// A number as a cell of format `code` shows it ("0.00", "#,##0",
// "dd.mm.yyyy", "General" ...); days counted from 1904 where the workbook
// says so.
std::string FormatCellNumber(double value, const std::string& code, bool from1904);

}  // namespace quiztool
