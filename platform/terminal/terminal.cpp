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
#include <string>

#include "platform/backends.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal/clock.h"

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

void RestoreScreen() { WriteAll(restoreBytes, restoreLength); }

termios savedModes;
void RestoreModes() { tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes); }

// ======================================================================
// Signals
// ======================================================================

volatile sig_atomic_t resized = 1;  // 1: the size has yet to be looked at

void OnResize(int) { resized = 1; }

void OnFatalSignal(int sig) {
  Stop();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered with its own default action once this returns
}

void OnEndSignal(int sig) {
  Stop();
  _exit(128 + sig);
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kSignalCount = std::size(kFatalSignals) + std::size(kEndSignals) + 1;
int handledSignals[kSignalCount];
struct sigaction savedActions[kSignalCount];

void RestoreSignals() {
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(handledSignals[i], &savedActions[i], nullptr);
}

void InstallSignals() {
  int n = 0;
  auto install = [&n](int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    handledSignals[n] = sig;
    sigaction(sig, &sa, &savedActions[n++]);
  };
  for (int sig : kFatalSignals) install(sig, OnFatalSignal);
  for (int sig : kEndSignals) install(sig, OnEndSignal);
  install(SIGWINCH, OnResize);
}

// ======================================================================
// The display and the keyboard
// ======================================================================

constexpr short kDosToAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Terminal final : public platform::Display, public platform::KeySource {
 public:
  void Present(platform::ScreenBuffer& screen) override {
    if (undoCount.load() == 0) return;  // the terminal was given back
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

  void Setup() {
    colours_ = has_colors() ? (start_color(), COLORS) : 0;
    Style black = StyleOf(0x07);  // outside the 80x25 screen: black
    bkgdset(' ' | black.attrs | COLOR_PAIR(black.pair));
  }

 private:
  struct Style {
    attr_t attrs;
    short pair;
  };

  // The terminal's rendition of a PC attribute byte.
  Style StyleOf(std::uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
    if (colours_ >= 16) return {a, Pair(kDosToAnsi[fg], kDosToAnsi[bg])};
    if (fg >= 8) a |= A_BOLD;  // bright colours as bold, the 8-colour way
    if (colours_ >= 8) return {a, Pair(kDosToAnsi[fg] & 7, kDosToAnsi[bg])};
    return {bg != 0 ? a | A_REVERSE : a, 0};  // no colours at all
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

  void Paint(const platform::ScreenBuffer& screen, bool all) {
    for (int row = 0; row < platform::kRows; ++row) {
      for (int col = 0; col < platform::kColumns; ++col) {
        if (!all && !screen.dirty[row][col]) continue;
        const platform::Cell& cell = screen.cells[row][col];
        wchar_t glyph[2] = {static_cast<wchar_t>(cp437::ToUnicode(cell.ch)), L'\0'};
        cchar_t cc;
        Style style = StyleOf(cell.attr);
        setcchar(&cc, glyph, style.attrs, style.pair, nullptr);
        mvwadd_wch(stdscr, row, col, &cc);
      }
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
    if (gone || err == EIO || err == EPIPE || err == ENXIO || err == EBADF || err == ENOSPC)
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
  // handler; keys typed while the screen cannot be seen are dropped.
  void Wait(bool blocking) {
    sigset_t winch, old;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    sigprocmask(SIG_BLOCK, &winch, &old);
    for (bool first = true;; first = false) {
      if (resized) Resize();
      std::int64_t now = NowMs();
      keys_.Poll(now);
      if (tooSmall_) keys_.DropKeys();
      if (keys_.HasKey() || (!blocking && !first)) break;
      std::int64_t waitMs = blocking ? keys_.MsUntilSettled(now) : 0;
      timespec ts{waitMs / 1000, (waitMs % 1000) * 1000000};
      pollfd in{STDIN_FILENO, POLLIN, 0};
      // SIGWINCH is let through only while waiting, so a resize can never
      // slip in between the check above and the wait.
      int ready = ppoll(&in, 1, waitMs >= 0 ? &ts : nullptr, &old);
      if (ready < 0 && errno != EINTR) platform::RunTimeError("console read failed");
      if (ready <= 0) continue;
      char bytes[256];
      ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n > 0) {
        keys_.Feed({bytes, static_cast<std::size_t>(n)}, NowMs());
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        platform::RunTimeError("console read failed");  // the terminal is gone
      }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

  platform::KeyDecoder keys_;
  platform::ScreenBuffer* screen_ = nullptr;  // the screen last presented
  bool tooSmall_ = false;
  bool repaintAll_ = true;
  bool cursorShown_ = true;
  int colours_ = 0;
  short pairs_[16][8] = {};
  int nextPair_ = 1;
};

Terminal* theTerminal = nullptr;

}  // namespace

// ======================================================================
// Taking the terminal over
// ======================================================================

bool Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("veltrix: standard input and output must be a terminal\n", stderr);
    return false;
  }
  if (undoCount.load() != 0) return true;

  // Only the character type: numbers keep the C locale's decimal point.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  InstallSignals();
  PushUndo(RestoreSignals);
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) PushUndo(RestoreModes);

  use_env(FALSE);  // the size comes from the terminal, not from LINES/COLUMNS
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    Stop();
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "veltrix: cannot use the terminal type \"%s\"\n", term ? term : "");
    return false;
  }
  AddCapability("sgr0");
  AddCapability("op");
  AddCapability("cnorm");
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
  }

  static Terminal terminal;
  theTerminal = &terminal;
  terminal.Setup();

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

void RingBell() {
  if (undoCount.load() == 0) return;
  ssize_t w;
  do {
    w = write(STDOUT_FILENO, "\a", 1);
  } while (w < 0 && errno == EINTR);
  if (w != 1) platform::RunTimeError("console write failed");
}

}  // namespace terminal
