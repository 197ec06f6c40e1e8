/*
 * Finds the executable's directory by reading the /proc/self/exe link and cutting the path at its
 * last slash.
 */
#include "platform/program_location.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts an overlong path without an error, so a full buffer counts as failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "";
  std::string directory(path, static_cast<std::size_t>(length));
  const std::size_t slash = directory.rfind('/');
  if (slash == std::string::npos) return "";
  directory.resize(slash == 0 ? 1 : slash);
  return directory;
}

}  // namespace platform
