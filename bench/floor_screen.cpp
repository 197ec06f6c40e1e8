// The floor for the start-up benchmark: the least an ncursesw program does
// to put the quiz program's main screen on a terminal and move its bar.
// No console, no toolkit, no key decoder: whatever the quiz program takes
// beyond this is its own overhead.
//
// With a quiz directory as its argument, Enter on Load Quiz does what the
// browser's opening does with the files (the directory listed, each quiz
// file's first line read with open and read) and draws the browser's box
// with the first seven files; Esc draws the main screen again.
//
// With --pairs QUIZ, a key on the main screen opens the adding of pairs
// to the quiz file QUIZ: a question box, typed keys echoed, Enter opens
// the answer box, the answer's Enter appends the pair with the file calls
// the quiz program makes for it (the look-up of the file, the lock and its
// checks, the stamp, the synced append) and hides the cursor; Space clears
// the boxes for the next pair.
#include <curses.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char* const kLabels[9] = {"Load Quiz", "Play Quiz",       "Continue Quiz",
                                "Edit Quiz", "View Quiz",       "Create New Quiz",
                                "Statistics", "Options",        "Exit"};

// Terminal colour pairs: the PC's colours already turned into the
// terminal's palette numbers. A blank shows only its background, so the
// inside of the box is drawn in the frame's pair: the same colours on the
// screen, as plainly as ncursesw draws them.
enum Pair : short { kBlack = 1, kBar, kFrame, kShadow, kHighlight };

void Put(int row, int col, const wchar_t* text, short pair) {
  attr_set(A_NORMAL, pair, nullptr);
  mvaddwstr(row, col, text);
}

void Put(int row, int col, const char* text, short pair) {
  attr_set(A_NORMAL, pair, nullptr);
  mvaddstr(row, col, text);
}

void Repeat(int row, int col, int count, const wchar_t* ch, short pair) {
  for (int i = 0; i < count; ++i) Put(row, col + i, ch, pair);
}

void DrawFooter() {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  int d = t.tm_mday;
  const char* suffix = (d >= 4 && d <= 20) || (d >= 24 && d <= 30) ? "th"
                       : d % 10 == 1                              ? "st"
                       : d % 10 == 2                              ? "nd"
                                                                  : "rd";
  char footer[64];
  std::snprintf(footer, sizeof footer, "Date: %s, %d%s %s %d", kDays[t.tm_wday], d, suffix,
                kMonths[t.tm_mon], t.tm_year + 1900);
  Put(24, 0, footer, kBar);
}

void DrawMainScreen() {
  Repeat(0, 0, 80, L" ", kBar);
  Put(0, 25, "VELTRIX v2.0 - By Ivo Dorran", kBar);
  Repeat(24, 0, 80, L" ", kBar);
  DrawFooter();

  Put(5, 26, L"\u250C", kFrame);
  Repeat(5, 27, 24, L"\u2500", kFrame);
  Put(5, 51, L"\u2510", kFrame);
  for (int row = 6; row < 17; ++row) {
    Put(row, 26, L"\u2502", kFrame);
    Repeat(row, 27, 24, L" ", kFrame);
    Put(row, 51, L"\u2502", kFrame);
  }
  Put(17, 26, L"\u2514", kFrame);
  Repeat(17, 27, 24, L"\u2500", kFrame);
  Put(17, 51, L"\u2518", kFrame);
  Put(6, 34, "Main Menu", kFrame);

  for (int row = 6; row <= 18; ++row) Repeat(row, 52, 2, L"\u2588", kShadow);
  Repeat(18, 28, 25, L"\u2588", kShadow);

  for (int i = 0; i < 9; ++i) Put(8 + i, 29, kLabels[i], i == 0 ? kHighlight : kFrame);
}

// Plain C arrays: the floor stays free of the C++ runtime, as the quiz
// program's static build is.
struct Entry {
  char name[256];
  char description[64];
};
Entry entries[1024];
int entryCount = 0;

