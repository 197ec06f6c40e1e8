// Shared by import, check, fix, reverse, shuffle, merge and missed.
#include "quiztool/reshape.h"

namespace quiztool {

// Turns the file layer's result codes into messages in Diagnostics and a bool, so that a command
// can stop at the first step that fails. Read failures end in ReportReadFailure, failures to lock,
// begin or commit in WriteSucceeded. A command locks its output, opens its input, copies the
// pairs, asks ReadToTheEnd and only then commits.
void ReportReadFailure(const std::string& path, int code, Diagnostics& diagnostics) {
  diagnostics.Error(path, CannotRead(path, code));
}

bool OpenQuiz(QuizReader& reader, const std::string& path, Diagnostics& diagnostics) {
  int rc = reader.Open(path);
  if (rc == 0 && reader.failed()) rc = dos::kDiskReadError;  // the head could not be read
  if (rc == 0) return true;
  ReportReadFailure(path, rc, diagnostics);
  return false;
}

// Needed because a loop over Next also stops when a read fails; without this check a shortened
// quiz would be committed.
bool ReadToTheEnd(const QuizReader& reader, const std::string& path, Diagnostics& diagnostics) {
  if (!reader.failed()) return true;
  ReportReadFailure(path, dos::kDiskReadError, diagnostics);
  return false;
}

bool WriteSucceeded(int code, const std::string& path, Diagnostics& diagnostics) {
  if (code == 0) return true;
  diagnostics.Error(path, "cannot write it: " + DescribeFileCode(code) + "; nothing was written");
  return false;
}

bool LockOutput(QuizWriter& writer, const std::string& path, Diagnostics& diagnostics) {
  return WriteSucceeded(writer.Lock(path), path, diagnostics);
}

bool KeepUncountedWhenRewritten(QuizReader& reader, const QuizWriter& writer) {
  if (!writer.Replaces(reader)) return false;
  reader.KeepUncounted();
  return true;
}

namespace {
bool Committed(int code, long unconfirmedBefore, const std::string& path,
               Diagnostics& diagnostics) {
  if (!WriteSucceeded(code, path, diagnostics)) return false;
  // The commit returned 0, so this is a warning and the result stays true; only a rise since the
  // caller's reading counts.
  if (dos::UnconfirmedWrites() != unconfirmedBefore)
    diagnostics.Warning(path, "written, but the disk did not confirm the change of its folder "
                              "(the sync failed): after a crash the old file may be back");
  WarnAboutListing(path, diagnostics);
  return true;
}
}  // namespace

bool CommitQuiz(QuizWriter& writer, const std::string& path, Diagnostics& diagnostics) {
  // Read in its own statement: as an argument beside Commit() it might be evaluated after it, and
  // the rise would be missed.
  const long before = dos::UnconfirmedWrites();
  return Committed(writer.Commit(), before, path, diagnostics);
}

bool CommitQuiz(QuizWriter& writer, const std::string& path, Diagnostics& diagnostics,
                std::string_view description) {
  const long before = dos::UnconfirmedWrites();
  return Committed(writer.Commit(description), before, path, diagnostics);
}

}  // namespace quiztool
