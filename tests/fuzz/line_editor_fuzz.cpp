// The console's line editor: whatever is typed, in any window, the cursor
// stays in the active window, no cell outside the window changes, and a
// line never holds more than 126 characters (nor a control code).
//
// Input: the keys typed, then (taken from the end) the window, where the
// cursor starts and the colours. Lines are read until the keys run out, so
// Ctrl-D and Ctrl-F recall the line typed before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct OutOfKeys {};

// The screen as it was before typing began.
platform::Cell before[platform::kRows][platform::kColumns];

bool InWindow(int column, int row) {
  return column >= console::WindowLeft() && column <= console::WindowRight() &&
         row >= console::WindowTop() && row <= console::WindowBottom();
}

// Looks at the screen each time the editor shows it, that is before every
// key it reads.
class Watcher : public platform::Display, public platform::KeySource {
 public:
  std::string keys;
  std::size_t next = 0;

  void Present(platform::ScreenBuffer& screen) override {
    screen.ClearDirty();
    if (!InWindow(screen.cursorColumn, screen.cursorRow))
      fuzz::Fail("after %zu keys the cursor is at column %d row %d, outside the window %d,%d-%d,%d; keys %s",
                 next, screen.cursorColumn, screen.cursorRow, console::WindowLeft(), console::WindowTop(),
                 console::WindowRight(), console::WindowBottom(), fuzz::Quoted(keys).c_str());
    // Row by row, the stretches outside the window; a cell only when a
    // stretch differs.
    for (int r = 1; r <= platform::kRows; ++r) {
      const bool inside = r >= console::WindowTop() && r <= console::WindowBottom();
      const int leftEnd = inside ? console::WindowLeft() - 1 : platform::kColumns;
      const int rightStart = inside ? console::WindowRight() + 1 : platform::kColumns + 1;
      const auto* row = screen.cells[r - 1];
      if (std::memcmp(row, before[r - 1], sizeof(platform::Cell) * leftEnd) == 0 &&
          std::memcmp(row + (rightStart - 1), before[r - 1] + (rightStart - 1),
                      sizeof(platform::Cell) * (platform::kColumns + 1 - rightStart)) == 0)
        continue;
      for (int c = 1; c <= platform::kColumns; ++c)
        if (!InWindow(c, r) && !(screen.At(c, r) == before[r - 1][c - 1]))
          fuzz::Fail("after %zu keys the cell at column %d row %d, outside the window %d,%d-%d,%d, changed; keys %s",
                     next, c, r, console::WindowLeft(), console::WindowTop(), console::WindowRight(),
                     console::WindowBottom(), fuzz::Quoted(keys).c_str());
    }
  }
  int ReadKey() override {
    if (next >= keys.size()) throw OutOfKeys{};
    return static_cast<unsigned char>(keys[next++]);
  }
  bool KeyWaiting() override { return next < keys.size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int left = in.ConsumeIntegralInRange(1, platform::kColumns);
  const int right = in.ConsumeIntegralInRange(left, platform::kColumns);
  const int top = in.ConsumeIntegralInRange(1, platform::kRows);
  const int bottom = in.ConsumeIntegralInRange(top, platform::kRows);
  const int column = in.ConsumeIntegralInRange(1, right - left + 1);
  const int row = in.ConsumeIntegralInRange(1, bottom - top + 1);
  const std::uint8_t attribute = in.ConsumeIntegral<std::uint8_t>();

  platform::Headless machine;
  machine.Install();  // a fresh console
  Watcher watcher;
  watcher.keys = in.ConsumeRemainingBytesAsString();
  platform::Backends backends;
  backends.display = &watcher;
  backends.keys = &watcher;
  backends.speaker = &machine;
  backends.clock = &machine;
  platform::InstallBackends(backends);

  // Every cell different from its neighbours and from a typed blank.
  platform::ScreenBuffer& screen = console::Screen();
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kColumns; ++c) {
      platform::Cell cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 58),
                          static_cast<std::uint8_t>((r + c) % 7 + 0x10)};
      screen.Put(c, r, cell);
      before[r - 1][c - 1] = cell;
    }
  console::SetWindow(left, top, right, bottom);
  console::GotoXY(column, row);
  console::SetAttribute(attribute);

  try {
    for (;;) {
      const std::string_view line = console::ReadLine();
      if (line.size() > static_cast<std::size_t>(console::kMaxLineInput))
        fuzz::Fail("a line of %zu characters; keys %s", line.size(), fuzz::Quoted(watcher.keys).c_str());
      for (unsigned char c : line)
        if (c < 32)
          fuzz::Fail("the line holds the control code %d; keys %s", c, fuzz::Quoted(watcher.keys).c_str());
    }
  } catch (const OutOfKeys&) {
  }
  console::Flush();  // the screen after the last key, checked as well
  platform::InstallBackends(platform::Backends{});
  return 0;
}
