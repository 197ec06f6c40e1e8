// The answer history, counted and charted.
#include "quiztool/history_report.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "platform/text_convert.h"
#include "quiztool/report_format.h"
#include "quiztool/terminal_text.h"

namespace quiztool {
namespace {

// ------------------------------------------------------------------ dates --
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long DaysFromCivil(int y, int m, int d) {
  // The year is counted from 1 March, so January and February belong to the year before and a leap
  // day falls at the very end. 2026-02-28 is reckoned in year 2025.
  y -= m <= 2;
  // The Gregorian calendar repeats every 400 years, or 146097 days. Division in C++ truncates
  // toward zero, so 399 is taken off negative years first to make it round down; that keeps `yoe`
  // within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Day of the year with 1 March as 0. The fraction gives the days before a month counted from
  // March: for April, month 1, (153 + 2) / 5 = 31.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 the era is 4 and `doe`
  // 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Undoes DaysFromCivil step by step, with the same eras and the same year starting in March; a
// change to one needs the matching change in the other.
void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on the final day of
  // an era, `doe` 146096: without it the division would give year 400 instead of 399.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 counted from March are January and February, which the next line moves back
  // into the following calendar year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The remainders bound the digits of each field, so the text fits the buffer whatever the
// arguments.
std::string FormatDate(int y, int m, int d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y % 10000, m % 100, d % 100);
  return text;
}

// Every character must be a digit, as nothing is checked here; IsDate tests the characters before
// it calls this.
int Number(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// -------------------------------------------------------------- printing --
// A number right-aligned in `width` columns.
std::string Right(long value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// "   12      7    58%  ": tries, right and the percentage of a chart line.
std::string Figures(const Totals& t) {
  return Right(t.tries, 5) + "  " + Right(t.right, 5) + "  " + Right(Percent(t.right, t.tries), 4) +
         "%  ";
}

// Counts characters rather than bytes, because a block character takes three bytes in UTF-8 and
// would otherwise throw the next column out of line. Text already wide enough is returned uncut.
std::string Padded(std::string text, std::size_t width) {
  std::size_t shown = textconv::CountCharacters(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

// The length is tries * width / busiest, rounded to the nearest cell in whole numbers. With width
// 40 and a busiest row of 17, 3 tries give (240 + 17) / 34 = 7 cells; if 2 of them were right, (28
// + 3) / 6 = 5 cells are full.
std::string Bar(const Totals& t, long busiest, const ChartStyle& style) {
  if (t.tries <= 0 || busiest <= 0) return "";
  const long width = style.barWidth;
  long length = (t.tries * width * 2 + busiest) / (2 * busiest);
  // A row with tries shows at least one cell, however busy the busiest row is.
  if (length < 1) length = 1;
  long right = (length * t.right * 2 + t.tries) / (2 * t.tries);
  // Both parts stay visible when both happened.
  if (t.right > 0 && right == 0) right = 1;
  // With 199 right of 200 in 40 cells, rounding gives 40 full ones, and this leaves 39. A single
  // cell cannot show both parts, so there any right try makes it full.
  if (t.right < t.tries && right == length && length > 1) right = length - 1;
  std::string bar;
  for (long i = 0; i < length; ++i) {
    if (style.utf8) bar += i < right ? "\u2588" : "\u2591";
    else bar += i < right ? '#' : '.';
  }
  return bar;
}

std::string Legend(const ChartStyle& style) {
  return style.utf8 ? "\u2588 right  \u2591 wrong" : "# right  . wrong";
}

// Gives 0 for no rows, a scale for which Bar returns an empty text instead of dividing by it.
long Busiest(const std::vector<Totals>& rows) {
  long most = 0;
  for (const Totals& t : rows) most = std::max(most, t.tries);
  return most;
}

// "17 tries, 14 right (82%)".
std::string Summary(const std::vector<Totals>& rows) {
  long tries = 0, right = 0;
  for (const Totals& t : rows) {
    tries += t.tries;
    right += t.right;
  }
  return std::to_string(tries) + (tries == 1 ? " try, " : " tries, ") + std::to_string(right) +
         " right (" + std::to_string(Percent(right, tries)) + "%)";
}

std::string Window(int days) {
  return days == 1 ? "today" : "the last " + std::to_string(days) + " days";
}

std::string FileName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// The length is tested first because the later tests index into the text, and the digits before
// Number reads them. The length of each month and leap years need no table: a day that does not
// exist changes on the way through the day number and back.
bool IsDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return false;
  const int y = Number(date.substr(0, 4)), m = Number(date.substr(5, 2)),
            d = Number(date.substr(8, 2));
  if (m < 1 || m > 12 || d < 1) return false;
  int yy, mm, dd;
  CivilFromDays(DaysFromCivil(y, m, d), yy, mm, dd);
  return yy == y && mm == m && dd == d;  // 31 April comes back as 1 May
}

// Going through the day number carries the step across months and leap years. `date` must already
// satisfy IsDate; a text under 8 characters makes substr throw std::out_of_range.
std::string DaysBefore(std::string_view date, int days) {
  int y, m, d;
  CivilFromDays(DaysFromCivil(Number(date.substr(0, 4)), Number(date.substr(5, 2)),
                              Number(date.substr(8, 2))) - days,
                y, m, d);
  return FormatDate(y, m, d);
}

long DayNumber(std::string_view date) {
  return DaysFromCivil(Number(date.substr(0, 4)), Number(date.substr(5, 2)),
                       Number(date.substr(8, 2)));
}

std::string DateOfDay(long day) {
  int y, m, d;
  CivilFromDays(day, y, m, d);
  return FormatDate(y, m, d);
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // struct tm counts years from 1900 and months from 0.
  return FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Dates written YYYY-MM-DD sort as text in calendar order, so plain string comparison is enough.
// Both bounds are themselves included.
bool TryFilter::Takes(const history::Try& t) const {
  if (!quizKey.empty() && t.quizPath != quizKey) return false;
  return (firstDate.empty() || t.Date() >= std::string_view(firstDate)) &&
         (lastDate.empty() || t.Date() <= std::string_view(lastDate));
}

// ----------------------------------------------------------------- totals --
void HistoryCounts::Take(const history::Try& t) {
  // The position advances for tries the filter refuses too, so `latestMiss` is a place in
  // everything fed in. Tries must come in history order, or the latest miss and the order of the
  // quizzes come out wrong.
  const std::size_t position = position_++;
  if (!filter_.Takes(t)) return;
  auto day = days_.find(t.Date());
  if (day == days_.end()) day = days_.emplace(std::string(t.Date()), Totals{std::string(t.Date())}).first;
  ++day->second.tries;
  day->second.right += t.right;

  // The map holds an index, not a pointer, since quizzes_ may move its elements when it grows. The
  // size passed here is taken before the push_back and so is the new element's index.
  auto [at, added] = quizIndex_.try_emplace(t.quizPath, quizzes_.size());
  if (added) quizzes_.push_back(Totals{t.quizPath, 0, 0});
  Totals& quiz = quizzes_[at->second];
  ++quiz.tries;
  quiz.right += t.right;

  if (t.right) return;
  // The lookup creates a missing entry with 0 misses, which is how the next test knows a new
  // question.
  MissCount& m = misses_[{t.quizPath, t.questionText}];
  if (m.misses == 0) {
    m.quizKey = t.quizPath;
    m.questionText = t.questionText;
  }
  // Overwritten at each miss, so a question whose number or answer changed is listed as it stood
  // at its latest miss.
  m.question = t.question;
  m.storedAnswer = t.storedAnswer;
  ++m.misses;
  m.latestMiss = position;
}

// The map is keyed by the date text, so walking it already gives date order.
std::vector<Totals> HistoryCounts::ByDay() const {
  std::vector<Totals> out;
  for (const auto& [date, totals] : days_) out.push_back(totals);
  return out;
}

std::vector<Totals> HistoryCounts::ByQuiz() const { return quizzes_; }

std::vector<MissCount> HistoryCounts::MostMissed(std::size_t limit) const {
  std::vector<MissCount> out;
  for (const auto& [key, m] : misses_) out.push_back(m);
  // No two entries share a `latestMiss`, since each try adds to one question at most; the order is
  // therefore fully settled without a stable sort.
  std::sort(out.begin(), out.end(), [](const MissCount& a, const MissCount& b) {
    if (a.misses != b.misses) return a.misses > b.misses;
    return a.latestMiss > b.latestMiss;
  });
  if (out.size() > limit) out.resize(limit);
  return out;
}

namespace {
// The functions that take a vector of tries run through the same HistoryCounts as the streaming
// command, so both ways count alike.
HistoryCounts CountsOf(const std::vector<history::Try>& tries, const TryFilter& filter) {
  HistoryCounts counts(filter);
  for (const history::Try& t : tries) counts.Take(t);
  return counts;
}
}  // namespace

std::vector<Totals> TotalsByDay(const std::vector<history::Try>& tries, const TryFilter& filter) {
  return CountsOf(tries, filter).ByDay();
}

std::vector<Totals> TotalsByQuiz(const std::vector<history::Try>& tries, const TryFilter& filter) {
  return CountsOf(tries, filter).ByQuiz();
}

// Adding half the divisor before a whole-number division rounds to the nearest: 14 of 17 gives
// (2800 + 17) / 34 = 82. No tries gives 0 rather than a division by zero.
long Percent(long right, long tries) {
  if (tries <= 0) return 0;
  return (right * 200 + tries) / (2 * tries);
}

std::vector<MissCount> MostMissed(const std::vector<history::Try>& tries, const TryFilter& filter,
                                  std::size_t limit) {
  return CountsOf(tries, filter).MostMissed(limit);
}

// ----------------------------------------------------------------- charts --
std::string Printable(std::string_view utf8, const ChartStyle& style, std::size_t maxCharacters) {
  const bool cut = textconv::CountCharacters(utf8) > maxCharacters;
  if (!cut) return TerminalSafe(utf8, UnsafeShown::kQuestionMark, !style.utf8);
  // Makes room for the ellipsis within the limit, one character in UTF-8 and three in ASCII: a
  // limit of 50 keeps 49 or 47 characters of the text. A limit of 3 or less keeps none, only the
  // ellipsis.
  const std::size_t keep = maxCharacters > 3 ? maxCharacters - (style.utf8 ? 1 : 3) : 0;
  return TerminalSafe(FirstCharacters(utf8, keep), UnsafeShown::kQuestionMark, !style.utf8) +
         (style.utf8 ? "\u2026" : "...");
}

std::string DayChart(const std::vector<Totals>& days, const ChartStyle& style) {
  const long busiest = Busiest(days);
  std::string out = "Date        Tries  Right      %\n";
  for (const Totals& t : days)
    out += Padded(t.label, 10) + "  " + Figures(t) + Bar(t, busiest, style) + "\n";
  // 33 columns put the legend under the bars: 10 for the date, 2 between, and the 21 that Figures
  // fills.
  out += std::string(33, ' ') + Legend(style) + "\n";
  return out;
}

std::string QuizChart(const std::vector<Totals>& quizzes, const ChartStyle& style) {
  const long busiest = Busiest(quizzes);
  const std::size_t width = static_cast<std::size_t>(style.barWidth);
  std::string out = "Tries  Right      %  " + std::string(width, ' ') + "  Quiz\n";
  // The bar is padded to its full width here because the quiz's path follows it and has to start
  // in the same column on every line.
  for (const Totals& t : quizzes)
    out += Figures(t) + Padded(Bar(t, busiest, style), width) + "  " +
           Printable(t.label, style, 200) + "\n";
  out += std::string(21, ' ') + Legend(style) + "\n";
  return out;
}

std::string MissedList(const std::vector<MissCount>& missed, const ChartStyle& style,
                       bool withQuiz) {
  if (missed.empty()) return "Nothing missed.\n";
  std::string out = withQuiz ? "Misses  Quiz           No.  Question = answer\n"
                             : "Misses   No.  Question = answer\n";
  for (const MissCount& m : missed) {
    out += Right(m.misses, 6) + "  ";
    // Printable cuts the name to 12 characters before Padded fills it up to 12, so a long name
    // cannot push the later columns aside.
    if (withQuiz) out += Padded(Printable(FileName(m.quizKey), style, 12), 12) + "  ";
    out += Right(m.question, 4) + "  " + Printable(m.questionText, style, 50) + " = " +
           Printable(m.storedAnswer, style, 20) + "\n";
  }
  return out;
}

// `days` only words the heading; nothing is filtered here. The counts must have been taken for
// this one quiz over the same window, or heading and figures disagree.
std::string QuizReport(const HistoryCounts& counts, std::string_view quizName, int days,
                       const ChartStyle& style) {
  const std::vector<Totals> perDay = counts.ByDay();
  std::string out = Printable(quizName, style, 60) + ", " + Window(days) + ": ";
  if (perDay.empty()) return out + "no tries recorded.\n";
  out += Summary(perDay) + "\n\n" + DayChart(perDay, style) + "\nMost missed\n";
  return out + MissedList(counts.MostMissed(10), style, false);
}

std::string AllQuizzesReport(const HistoryCounts& counts, int days, const ChartStyle& style) {
  const std::vector<Totals> perQuiz = counts.ByQuiz();
  std::string out = "All quizzes, " + Window(days) + ": ";
  if (perQuiz.empty()) return out + "no tries recorded.\n";
  out += Summary(perQuiz) + "\n\n" + QuizChart(perQuiz, style) + "\nMost missed\n";
  return out + MissedList(counts.MostMissed(10), style, true);
}

// Builds the filter from `today` and `days` itself, so the window counted and the one in the
// heading agree.
std::string QuizReport(const std::vector<history::Try>& tries, const std::string& quizKey,
                       std::string_view quizName, const std::string& today, int days,
                       const ChartStyle& style) {
  return QuizReport(CountsOf(tries, TryFilter{quizKey, DaysBefore(today, days - 1), today}), quizName,
                    days, style);
}

std::string AllQuizzesReport(const std::vector<history::Try>& tries, const std::string& today,
                             int days, const ChartStyle& style) {
  return AllQuizzesReport(CountsOf(tries, TryFilter{"", DaysBefore(today, days - 1), today}), days,
                          style);
}

std::string HistoryTsv(const HistoryCounts& counts) {
  // The filter the counts were taken with picks the rows: no quiz key means one row per quiz, a
  // key means one row per day of that quiz.
  const bool perQuiz = counts.filter().quizKey.empty();
  std::string out = perQuiz ? "quiz\ttries\tright\tpercent\n" : "date\ttries\tright\tpercent\n";
  for (const Totals& t : perQuiz ? counts.ByQuiz() : counts.ByDay())
    out += TsvField(t.label) + "\t" + std::to_string(t.tries) + "\t" + std::to_string(t.right) +
           "\t" + std::to_string(Percent(t.right, t.tries)) + "\n";
  return out;
}

std::string HistoryJson(const HistoryCounts& counts, const std::string& today, int days) {
  const bool perQuiz = counts.filter().quizKey.empty();
  const std::vector<Totals> rows = perQuiz ? counts.ByQuiz() : counts.ByDay();
  long tries = 0, right = 0;
  for (const Totals& t : rows) {
    tries += t.tries;
    right += t.right;
  }
  // "from" is worked out again from `today` and `days`, not read from the filter, so the caller
  // must pass the values the counts were taken with.
  std::string out = "{\"quiz\": " + (perQuiz ? std::string("null") : JsonString(counts.filter().quizKey)) +
                    ", \"from\": \"" + DaysBefore(today, days - 1) + "\", \"to\": \"" + today +
                    "\", \"tries\": " + std::to_string(tries) + ", \"right\": " +
                    std::to_string(right) + ",\n \"" + (perQuiz ? "quizzes" : "days") + "\": [";
  const char* label = perQuiz ? "quiz" : "date";
  // The comma goes before each row but the first, so none trails after the last, which JSON
  // forbids.
  for (std::size_t i = 0; i < rows.size(); ++i)
    out += std::string(i ? ",\n  " : "\n  ") + "{\"" + label + "\": " + JsonString(rows[i].label) +
           ", \"tries\": " + std::to_string(rows[i].tries) + ", \"right\": " +
           std::to_string(rows[i].right) + "}";
  out += rows.empty() ? "],\n \"most_missed\": [" : "\n ],\n \"most_missed\": [";
  const std::vector<MissCount> missed = counts.MostMissed(10);
  for (std::size_t i = 0; i < missed.size(); ++i)
    out += std::string(i ? ",\n  " : "\n  ") + "{\"quiz\": " + JsonString(missed[i].quizKey) +
           ", \"question\": " + std::to_string(missed[i].question) + ", \"text\": " +
           JsonString(missed[i].questionText) + ", \"answer\": " +
           JsonString(missed[i].storedAnswer) + ", \"misses\": " +
           std::to_string(missed[i].misses) + "}";
  out += missed.empty() ? "]}\n" : "\n ]}\n";
  return out;
}

std::string CountChart(const std::vector<std::pair<std::string, long>>& rows,
                       std::string_view heading, const ChartStyle& style) {
  long busiest = 0;
  for (const auto& [label, count] : rows) busiest = std::max(busiest, count);
  std::string out = "Date        " + std::string(heading) + "\n";
  for (const auto& [label, count] : rows) {
    // Passing the count as both tries and right makes the whole bar full, with no shaded part. A
    // count of 0 has no bar, and its line then ends at the number without trailing spaces.
    const Totals t{label, count, count};
    const std::string bar = Bar(t, busiest, style);
    out += Padded(label, 10) + "  " + Right(count, 5) + (bar.empty() ? "" : "  " + bar) + "\n";
  }
  return out;
}

// ------------------------------------------------------------ missed quiz --
MissedQuiz SelectMissed(const std::vector<history::Try>& tries, const TryFilter& filter,
                        const std::vector<QuizPair>& quiz, bool all) {
  std::vector<std::string> texts;  // the quiz's questions as the history writes them
  texts.reserve(quiz.size());
  std::map<std::string, std::size_t, std::less<>> firstWithText;
  for (std::size_t i = 0; i < quiz.size(); ++i) {
    // The quiz's text is turned from code page 437 into the history's form, as the two are
    // compared as strings below.
    texts.push_back(history::TextFromCp437(quiz[i].question));
    // try_emplace leaves an existing entry alone, so of several questions with the same text the
    // first one is kept.
    firstWithText.try_emplace(texts.back(), i);
  }

  struct Tally {
    long misses = 0;
    bool latestWrong = false;
  };
  std::vector<Tally> tally(quiz.size());
  std::map<std::string, Tally, std::less<>> gone;  // by question text
  std::vector<std::string> goneOrder;
  for (const history::Try& t : tries) {
    if (!filter.Takes(t)) continue;
    Tally* entry = nullptr;
    const std::size_t numbered = static_cast<std::size_t>(t.question - 1);
    // The number is tried first because it tells apart questions that share a text. If a try says
    // question 5 but its text is now that of question 4, texts[4] differs and the lookup by text
    // leads to tally[3].
    if (t.question >= 1 && numbered < quiz.size() && texts[numbered] == t.questionText) {
      entry = &tally[numbered];
    } else if (auto found = firstWithText.find(t.questionText); found != firstWithText.end()) {
      entry = &tally[found->second];
    } else {
      auto [at, added] = gone.try_emplace(t.questionText);
      // The map sorts by text; this list keeps the order in which the vanished questions first
      // turn up.
      if (added) goneOrder.push_back(t.questionText);
      entry = &at->second;
    }
    entry->misses += t.right ? 0 : 1;
    // Each try overwrites this, so the last one decides and `tries` must be in history order.
    // Wrong, wrong, right leaves 2 misses and false: chosen with `all`, not without.
    entry->latestWrong = !t.right;
  }

  auto chosen = [all](const Tally& t) { return all ? t.misses > 0 : t.latestWrong; };
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < quiz.size(); ++i)
    if (chosen(tally[i])) order.push_back(i);
  // The indices were added in rising order, and a stable sort keeps that order among questions
  // with equal misses.
  std::stable_sort(order.begin(), order.end(), [&tally](std::size_t a, std::size_t b) {
    return tally[a].misses > tally[b].misses;
  });

  MissedQuiz out;
  // The three lists are filled together, so the same index means the same question in each; the
  // numbers count from 1.
  for (std::size_t i : order) {
    out.pairs.push_back(quiz[i]);
    out.numbers.push_back(static_cast<int>(i + 1));
    out.misses.push_back(tally[i].misses);
  }
  for (const std::string& text : goneOrder)
    if (chosen(gone[text])) out.leftOut.push_back(text);
  return out;
}

std::string MissedDescription(std::string_view description) {
  std::string out = "Missed: ";
  out += description;
  // The limit covers the prefix too: "Missed: " takes 8 of the 40 bytes, leaving 32 for the
  // description.
  if (out.size() > kMaxDescription) out.resize(kMaxDescription);
  return out;
}

}  // namespace quiztool
