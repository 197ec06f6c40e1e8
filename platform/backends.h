// The seam between the program and the machine it runs on. Everything above
// this file reaches the terminal, the keyboard, the speaker and the clock only
// through these four small interfaces; a real backend and a headless one (for
// tests) implement each.
#pragma once
#include <cstdint>

#include "platform/screen_buffer.h"

namespace platform {

// Shows the screen. Present sends the cells marked dirty (all of them when
// everythingDirty is set), places the caret, and clears the marks.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(ScreenBuffer& screen) = 0;
};

// Key codes as the PC keyboard gives them: a character as its code page 437
// byte; an extended key as 0 followed by its scan code, one byte per read.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual int ReadKey() = 0;       // blocks until a key code is there
  virtual bool KeyWaiting() = 0;   // never blocks
};

// The PC speaker: a tone sounds from ToneOn until ToneOff or the next ToneOn.
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
};

struct SystemDate {
  int year;
  int month;      // 1-12
  int day;        // 1-31
  int dayOfWeek;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SystemDate Today() = 0;
  virtual std::uint32_t HundredthsOfDay() = 0;
  virtual void Delay(int milliseconds) = 0;
  // How far local time is ahead of UTC, in minutes (negative west of it).
  virtual int UtcOffsetMinutes() { return 0; }
};

struct Backends {
  Display* display = nullptr;
  KeySource* keys = nullptr;
  Speaker* speaker = nullptr;
  Clock* clock = nullptr;
};

void InstallBackends(const Backends& backends);
Backends& ActiveBackends();

// The program ends by throwing this; the entry point catches it, restores the
// terminal and returns the code. Tests catch it the same way.
struct ProgramEnd {
  int exitCode;
  int signal = 0;  // the signal that asked the program to end, or 0
};
[[noreturn]] void EndProgram(int exitCode);

// SIGHUP (the terminal closed) or SIGTERM reached the program: it ends as
// through its own Exit, with exit code 128 + the signal's number. Thrown from
// the key wait, so every screen is left the way it leaves on its own.
[[noreturn]] void EndOnSignal(int signal);

// A failing console write: the message goes to the restored terminal and the
// program ends with a non-zero code.
[[noreturn]] void RunTimeError(const char* what);

// The terminal backend registers how the terminal is given back, so that a
// run-time error can restore it before its message is printed.
void SetTerminalRestore(void (*restore)());

}  // namespace platform
