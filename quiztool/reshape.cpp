// Shared by check, fix, reverse, shuffle and merge.
#include "quiztool/reshape.h"

#include "quiztool/quiz_scan.h"

namespace quiztool {

bool OpenQuiz(QuizReader& reader, const std::string& path, Diagnostics& diagnostics) {
  const int rc = reader.Open(path);
  if (rc == 0) return true;
  diagnostics.Error(path, "cannot read it: " + DescribeFileCode(rc));
  return false;
}

void WarnAboutQuizName(const std::string& path, Diagnostics& diagnostics) {
  for (const Finding& finding : CheckQuizName(FileNameOf(path)))
    diagnostics.Warning(path, finding.message);
}

bool WriteSucceeded(int code, const std::string& path, Diagnostics& diagnostics) {
  if (code == 0) return true;
  diagnostics.Error(path, "cannot write it: " + DescribeFileCode(code) + "; nothing was written");
  return false;
}

}  // namespace quiztool
