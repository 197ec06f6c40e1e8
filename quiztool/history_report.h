// What the companion makes of the answer history (storage/history.h): the
// tries per day and per quiz, the questions missed most, their charts, and
// the selection of a quiz's missed questions. Pure functions of the tries;
// the history and missed commands read the files and print.
#pragma once
#include <cstddef>
#include <map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "quiztool/quiz_model.h"
#include "storage/history.h"

namespace quiztool {

// ------------------------------------------------------------------ dates --
// True for a real calendar date written "YYYY-MM-DD".
bool IsDate(std::string_view date);
// The date `days` days before `date` ("2026-03-01" less 1 is "2026-02-28").
std::string DaysBefore(std::string_view date, int days);
// Today's local date, "YYYY-MM-DD".
std::string Today();
// Whole days since 1970-01-01 of a date "YYYY-MM-DD" (IsDate), and back.
long DayNumber(std::string_view date);
std::string DateOfDay(long day);

// Which tries count: of one quiz (`quizKey`, as history::QuizKey names it;
// "" for every quiz), on or after `firstDate` and on or before `lastDate`
// ("" for no bound).
struct TryFilter {
  std::string quizKey;
  std::string firstDate;
  std::string lastDate;
  bool Takes(const history::Try& t) const;
};

// ----------------------------------------------------------------- totals --
struct Totals {
  std::string label;  // the date, or the quiz's path
  long tries = 0;
  long right = 0;
};
// Per day, in date order, only days with tries.
std::vector<Totals> TotalsByDay(const std::vector<history::Try>& tries, const TryFilter& filter);
// Per quiz, in the order of each quiz's first try.
std::vector<Totals> TotalsByQuiz(const std::vector<history::Try>& tries, const TryFilter& filter);
// The share right in whole percent, a half rounded up (1 of 8 is 13).
long Percent(long right, long tries);

// A question missed, as the history names it.
struct MissCount {
  std::string quizKey;
  int question = 0;            // its number at its latest miss
  std::string questionText;    // UTF-8
  std::string storedAnswer;    // at its latest miss
  long misses = 0;
  std::size_t latestMiss = 0;  // position of the latest miss in the history
};
// The questions with the most misses (a question is its quiz and its
// text), most first; ties go to the one missed more recently. At most
// `limit`.
std::vector<MissCount> MostMissed(const std::vector<history::Try>& tries, const TryFilter& filter,
                                  std::size_t limit);

// The counts of the history command, kept as the tries go by in file
// order (history::ScanHistory), so that memory follows the days and the
// questions, not the history's lines.
class HistoryCounts {
 public:
  explicit HistoryCounts(TryFilter filter) : filter_(std::move(filter)) {}
  void Take(const history::Try& t);
  const TryFilter& filter() const { return filter_; }
  std::vector<Totals> ByDay() const;   // as TotalsByDay
  std::vector<Totals> ByQuiz() const;  // as TotalsByQuiz
  std::vector<MissCount> MostMissed(std::size_t limit) const;  // as MostMissed

 private:
  TryFilter filter_;
  std::size_t position_ = 0;
  std::map<std::string, Totals, std::less<>> days_;
  std::vector<Totals> quizzes_;
  std::map<std::string, std::size_t, std::less<>> quizIndex_;
  std::map<std::pair<std::string, std::string>, MissCount> misses_;
};

// ----------------------------------------------------------------- charts --
// The output's character set: block characters in UTF-8, or plain ASCII.
struct ChartStyle {
  bool utf8 = true;
  int barWidth = 40;
};

// The per-day chart: a heading line, one line per day (date, tries, right,
// percentage, a bar as long as the day's tries against the busiest day's,
// right part full, wrong part shaded), and a total line.
std::string DayChart(const std::vector<Totals>& days, const ChartStyle& style);
// The same with one line per quiz, the quiz's path last.
std::string QuizChart(const std::vector<Totals>& quizzes, const ChartStyle& style);
// The most missed list: miss count, question number, question and stored
// answer; with `withQuiz`, the quiz's file name too.
std::string MissedList(const std::vector<MissCount>& missed, const ChartStyle& style,
                       bool withQuiz);
// Text of the history for the terminal: control characters as "?", and in
// ASCII every character past ASCII as "?"; cut to `maxCharacters` with an
// ellipsis.
std::string Printable(std::string_view utf8, const ChartStyle& style, std::size_t maxCharacters);

// The history command's reports over the `days` days that end `today`:
// a summary line, the chart (per day for one quiz, per quiz for all), and
// the ten questions missed most.
std::string QuizReport(const std::vector<history::Try>& tries, const std::string& quizKey,
                       std::string_view quizName, const std::string& today, int days,
                       const ChartStyle& style);
std::string AllQuizzesReport(const std::vector<history::Try>& tries, const std::string& today,
                             int days, const ChartStyle& style);
// The same from counts taken over the window (HistoryCounts whose filter
// is the quiz, or every quiz, from the window's first day).
std::string QuizReport(const HistoryCounts& counts, std::string_view quizName, int days,
                       const ChartStyle& style);
std::string AllQuizzesReport(const HistoryCounts& counts, int days, const ChartStyle& style);
// The same in TSV (the chart's rows) and JSON (the chart and the ten
// questions missed most); `quizKey` "" for every quiz.
std::string HistoryTsv(const HistoryCounts& counts);
std::string HistoryJson(const HistoryCounts& counts, const std::string& today, int days);

// A bar chart of counts by day, drawn as the history's (the count, a bar
// as long as it against the largest), headed `heading`.
std::string CountChart(const std::vector<std::pair<std::string, long>>& rows,
                       std::string_view heading, const ChartStyle& style);

// ------------------------------------------------------------ missed quiz --
struct MissedQuiz {
  std::vector<QuizPair> pairs;        // as the quiz file holds them now
  std::vector<int> numbers;           // each one's question number
  std::vector<long> misses;           // and its misses
  std::vector<std::string> leftOut;   // questions (UTF-8) no longer in the quiz
};
// The questions of `quiz` whose most recent try (among those `filter`
// takes) was wrong, or with `all` every question missed at least once; most
// misses first, then in the quiz's order. A try names its question by
// number and text: the question with that number when its text is the
// same, else the first question with that text (numbers move when a
// question is deleted); a missed question no longer in the quiz is left out
// and named in `leftOut`.
MissedQuiz SelectMissed(const std::vector<history::Try>& tries, const TryFilter& filter,
                        const std::vector<QuizPair>& quiz, bool all);
// "Missed: " and the description, cut to the 40 bytes a description holds.
std::string MissedDescription(std::string_view description);

}  // namespace quiztool
