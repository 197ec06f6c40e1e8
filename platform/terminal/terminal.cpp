// Placeholder until the terminal backend lands.
#include "platform/terminal/terminal.h"

#include <cstdio>

namespace terminal {
bool Start() {
  std::fprintf(stderr, "veltrix: the terminal backend is not built yet\n");
  return false;
}
void Stop() {}
void RingBell() {}
}  // namespace terminal
