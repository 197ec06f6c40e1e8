// The screen toolkit: colours, positioned writes, boxes with shadows, the
// dated screen header, the background fill, the cursor, the beep and the key
// wait. Both programs draw every screen with these.
#pragma once
#include <cstdint>
#include <string_view>

extern std::uint8_t lastKey;  // the last key code read by the toolkit, a menu or a screen

extern const char* const dayNames[7];
extern const char* const monthNames[13];  // 1-based

void SetColours(int foreground, int background);
void WriteAt(int column, int row, std::string_view text);
void ClearLineAt(int column, int row);
void CentreLine(int row, std::string_view text);
void ClearScreen();
void DrawBox(int left, int top, int right, int bottom, int frameColour, int fillColour,
             int shadowFlag, std::string_view title);
void ShowHeader(std::string_view title, int pattern, int foreground, int background);
void FillBackground(int character, int foreground, int background);
void HideCursor();
void ShowCursor();
void CursorOff();
void CursorOn();
void Beep();
void WaitKey(int haltFlag);

// The footer text for a date, e.g. "Date: Tuesday, 22nd December 2026".
const char* DaySuffix(int day);
