// Where the running program's executable lies on the host.
#pragma once
#include <string>

namespace platform {

// The host directory holding the running executable (links resolved), with
// no trailing "/"; empty when the system cannot tell.
std::string ExecutableDirectory();

}  // namespace platform
