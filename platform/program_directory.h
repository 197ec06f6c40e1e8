// Where the running program's own files are on the host.
#pragma once
#include <string>

namespace platform {

// The host directory that holds the running program's executable, as an
// absolute host path without a trailing "/"; "" when the host cannot tell.
std::string ProgramDirectory();

}  // namespace platform
