// The play screen's own pieces: the right answer shown after a wrong one,
// and the tune for a quiz finished without a mistake.
#pragma once

struct TuneNote {
  int hertz;
  int milliseconds;
};
extern const TuneNote tuneNotes[6];

void ShowCorrectAnswer();
void PlayTune();
