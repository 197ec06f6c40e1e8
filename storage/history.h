// The answer history: one line per judged try of the play screen, appended
// to $XDG_STATE_HOME/veltrix/history.tsv (~/.local/state/veltrix/ when the
// variable is unset). The quiz program writes it; the companion reads it.
//
// A line holds seven fields separated by TABs and ends with a line feed:
//   time      local time in ISO 8601 with its UTC offset,
//             2026-12-22T09:05:07+01:00
//   quiz      the quiz file's host path (real path, links resolved)
//   question  the question number, decimal
//   verdict   1 right, 0 wrong
//   question text, stored answer, typed answer, in UTF-8
// then, from writers that know it, an eighth field:
//   dos path  the quiz file's DOS path (C:\VELTRIX\GENERAL.VLX), by which a
//             reader on another machine finds the same quiz on its drives
// A TAB, CR or LF inside a field is written as a blank. The typed answer is
// the line as typed, before the Capitals option changes its case.
//
// Each line is appended with one write, so programs writing at once never
// interleave; a line that is torn (a power cut, a full disk) or that does
// not parse is skipped by the reader. VELTRIX_HISTORY=off stops the writing.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace history {

// One judged try as the history holds it.
struct Try {
  std::string time;
  std::string quizPath;
  int question = 0;
  bool right = false;
  std::string questionText;
  std::string storedAnswer;
  std::string typedAnswer;
  std::string dosPath;  // the quiz's DOS path, "" from a writer that did not know it

  // The local date of the try, "YYYY-MM-DD".
  std::string_view Date() const { return std::string_view(time).substr(0, 10); }
};

// The same try as views into the line it was read from (valid as long as
// the line's bytes are): what a reader that only looks at the fields needs,
// without copying them.
struct TryView {
  std::string_view time;
  std::string_view quizPath;
  int question = 0;
  bool right = false;
  std::string_view questionText;
  std::string_view storedAnswer;
  std::string_view typedAnswer;
  std::string_view dosPath;

  std::string_view Date() const { return time.substr(0, 10); }
};

// The history file this installation appends to: without
// VELTRIX_HISTORY_DIR, history.tsv in the state directory's veltrix/; with
// it (an absolute path; any other is ignored), history-ID.tsv in that
// folder, ID this installation's (InstallationId). "" when there is none.
std::string HistoryPath();
// The folder the history is read from: VELTRIX_HISTORY_DIR, or the state
// directory's veltrix/ ("" when there is none).
std::string HistoryDirectory();
// The state directory's history.tsv, read as one more file of the history
// when the folder is another.
std::string StateHistoryPath();
// This installation's id: 16 hexadecimal digits kept in the state
// directory's veltrix/installation-id, made on first use (never written
// over). "" when it cannot be read or made.
std::string InstallationId();
// False when VELTRIX_HISTORY is "off" (in any case).
bool HistoryEnabled();

// Code page 437 text as the history holds it: UTF-8 (textconv::Cp437ToUtf8),
// with TAB, CR and LF as blanks.
std::string TextFromCp437(std::string_view cp437);
void TextFromCp437(std::string_view cp437, std::string& out);

// How the history names the quiz file at a host path: its real path (made
// absolute, links resolved), TAB, CR and LF as blanks. Both the writer and
// the readers name a quiz this way, so they agree on it.
std::string QuizKey(const std::string& hostPath);

// "2026-12-22T09:05:07+01:00".
std::string FormatTime(const platform::LocalDateTime& when);

// The line for a try, line feed included. A TAB, CR or LF in a field
// becomes a blank.
std::string FormatLine(const Try& entry);
void FormatLine(const Try& entry, std::string& line);

// Reads one line (without its line feed). False, and `entry` unusable, when
// it is not a whole line of the format above.
bool ParseLine(std::string_view line, Try& entry);
bool ParseLine(std::string_view line, TryView& entry);

// Every whole line of the history's bytes that parses, in file order. A
// last line without its line feed (torn, or being written right now) and
// lines that do not parse are left out and counted in `skipped`.
std::vector<Try> ParseHistory(std::string_view bytes, std::size_t* skipped = nullptr);

// Reads the history file at `path` a piece at a time, keeping the tries
// that `keep` takes (every one when it is empty), so that memory follows
// what is kept, not the file's size: 0, or the errno of the failure (ENOENT
// when there is no history yet). `tries` is empty on a failure.
using TryPredicate = std::function<bool(const Try&)>;
int ReadHistory(const std::string& path, std::vector<Try>& tries, std::size_t* skipped = nullptr,
                const TryPredicate& keep = {});

