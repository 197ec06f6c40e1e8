// Tab-separated word lists: one pair a line, the question and the answer
// in two of its columns. Header lines at the top begin with '#':
// "#description:TEXT" names the quiz, and the lines a flash-card
// program's text export begins with ("#separator:tab", "#html:true",
// "#tags column:3" ...) say how the rest is written.
#include <string>
#include <vector>

#include "quiztool/formats/deck_cards.h"
#include "quiztool/formats/html_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

constexpr std::string_view kDescriptionTag = "#description:";

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

// A column range of the line, and for a quoted field, where each run of
// its text begins (a doubled quote starts a new run).
struct Column {
  std::size_t begin = 0, end = 0;
  bool quoted = false;
};

// The columns of a line. With `quotes`, a field that begins with '"' runs
// to its closing quote, "" standing for one quote, as the flash-card
// export writes a field that holds the separator; false when such a field
// does not end on the line.
bool SplitColumns(std::string_view line, char separator, bool quotes, std::vector<Column>& columns,
                  std::size_t& open) {
  columns.clear();
  std::size_t pos = 0;
  for (;;) {
    Column c;
    c.begin = pos;
    if (quotes && pos < line.size() && line[pos] == '"') {
      c.quoted = true;
      std::size_t p = pos + 1;
      for (;;) {
        const std::size_t quote = line.find('"', p);
        if (quote == std::string_view::npos) {
          open = pos;
          return false;
        }
        if (quote + 1 < line.size() && line[quote + 1] == '"') {
          p = quote + 2;
          continue;
        }
        pos = quote + 1;
        break;
      }
      c.end = pos;
      const std::size_t next = line.find(separator, pos);
      pos = next == std::string_view::npos ? line.size() : next;
    } else {
      const std::size_t next = line.find(separator, pos);
      pos = next == std::string_view::npos ? line.size() : next;
      c.end = pos;
    }
    columns.push_back(c);
    if (pos >= line.size()) return true;
    ++pos;
  }
}

void TakeField(const std::string& line, std::size_t lineNumber, const Column& column,
               SourceField& field) {
  field.Clear();
  if (!column.quoted) {
    field.MarkInLine(lineNumber, line, column.begin);
    field.text.assign(line, column.begin, column.end - column.begin);
    return;
  }
  // Inside the quotes, each "" is one quote and starts a new run.
  std::size_t p = column.begin + 1;
  const std::size_t last = line.rfind('"', column.end - 1);
  field.MarkInLine(lineNumber, line, p);
  while (p < last) {
    const std::size_t quote = line.find('"', p);
    if (quote >= last) {
      field.text.append(line, p, last - p);
      break;
    }
    field.text.append(line, p, quote + 1 - p);
    p = quote + 2;
    field.MarkInLine(lineNumber, line, p);
  }
}

// The header lines of the text export, and what they set.
struct ExportHeader {
  char separator = 0;
  int html = -1;  // -1: not said
  std::vector<std::size_t> otherColumns;  // tags, deck, note type, guid
};

enum class HeaderLine { kTaken, kComment, kUnknown, kBad };

HeaderLine ReadHeaderLine(std::string_view line, ExportHeader& header, std::string& problem) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return HeaderLine::kComment;
  const std::string key = Lower(line.substr(1, colon - 1));
  const std::string_view value = line.substr(colon + 1);
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || c == ' ' || c == '_' || c == '-')) return HeaderLine::kComment;
  if (key.empty() || key[0] < 'a' || key[0] > 'z') return HeaderLine::kComment;
  if (key == "separator") {
    header.separator = SeparatorNamed(value);
    if (!header.separator) {
      problem = "#separator: names no separator (Tab, Comma, Semicolon, Pipe, Space, Colon or one character)";
      return HeaderLine::kBad;
    }
    return HeaderLine::kTaken;
  }
  if (key == "html") {
    const std::string v = Lower(value);
    if (v != "true" && v != "false") {
      problem = "#html: is true or false";
      return HeaderLine::kBad;
    }
    header.html = v == "true";
    return HeaderLine::kTaken;
  }
  if (key == "columns") return HeaderLine::kTaken;  // the names of the columns
  if (key == "tags column" || key == "deck column" || key == "notetype column" ||
      key == "guid column") {
    std::size_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9' || n > 100000) {
        n = 0;
        break;
      }
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n == 0) {
      problem = "#" + key + ": gives a column number from 1";
      return HeaderLine::kBad;
    }
    header.otherColumns.push_back(n);
    return HeaderLine::kTaken;
  }
  problem = "#" + std::string(line.substr(1, colon - 1)) + ": is no header line this reader knows; it is skipped";
  return HeaderLine::kUnknown;
}

