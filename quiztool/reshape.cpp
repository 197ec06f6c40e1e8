// Shared by check, fix, reverse, shuffle and merge.
#include "quiztool/reshape.h"

namespace quiztool {

void ReportReadFailure(const std::string& path, int code, Diagnostics& diagnostics) {
  diagnostics.Error(path, CannotRead(path, code));
}

bool OpenQuiz(QuizReader& reader, const std::string& path, Diagnostics& diagnostics) {
  const int rc = reader.Open(path);
  if (rc == 0) return true;
  ReportReadFailure(path, rc, diagnostics);
  return false;
}

bool WriteSucceeded(int code, const std::string& path, Diagnostics& diagnostics) {
  if (code == 0) return true;
  diagnostics.Error(path, "cannot write it: " + DescribeFileCode(code) + "; nothing was written");
  return false;
}

}  // namespace quiztool
