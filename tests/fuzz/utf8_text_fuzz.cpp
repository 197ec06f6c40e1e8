// A UTF-8 quiz's text: the reading rules' normal form and cut, the console's
// cells and the UTF-8 line input. Whatever the bytes:
// - a line kept by the reading rules is valid UTF-8 of at most the
//   characters asked for, and NFC of NFC changes nothing;
// - written into any window, and typed there, the text leaves every cell
//   outside the window as it was and the cursor inside it, and a wide
//   character always has both its halves on one row of the window;
// - the typed line is valid UTF-8 in NFC.
//
// Input: the window, the cut, then the text, which is also what the
// terminal sends (through the key decoder) for the line input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/key_decoder.h"
#include "platform/unicode_text.h"
#include "storage/quiz_format.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct OutOfKeys {};

platform::Cell before[platform::kRows][platform::kColumns];
std::string input;

bool InWindow(int column, int row) {
  return column >= console::WindowLeft() && column <= console::WindowRight() &&
         row >= console::WindowTop() && row <= console::WindowBottom();
}

void CheckScreen(const platform::ScreenBuffer& screen, const char* when) {
  if (!InWindow(screen.cursorColumn, screen.cursorRow))
    fuzz::Fail("%s the cursor is outside the window; input %s", when, fuzz::Quoted(input).c_str());
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kColumns; ++c) {
      const platform::Cell& cell = screen.At(c, r);
      if (!InWindow(c, r)) {
        if (!(cell == before[r - 1][c - 1]))
          fuzz::Fail("%s the cell at column %d row %d, outside the window, changed; input %s", when, c,
                     r, fuzz::Quoted(input).c_str());
        continue;
      }
      if (cell.wideNext && (c == console::WindowRight() || screen.At(c + 1, r).text[0] != platform::kRightHalf))
        fuzz::Fail("%s a wide character at column %d row %d has no right half; input %s", when, c, r,
                   fuzz::Quoted(input).c_str());
      if (cell.text[0] == platform::kRightHalf && (c == console::WindowLeft() || !screen.At(c - 1, r).wideNext))
        fuzz::Fail("%s a right half at column %d row %d has no character; input %s", when, c, r,
                   fuzz::Quoted(input).c_str());
    }
}

class Watcher : public platform::Display, public platform::KeySource {
 public:
  std::vector<int> keys;
  std::size_t next = 0;
  void Present(platform::ScreenBuffer& screen) override {
    screen.ClearDirty();
    CheckScreen(screen, "while typing");
  }
  int ReadKey() override {
    if (next >= keys.size()) throw OutOfKeys{};
    return keys[next++];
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
  const std::size_t characters = in.ConsumeIntegralInRange<std::size_t>(0, kQuizLineLength);
  const std::string text = in.ConsumeRemainingBytesAsString();
  input = text;

  // ------------------------------------------------------ the reading rules --
  char kept[kQuizLineBytes];
  const std::size_t n = KeepLine(QuizEncoding::kUtf8, text, kept, sizeof kept, characters);
  const std::string_view line(kept, n);
  if (!unicode::IsValid(line)) fuzz::Fail("a kept line is no UTF-8; input %s", fuzz::Quoted(text).c_str());
  if (unicode::Characters(line) > characters)
    fuzz::Fail("a line kept %zu characters of %zu; input %s", unicode::Characters(line), characters,
               fuzz::Quoted(text).c_str());
  const std::string normal = unicode::Normalize(text);
  if (!unicode::IsValid(normal) || unicode::Normalize(normal) != normal)
    fuzz::Fail("NFC is not stable; input %s", fuzz::Quoted(text).c_str());

  // ---------------------------------------------------------- the console --
  platform::Headless machine;
  machine.Install();
  Watcher watcher;
  platform::KeyDecoder decoder;
  decoder.KeepEveryCharacter();
  decoder.Feed(text, 0);
  decoder.Poll(platform::KeyDecoder::kEscWaitMs);
  while (decoder.HasKey()) watcher.keys.push_back(decoder.TakeKey());
  platform::Backends backends;
  backends.display = &watcher;
  backends.keys = &watcher;
  backends.speaker = &machine;
  backends.clock = &machine;
  platform::InstallBackends(backends);

  platform::ScreenBuffer& screen = console::Screen();
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kColumns; ++c) {
      platform::Cell cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 58), 0x17};
      screen.Put(c, r, cell);
      before[r - 1][c - 1] = cell;
    }
  console::SetWindow(left, top, right, bottom);
  console::WriteUtf8(text);
  console::Flush();
  console::SetWindow(left, top, right, bottom);
  try {
    for (;;) {
      const std::string typed(console::ReadLineUtf8());
      if (!unicode::IsValid(typed) || unicode::Normalize(typed) != typed)
        fuzz::Fail("a typed line is no UTF-8 in NFC; input %s", fuzz::Quoted(text).c_str());
    }
  } catch (const OutOfKeys&) {
  }
  console::Flush();
  platform::InstallBackends(platform::Backends{});
  return 0;
}