bool Named(const std::vector<std::size_t>& columns, std::size_t n) {
  for (std::size_t c : columns)
    if (c == n) return true;
  return false;
}

std::string ColumnWord(std::size_t n) { return n == 1 ? " column" : " columns"; }

}  // namespace

// The separator a "#separator:" line names: a name, or the character itself.
char SeparatorNamed(std::string_view value) {
  std::string name(value);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (name == "tab") return '\t';
  if (name == "comma") return ',';
  if (name == "semicolon") return ';';
  if (name == "pipe") return '|';
  if (name == "space") return ' ';
  if (name == "colon") return ':';
  if (value.size() == 1 && value[0] != '\n' && value[0] != '"') return value[0];
  return 0;
}

bool ReadTsv(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics) {
  LineReader reader;
  if (!OpenWordList(reader, path, options, diagnostics)) return false;
  std::string line;
  SourceField question, answer;
  std::vector<Column> columns;
  ExportHeader header;
  bool inHeader = true;
  bool headerRow = options.header;  // a row of column names still to skip
  char separator = options.separator ? options.separator : '\t';
  bool quotes = false, html = options.html;
  std::size_t questionColumn = options.questionColumn, answerColumn = options.answerColumn;
  bool skippedHeader = false, anyRow = false;
  std::size_t media = 0, htmlLike = 0;
  bool htmlSaid = options.html;  // --html or a #html: line said how the fields are written
  while (reader.Next(line)) {
    const std::size_t n = reader.lineNumber();
    if (reader.cut()) {
      diagnostics.Error(path, n, LineTooLongMessage());
      continue;
    }
    if (line.empty()) continue;
    if (inHeader && line[0] == '#') {
      if (line.compare(0, kDescriptionTag.size(), kDescriptionTag) == 0) {
        question.Clear();
        question.MarkInLine(n, line, kDescriptionTag.size());
        question.text.assign(line, kDescriptionTag.size());
        sink.Description(question);
        continue;
      }
      std::string problem;
      switch (ReadHeaderLine(line, header, problem)) {
        case HeaderLine::kTaken:
        case HeaderLine::kComment:
          break;
        case HeaderLine::kUnknown:
          diagnostics.Warning(path, n, problem);
          break;
        case HeaderLine::kBad:
          diagnostics.Error(path, n, problem);
          break;
      }
      continue;
    }
    if (inHeader) {
      inHeader = false;
      // The export's own header lines say how it is written, unless the
      // command line said otherwise; the columns they name hold no
      // question or answer.
      if (header.separator && !options.separator) {
        separator = header.separator;
        quotes = true;
      }
      if (header.html >= 0 && !options.html) html = header.html == 1;
      htmlSaid |= header.html >= 0;
      if (!header.otherColumns.empty() && !options.columnsGiven) {
        std::size_t found = 0;
        for (std::size_t c = 1; found < 2; ++c) {
          if (Named(header.otherColumns, c)) continue;
          (found++ == 0 ? questionColumn : answerColumn) = c;
        }
      }
    }
    std::size_t open = 0;
    if (!SplitColumns(line, separator, quotes, columns, open)) {
      diagnostics.Error(path, n, ColumnOf(line, open),
                        "this quoted field does not end on its line (no closing '\"')");
      continue;
    }
    if (headerRow) {
      headerRow = false;
      skippedHeader = true;
      continue;
    }
    const bool haveQuestion = questionColumn <= columns.size();
    const bool haveAnswer = answerColumn <= columns.size();
    if (!haveQuestion || !haveAnswer) {
      const std::size_t missing = !haveQuestion ? questionColumn : answerColumn;
      const std::size_t count = columns.size();
      std::string none;
      if (count == 1)
        none = separator == '\t' ? " (no TAB)" : std::string(" (no '") + separator + "')";
      diagnostics.Error(path, n,
                        std::string(!haveQuestion ? "no question" : "no answer") + ": column " +
                            std::to_string(missing) + " is wanted and the line has " +
                            std::to_string(count) + ColumnWord(count) + none);
      continue;
    }
    TakeField(line, n, columns[questionColumn - 1], question);
    TakeField(line, n, columns[answerColumn - 1], answer);
    if (html) {
      MakePlainText(question, media);
      MakePlainText(answer, media);
    } else if (!htmlSaid) {
      htmlLike += LooksLikeHtml(question.text) + LooksLikeHtml(answer.text);
    }
    anyRow = true;
    RowPairs(question, answer, options.firstCardOnly, sink);
  }
  WarnMediaDropped(path, media, diagnostics);
  WarnHtmlLeftAsText(path, htmlLike, diagnostics);
  if (skippedHeader && !anyRow) sink.Explain("only a header row was found");
  return EndOfWordList(reader, path, diagnostics);
}

}  // namespace quiztool
