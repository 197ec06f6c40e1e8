// The machine's own clock: local date and time, and a sleeping delay.
#pragma once

#include "platform/backends.h"

namespace terminal {

platform::Clock& SystemClock();

}  // namespace terminal
