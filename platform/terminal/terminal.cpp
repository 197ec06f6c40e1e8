// The real terminal, on ncursesw: the 80x25 cells go to the terminal, key
// bytes come back through the key decoder, and the terminal is given back
// as it was on every way out.
#include "platform/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/backends.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/locale_glyphs.h"
#include "platform/terminal/rendition.h"

namespace terminal {
namespace {

// ======================================================================
// Giving the terminal back
// Each step of the take-over pushes the step that undoes it; Stop runs
// them newest first, once. Every undo step is async-signal-safe, so the
// signal handlers run the very same steps.
// ======================================================================

using UndoStep = void (*)();
UndoStep undoSteps[4];
std::atomic<int> undoCount{0};

void PushUndo(UndoStep step) {
  int n = undoCount.load();
  undoSteps[n] = step;
  undoCount.store(n + 1);
}

void WriteAll(const char* bytes, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
}

// What puts the terminal's screen back: plain colours, a visible cursor,
// the screen the shell had. Made up front, since a signal handler may not
// ask ncurses for it.
char restoreBytes[256];
std::size_t restoreLength = 0;

void AddCapability(const char* name) {
  char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {  // a padding delay, meaningless here
      while (*p != '\0' && *p != '>') ++p;
      if (*p == '\0') break;
      continue;
    }
    if (restoreLength < sizeof restoreBytes) restoreBytes[restoreLength++] = *p;
  }
}

bool HasCapability(const char* name) {
  char* cap = tigetstr(name);
  return cap != nullptr && cap != reinterpret_cast<char*>(-1) && cap[0] != '\0';
}

void RestoreScreen() { WriteAll(restoreBytes, restoreLength); }

termios savedModes;
void RestoreModes() { tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes); }

// ======================================================================
// Signals
// ======================================================================

volatile sig_atomic_t resized = 1;  // 1: the size has yet to be looked at

void OnResize(int) { resized = 1; }

// Stopped from outside (kill -TSTP; the terminal's own Ctrl-Z is a key):
// the terminal is handed back while the program sleeps and taken again when
// it goes on, then the whole screen is drawn anew.
termios programModes;         // the modes the program runs in
bool haveProgramModes = false;
char takeBytes[64];           // what enters the program's screen again
std::size_t takeLength = 0;
volatile sig_atomic_t resumed = 0;
// 1: the terminal is to be taken again (TakeTerminalAgain), after a stop or
// any SIGCONT; the shell, or whoever else had the terminal meanwhile, may
// have set modes of its own.
volatile sig_atomic_t retake = 0;

void OnContinue(int) {
  if (undoCount.load() != 0) retake = 1;
  resumed = 1;
  resized = 1;  // whatever the terminal showed meanwhile is painted over
}

void OnTerminalStop(int sig) {
  const int savedErrno = errno;
  const bool taken = undoCount.load() != 0;
  if (taken) {
    RestoreScreen();
    RestoreModes();
  }
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // Stops here until SIGCONT; in an orphaned process group, where nobody
  // could continue it, the kernel does not stop it at all.
  raise(sig);
  sigaction(sig, &mine, nullptr);
  // Continued, perhaps in the background (bg, kill -CONT): the key wait
  // takes the terminal again once the program has it.
  if (taken && undoCount.load() != 0) {
    retake = 1;
    resumed = 1;
    resized = 1;
  }
  errno = savedErrno;
}

// Whether the terminal's modes are the program's in what the program
// relies on: raw keys, no echo, no signal keys.
bool ProgramModesHold(const termios& now) {
  constexpr tcflag_t kInput = IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP;
  constexpr tcflag_t kLocal = ISIG | ICANON | ECHO | IEXTEN;
  return (now.c_iflag & kInput) == (programModes.c_iflag & kInput) &&
         (now.c_lflag & kLocal) == (programModes.c_lflag & kLocal) &&
         now.c_cc[VMIN] == programModes.c_cc[VMIN] && now.c_cc[VTIME] == programModes.c_cc[VTIME];
}

// How often the key wait tries again to take a terminal that refused.
constexpr std::int64_t kRetakeMs = 250;