void ReadQuizDirectory(const char* dir) {
  entryCount = 0;
  DIR* d = opendir(dir);
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::size_t n = std::strlen(e->d_name);
    if (entryCount < 1024 && n > 4 && n < 256 && strcasecmp(e->d_name + n - 4, ".VLX") == 0) {
      std::memcpy(entries[entryCount].name, e->d_name, n + 1);
      entries[entryCount++].description[0] = '\0';
    }
  }
  closedir(d);
  std::qsort(entries, static_cast<std::size_t>(entryCount), sizeof(Entry),
             [](const void* a, const void* b) {
               return std::strcmp(static_cast<const Entry*>(a)->name,
                                  static_cast<const Entry*>(b)->name);
             });
  char path[4096];
  const std::size_t dirLength = std::strlen(dir);
  if (dirLength + 1 + 256 > sizeof path) return;
  std::memcpy(path, dir, dirLength);
  path[dirLength] = '/';
  for (int i = 0; i < entryCount; ++i) {
    std::memcpy(path + dirLength + 1, entries[i].name, std::strlen(entries[i].name) + 1);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char head[256];
    const ssize_t got = read(fd, head, sizeof head);
    close(fd);
    if (got <= 0) continue;
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(got) && length < 63 && head[length] != '\r') ++length;
    std::memcpy(entries[i].description, head, length);
    entries[i].description[length] = '\0';
  }
}

void DrawBrowser() {
  // The box of columns 8 to 68 and rows 5 to 21 (from 1), its shadow, the
  // title, the rule and the first seven files at the foot of the list.
  Put(4, 7, L"\u250C", kFrame);
  Repeat(4, 8, 59, L"\u2500", kFrame);
  Put(4, 67, L"\u2510", kFrame);
  for (int row = 5; row < 20; ++row) {
    Put(row, 7, L"\u2502", kFrame);
    Repeat(row, 8, 59, L" ", kFrame);
    Put(row, 67, L"\u2502", kFrame);
  }
  Put(20, 7, L"\u2514", kFrame);
  Repeat(20, 8, 59, L"\u2500", kFrame);
  Put(20, 67, L"\u2518", kFrame);
  for (int row = 5; row <= 21; ++row) Repeat(row, 68, 2, L"\u2588", kShadow);
  Repeat(21, 9, 61, L"\u2588", kShadow);
  Put(5, 28, "SELECT FILE TO LOAD", kFrame);
  Repeat(6, 8, 59, L"\u2500", kFrame);
  for (int i = 0; i < entryCount && i < 7; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, " %-13.13s %-40.40s", entries[i].name, entries[i].description);
    Put(12 + i, 8, line, i == 0 ? kHighlight : kFrame);
  }
}

void DrawEntryBox(int top, const char* title, int number) {
  Put(top, 4, L"\u250C", kFrame);
  Repeat(top, 5, 68, L"\u2500", kFrame);
  Put(top, 73, L"\u2510", kFrame);
  for (int row = top + 1; row < top + 4; ++row) {
    Put(row, 4, L"\u2502", kFrame);
    Repeat(row, 5, 68, L" ", kFrame);
    Put(row, 73, L"\u2502", kFrame);
    Repeat(row, 74, 2, L"\u2588", kShadow);
  }
  Put(top + 4, 4, L"\u2514", kFrame);
  Repeat(top + 4, 5, 68, L"\u2500", kFrame);
  Put(top + 4, 73, L"\u2518", kFrame);
  Put(top + 1, 35, title, kFrame);
  if (number > 0) {
    char heading[32];
    std::snprintf(heading, sizeof heading, "Question %d", number);
    Put(0, 0, heading, kBar);
  }
}

