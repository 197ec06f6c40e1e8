// What the commands that read quizzes and write new ones share: the
// reporting of a quiz that cannot be read or written.
#pragma once
#include <string>
#include <string_view>

#include "quiztool/diagnostics.h"
#include "quiztool/quiz_model.h"

namespace quiztool {

// "FILE: cannot read it: ..." for the file layer's code (CannotRead).
void ReportReadFailure(const std::string& path, int code, Diagnostics& diagnostics);

// Opens the quiz; a failure is reported as "FILE: cannot read it: ...".
bool OpenQuiz(QuizReader& reader, const std::string& path, Diagnostics& diagnostics);

// Reports a failed Begin or Commit of a quiz writer: true when `code` is 0.
bool WriteSucceeded(int code, const std::string& path, Diagnostics& diagnostics);

}  // namespace quiztool
