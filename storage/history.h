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

  // The local date of the try, "YYYY-MM-DD".
  std::string_view Date() const { return std::string_view(time).substr(0, 10); }
};

// The history file's host path; "" when the user has no state directory.
std::string HistoryPath();
// False when VELTRIX_HISTORY is "off" (in any case).
bool HistoryEnabled();

// Code page 437 text as the history holds it: UTF-8 (textconv::Cp437ToUtf8),
// with TAB, CR and LF as blanks.
std::string TextFromCp437(std::string_view cp437);

// How the history names the quiz file at a host path: its real path (made
// absolute, links resolved), TAB, CR and LF as blanks. Both the writer and
// the readers name a quiz this way, so they agree on it.
std::string QuizKey(const std::string& hostPath);

// "2026-12-22T09:05:07+01:00".
std::string FormatTime(const platform::LocalDateTime& when);

// The line for a try, line feed included. A TAB, CR or LF in a field
// becomes a blank.
std::string FormatLine(const Try& entry);

// Reads one line (without its line feed). False, and `entry` unusable, when
// it is not a whole line of the format above.
bool ParseLine(std::string_view line, Try& entry);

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

// The play screen's record of a try: the quiz file by its DOS path, the
// question number, the verdict, and the question, the stored answer and the
// typed line in code page 437. Does nothing when the history is off; a
// history that cannot be written is given up silently, never disturbing
// play. Gives 0 or the errno of the failure, for tests.
int RecordTry(std::string_view dosQuizPath, int question, bool right, std::string_view questionText,
              std::string_view storedAnswer, std::string_view typedAnswer);

}  // namespace history
