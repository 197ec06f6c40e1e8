// The quiz directory and host directories for list and path.
#include "quiztool/quiz_directory.h"

#include <cstdio>

#include "platform/files/dos_files.h"
#include "storage/records.h"
#include "storage/settings.h"

namespace quiztool {

std::string QuizDirectoryFromOptions() {
  // Reads the options (and the progress file), writes nothing.
  LoadSettings();
  // A name longer than the program keeps is read whole: cut, it would name
  // another directory.
  const std::string whole = QuizDirectoryLineWhole();
  const std::string_view kept = QuizOptions.quizDirectory.view();
  if (whole.size() > kept.size() && std::string_view(whole).substr(0, kept.size()) == kept)
    return whole;
  return std::string(kept);
}

std::string QuizDirectoryProblem(std::string_view directory) {
  for (std::size_t i = 0; i < directory.size(); ++i) {
    const auto b = static_cast<unsigned char>(directory[i]);
    if (b < 32) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "\\x%02X", b);
      return "the quiz directory's name holds the control character " + std::string(shown) +
             " (character " + std::to_string(i + 1) + "), which no path may hold";
    }
  }
  const bool lettered = directory.size() >= 2 && directory[1] == ':' &&
                        ((directory[0] >= 'A' && directory[0] <= 'Z') ||
                         (directory[0] >= 'a' && directory[0] <= 'z'));
  std::string root;
  if (lettered && dos::HostPathOf(std::string(directory.substr(0, 2)) + "\\", root) != dos::kOk) {
    const char letter = static_cast<char>(directory[0] & ~0x20);
    return "the quiz directory's drive " + std::string(1, letter) +
           ": is not there (VELTRIX_DRIVE_" + std::string(1, letter) + " names no directory)";
  }
  return "the quiz directory is no DOS path: a name in it is empty, has a second dot or a "
         "character DOS refuses (\"*+,/:;<=>?[]|)";
}

std::string DosPathOfHostDirectory(std::string_view hostPath) {
  // The file layer reads a path from "/" on the host as it is; any other
  // would start on drive C.
  return dos::AbsoluteHostPath(hostPath);
}

}  // namespace quiztool
