// Placeholder until the sound backend lands: a silent speaker.
#include "platform/sound/sound.h"

namespace sound {
namespace {
class Silent : public platform::Speaker {
 public:
  void ToneOn(int) override {}
  void ToneOff() override {}
};
}  // namespace
platform::Speaker& SystemSpeaker(void (*)()) {
  static Silent silent;
  return silent;
}
}  // namespace sound
