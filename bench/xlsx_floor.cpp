// The floor of reading an .xlsx spreadsheet: libzip unpacks the first
// sheet and the shared strings into memory, pugixml parses both, and each
// row's first two cells are looked up, the least any reader of the sheet
// does. Prints the bytes of text found, so that none of it is skipped.
//   xlsx_floor BOOK.xlsx
#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::string Entry(zip_t* zip, const char* name) {
  zip_stat_t stat;
  if (zip_stat(zip, name, 0, &stat) != 0) std::exit(1);
  std::string bytes(stat.size, '\0');
  zip_file_t* file = zip_fopen(zip, name, 0);
  if (!file || zip_fread(file, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
    std::exit(1);
  zip_fclose(file);
  return bytes;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int code = 0;
  zip_t* zip = zip_open(argv[1], ZIP_RDONLY, &code);
  if (!zip) return 1;
  std::string strings = Entry(zip, "xl/sharedStrings.xml"), sheet = Entry(zip, "xl/worksheets/sheet1.xml");
  zip_discard(zip);
  pugi::xml_document s, w;
  if (!s.load_buffer_inplace(strings.data(), strings.size()) || !w.load_buffer_inplace(sheet.data(), sheet.size()))
    return 1;
  std::vector<const char*> shared;
  for (pugi::xml_node si : s.child("sst").children("si")) shared.push_back(si.child("t").text().get());
  std::size_t text = 0;
  for (pugi::xml_node row : w.child("worksheet").child("sheetData").children("row"))
    for (pugi::xml_node c : row.children("c")) {
      const unsigned long k = std::strtoul(c.child("v").text().get(), nullptr, 10);
      if (k < shared.size()) text += std::string(shared[k]).size();
    }
  std::printf("%zu\n", text);
  return 0;
}
