// The report command's page: one HTML file with its charts drawn in inline
// SVG and its style inline, no script and nothing fetched, so that it shows
// the same in any browser offline, prints on A4 and can be mailed. A pure
// function of the numbers; report.cpp takes them from the same code as
// history and due.
//
// Every chart has the same frame, so that a test (or a reader with a ruler)
// can tell where a bar must stand: 640 by 240 user units, drawn at that
// size in CSS pixels; the plot from x 56 to 624 and from y 40 (the top of
// the scale) down to y 200 (zero). A chart of columns splits the plot into
// one band per column; a column is 70% of its band wide (at most 48),
// centred in it. A scale ends at the smallest of 1, 2, 5, 10, 20, 50, ...
// times a whole number of at most 5 steps that reaches the largest value
// (at least 1); the share right ends at 100%. Charts of rows (the quizzes,
// the questions missed) give each row 22 units from y 40, a bar 14 high
// from x 208 (zero) to x 600 (the top of the scale).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quiztool/due_counts.h"
#include "quiztool/history_report.h"
#include "quiztool/schedule/review_cards.h"

namespace quiztool {

// One quiz of the report: due's numbers for it.
struct ReportQuiz {
  std::string path;  // as given, or as the history names it
  DueCounts due;
  long tries = 0, triesRight = 0;  // in the window (HistoryCounts::ByQuiz)
  long reviews = 0;  // reviews a day or more after the last, over 30 days
  long right = 0;
};

// How well the cards are known: bands of FSRS stability (the days until
// recall falls to 90%), and a band of their own for cards never tried.
inline constexpr std::size_t kStabilityBands = 7;
std::size_t StabilityBand(const fsrs::Card& card);
const char* StabilityBandName(std::size_t band);
std::vector<long> StabilityCounts(const std::vector<QuizCards>& quizzes);

struct ReportData {
  std::string today;          // "YYYY-MM-DD"
  int days = 30;              // the history's window, today included
  double retention = fsrs::kDefaultRetention;  // desired
  std::string parameters;  // which the schedule was made with (ParametersSource)
  std::vector<Totals> byDay;  // days with tries in the window (HistoryCounts::ByDay)
  std::vector<MissCount> missed;  // HistoryCounts::MostMissed
  std::vector<std::pair<std::string, long>> forecast;  // the next days, every quiz
  std::vector<long> stability;                         // kStabilityBands counts
  std::vector<ReportQuiz> quizzes;
};

// The week totals of the window: Monday to Sunday, the first and the last
// week cut to the window; label is the week's first day in the window.
std::vector<Totals> WeekTotals(const std::vector<Totals>& byDay, const std::string& firstDate,
                               const std::string& today);

// A UTF-8 text as HTML text or an attribute value: & < > " ' as
// references; bytes that are no UTF-8 and control characters as U+FFFD,
// which neither HTML nor XML takes literally.
std::string HtmlEscaped(std::string_view utf8);

// The whole page.
std::string ReportPage(const ReportData& data);

}  // namespace quiztool
