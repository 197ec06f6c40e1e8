// The real terminal: takes it over, installs the terminal display and the
// keyboard as active backends, and gives it back on every way out.
#pragma once

namespace terminal {

// Takes over the controlling terminal. Returns false (with a message on
// stderr) when standard input or output is not a terminal.
bool Start();

// Sets the character type from the environment, or to `fallback` when the
// environment's is no UTF-8 one: true when it is UTF-8 then, as the
// screen's glyphs need. Numbers keep the C locale's decimal point.
bool TakeUtf8CharacterType(const char* fallback = "C.UTF-8");

// Gives the terminal back as it was. Safe to call more than once, and from
// exit paths and fatal signal handlers.
void Stop();

// Sleeps for a delay of the program (a beep, the tune's notes). A window
// resize does not shorten it; SIGHUP or SIGTERM ends it at once, so that
// the program ends then (the next key wait leaves through its exit path),
// not after the rest of a beep or of the tune.
void Sleep(int milliseconds);

// Rings the terminal's bell.
void RingBell();

}  // namespace terminal
