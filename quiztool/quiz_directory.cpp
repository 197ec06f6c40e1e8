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

std::string TerminalSafe(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      out += '?';
    } else if (b == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += '?';  // U+0080-U+009F, the C1 controls
      ++i;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace quiztool
