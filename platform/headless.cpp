/*
 * Feeds scripted keys to a program and reads its screen back as text and colours. Typed bursts
 * wait in bursts_ until ReadKey finds buffer_ empty; it then runs the actions due at that point,
 * and if the buffer is still empty moves one whole burst over. The dump functions read the
 * console's current screen directly and need no Headless object.
 */
#include "platform/headless.h"

#include <cstdio>
#include <utility>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"

namespace platform {

void Headless::Install() {
  console::Reset();
  Backends b;
  b.display = this;
  b.keys = this;
  b.speaker = this;
  b.clock = this;
  InstallBackends(b);
}

void Headless::Type(std::string_view codes) {
  // An empty burst would leave buffer_ empty after ReadKey took it, and front() would then have
  // nothing to give.
  if (!codes.empty()) {
    std::vector<int> burst;
    for (char c : codes) burst.push_back(static_cast<std::uint8_t>(c));
    bursts_.push_back(std::move(burst));
  }
}

void Headless::TypeTerminalBytes(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.KeepEveryCharacter();  // as the terminal's
  decoder.Feed(bytes, 0);
  // Polling a full wait after the feed settles a lone Esc at the end into the Esc key.
  decoder.Poll(KeyDecoder::kEscWaitMs);
  std::vector<int> codes;
  while (decoder.HasKey()) codes.push_back(decoder.TakeKey());
  if (!codes.empty()) bursts_.push_back(std::move(codes));
}

void Headless::TypeAhead(std::string_view codes) {
  for (char c : codes) buffer_.push_back(static_cast<std::uint8_t>(c));
}

void Headless::TypeAhead(const std::vector<int>& codes) {
  for (int c : codes) buffer_.push_back(c);
}

std::size_t Headless::PendingKeys() const {
  std::size_t n = buffer_.size();
  for (const auto& b : bursts_) n += b.size();
  return n;
}

std::string Headless::Ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

void Headless::Present(ScreenBuffer& screen) {
  ++presents;
  screen.ClearDirty();
}

void Headless::Do(std::function<void()> action) {
  // The sum never falls, so actions_ stays in due order: with one burst taken and two waiting, the
  // action is due at 3.
  actions_.emplace_back(burstsTaken_ + bursts_.size(), std::move(action));
}

int Headless::ReadKey() {
  while (buffer_.empty() && !actions_.empty() && actions_.front().first == burstsTaken_) {
    auto action = std::move(actions_.front().second);
    // Removed before it runs, so an action that throws or reads a key itself is not run twice.
    actions_.pop_front();
    action();
  }
  if (buffer_.empty()) {
    if (bursts_.empty()) throw KeysExhausted{};
    TypeAhead(bursts_.front());
    bursts_.pop_front();
    ++burstsTaken_;
  }
  const int k = buffer_.front();
  buffer_.pop_front();
  return k;
}

// ----------------------------------------------------------- screen dumps --
std::string Text(int column, int row, int length) {
  std::string out;
  const ScreenBuffer& s = console::Screen();
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    const Cell& cell = s.At(c, row);
    // A stretch that starts on a right half therefore leaves that wide character out.
    if (cell.text[0] == kRightHalf) continue;  // the wide character before it shows here
    if (cell.text[0] == 0) {
      cp437::AppendUtf8(out, cp437::ToUnicode(cell.ch));
      continue;
    }
    for (char32_t ch : cell.text)
      if (ch != 0) cp437::AppendUtf8(out, ch);
  }
  return out;
}

std::string RowText(int row) { return Text(1, row, kColumns); }

std::string ScreenText() {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += RowText(r);
    if (r < kRows) out += '\n';
  }
  return out;
}

int ForegroundAt(int column, int row) { return console::Screen().At(column, row).attr & 0x0F; }
int BackgroundAt(int column, int row) { return (console::Screen().At(column, row).attr >> 4) & 7; }
bool BlinkAt(int column, int row) { return (console::Screen().At(column, row).attr & 0x80) != 0; }

std::string ColourRuns(int row) {
  std::string out;
  const ScreenBuffer& s = console::Screen();
  int start = 1;
  // One step past the last column closes the final run; the column test comes first so that At is
  // never asked for that column.
  for (int c = 2; c <= kColumns + 1; ++c) {
    if (c <= kColumns && s.At(c, row).attr == s.At(start, row).attr) continue;
    const std::uint8_t a = s.At(start, row).attr;
    char run[32];
    // Attribute 0xF4 across the row gives "1-80:4/7*": low four bits 4, next three 7, top bit
    // blink.
    std::snprintf(run, sizeof run, "%s%d-%d:%d/%d%s", out.empty() ? "" : " ", start, c - 1,
                  a & 0x0F, (a >> 4) & 7, (a & 0x80) ? "*" : "");
    out += run;
    start = c;
  }
  return out;
}

}  // namespace platform
