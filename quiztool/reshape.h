// What the commands that read quizzes and write new ones share: the
// reporting of a quiz that cannot be read or written, and the commit.
#pragma once
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/quiz_model.h"

namespace quiztool {

// "FILE: cannot read it: ..." for the file layer's code (CannotRead).
void ReportReadFailure(const std::string& path, int code, Diagnostics& diagnostics);

// Opens the quiz and reads its head; a failure is reported as
// "FILE: cannot read it: ...".
bool OpenQuiz(QuizReader& reader, const std::string& path, Diagnostics& diagnostics);

// After the last pair: false, reported, when a read failed on the way (the
// pairs read are then not what the file holds).
bool ReadToTheEnd(const QuizReader& reader, const std::string& path, Diagnostics& diagnostics);

// Reports a failed Begin or Commit of a quiz writer: true when `code` is 0.
bool WriteSucceeded(int code, const std::string& path, Diagnostics& diagnostics);

// Takes the lock of the quiz `path` before the command reads anything
// (QuizWriter::Lock), a failure reported: whatever keeps the lock from
// being had, nothing is written.
bool LockOutput(QuizWriter& writer, const std::string& path, Diagnostics& diagnostics);

// When the quiz `reader` reads is the one `writer` replaces, keeps for
// AddUncounted what the file holds after the pairs its count names: pairs
// the quiz program is adding meanwhile stand there, uncounted until its
// count rewrite, and are no less the user's. True when it is that quiz.
bool KeepUncountedWhenRewritten(QuizReader& reader, const QuizWriter& writer);

// Commits the quiz written to `path` (a failure reported, "nothing was
// written"); once it stands there, warns when the program will not list it
// under its own name. A writer begun without its head is given the
// description here.
bool CommitQuiz(QuizWriter& writer, const std::string& path, Diagnostics& diagnostics);
bool CommitQuiz(QuizWriter& writer, const std::string& path, Diagnostics& diagnostics,
                std::string_view description);

}  // namespace quiztool
