// The speaker of the real programs: a sound device where there is one,
// otherwise the terminal's bell.
#pragma once

#include "platform/backends.h"

namespace sound {

// The speaker to install for this run. `ringBell` is how the fallback rings
// the terminal's bell.
platform::Speaker& SystemSpeaker(void (*ringBell)());

}  // namespace sound
