// Turns the bytes a terminal sends for key presses into PC key codes: a
// character as its code page 437 byte, an extended key as 0 followed by its
// scan code (Alt with a key too, as the terminal's Esc prefix gives it), a
// letter followed by a combining mark as the accented letter. Pure: it sees
// only the bytes and the time they arrived, so the terminal backend and the
// tests drive it the same way.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

class KeyDecoder {
 public:
  // A terminal sends a whole escape sequence in one write, so a sequence
  // still unfinished after this long began with a real Esc key.
  static constexpr std::int64_t kEscWaitMs = 25;

  // Bytes read from the terminal at time nowMs (any monotonic milliseconds).
  void Feed(std::string_view bytes, std::int64_t nowMs);

  // Lets time pass: an Esc that nothing followed is delivered, a sequence
  // that stalled is dropped.
  void Poll(std::int64_t nowMs);

  // Milliseconds until Poll has something to settle, or -1 when nothing is
  // waiting for more bytes.
  std::int64_t MsUntilSettled(std::int64_t nowMs) const;

  bool HasKey() const { return head_ != tail_; }
  int TakeKey();  // the next key code; only when HasKey()

  // Forgets every decoded key (bytes of an unfinished sequence stay).
  void DropKeys() {
    head_ = tail_;
    lastBase_ = 0;
  }

  // True while the last decoded key is a character that a combining mark in
  // the next bytes would still change, and there is room for another read
  // of up to kRoomForARead bytes: a reader with more bytes waiting should
  // feed them before it hands the key on.
  static constexpr int kRoomForARead = 256;
  bool MayCompose() const;

  // A terminal of a single-byte character set (ISO-8859-1, say) sends each
  // character above 0x7F as one byte: TABLE gives the Unicode character of
  // bytes 0x80-0xFF (0 for none) and is read from then on instead of
  // UTF-8. It must outlive the decoder.
  void UseHighBytes(const char32_t* table) { highBytes_ = table; }

  // Characters code page 437 lacks (and marks that compose with nothing)
  // are given as key::kCharacter codes rather than dropped.
  void KeepEveryCharacter() { everyCharacter_ = true; }

 private:
  void Byte(std::uint8_t b);
  void Control(std::uint8_t b);
  void FinishSequence();
  bool Push(int code);                 // false when the buffer is full
  void PushChar(int byte, char32_t ch);  // a character, which a mark may change
  void ComposeWithLast(char32_t mark);
  void Extended(int scan);

  enum class State { kGround, kEsc, kCsi, kSs3, kCsiBracket, kUtf8 };
  State state_ = State::kGround;
  // The escape sequence so far, from its ESC; past kMaxSequence bytes only
  // counted, and such a sequence is dropped whole.
  static constexpr int kMaxSequence = 16;
  char seq_[kMaxSequence] = {};
  int seqLen_ = 0;
  void Append(std::uint8_t b);
  std::int64_t seqStartMs_ = 0;  // when the unfinished sequence began
  std::int64_t nowMs_ = 0;       // the time of the bytes being fed
  char32_t utf8_ = 0;           // the character being assembled
  int utf8Left_ = 0;            // continuation bytes still expected
  char32_t utf8Min_ = 0;        // the least value its length may encode
  bool afterCr_ = false;        // an LF right after a CR is the same Enter
  bool dropCharacter_ = false;  // the character being assembled came with Alt
  char32_t lastBase_ = 0;       // the last key, while a mark may still change it
  const char32_t* highBytes_ = nullptr;  // bytes 0x80-0xFF of an 8-bit set
  bool everyCharacter_ = false;
  void Character(char32_t ch);  // a decoded character other than ASCII

  // Decoded codes; a ring large enough for any single read of the terminal.
  static constexpr int kRing = 1024;
  int ring_[kRing] = {};
  int head_ = 0;
  int tail_ = 0;
};

}  // namespace platform