// Takes the terminal again after a SIGCONT: the program's modes, checked
// until they hold, then its screen. In the background (bg, kill -CONT) the
// change of modes stops the program again (SIGTTOU), and the SIGCONT that
// brings it back to the foreground (fg) cuts the change short (EINTR): it
// is made again. Where nobody could continue a stopped program it fails
// with EIO instead, and the key wait tries again now and then until the
// program is in the foreground. True when the terminal is the program's.
bool TakeTerminalAgain() {
  if (!retake) return true;
  if (undoCount.load() == 0) {
    retake = 0;
    return true;
  }
  if (haveProgramModes) {
    for (int tries = 0; tries < 100; ++tries) {
      if (tcsetattr(STDIN_FILENO, TCSADRAIN, &programModes) != 0) {
        if (errno == EINTR) continue;
        return false;  // EIO: in the background, and no stop would end that
      }
      termios now;
      if (tcgetattr(STDIN_FILENO, &now) == 0 && ProgramModesHold(now)) break;
    }
  }
  WriteAll(takeBytes, takeLength);
  retake = 0;
  resumed = 1;
  resized = 1;
  return true;
}

// SIGHUP (the terminal was closed) and SIGTERM end the program the way its
// own Exit does, so that what the user set is saved: the handler only notes
// the signal, and the key wait leaves through the program's exit path.
volatile sig_atomic_t endSignal = 0;

void OnEndSignal(int sig) {
  if (endSignal == 0) endSignal = sig;
}

// Every other signal whose default action ends the program: the terminal is
// given back, then the program dies of that very signal, as it would have.
void OnDeadlySignal(int sig) {
  Stop();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered with its own default action once this returns
}

// Faults of the program itself: caught even when the caller ignored them,
// since ignoring them is no way to go on.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Sent from outside; one that the caller ignored (nohup, a shell's trap,
// SIGPIPE in a pipeline) stays ignored.
constexpr int kOutsideSignals[] = {
    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
constexpr int kEndSignals[] = {SIGHUP, SIGTERM};

// Room for every signal there is, the real-time ones included.
constexpr int kMaxHandled = 96;
int handledSignals[kMaxHandled];
struct sigaction savedActions[kMaxHandled];
int handledCount = 0;

void RestoreSignals() {
  for (int i = 0; i < handledCount; ++i)
    sigaction(handledSignals[i], &savedActions[i], nullptr);
  handledCount = 0;
}

// Each handler goes in with one call, which also tells what was there; a
// signal the caller ignored gets its old action back at once. Every signal
// is held meanwhile, and one that came in that moment for an action put
// back to ignoring is dropped by that very change, as if it had been
// ignored all along.
void InstallSignals() {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  auto install = [](int sig, void (*handler)(int), bool keepIgnored) {
    if (handledCount >= kMaxHandled) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    struct sigaction& old = savedActions[handledCount];
    if (sigaction(sig, &sa, &old) != 0) return;  // no such signal here
    if (keepIgnored && old.sa_handler == SIG_IGN) {
      sigaction(sig, &old, nullptr);
      return;
    }
    handledSignals[handledCount++] = sig;
  };
  for (int sig : kFaultSignals) install(sig, OnDeadlySignal, false);
  for (int sig : kOutsideSignals) install(sig, OnDeadlySignal, true);
  // The real-time signals end a program too, unless the C library keeps
  // some for itself (below SIGRTMIN).
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, OnDeadlySignal, true);
  for (int sig : kEndSignals) install(sig, OnEndSignal, true);
  install(SIGWINCH, OnResize, false);
  install(SIGTSTP, OnTerminalStop, true);
  install(SIGCONT, OnContinue, false);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The signals that the key wait lets in only while it sleeps.
sigset_t WaitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGCONT);
  for (int sig : kEndSignals) sigaddset(&set, sig);
  return set;
}

// ======================================================================
// The character set
// The terminal is written in its locale's character set, converted by
// ncursesw. A UTF-8 locale has every glyph; so does a locale of plain
// ASCII (C, POSIX, a locale that is not installed), which is taken for the
// UTF-8 terminal nearly every terminal is. Any other (ISO-8859-1, say) is
// kept, and a glyph it lacks is drawn from the terminal's alternate
// character set, or shown as '?'.
// ======================================================================

bool eightBitLocale = false;  // the locale is neither UTF-8 nor ASCII

// False when the locale is plain ASCII and no UTF-8 character type can be
// had either: the glyphs would go out as something else than they are.
bool ChooseLocale() {
  // Only the character type: numbers keep the C locale's decimal point.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  eightBitLocale =
      std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "ANSI_X3.4-1968") != 0;
  return eightBitLocale || TakeUtf8CharacterType();
}