// The quiz program's calls for one pair, in its order.
bool AppendPair(const char* quiz, int lockFd, const char* lockPath, const char* pair,
                std::size_t size) {
  struct stat st;
  char directory[4096];
  std::snprintf(directory, sizeof directory, "%s", quiz);
  if (char* slash = std::strrchr(directory, '/')) *slash = '\0';
  if (stat(directory, &st) != 0 || stat(quiz, &st) != 0) return false;  // the look-up
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(lockFd, F_SETLKW, &lock) != 0 || fstat(lockFd, &st) != 0 ||
      stat(lockPath, &st) != 0 || stat(quiz, &st) != 0)  // the lock, its checks, the stamp
    return false;
  const int fd = open(quiz, O_WRONLY | O_APPEND | O_CLOEXEC);
  const bool written = fd >= 0 && fstat(fd, &st) == 0 &&
                       write(fd, pair, size) == static_cast<ssize_t>(size) &&
                       fdatasync(fd) == 0 && fstat(fd, &st) == 0;
  if (fd >= 0) close(fd);
  lock.l_type = F_UNLCK;
  fcntl(lockFd, F_SETLK, &lock);
  return written;
}

// Adding pairs, from a key on the main screen to Esc.
int AddPairs(const char* quiz) {
  char lockPath[4200];
  std::snprintf(lockPath, sizeof lockPath, "%s.floor-lock", quiz);
  const int lockFd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return 1;
  getch();
  int number = 1;
  erase();
  DrawEntryBox(9, "Question", number);
  move(11, 6);
  curs_set(1);
  leaveok(stdscr, FALSE);
  refresh();
  char pair[600];
  std::size_t size = 0;
  bool answering = false;
  for (int key; (key = getch()) != 27;) {
    if (key == '\r') {
      pair[size++] = '\r';
      pair[size++] = '\n';
      if (!answering) {
        DrawEntryBox(15, "Answer", 0);
        move(17, 6);
        answering = true;
      } else {
        if (!AppendPair(quiz, lockFd, lockPath, pair, size)) return 1;
        curs_set(0);
        size = 0;
        answering = false;
      }
      refresh();
    } else if (key == ' ' && size == 0 && !answering) {
      ++number;
      DrawEntryBox(9, "Question", number);
      for (int row = 15; row <= 19; ++row) Repeat(row, 4, 72, L" ", kBlack);
      move(11, 6);
      curs_set(1);
      refresh();
    } else if (key >= 32 && key < 127 && size < 500) {
      pair[size++] = static_cast<char>(key);
      attr_set(A_NORMAL, kHighlight, nullptr);
      addch(static_cast<chtype>(key));
      refresh();
    }
  }
  close(lockFd);
  endwin();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pairs = argc > 2 && std::strcmp(argv[1], "--pairs") == 0;
  const char* quizDirectory = argc > 1 && !pairs ? argv[1] : nullptr;
  set_escdelay(10);
  std::setlocale(LC_CTYPE, "");
  if (newterm(nullptr, stdout, stdin) == nullptr) return 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  leaveok(stdscr, TRUE);
  start_color();
  init_pair(kBlack, 7, 0);
  init_pair(kBar, 1, 7);
  init_pair(kFrame, 15, 1);
  init_pair(kShadow, 0, 0);
  init_pair(kHighlight, 15, 6);
  bkgdset(' ' | COLOR_PAIR(kBlack));
  erase();
  DrawMainScreen();
  refresh();
  if (pairs) return AddPairs(argv[2]);

  int bar = 0;
  for (;;) {
    int key = getch();
    if (key == KEY_UP || key == KEY_DOWN) {
      Put(8 + bar, 29, kLabels[bar], kFrame);
      bar = (bar + (key == KEY_UP ? 8 : 1)) % 9;
      Put(8 + bar, 29, kLabels[bar], kHighlight);
      refresh();
    } else if ((key == '\r' || key == '\n') && bar == 8) {
      break;
    } else if ((key == '\r' || key == '\n') && bar == 0 && quizDirectory) {
      ReadQuizDirectory(quizDirectory);
      DrawBrowser();
      refresh();
    } else if (key == 27) {
      erase();
      DrawMainScreen();
      for (int i = 0; i < 9; ++i) Put(8 + i, 29, kLabels[i], i == bar ? kHighlight : kFrame);
      refresh();
    }
  }
  endwin();
  return 0;
}
