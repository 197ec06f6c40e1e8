// Key codes the program tests for.
#pragma once

namespace key {
constexpr int kCtrlA = 1;
constexpr int kCtrlBreak = 3;  // what Ctrl-C / Ctrl-Break arrives as
constexpr int kCtrlD = 4;
constexpr int kCtrlF = 6;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kCtrlS = 19;
constexpr int kEsc = 27;
constexpr int kExtended = 0;   // the first of the two codes of an extended key
// kCharacter + a code point: a typed character that code page 437 lacks, or
// shows only as the glyph of a control code. Only the line input of a UTF-8
// quiz takes these; every other reader of keys passes over them.
constexpr int kCharacter = 0x1000000;

// Scan codes, the second code of an extended key.
constexpr int kF1 = 59;   // F1..F10 are 59..68
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPgUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPgDn = 81;
constexpr int kIns = 82;
constexpr int kDel = 83;
}  // namespace key
