// The spreadsheets' archive and rows.
#include "quiztool/formats/spreadsheet.h"

#include <zip.h>

#include <algorithm>

#include "platform/files/dos_files.h"
#include "quiztool/formats/deck_cards.h"
#include "quiztool/quiz_model.h"

namespace quiztool {

// Unpacks single entries of a zip archive into memory, and turns the rows of a sheet into fields
// for question and answer pairs. Open must succeed before Read, which uses the archive handle and
// the diagnostics pointer that Open stored; the destructor lets the handle go without writing
// anything. Row takes the rows in order and gathers the flags and the count that Finish reports
// from, so Finish comes last. ChooseSheet keeps no state and turns a sheet name into an index.
SheetArchive::~SheetArchive() {
  if (zip_) zip_discard(zip_);
}

bool SheetArchive::Open(std::string_view path, std::string_view kind, Diagnostics& diagnostics) {
  path_ = std::string(path);
  diagnostics_ = &diagnostics;
  if (path == "-") {
    diagnostics.Error(path_, "a spreadsheet is read from its end; give it by its name, not on "
                             "standard input");
    return false;
  }
  bool regular = false;
  if (!dos::HostFileExists(path_, &regular)) {
    diagnostics.Error(path_, CannotRead(path_, dos::kFileNotFound));
    return false;
  }
  if (!regular) {
    diagnostics.Error(path_, CannotRead(path_, dos::kAccessDenied));
    return false;
  }
  int code = 0;
  zip_ = zip_open(path_.c_str(), ZIP_RDONLY, &code);
  if (!zip_) {
    diagnostics.Error(path_, "not " + std::string(kind) +
                                 " (no zip archive, or a damaged one)");
    return false;
  }
  return true;
}

// An absent entry sets `missing` and is not reported, so the caller decides whether that matters;
// other failures are reported here and may leave part of the entry in `bytes`.
bool SheetArchive::Read(const std::string& name, std::string& bytes, bool& missing) {
  bytes.clear();
  missing = false;
  const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
  if (index < 0) {
    missing = true;
    return false;
  }
  zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (!file) {
    diagnostics_->Error(path_, std::string("the archive is damaged: ") + zip_strerror(zip_));
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      diagnostics_->Error(path_, std::string("the archive is damaged: ") + zip_file_strerror(file));
      zip_fclose(file);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked on the bytes really unpacked, after each append: exactly 64 MiB passes, and `bytes`
    // overshoots the bound by at most one 64 KiB buffer.
    if (bytes.size() > kMaxSheetEntry) {
      diagnostics_->Error(path_, name + " unpacks to more than 64 MiB; no sheet of words is that "
                                        "big (is it a zip bomb?)");
      zip_fclose(file);
      return false;
    }
  }
  zip_fclose(file);
  return true;
}

std::size_t SheetRows::wanted() const {
  return std::max(options_.questionColumn, options_.answerColumn);
}

void SheetRows::Row(std::size_t number, std::vector<std::string>& cells) {
  // A row of nothing is no row, as a blank line is none in a text list.
  if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); }))
    return;
  // Comes after the test for empty rows, so the header is the first row with text, even when blank
  // rows stand above it.
  if (options_.header && !headerSkipped_) {
    headerSkipped_ = true;
    return;
  }
  anyRow_ = true;
  const std::size_t q = options_.questionColumn, a = options_.answerColumn;
  for (auto [field, index] : {std::pair<SourceField*, std::size_t>{&question_, q}, {&answer_, a}}) {
    field->Clear();
    field->Mark(number, index);
    // Columns count from 1: with two cells, column 2 reads cells[1] and column 3 gives an empty
    // field.
    field->text = index <= cells.size() ? cells[index - 1] : std::string();
    bool broken = false;
    for (char& c : field->text)
      if (c == '\n' || c == '\r') {
        c = ' ';
        broken = true;
      }
    // Adds one per field however many breaks it held; a CR LF pair becomes two blanks.
    lineBreaks_ += broken;
  }
  RowPairs(question_, answer_, options_.firstCardOnly, sink_);
}

void SheetRows::Finish() {
  if (lineBreaks_)
    diagnostics_.Warning(path_, WithThousands(static_cast<long>(lineBreaks_)) +
                                    (lineBreaks_ == 1 ? " question or answer" : " questions or answers") +
                                    " held line breaks, each now a blank (a quiz holds each "
                                    "question and answer on one line)");
  if (options_.header && headerSkipped_ && !anyRow_) sink_.Explain("only a header row was found");
}

bool ChooseSheet(std::string_view path, const std::vector<std::string>& names,
                 const std::string& wanted, std::size_t& chosen, Diagnostics& diagnostics) {
  if (names.empty()) {
    diagnostics.Error(path, "the spreadsheet has no sheet");
    return false;
  }
  if (wanted.empty()) {
    chosen = 0;
    return true;
  }
  // The match is exact, case included, and the first of equal names wins; `chosen` is left
  // untouched when none matches.
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == wanted) {
      chosen = k;
      return true;
    }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  diagnostics.Error(path, "no sheet is named " + wanted + "; its sheets are " + list);
  return false;
}

}  // namespace quiztool
