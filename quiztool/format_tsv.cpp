// Tab-separated word lists: one pair a line, the question and the answer
// in two of its TAB-separated columns. Header lines at the top begin with
// '#'; "#description:TEXT" names the quiz.
#include <string>

#include "quiztool/quiz_model.h"
#include "quiztool/word_list.h"

namespace quiztool {
namespace {

// Turns the lines of a tab-separated word list into question and answer pairs for a sink. ReadTsv
// drives the loop: it passes over blank lines, deals with the '#' header, has FindColumn locate
// the two wanted columns and TakeField copy them together with their place in the file. A line
// that is too long or short of a column is reported and skipped, and reading goes on, so one run
// can report several bad lines.
constexpr std::string_view kDescriptionTag = "#description:";

// The byte range of column `n` (1-based) of a line; false when the line
// has fewer columns.
bool FindColumn(std::string_view line, std::size_t n, std::size_t& begin, std::size_t& end) {
  // In "a\tb\tc" column 2 is the range 2 to 3. An empty column counts as present: in "a\t" column
  // 2 runs from 2 to 2, and the result is true.
  begin = 0;
  for (std::size_t column = 1; column < n; ++column) {
    const std::size_t tab = line.find('\t', begin);
    if (tab == std::string_view::npos) return false;
    begin = tab + 1;
  }
  end = line.find('\t', begin);
  if (end == std::string_view::npos) end = line.size();
  return true;
}

std::size_t CountColumns(std::string_view line) {
  std::size_t n = 1;
  for (char c : line) n += c == '\t';
  return n;
}

void TakeField(const std::string& line, std::size_t lineNumber, std::size_t begin, std::size_t end,
               SourceField& field) {
  field.Clear();
  field.MarkInLine(lineNumber, line, begin);
  field.text.assign(line, begin, end - begin);
}

}  // namespace

bool ReadTsv(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics) {
  LineReader reader;
  if (!OpenWordList(reader, path, diagnostics)) return false;
  std::string line;
  // Both are refilled for later lines, and `question` also carries the description, so a sink must
  // copy what it wants to keep.
  SourceField question, answer;
  bool inHeader = true;
  while (reader.Next(line)) {
    const std::size_t n = reader.lineNumber();
    if (reader.cut()) {
      diagnostics.Error(path, n, LineTooLongMessage());
      continue;
    }
    if (line.empty()) continue;
    if (inHeader && line[0] == '#') {
      if (line.compare(0, kDescriptionTag.size(), kDescriptionTag) == 0) {
        // The tag is 13 bytes, so "#description:French verbs" gives "French verbs", marked at
        // offset 13 of its line.
        TakeField(line, n, kDescriptionTag.size(), line.size(), question);
        sink.Description(question);
      }
      continue;
    }
    // The first line with text and no leading '#' ends the header for good; after it a question
    // may itself begin with '#'.
    inHeader = false;
    std::size_t qBegin, qEnd, aBegin, aEnd;
    const bool haveQuestion = FindColumn(line, options.questionColumn, qBegin, qEnd);
    const bool haveAnswer = FindColumn(line, options.answerColumn, aBegin, aEnd);
    if (!haveQuestion || !haveAnswer) {
      // When both columns are missing only the question is named. With columns 1 and 3 wanted,
      // "a\tb" gives "no answer: column 3 is wanted and the line has 2 columns".
      const std::size_t missing = !haveQuestion ? options.questionColumn : options.answerColumn;
      const std::size_t columns = CountColumns(line);
      diagnostics.Error(path, n,
                        std::string(!haveQuestion ? "no question" : "no answer") + ": column " +
                            std::to_string(missing) + " is wanted and the line has " +
                            std::to_string(columns) + (columns == 1 ? " column" : " columns") +
                            (columns == 1 ? " (no TAB)" : ""));
      continue;
    }
    TakeField(line, n, qBegin, qEnd, question);
    TakeField(line, n, aBegin, aEnd, answer);
    sink.Pair(question, answer);
  }
  return EndOfWordList(reader, path, diagnostics);
}

}  // namespace quiztool
