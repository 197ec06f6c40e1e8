// How a PC colour attribute is shown on a terminal with 16, 8 or no colours.
// Pure, so the mapping is tested without a terminal.
#pragma once
#include <cstdint>

namespace terminal {

enum class ColourMode {
  kNone,     // attributes only: no colour sequence is ever sent
  kEight,    // the eight dark colours; bright foregrounds as bold
  kSixteen,  // the terminal's 16-colour palette
};

// The mode for a terminal with `colours` colours (0 when it has none) and
// the NO_COLOR environment variable's value (nullptr when unset): a
// non-empty NO_COLOR asks for no colour at all.
ColourMode ChooseColourMode(int colours, const char* noColour);

struct Rendition {
  int foreground = -1;  // terminal palette numbers; -1 in ColourMode::kNone
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool blank = false;   // the character cannot be seen: show a space
  bool operator==(const Rendition&) const = default;
};

// The attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
Rendition RenditionOf(std::uint8_t attribute, ColourMode mode);

}  // namespace terminal