// The locale's character set has the character, one column wide.
bool Showable(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const auto wc = static_cast<wchar_t>(ch);
  return std::wcrtomb(bytes, wc, &state) != static_cast<std::size_t>(-1) && wcwidth(wc) == 1;
}

// ======================================================================
// The display and the keyboard
// ======================================================================

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Terminal final : public platform::Display, public platform::KeySource {
 public:
  void Present(platform::ScreenBuffer& screen) override {
    // Given back, or on the way out after a hang-up: nothing more is drawn;
    // nor while the terminal is not the program's again after a stop.
    if (undoCount.load() == 0 || endSignal != 0 || !TakeTerminalAgain()) return;
    screen_ = &screen;
    if (resized) {
      Resize();  // paints the whole screen when there is room for it
    } else if (!tooSmall_) {
      Paint(screen, screen.everythingDirty || repaintAll_);
      Refresh();
      repaintAll_ = false;
    }
    // While the terminal is too small the whole screen is painted once it
    // has grown, so no change is lost by clearing the marks.
    screen.ClearDirty();
  }

  int ReadKey() override {
    while (!keys_.HasKey()) Wait(true);
    return keys_.TakeKey();
  }

  bool KeyWaiting() override {
    if (!keys_.HasKey()) Wait(false);
    return keys_.HasKey();
  }

  void Setup(ColourMode mode) {
    // Each byte's glyph: as it is in a UTF-8 locale; in another, what the
    // locale can show (after newterm, which knows the alternate set).
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      glyphs_[b] = static_cast<wchar_t>(cp437::ToUnicode(byte));
      glyphAttrs_[b] = A_NORMAL;
      if (eightBitLocale) {
        const LocaleGlyph g = ChooseLocaleGlyph(byte, Showable);
        glyphs_[b] = static_cast<wchar_t>(g.acs != 0 ? static_cast<char32_t>(g.acs) : g.ch);
        if (g.acs != 0) glyphAttrs_[b] = A_ALTCHARSET;
      }
    }
    if (eightBitLocale) UseLocaleKeys();
    mode_ = mode;
    std::fill(std::begin(styleKnown_), std::end(styleKnown_), false);
    if (mode_ != ColourMode::kNone) start_color();
    Style black = StyleOf(0x07);  // outside the 80x25 screen: black
    bkgdset(' ' | black.attrs | COLOR_PAIR(black.pair));
  }

 private:
  struct Style {
    attr_t attrs;
    short pair;
    bool blank;
    int background;  // the palette number that shows; -1 without colours
    bool reverse;
    cchar_t cell;    // a blank in these colours, which a glyph is put into
  };

  // The terminal's rendition of a PC attribute byte, worked out once per
  // byte: painting asks for it for every cell.
  const Style& StyleOf(std::uint8_t attr) {
    if (!styleKnown_[attr]) {
      styles_[attr] = MakeStyle(attr);
      styleKnown_[attr] = true;
    }
    return styles_[attr];
  }
  Style MakeStyle(std::uint8_t attr) {
    Rendition r = RenditionOf(attr, mode_);
    attr_t a = A_NORMAL;
    if (r.bold) a |= A_BOLD;
    if (r.blink) a |= A_BLINK;
    if (r.reverse) a |= A_REVERSE;
    short pair = 0;
    if (mode_ != ColourMode::kNone)
      pair = Pair(static_cast<short>(r.foreground), static_cast<short>(r.background));
    Style style{a, pair, r.blank, r.background, r.reverse, {}};
    setcchar(&style.cell, L" ", a, pair, nullptr);
    return style;
  }

  // Colour pairs are made when first needed. The pair 0 is never used: it
  // stands for the terminal's default colours, not for black.
  short Pair(short fg, short bg) {
    short& pair = pairs_[fg][bg];
    if (pair == 0) {
      if (nextPair_ >= COLOR_PAIRS) return static_cast<short>(nextPair_ - 1);
      pair = static_cast<short>(nextPair_++);
      init_pair(pair, fg, bg);
    }
    return pair;
  }

  // A blank in `blank`'s colours may go out in `other`'s: the same
  // background shows, and nothing else of a blank can be seen.
  static bool Blends(const Style& other, const Style& blank) {
    return !other.reverse && other.background == blank.background && blank.background >= 0 &&
           (other.attrs & A_BLINK) == (blank.attrs & A_BLINK);
  }
  bool IsBlankCell(const platform::Cell& cell) {
    return cell.ch == ' ' || StyleOf(cell.attr).blank;
  }

  // The changed cells of a row go to ncurses in runs, each put in place as
  // it is: the glyphs are all printable and one column wide, so none of
  // the per-character handling of adding a character is needed.
  void Paint(const platform::ScreenBuffer& screen, bool all) {
    cchar_t run[platform::kColumns];
    for (int row = 0; row < platform::kRows; ++row) {
      bool havePrevious = false;  // the cell painted just before, in this row
      Style previous{};
      int runStart = 0, runLength = 0;
      auto putRun = [&] {
        if (runLength > 0) mvwadd_wchnstr(stdscr, row, runStart, run, runLength);
        runLength = 0;
      };
      for (int col = 0; col < platform::kColumns; ++col) {
        if (!all && !screen.dirty[row][col]) {
          putRun();
          havePrevious = false;
          continue;
        }
        const platform::Cell& cell = screen.cells[row][col];
        Style style = StyleOf(cell.attr);
        wchar_t glyph[2] = {glyphs_[cell.ch], L'\0'};
        attr_t glyphAttr = glyphAttrs_[cell.ch];  // the alternate set, for a line
        if (style.blank) {
          glyph[0] = L' ';
          glyphAttr = A_NORMAL;
        }
        // A blank shows only its background, so it takes the foreground of
        // the cell before it when their backgrounds agree: a box's inside
        // goes out with its frame's colours, without a colour change on
        // every row. Only on terminals of 16 colours: with 8, bright
        // colours are bold, and some of those terminals (cygwin) then lose
        // the colour of the cells that follow.
        if (mode_ == ColourMode::kSixteen && glyph[0] == L' ' && !style.reverse) {
          if (havePrevious && Blends(previous, style)) {
            style = previous;
          } else {
            // Or of the first cell after the blanks, when that is painted
            // too: a bar followed by the rest of a box's row.
            int next = col + 1;
            while (next < platform::kColumns && (all || screen.dirty[row][next]) &&
                   IsBlankCell(screen.cells[row][next]))
              ++next;
            if (next < platform::kColumns && (all || screen.dirty[row][next])) {
              const Style after = StyleOf(screen.cells[row][next].attr);
              if (Blends(after, style)) style = after;
            }
          }
        }
        previous = style;
        havePrevious = true;
        if (runLength == 0) runStart = col;
        // The style's blank with the glyph put in: what setcchar would make
        // of it, without measuring a string of one character every cell.
        run[runLength] = style.cell;
        if (glyphAttr != A_NORMAL) run[runLength].attr |= glyphAttr;
        run[runLength++].chars[0] = glyph[0];
      }
      putRun();
    }
    bool visible = screen.cursorVisible;
    if (visible != cursorShown_) {
      curs_set(visible ? 1 : 0);
      cursorShown_ = visible;
    }
    // A hidden caret is left wherever the last cell went: no cursor moves.
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) {
      int col = std::clamp(screen.cursorColumn, 1, platform::kColumns);
      int row = std::clamp(screen.cursorRow, 1, platform::kRows);
      wmove(stdscr, row - 1, col - 1);
    }
  }

  // One refresh: ncurses sends only the cells that differ from what the
  // terminal shows.
  void Refresh() {
    errno = 0;
    wrefresh(stdscr);
    int err = errno;
    pollfd out{STDOUT_FILENO, 0, 0};
    bool gone = poll(&out, 1, 0) > 0 && (out.revents & (POLLHUP | POLLERR | POLLNVAL));
    if (gone || err == EIO || err == ENXIO) {
      // Hung up: there is nobody left to read a message, and the program
      // leaves as on SIGHUP at its next key wait, saving what it holds.
      endSignal = SIGHUP;
      return;
    }
    if (err == EPIPE || err == EBADF || err == ENOSPC)
      platform::RunTimeError("console write failed");
  }

  // The terminal changed its size: the screen at the top-left on black, or
  // a request for more room.
  void Resize() {
    resized = 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
    tooSmall_ = LINES < platform::kRows || COLS < platform::kColumns;
    werase(stdscr);
    clearok(curscr, TRUE);  // the terminal may have mangled what it showed
    if (tooSmall_) {
      char line1[80], line2[80];
      std::snprintf(line1, sizeof line1, "VELTRIX needs a terminal of at least %d x %d.",
                    platform::kColumns, platform::kRows);
      std::snprintf(line2, sizeof line2, "This one is %d x %d: please make it larger.", COLS,
                    LINES);
      ShowCentred(LINES / 2 - 1, line1);
      ShowCentred(LINES / 2, line2);
      leaveok(stdscr, TRUE);
      Refresh();
    } else if (screen_ != nullptr) {
      Paint(*screen_, true);
      Refresh();
    } else {
      repaintAll_ = true;
    }
  }

  static void ShowCentred(int row, const char* text) {
    int len = static_cast<int>(std::strlen(text));
    int col = len < COLS ? (COLS - len) / 2 : 0;
    mvwaddnstr(stdscr, row < 0 ? 0 : row, col, text, COLS);
  }

  // Reads what the terminal sent; blocking until a key is decoded, or just
  // taking what is there. A resize is dealt with here, outside the signal
  // handler; keys typed while the screen cannot be seen are dropped. After
  // SIGHUP or SIGTERM, or once the terminal is gone, no key comes any more:
  // the program is ended through its own exit path.
  void Wait(bool blocking) {
    sigset_t held = WaitSignals(), old;
    sigprocmask(SIG_BLOCK, &held, &old);
    for (bool first = true;; first = false) {
      if (endSignal != 0) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        platform::EndOnSignal(endSignal);
      }
      // Until the terminal is the program's again it is not read: in the
      // background that stops the program, or fails as if it were gone.
      const bool ours = TakeTerminalAgain();
      if (ours && resumed) {
        // The cursor was shown while the program was stopped; ncurses still
        // believes in the old state, so it is told the opposite first.
        resumed = 0;
        curs_set(cursorShown_ ? 0 : 1);
        cursorShown_ = !cursorShown_;
      }
      if (ours && resized) Resize();
      std::int64_t now = NowMs();
      keys_.Poll(now);
      if (tooSmall_) keys_.DropKeys();
      // A key that the next bytes may still change (a letter, then its
      // accent, cut apart by a read) is handed on only once nothing more
      // has already arrived.
      bool more = keys_.MayCompose() && InputWaiting();
      if ((keys_.HasKey() && !more) || (!blocking && !first && !more)) break;
      std::int64_t waitMs = more ? 0 : blocking ? keys_.MsUntilSettled(now) : 0;
      if (!ours && (waitMs < 0 || waitMs > kRetakeMs)) waitMs = kRetakeMs;
      timespec ts{waitMs / 1000, (waitMs % 1000) * 1000000};
      pollfd in{ours ? STDIN_FILENO : -1, POLLIN, 0};
      // SIGWINCH, SIGCONT, SIGHUP and SIGTERM are let through only while
      // waiting, so none can slip in between the checks above and the wait.
      int ready = ppoll(&in, 1, waitMs >= 0 ? &ts : nullptr, &old);
      if (ready < 0 && errno != EINTR) platform::RunTimeError("console read failed");
      if (ready <= 0) continue;
      char bytes[platform::KeyDecoder::kRoomForARead];
      ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n > 0) {
        keys_.Feed({bytes, static_cast<std::size_t>(n)}, NowMs());
      } else if (n == 0 || errno == EIO || errno == ENXIO) {
        // The terminal is gone (closed without a SIGHUP reaching us, or
        // before it did): the same as a hang-up.
        endSignal = SIGHUP;
      } else if (errno != EINTR && errno != EAGAIN) {
        platform::RunTimeError("console read failed");
      }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  static bool InputWaiting() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
  }

  // A single-byte character set's keys: each byte above 0x7F the
  // character the locale makes of it.
  void UseLocaleKeys() {
    if (MB_CUR_MAX != 1) return;
    for (int b = 0x80; b < 0x100; ++b) {
      const wint_t wc = btowc(b);
      highKeys_[b - 0x80] = wc == WEOF ? 0 : static_cast<char32_t>(wc);
    }
    keys_.UseHighBytes(highKeys_);
  }

  platform::KeyDecoder keys_;
  char32_t highKeys_[128] = {};
  wchar_t glyphs_[256] = {};
  attr_t glyphAttrs_[256] = {};
  platform::ScreenBuffer* screen_ = nullptr;  // the screen last presented
  bool tooSmall_ = false;
  bool repaintAll_ = true;
  bool cursorShown_ = true;
  ColourMode mode_ = ColourMode::kNone;
  short pairs_[16][8] = {};
  int nextPair_ = 1;
  Style styles_[256] = {};
  bool styleKnown_[256] = {};
};

