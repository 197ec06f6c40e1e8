// PC colour attributes on terminals of every colour depth.
#include "platform/terminal/rendition.h"

namespace terminal {
namespace {

// PC colour numbers to the terminal's: the PC counts blue as 1 and red as
// 4, ANSI the other way round.
constexpr int kPcToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Without colours each background becomes normal or reverse video. The
// program paints its boxes and lists on the dark colours (black, blue,
// red) and marks what stands out (menu bars, the list bar, the title bar,
// the score and answer panels) with the light ones, so the two groups stay
// apart: every bar differs from the items beside it.
constexpr bool kReverseBackground[8] = {
    false,  // black
    false,  // blue
    true,   // green
    true,   // cyan: the main menu's bar, the browser's bar
    false,  // red: every menu's items, the list, the boxes
    true,   // magenta: the edit menu's bar
    true,   // brown
    true,   // light grey: the options menu's bar, the title and footer bars
};

}  // namespace

ColourMode ChooseColourMode(int colours, const char* noColour) {
  if (noColour != nullptr && noColour[0] != '\0') return ColourMode::kNone;
  if (colours >= 16) return ColourMode::kSixteen;
  if (colours >= 8) return ColourMode::kEight;
  return ColourMode::kNone;
}

Rendition RenditionOf(std::uint8_t attribute, ColourMode mode) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;  // a bright background is its dark colour
  Rendition r;
  r.blink = (attribute & 0x80) != 0;
  switch (mode) {
    case ColourMode::kSixteen:
      r.foreground = kPcToAnsi[fg];
      r.background = kPcToAnsi[bg];
      break;
    case ColourMode::kEight:
      r.foreground = kPcToAnsi[fg] & 7;
      r.background = kPcToAnsi[bg];
      r.bold = fg >= 8;  // bright colours as bold, the 8-colour way
      break;
    case ColourMode::kNone:
      r.reverse = kReverseBackground[bg];
      r.bold = fg >= 8;
      // Text in its own background colour is invisible in colour too (the
      // drop shadows, the blank lines inside boxes).
      r.blank = fg == bg;
      break;
  }
  return r;
}

}  // namespace terminal
