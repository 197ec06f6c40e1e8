// Office Open XML spreadsheets (.xlsx): the workbook names the sheets and
// its relationships their parts; texts are kept once in the shared
// strings; a number is kept as its value, and shown through the number
// format its cell's style names. Cells are given as the spreadsheet shows
// them: a number or a date in its format.
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "quiztool/formats/spreadsheet.h"
#include "quiztool/formats/word_list.h"
#include "quiztool/quiz_model.h"

namespace quiztool {
namespace {

// The text of a string item: its <t>, or the <t> of each run (<r>), not
// the phonetic guides (<rPh>).
std::string ItemText(const pugi::xml_node& item) {
  // A plain item has a t of its own and a rich one has runs. Asking pugixml for a child that is
  // not there gives a null node with empty text, so both kinds, and an item with neither, pass
  // through the same lines.
  std::string text = item.child("t").text().get();
  for (pugi::xml_node r = item.child("r"); r; r = r.next_sibling("r")) text += r.child("t").text().get();
  return text;
}

// The formats that have numbers without a formatCode in the styles.
const char* BuiltInFormat(unsigned id) {
  // ReadXlsx asks here only for ids that the styles give no formatCode. An id outside the list
  // falls back to General, so its number is shown as a bare value.
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 49: return "@";
    default: return "General";
  }
}

std::string General(double value) {
  // Whole numbers below 1e15 are printed with all their digits. Anything else gets 15 significant
  // digits, which hides the noise of binary fractions: 0.1 + 0.2 comes out as 0.3.
  if (std::fabs(value) < 1e15 && value == std::floor(value)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// A date and time from a serial day number (the 1900 system counts the
// 29th of February 1900 that never was; the 1904 system starts then).
void Civil(double serial, bool from1904, int& y, int& m, int& d, int& hh, int& mi, int& ss) {
  // floor, not a plain cast, keeps the fraction between 0 and 1 for negative serials too.
  long days = static_cast<long>(std::floor(serial));
  double fraction = serial - static_cast<double>(days);
  long seconds = std::lround(fraction * 86400.0);
  // Rounding to whole seconds can reach a full day: a fraction of 0.999999 gives 86400, which must
  // become 00:00:00 of the next day and not hour 24.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  hh = static_cast<int>(seconds / 3600);
  mi = static_cast<int>(seconds / 60 % 60);
  ss = static_cast<int>(seconds % 60);
  // Days from 1970-01-01.
  long z = from1904 ? days - 24107 : (days < 60 ? days - 25568 : days - 25569);
  // Counts from 1 March of year 0 instead, so that a leap day is the last day of its counted year.
  // Eras are 400 years, or 146097 days. Serial 45292 in the 1900 system gives z 739191, era 5, doe
  // 8706, yoe 23, doy 306 and mp 10, which is 1 January 2024.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March as 0, so 10 and 11 are January and February; they belong to the
  // next calendar year, which is why the year below gains one when m is 2 or less.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
  if (!from1904 && days == 60) d = 29;  // the day after the 28th, as the 1900 system has it
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Tells date codes from digit codes by looking for y, d, h or s where they act as format letters.
// Quoted and escaped text is passed over, so 0 "days" stays a number format.
bool IsDateFormat(std::string_view code) {
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, so YYYY and yyyy are treated
    // alike.
    const char c = static_cast<char>(code[i] | 0x20);
    if (code[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (code[i] == '\\') {
      ++i;
      continue;
    }
    if (code[i] == '[') {  // [h] is elapsed time; [$-409], [Red] are not
      const std::size_t close = code.find(']', i);
      if (close == std::string_view::npos) return false;
      const char first = static_cast<char>(code[i + 1] | 0x20);
      if (first == 'h' || first == 'm' || first == 's') return true;
      // Jumps to the closing bracket, since the d of [Red] would otherwise make a date of a number
      // format.
      i = close;
      continue;
    }
    if (c == 'y' || c == 'd' || c == 'h' || c == 's') return true;
  }
  return false;
}

// Adds zeros on the left up to the width and never cuts: 5 in width 2 is 05, while 2024 in width 2
// stays 2024.
std::string Pad(long value, std::size_t width) {
  std::string text = std::to_string(value);
  while (text.size() < width) text.insert(text.begin(), '0');
  return text;
}

// Walks the code one run of equal letters at a time, the length of the run choosing the form. With
// serial 45292, d-mmm-yy gives 1, then Jan for the three m, then 24, with the hyphens copied:
// 1-Jan-24.
std::string FormatDate(double serial, std::string_view code, bool from1904) {
  int y, m, d, hh, mi, ss;
  Civil(serial, from1904, y, m, d, hh, mi, ss);
  // The marker usually stands after the hour it changes, so the whole code is searched before the
  // walk begins.
  const bool twelve = code.find("AM/PM") != std::string_view::npos ||
                      code.find("am/pm") != std::string_view::npos ||
                      code.find("A/P") != std::string_view::npos;
  std::string out;
  // Remembers whether the last format letter was an hour, because m means minutes after an hour
  // and month elsewhere.
  bool lastWasHour = false;
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    const char lower = static_cast<char>(c | 0x20);
    std::size_t run = 1;
    // Only letters are gathered into runs; a repeated sign such as -- is copied one character at a
    // time.
    while (i + run < code.size() && (code[i + run] | 0x20) == lower && std::isalpha(static_cast<unsigned char>(c)))
      ++run;
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      out += code.substr(i + 1, (close == std::string_view::npos ? code.size() : close) - i - 1);
      i = close == std::string_view::npos ? code.size() : close + 1;
      continue;
    }
    if (c == '\\' && i + 1 < code.size()) {
      out += code[i + 1];
      i += 2;
      continue;
    }
    if (c == '[') {
      const std::size_t close = code.find(']', i);
      const std::string_view inside = code.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
      // Elapsed hours count on past a day: serial 1.5 shows 36, where a plain h would show 12. The
      // hour is noted so that the mm of [h]:mm:ss is read as minutes. A locale mark such as
      // [$-409] adds nothing.
      if (!inside.empty() && (inside[0] | 0x20) == 'h') {
        out += std::to_string(static_cast<long>(std::floor(serial * 24)));
        lastWasHour = true;
      }
      i = close == std::string_view::npos ? code.size() : close + 1;
      continue;
    }
    // Must be matched before the switch, which would copy the A and take the M for a month or
    // minutes.
    if (code.compare(i, 5, "AM/PM") == 0 || code.compare(i, 5, "am/pm") == 0) {
      out += hh < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    if (code.compare(i, 3, "A/P") == 0) {
      out += hh < 12 ? "A" : "P";
      i += 3;
      continue;
    }
    // On the twelve-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = twelve ? (hh % 12 == 0 ? 12 : hh % 12) : hh;
    switch (lower) {
      case 'y': out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4); break;
      case 'd':
        // Three letters give the short day name, more give the full one. The offset lines the
        // serial up with Sunday as 0: 45292 + 6 leaves 1 when divided by 7, a Monday. In the 1904
        // system day 0 is a Friday, hence 5. Adding 7 before the last remainder keeps the index
        // from 0 to 6 for negative serials.
        out += run == 1 ? std::to_string(d) : run == 2 ? Pad(d, 2) : std::string(kDays[
          ((static_cast<long>(std::floor(serial)) + (from1904 ? 5 : 6)) % 7 + 7) % 7]).substr(0, run == 3 ? 3 : std::string::npos);
        break;
      case 'h': out += run == 1 ? std::to_string(hour) : Pad(hour, 2); break;
      case 's': out += run == 1 ? std::to_string(ss) : Pad(ss, 2); break;
      case 'm': {
        // Minutes right after an hour or before seconds; else the month.
        std::size_t next = i + run;
        while (next < code.size() && !std::isalpha(static_cast<unsigned char>(code[next]))) ++next;
        // In m/d/yy h:mm the first m has no hour before it and a d after it, so it is the month;
        // the last mm follows h and is minutes. In mm:ss the s that follows decides.
        const bool minutes = lastWasHour || (next < code.size() && (code[next] | 0x20) == 's');
        if (minutes) out += run == 1 ? std::to_string(mi) : Pad(mi, 2);
        else if (run <= 2) out += run == 1 ? std::to_string(m) : Pad(m, 2);
        else out += std::string(kMonths[m - 1]).substr(0, run == 3 ? 3 : run == 5 ? 1 : std::string::npos);
        break;
      }
      case '.':
        // Fractions of a second (ss.0): the digits asked for.
        if (i + 1 < code.size() && code[i + 1] == '0') {
          std::size_t zeros = 0;
          while (i + 1 + zeros < code.size() && code[i + 1 + zeros] == '0') ++zeros;
          const double seconds = serial * 86400.0;
          const double fraction = seconds - std::floor(seconds);
          out += '.' + Pad(static_cast<long>(fraction * std::pow(10.0, static_cast<double>(zeros))),
                           zeros);
          // Takes in the point and its zeros together, so the zeros are not copied again as plain
          // characters.
          run = zeros + 1;
        } else {
          out += c;
        }
        break;
      default:
        if (!(c == '_' || c == '*')) out += c;
        else if (i + 1 < code.size()) run = 2;  // a padding character and what it pads with
    }
    // Signs leave the flag alone, so the colon in h:mm does not part the minutes from their hour.
    if (std::isalpha(static_cast<unsigned char>(c))) lastWasHour = lower == 'h';
    i += run;
  }
  return out;
}

// A number in a format of digits: 0 # ? for digits, '.' the decimal
// point, ',' thousands, '%' a hundredth, E+ an exponent, text as it is.
std::string FormatNumber(double value, std::string code) {
  // Sections: positive; negative; zero; text.
  std::vector<std::string> sections;
  {
    // A semicolon inside quotes is text and does not split. The last part is pushed even when
    // empty, so sections[0] exists for an empty code too.
    bool quoted = false;
    std::string part;
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (code[i] == '"') quoted = !quoted;
      if (code[i] == ';' && !quoted) {
        sections.push_back(part);
        part.clear();
        continue;
      }
      part += code[i];
    }
    sections.push_back(part);
  }
  std::string section = sections[0];
  // With a single section the minus is added at the end. A negative section brings its own marks,
  // so the value is made positive and the sign dropped: -5 in 0;(0) shows as (5).
  bool sign = value < 0;
  if (value < 0 && sections.size() > 1) {
    section = sections[1];
    sign = false;
    value = -value;
  } else if (value == 0 && sections.size() > 2) {
    section = sections[2];
  }
  if (section.empty() || section == "General" || section == "@") return (sign ? "-" : "") + General(std::fabs(value));
  // What the section asks for.
  std::string prefix, suffix;
  // The loop below sorts the section into text before the digits, the digit places, and text after
  // them. integerZeros is the least count of whole digits, decimals the count of places after the
  // point.
  std::size_t integerZeros = 0, decimals = 0;
  bool thousands = false, percent = false, exponent = false, inNumber = false, pastNumber = false,
       afterPoint = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    std::string literal;
    if (c == '"') {
      const std::size_t close = section.find('"', i + 1);
      literal = section.substr(i + 1, (close == std::string::npos ? section.size() : close) - i - 1);
      // Leaves i on the closing quote, which the loop's own step then passes. Without a closing
      // quote the text runs to the end of the section.
      i = close == std::string::npos ? section.size() : close;
    } else if (c == '\\' && i + 1 < section.size()) {
      literal = section.substr(++i, 1);
    } else if (c == '[') {
      const std::size_t close = section.find(']', i);
      const std::string inside = section.substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
      // [$€-407]: a currency symbol before the locale.
      if (!inside.empty() && inside[0] == '$') literal = inside.substr(1, inside.find('-') - 1);
      i = close == std::string::npos ? section.size() : close;
    } else if (c == '_' || c == '*') {
      // An underscore leaves a gap as wide as the next character, shown here as one space; a star
      // fills the cell with its next character, which is dropped. Either way that character must
      // not be read as format.
      ++i;
      if (c == '_') literal = " ";
    } else if ((c == '0' || c == '#' || c == '?') && !pastNumber) {
      inNumber = true;
      if (afterPoint) ++decimals;
      else if (c == '0') ++integerZeros;
      continue;
    } else if (c == '.' && !pastNumber) {
      inNumber = true;
      afterPoint = true;
      continue;
    } else if (c == ',' && inNumber && !afterPoint) {
      // Only the wish for grouping is kept, not where the comma stood; the finished digits are
      // grouped by threes further down.
      thousands = true;
      continue;
    } else if ((c == 'E' || c == 'e') && inNumber && i + 1 < section.size() &&
               (section[i + 1] == '+' || section[i + 1] == '-')) {
      exponent = true;
      pastNumber = true;
      // Leaves i on the last character of the exponent. When the exponent ends the section the
      // search gives npos, and npos - 1 plus the loop's step is npos again, which ends the loop.
      i = section.find_first_not_of("+-0#", i + 1) - 1;
      continue;
    } else {
      // The sign does two things: it stays in the text and has the value multiplied by 100, so
      // 0.256 in 0.0% shows as 25.6%.
      if (c == '%') percent = true;
      literal = std::string(1, c);
    }
    // The first piece of text after a digit place closes the number; from there on everything goes
    // to the suffix.
    if (inNumber) pastNumber = true;
    (pastNumber ? suffix : prefix) += literal;
  }
  if (percent) value *= 100;
  std::string number;
  // The largest double has 309 digits before the point, which leaves room for decimals; snprintf
  // cuts what would not fit.
  char buffer[400];
  if (exponent) {
    std::snprintf(buffer, sizeof buffer, "%.*E", static_cast<int>(decimals), std::fabs(value));
    number = buffer;
    // 1.50E+003 is written 1.50E+03.
    const std::size_t e = number.find('E');
    std::string digits = number.substr(e + 2);
    while (digits.size() > 2 && digits[0] == '0') digits.erase(0, 1);
    number = number.substr(0, e + 2) + digits;
  } else {
    // Halves round away from zero, as a spreadsheet rounds, not to even.
    const double scale = std::pow(10.0, static_cast<double>(decimals));
    // The tiny factor lifts products that fall just short of a half. 1.005 * 100 is held as
    // 100.49999999999999 and would round to 100; lifted, it gives 101 and so 1.01 in the format
    // 0.00.
    const double rounded = std::round(std::fabs(value) * scale * (1 + 1e-15)) / scale;
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), rounded);
    number = buffer;
    std::size_t point = number.find('.');
    std::string integer = number.substr(0, point == std::string::npos ? number.size() : point);
    const std::string fraction = point == std::string::npos ? "" : number.substr(point);
    // Without a 0 before the point the lone zero is not shown, so 0.5 in #.0 is .5. With more
    // zeros than digits the number is filled on the left: 42 in 00000 is 00042.
    if (integer == "0" && integerZeros == 0) integer.clear();
    while (integer.size() < integerZeros) integer.insert(integer.begin(), '0');
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (thousands)
      for (std::size_t at = integer.size(); at > 3; at -= 3) integer.insert(at - 3, ",");
    number = integer + fraction;
  }
  // The minus goes before the prefix: -5 in $0 is -$5.
  return (sign && value != 0 ? "-" : "") + prefix + number + suffix;
}

}  // namespace

