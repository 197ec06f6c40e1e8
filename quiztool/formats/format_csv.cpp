// Comma-separated word lists (RFC 4180): fields in double quotes may hold
// commas, line breaks and doubled quotes. A small state machine over the
// lines; only the current record is held.
#include <string>
#include <vector>

#include "quiztool/formats/deck_cards.h"
#include "quiztool/formats/html_text.h"
#include "quiztool/quiz_model.h"
#include "quiztool/formats/word_list.h"

namespace quiztool {
namespace {

constexpr std::size_t kMaxHtmlField = 1 << 16;

std::string SeparatorWord(char c) { return c == '\t' ? "TABs" : std::string("'") + c + "'"; }

// Another of ',', ';' and TAB that the line holds outside quotes, or 0.
char OtherSeparator(std::string_view line, char chosen) {
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c != chosen && (c == ',' || c == ';' || c == '\t')) return c;
  }
  return 0;
}

}  // namespace

char SniffSeparator(std::string_view line) {
  std::size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    comma += c == ',';
    semicolon += c == ';';
    tab += c == '\t';
  }
  if (semicolon > comma && semicolon >= tab) return ';';
  if (tab > comma && tab > semicolon) return '\t';
  return ',';
}

bool ReadCsv(std::string_view path, const WordListOptions& options, PairSink& sink,
             Diagnostics& diagnostics) {
  LineReader reader;
  if (!OpenWordList(reader, path, options, diagnostics)) return false;
  std::string line;
  std::vector<SourceField> fields;
  bool headerSkipped = !options.header;
  bool anyRecord = false;
  char sep = options.separator;
  std::size_t media = 0, htmlLike = 0, lineBreaks = 0;
  bool more = reader.Next(line);
  while (more) {
    std::size_t n = reader.lineNumber();
    if (reader.cut()) {
      diagnostics.Error(path, n, LineTooLongMessage());
      more = reader.Next(line);
      continue;
    }
    if (line.empty()) {
      more = reader.Next(line);
      continue;
    }
    if (!sep) {
      // The guess is said only where it was one: the first line holds
      // another of the separators too.
      sep = SniffSeparator(line);
      const char other = OtherSeparator(line, sep);
      if (other)
        diagnostics.Warning(path, n,
                            "the fields are taken as separated by " + SeparatorWord(sep) +
                                "; this first line holds " + SeparatorWord(other) +
                                " too (--separator " +
                                (other == '\t' ? std::string("\\t") : std::string(1, other)) +
                                " takes that one)");
    }
    const std::size_t recordLine = n;
    std::size_t count = 0;
    std::size_t pos = 0;
    bool broken = false;  // the record is not sent on
    bool ended = false;   // the file ended inside a quoted field
    for (;;) {
      if (fields.size() <= count) fields.emplace_back();
      SourceField& field = fields[count++];
      field.Clear();
      if (pos < line.size() && line[pos] == '"') {
        const std::size_t openLine = n, openColumn = ColumnOf(line, pos);
        ++pos;
        field.Mark(n, ColumnOf(line, pos));
        // A field that goes on over a line end is no quiz text; it is
        // read to its end but not kept, so that one stray quote cannot
        // make the record as long as the file.
        bool spans = false;
        bool keep = false;  // a field over line ends that is kept (a question or an answer)
        bool countedBreak = false;
        for (;;) {
          const std::size_t quote = line.find('"', pos);
          if (quote == std::string::npos) {
            if (!spans) {
              spans = true;
              const bool chosen =
                  count == options.questionColumn || count == options.answerColumn;
              // A line break in a question or an answer becomes a blank
              // (in HTML it is one anyway), counted in one warning: the
              // field is kept, up to a length no question could reach.
              keep = chosen;
            }
            if (keep) {
              field.text.append(line, pos);
              field.text += options.html ? '\n' : ' ';
              if (field.text.size() > kMaxHtmlField) {
                diagnostics.Error(path, openLine, openColumn,
                                  "a quoted field of more than " +
                                      WithThousands(static_cast<long>(kMaxHtmlField)) +
                                      " bytes; no question or answer is that long");
                keep = false;
                broken = true;
              }
            }
            if (!reader.Next(line)) {
              diagnostics.Error(path, openLine, openColumn,
                                "this quoted field never ends (no closing '\"')");
              broken = ended = true;
              break;
            }
            n = reader.lineNumber();
            if (reader.cut()) {
              diagnostics.Error(path, n, LineTooLongMessage());
              broken = true;
            }
            pos = 0;
            if (keep) field.Mark(n, 1);
            continue;
          }
          if (spans) {
            // Counted once the field has ended: one that never does is an
            // error of its own.
            if (keep && headerSkipped && !options.html && !countedBreak) {
              ++lineBreaks;
              countedBreak = true;
            }
            if (keep) field.text.append(line, pos, quote - pos);
            pos = quote + 1;
            if (pos < line.size() && line[pos] == '"') {
              if (keep) field.text += '"';
              ++pos;
              continue;
            }
            break;
          }
          field.text.append(line, pos, quote - pos);
          if (quote + 1 < line.size() && line[quote + 1] == '"') {
            field.text += '"';
            pos = quote + 2;
            field.Mark(n, ColumnOf(line, pos));
            continue;
          }
          pos = quote + 1;
          break;
        }
        if (ended) break;
        if (pos < line.size() && line[pos] != sep) {
          diagnostics.Error(path, n, ColumnOf(line, pos),
                            "text after the closing quote of a field (a quote inside a quoted "
                            "field is written twice: \"\")");
          broken = true;
          const std::size_t comma = line.find(sep, pos);
          pos = comma == std::string::npos ? line.size() : comma;
        }
      } else {
        field.Mark(n, ColumnOf(line, pos));
        std::size_t comma = line.find(sep, pos);
        if (comma == std::string::npos) comma = line.size();
        field.text.assign(line, pos, comma - pos);
        pos = comma;
      }
      if (pos < line.size() && line[pos] == sep) {
        ++pos;
        continue;
      }
      break;
    }
    more = reader.Next(line);
    if (broken) continue;
    if (!headerSkipped) {
      headerSkipped = true;
      continue;
    }
    anyRecord = true;
    const bool haveQuestion = options.questionColumn <= count;
    const bool haveAnswer = options.answerColumn <= count;
    if (!haveQuestion || !haveAnswer) {
      const std::size_t missing = !haveQuestion ? options.questionColumn : options.answerColumn;
      diagnostics.Error(path, recordLine,
                        std::string(!haveQuestion ? "no question" : "no answer") + ": field " +
                            std::to_string(missing) + " is wanted and the record has " +
                            std::to_string(count) + (count == 1 ? " field" : " fields"));
      continue;
    }
    SourceField& question = fields[options.questionColumn - 1];
    SourceField& answer = fields[options.answerColumn - 1];
    if (options.html) {
      MakePlainText(question, media);
      MakePlainText(answer, media);
    } else {
      htmlLike += LooksLikeHtml(question.text) + LooksLikeHtml(answer.text);
    }
    RowPairs(question, answer, options.firstCardOnly, sink);
  }
  WarnMediaDropped(path, media, diagnostics);
  WarnHtmlLeftAsText(path, htmlLike, diagnostics);
  if (lineBreaks)
    diagnostics.Warning(path, WithThousands(static_cast<long>(lineBreaks)) +
                                  (lineBreaks == 1 ? " question or answer" : " questions or answers") +
                                  " held line breaks, each now a blank (a quiz holds each question "
                                  "and answer on one line)");
  if (options.header && headerSkipped && !anyRecord) sink.Explain("only a header row was found");
  return EndOfWordList(reader, path, diagnostics);
}

}  // namespace quiztool