// Hands every try of the history file to `visit`, in file order, keeping
// none: memory stays that of one line whatever the file's size (the Try is
// the same object each time, valid during the call). 0 or the errno of the
// failure, as ReadHistory; a failure may come after some tries were handed
// on.
using TryVisitor = std::function<void(const Try&)>;
int ScanHistory(const std::string& path, const TryVisitor& visit, std::size_t* skipped = nullptr);
// The same with views into the read buffer, valid during the call: for
// readers that copy nothing of most lines. With `wanted`, a line whose quiz
// field (the second) it refuses is passed over before the rest of it is
// read: neither handed on nor counted in `skipped` (for readers of a few
// quizzes of a long history).
using TryViewVisitor = std::function<void(const TryView&)>;
using QuizFilter = std::function<bool(std::string_view quizPath)>;
int ScanHistoryViews(const std::string& path, const TryViewVisitor& visit,
                     std::size_t* skipped = nullptr, const QuizFilter& wanted = {});

// ------------------------------------------------ the history as a whole --
// Every reader of the history (history, missed, review, due) reads it
// here: every file of the history folder whose name begins with "history"
// and ends in ".tsv" (a hidden one, a sync engine's part file, left out),
// and the state directory's history.tsv, as one history in time order (by
// the instant of each time stamp; one file's lines in their order). Two
// files hold the same line when one is a copy of the other (a sync
// engine's conflict copy): a line found in several files counts as often
// as the file that holds it most often, never twice. A last line without
// its line feed (a file half synced) is skipped, as in one file. A try
// that names its quiz's DOS path, and whose DOS path names a quiz on this
// machine's drives, is handed on under that quiz's key (QuizKey), so that
// the same quiz under other host paths on other machines shares its tries.
// With `wanted`, only tries whose key it takes are handed on. 0, or the
// errno of the first file that could not be read (named in `failedPath`);
// ENOENT when there is no file at all.
int ScanHistoryFolder(const TryViewVisitor& visit, const QuizFilter& wanted = {},
                      std::string* failedPath = nullptr);
int ScanHistoryFolder(const TryVisitor& visit, std::string* failedPath = nullptr);
// The files ScanHistoryFolder reads, in the order it takes them on a tie.
std::vector<std::string> HistoryFiles();

// ---------------------------------------------------- a review's origins --
// A review quiz (veltrix-quiz review) is an ordinary quiz whose pairs come
// from other quizzes. Beside it, OriginsPath names a small side file that
// says, pair by pair, which quiz and question each came from, so that a try
// of the review counts for the question it came from. The file:
//   VELTRIX review origins 1
//   quiz key TAB question number TAB question text      (one line a pair)
// Only labels come from it: a try of pair N is recorded under the quiz and
// number of line N when that line is well formed (an absolute quiz path
// ending in .VLX in any case, without "." or ".." components or control
// characters; a number 1 to 32767) and its text is the try's question;
// otherwise the try counts for the review quiz itself. No file named in it
// is ever opened by the quiz program.
struct Origin {
  std::string quizKey;
  int question = 0;
  std::string questionText;  // as the history writes it
};
// REVIEW.VLX's side file: "REVIEW.VLX.origin", in the same directory.
std::string OriginsPath(const std::string& quizHostPath);
// The side file's bytes for the pairs' origins, in pair order.
std::string FormatOrigins(const std::vector<Origin>& origins);
// Reads a side file: its entries in pair order, a malformed line as an
// entry with question 0 (which matches no try). False, and `origins`
// empty, when there is none, it is not a regular file, it does not begin
// with the heading line or holds more than 32,767 lines.
bool ReadOrigins(const std::string& path, std::vector<Origin>& origins);
// Whether a side file may name this quiz key (above).
bool IsOriginQuizKey(std::string_view key);

// The play screen's record of a try: the quiz file by its DOS path, the
// question number, the verdict, and the question, the stored answer and the
// typed line in code page 437. Does nothing when the history is off; a
// history that cannot be written is given up silently, never disturbing
// play. Gives 0 or the errno of the failure, for tests.
//
// The history's descriptor stays open between tries
// (hostfiles::RecordAppender), and the history's path, the quiz's host
// path and a review quiz's origins are looked up once per quiz, then again
// whenever another quiz is played or two seconds have passed since, so
// that a try costs about its one write.
// VELTRIX_HISTORY is read with the look-up, not on every try.
int RecordTry(std::string_view dosQuizPath, int question, bool right, std::string_view questionText,
              std::string_view storedAnswer, std::string_view typedAnswer);

// A game begins: the next try looks the history, its variable and the quiz
// up afresh.
void StartTries();

// Closes the history and forgets the quiz looked up (tests, between runs
// of the program in one process).
void EndSession();

}  // namespace history