// The file stores a date as a plain number, so the code alone decides: 45292 is 01-01-24 in
// mm-dd-yy and 45292 in 0.
std::string FormatCellNumber(double value, const std::string& code, bool from1904) {
  if (IsDateFormat(code)) return FormatDate(value, code, from1904);
  return FormatNumber(value, code);
}

// Adds the names in workbook order, reading no sheet, strings or styles.
bool XlsxSheets(std::string_view path, std::vector<std::string>& names, Diagnostics& diagnostics) {
  SheetArchive archive;
  if (!archive.Open(path, "an Office Open XML spreadsheet", diagnostics)) return false;
  std::string bytes;
  bool missing = false;
  pugi::xml_document workbook;
  if (!archive.Read("xl/workbook.xml", bytes, missing)) {
    if (missing) diagnostics.Error(path, "no xl/workbook.xml in the archive; it is no .xlsx spreadsheet");
    return false;
  }
  if (!workbook.load_buffer(bytes.data(), bytes.size())) {
    diagnostics.Error(path, "xl/workbook.xml is not well-formed XML; the spreadsheet is damaged");
    return false;
  }
  for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet"))
    names.push_back(s.attribute("name").value());
  return true;
}

// Follows the file's own links: the workbook gives each sheet an id, the relationships turn the id
// into a part name, and cells in that part point by index into the shared strings and the cell
// styles. Those two lists must therefore be filled before the rows are walked.
bool ReadXlsx(std::string_view path, const WordListOptions& options, PairSink& sink,
              Diagnostics& diagnostics) {
  SheetArchive archive;
  if (!archive.Open(path, "an Office Open XML spreadsheet", diagnostics)) return false;
  const auto parse = [&](const std::string& name, std::string& bytes, pugi::xml_document& document,
                         bool required) {
    bool missing = false;
    if (!archive.Read(name, bytes, missing)) {
      if (!missing) return false;  // reported
      if (!required) return true;  // an empty document stands for it
      diagnostics.Error(path, "no " + name + " in the archive; it is no .xlsx spreadsheet");
      return false;
    }
    // Keeping text that is only blanks matters for rich text, where the space between two words
    // may be a run of its own; without the flag the words would join.
    if (!document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                              pugi::encoding_utf8)) {
      diagnostics.Error(path, name + " is not well-formed XML; the spreadsheet is damaged");
      return false;
    }
    return true;
  };
  // Reused for the workbook, the relationships and the sheet: load_buffer parses a copy of its
  // own, so a document outlives the bytes it came from.
  std::string bytes;
  pugi::xml_document workbook, relations, strings, styles, sheet;
  if (!parse("xl/workbook.xml", bytes, workbook, true)) return false;
  // Both spellings of a true value occur in XML. A missing attribute reads as empty and means the
  // 1900 system.
  const bool from1904 = std::strcmp(workbook.child("workbook").child("workbookPr").attribute("date1904").value(), "1") == 0 ||
                        std::strcmp(workbook.child("workbook").child("workbookPr").attribute("date1904").value(), "true") == 0;
  // Filled side by side, so the chosen index picks a sheet's name and its relationship id alike.
  std::vector<std::string> names, ids;
  for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
    names.push_back(s.attribute("name").value());
    ids.push_back(s.attribute("r:id").value());
  }
  std::size_t chosen = 0;
  if (!ChooseSheet(path, names, options.sheet, chosen, diagnostics)) return true;
  if (!parse("xl/_rels/workbook.xml.rels", bytes, relations, true)) return false;
  std::string part;
  for (pugi::xml_node r : relations.child("Relationships").children("Relationship"))
    if (ids[chosen] == r.attribute("Id").value()) part = r.attribute("Target").value();
  if (part.empty()) {
    diagnostics.Error(path, "the workbook names no part for sheet " + names[chosen] + "; it is damaged");
    return false;
  }
  // A target with a leading slash counts from the root of the archive, any other from the
  // workbook's folder: worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
  part = part[0] == '/' ? part.substr(1) : "xl/" + part;
  std::string stringBytes, styleBytes;
  if (!parse("xl/sharedStrings.xml", stringBytes, strings, false)) return false;
  if (!parse("xl/styles.xml", styleBytes, styles, false)) return false;
  std::vector<std::string> shared;
  // Empty items are pushed as well, since a cell names its text by position in this list.
  for (pugi::xml_node si : strings.child("sst").children("si")) shared.push_back(ItemText(si));
  std::map<unsigned, std::string> formats;
  for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
    formats[f.attribute("numFmtId").as_uint()] = f.attribute("formatCode").value();
  std::vector<std::string> cellFormats;  // by style index
  for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
    const unsigned id = xf.attribute("numFmtId").as_uint();
    const auto it = formats.find(id);
    // A format code given in the styles wins over the built-in one of the same id.
    cellFormats.push_back(it != formats.end() ? it->second : BuiltInFormat(id));
  }
  // Parsed before anything goes to the sink, so a damaged sheet leaves not even a title there.
  if (!parse(part, bytes, sheet, true)) return false;

  SourceField title;
  title.Mark(0, 0);
  title.text = names[chosen];
  sink.Description(title);
  SheetRows rows(path, options, sink, diagnostics);
  const std::size_t wanted = rows.wanted();
  std::vector<std::string> cells;
  std::size_t number = 0;
  for (pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
    const unsigned long long r = row.attribute("r").as_ullong();
    // The row's own number is preferred because blank rows may be left out of the file; a row
    // without one follows the row before it.
    number = r ? r : number + 1;
    // Blank cells may be left out too, so the row starts as empty texts and only the cells found
    // are filled in. Each row thus has exactly the wanted width.
    cells.assign(wanted, std::string());
    std::size_t column = 0;
    for (pugi::xml_node c : row.children("c")) {
      // The column from the reference (B7), else the next one.
      const char* ref = c.attribute("r").value();
      // Column letters are digits in base 26 with A as 1: for AB7, A gives 1 and B makes it 1 * 26
      // + 2 = 28.
      std::size_t letters = 0, index = 0;
      while (ref[letters] >= 'A' && ref[letters] <= 'Z' && letters < 4)
        index = index * 26 + static_cast<std::size_t>(ref[letters++] - 'A' + 1);
      column = letters ? index : column + 1;
      // Keeps cells[column - 1] inside the vector. The column is still counted, so a next cell
      // without a reference lands in the right place.
      if (column == 0 || column > wanted) continue;
      const std::string type = c.attribute("t").value();
      const char* value = c.child("v").text().get();
      std::string text;
      if (type == "s") {
        const unsigned long k = std::strtoul(value, nullptr, 10);
        // An index past the end of the list leaves the cell empty.
        if (k < shared.size()) text = shared[k];
      } else if (type == "inlineStr") {
        text = ItemText(c.child("is"));
      } else if (type == "str" || type == "e") {
        // A formula's text result or an error such as #N/A is stored as shown and needs no format.
        text = value;
      } else if (type == "b") {
        text = std::strcmp(value, "1") == 0 ? "TRUE" : "FALSE";
      } else if (*value) {
        char* end = nullptr;
        const double n = std::strtod(value, &end);
        // A cell without a style reads as 0, the first entry of cellXfs.
        const unsigned style = c.attribute("s").as_uint();
        const std::string code = style < cellFormats.size() ? cellFormats[style] : "General";
        // The value must be a number to its last character and finite; otherwise its raw text is
        // kept, as for 1e999, which overflows.
        text = end && *end == '\0' && std::isfinite(n) ? FormatCellNumber(n, code, from1904) : value;
      }
      cells[column - 1] = text;
    }
    rows.Row(number, cells);
  }
  rows.Finish();
  return true;
}

}  // namespace quiztool