Terminal* theTerminal = nullptr;

}  // namespace

// ======================================================================
// Taking the terminal over
// ======================================================================

bool TakeUtf8CharacterType(const char* fallback) {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  return std::setlocale(LC_CTYPE, fallback) != nullptr &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("veltrix: standard input and output must be a terminal\n", stderr);
    return false;
  }
  if (undoCount.load() != 0) return true;

  if (!ChooseLocale()) {
    std::fputs("veltrix: the screen needs a UTF-8 locale, and C.UTF-8 is not installed\n", stderr);
    return false;
  }

  InstallSignals();
  PushUndo(RestoreSignals);
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) PushUndo(RestoreModes);

  // The size comes from the terminal itself, neither from LINES/COLUMNS,
  // which go stale, nor from terminfo alone, since many entries (linux,
  // cygwin, hurd) have no size: ncurses would refuse them.
  use_env(TRUE);
  use_tioctl(TRUE);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  // A terminal that cannot place the cursor (dumb, a printing terminal)
  // cannot show a screen at all.
  if (screen != nullptr && !HasCapability("cup")) {
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (screen == nullptr) {
    Stop();
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "veltrix: cannot use the terminal type \"%s\"\n", term ? term : "");
    return false;
  }
  // COLORS is known only once colours are started, which a terminal drawn
  // without colours must never do: the count comes from terminfo.
  const int colours = has_colors() ? tigetnum("colors") : 0;
  const ColourMode mode = ChooseColourMode(colours > 0 ? colours : 0, std::getenv("NO_COLOR"));
  AddCapability("sgr0");
  if (mode != ColourMode::kNone) AddCapability("op");
  AddCapability("cnorm");
  // A terminal with an alternate screen gives the shell's screen back; one
  // without (the Linux console, vt100) is cleared instead, in the plain
  // colours just set, rather than left showing the program's last screen.
  if (!HasCapability("rmcup")) AddCapability("clear");
  AddCapability("rmcup");
  PushUndo(RestoreScreen);

  raw();                // no signal keys: Ctrl-C, Ctrl-Z, Ctrl-\ are keys
  noecho();
  nonl();               // Enter arrives as CR
  typeahead(-1);        // never cut a screen update short for waiting keys
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the key decoder reads the raw bytes
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);  // Ctrl-S, Ctrl-Q
    modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    def_prog_mode();
    programModes = modes;
    haveProgramModes = true;
  }
  if (char* enter = tigetstr("smcup"); enter != nullptr && enter != reinterpret_cast<char*>(-1)) {
    std::size_t n = std::strlen(enter);
    if (n < sizeof takeBytes) {
      std::memcpy(takeBytes, enter, n);
      takeLength = n;
    }
  }

  static Terminal terminal;
  theTerminal = &terminal;
  terminal.Setup(mode);

  static bool exitHookSet = false;
  if (!exitHookSet) std::atexit(Stop);
  exitHookSet = true;
  platform::SetTerminalRestore(&Stop);

  platform::Backends backends = platform::ActiveBackends();
  backends.display = &terminal;
  backends.keys = &terminal;
  backends.clock = &SystemClock();
  platform::InstallBackends(backends);
  return true;
}

void Stop() {
  int n = undoCount.exchange(0);
  while (n > 0) undoSteps[--n]();
}

// The signals are held around the check, and let in only while the wait
// sleeps, as in the key wait: one that comes just before the sleep still
// wakes it.
void Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  sigset_t held = WaitSignals(), old;
  sigprocmask(SIG_BLOCK, &held, &old);
  const std::int64_t until = NowMs() + milliseconds;
  for (std::int64_t left = milliseconds; endSignal == 0 && left > 0; left = until - NowMs()) {
    const timespec ts{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
    ppoll(nullptr, 0, &ts, &old);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RingBell() {
  if (undoCount.load() == 0 || endSignal != 0) return;
  ssize_t w;
  do {
    w = write(STDOUT_FILENO, "\a", 1);
  } while (w < 0 && errno == EINTR);
  if (w != 1) platform::RunTimeError("console write failed");
}

}  // namespace terminal
