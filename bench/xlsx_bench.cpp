// veltrix-quiz import of an .xlsx spreadsheet of 30,000 rows, beside the
// floor (bench/xlsx_floor.cpp: libzip and pugixml alone reading its sheet
// and shared strings). Whole process runs in turn, round after round;
// medians and spread, then the ratio (target: at most 2). The benchmark
// reports a miss; it does not fail on one.
//
//   cmake --build build --target xlsx_bench xlsx_floor veltrix-quiz
//   build/bench/xlsx_bench build/dist/veltrix-quiz build/bench/xlsx_floor [ROUNDS]
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "spawned_runs.h"

namespace {

using bench::Series;
using bench::Spawn;

// A workbook of one sheet, two columns of vocabulary, as a spreadsheet
// saves it: every text once in the shared strings.
void MakeBook(const std::string& path, int rows) {
  std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://"
                        "schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://"
                      "schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    strings += "<si><t>la question " + n + " : caf\xC3\xA9 cr\xC3\xA8me</t></si><si><t>die Antwort " + n +
               " : Stra\xC3\x9F" "e</t></si>";
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(2 * r - 2) +
             "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(2 * r - 1) + "</v></c></row>";
  }
  strings += "</sst>";
  sheet += "</sheetData></worksheet>";
  const std::string workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
      "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships\"><sheets><sheet name=\"Vokabeln\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
      "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
      "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) std::exit(1);
  const std::pair<const char*, const std::string*> entries[] = {
      {"xl/workbook.xml", &workbook}, {"xl/_rels/workbook.xml.rels", &rels},
      {"xl/sharedStrings.xml", &strings}, {"xl/worksheets/sheet1.xml", &sheet}};
  for (const auto& [name, bytes] : entries)
    zip_file_add(zip, name, zip_source_buffer(zip, bytes->data(), bytes->size(), 0), 0);
  if (zip_close(zip) != 0) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xlsx_bench VELTRIX-QUIZ XLSX-FLOOR [ROUNDS]\n");
    return 2;
  }
  const std::string tool = argv[1], floor = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 21;
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string book = root + "/book.xlsx";
  MakeBook(book, 30000);
  const std::vector<std::string> import{tool, "import", book, "-o", root + "/BOOK.VLX", "--force", "-q"};
  Spawn(import);  // the page cache warmed for both
  Spawn({floor, book});
  Series run, base;
  for (int r = 0; r < rounds; ++r) {
    run.ms.push_back(Spawn(import).ms);
    base.ms.push_back(Spawn({floor, book}).ms);
  }
  run.Print("import");
  base.Print("libzip+pugixml");
  const double ratio = run.Quantile(0.5) / base.Quantile(0.5);
  std::printf("import/(libzip + pugixml) %.2f (target <= 2: %s)\n", ratio, ratio <= 2 ? "met" : "missed");
  std::filesystem::remove_all(root);
  return ratio <= 2 ? 0 : 3;
}
