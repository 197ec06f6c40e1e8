// The quiz directory and host directories for list and path.
#include "quiztool/quiz_directory.h"

#include "platform/files/dos_files.h"
#include "storage/records.h"
#include "storage/settings.h"

namespace quiztool {

std::string QuizDirectoryFromOptions() {
  // Reads the options (and the progress file), writes nothing.
  LoadSettings();
  return std::string(QuizOptions.quizDirectory.view());
}

std::string DosPathOfHostDirectory(std::string_view hostPath) {
  // The file layer reads a path from "/" on the host as it is; any other
  // would start on drive C.
  return dos::AbsoluteHostPath(hostPath);
}

}  // namespace quiztool
