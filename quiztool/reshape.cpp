// Shared by check, fix, reverse, shuffle and merge.
#include "quiztool/reshape.h"

#include "platform/files/dos_files.h"
#include "quiztool/quiz_scan.h"

namespace quiztool {

void ReportReadFailure(const std::string& path, int code, Diagnostics& diagnostics) {
  bool regular = false;
  if (dos::HostFileExists(path, &regular) && !regular) {
    diagnostics.Error(path, "cannot read it: it is not a file");
  } else {
    diagnostics.Error(path, "cannot read it: " + DescribeFileCode(code));
  }
}

bool OpenQuiz(QuizReader& reader, const std::string& path, Diagnostics& diagnostics) {
  const int rc = reader.Open(path);
  if (rc == 0) return true;
  ReportReadFailure(path, rc, diagnostics);
  return false;
}

void WarnAboutQuizName(const std::string& path, Diagnostics& diagnostics) {
  for (const Finding& finding : CheckQuizName(path))
    diagnostics.Warning(path, finding.message);
}

bool WriteSucceeded(int code, const std::string& path, Diagnostics& diagnostics) {
  if (code == 0) return true;
  diagnostics.Error(path, "cannot write it: " + DescribeFileCode(code) + "; nothing was written");
  return false;
}

}  // namespace quiztool
