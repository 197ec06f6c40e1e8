// veltrix-quiz, the command-line companion of the quiz program.
#include <iostream>

#include "platform/files/dos_files.h"
#include "quiztool/commands.h"
#include "platform/files/host_files.h"

int main(int argc, char** argv) {
  // Before anything opens a file: a closed standard descriptor must not
  // become the number of one.
  if (!hostfiles::OpenStandardDescriptors()) return 1;
  // Output cut short by the file size limit is a write error to report
  // (exit 1), as with -o, not a death by signal.
  dos::IgnoreFileSizeLimitSignal();
  std::ios::sync_with_stdio(false);
  return quiztool::RunCompanion(argc, argv, std::cout, std::cerr);
}
