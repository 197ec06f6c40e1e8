/*
 * Finds the running executable's directory through Linux's /proc, or "" on failure.
 */
#include "platform/program_directory.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink writes no terminating zero, so n gives the length.
  std::string executable(path, static_cast<std::size_t>(n));
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : executable.substr(0, slash);
}

}  // namespace platform
