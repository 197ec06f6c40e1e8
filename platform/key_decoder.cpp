// Terminal key bytes to PC key codes.
#include "platform/key_decoder.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {
namespace {

// ======================================================================
// The escape sequences terminals send for the keys a PC keyboard has.
// Sequences are looked up after modifiers are stripped: CSI 1;5A (Ctrl-Up)
// is looked up as CSI A and CSI 5;2~ (Shift-PgUp) as CSI 5~, so a modified
// key acts as the plain one.
// ======================================================================

struct KeySequence {
  std::string_view bytes;
  int code;       // the scan code of an extended key, else the key code
  bool extended;
};

constexpr KeySequence kSequences[] = {
    // Cursor keys: CSI in the terminal's normal mode, SS3 in its
    // application mode (a terminal may be left in either).
    {"\x1b[A", key::kUp, true},
    {"\x1b[B", key::kDown, true},
    {"\x1b[C", key::kRight, true},
    {"\x1b[D", key::kLeft, true},
    {"\x1b[H", key::kHome, true},
    {"\x1b[F", key::kEnd, true},
    {"\x1bOA", key::kUp, true},
    {"\x1bOB", key::kDown, true},
    {"\x1bOC", key::kRight, true},
    {"\x1bOD", key::kLeft, true},
    {"\x1bOH", key::kHome, true},
    {"\x1bOF", key::kEnd, true},

    // The editing block, VT220 style.
    {"\x1b[1~", key::kHome, true},  // linux console, tmux, screen
    {"\x1b[2~", key::kIns, true},
    {"\x1b[3~", key::kDel, true},
    {"\x1b[4~", key::kEnd, true},   // linux console, tmux, screen
    {"\x1b[5~", key::kPgUp, true},
    {"\x1b[6~", key::kPgDn, true},
    {"\x1b[7~", key::kHome, true},  // rxvt
    {"\x1b[8~", key::kEnd, true},   // rxvt

    // Function keys. xterm sends F1-F4 as SS3 P-S (or CSI 1;mP-S with a
    // modifier, hence CSI P-S); rxvt and older xterms as CSI 11~-14~. The
    // numbers skip 16 because the VT220 had no key there.
    {"\x1bOP", key::kF1, true},
    {"\x1bOQ", key::kF1 + 1, true},
    {"\x1bOR", key::kF1 + 2, true},
    {"\x1bOS", key::kF1 + 3, true},
    {"\x1b[P", key::kF1, true},
    {"\x1b[Q", key::kF1 + 1, true},
    {"\x1b[R", key::kF1 + 2, true},
    {"\x1b[S", key::kF1 + 3, true},
    {"\x1b[11~", key::kF1, true},
    {"\x1b[12~", key::kF1 + 1, true},
    {"\x1b[13~", key::kF1 + 2, true},
    {"\x1b[14~", key::kF1 + 3, true},
    {"\x1b[15~", key::kF1 + 4, true},
    {"\x1b[17~", key::kF1 + 5, true},
    {"\x1b[18~", key::kF1 + 6, true},
    {"\x1b[19~", key::kF1 + 7, true},
    {"\x1b[20~", key::kF1 + 8, true},
    {"\x1b[21~", key::kF1 + 9, true},
    // The linux console's F1-F5: CSI followed by a second '['.
    {"\x1b[[A", key::kF1, true},
    {"\x1b[[B", key::kF1 + 1, true},
    {"\x1b[[C", key::kF1 + 2, true},
    {"\x1b[[D", key::kF1 + 3, true},
    {"\x1b[[E", key::kF1 + 4, true},

    // Shift-Tab: the PC gives it as extended scan code 15.
    {"\x1b[Z", 15, true},

    // The numeric keypad in application mode, as plain characters.
    {"\x1bOM", key::kEnter, false},
    {"\x1bOj", '*', false},
    {"\x1bOk", '+', false},
    {"\x1bOm", '-', false},
    {"\x1bOn", '.', false},
    {"\x1bOo", '/', false},
    {"\x1bOp", '0', false},
    {"\x1bOq", '1', false},
    {"\x1bOr", '2', false},
    {"\x1bOs", '3', false},
    {"\x1bOt", '4', false},
    {"\x1bOu", '5', false},
    {"\x1bOv", '6', false},
    {"\x1bOw", '7', false},
    {"\x1bOx", '8', false},
    {"\x1bOy", '9', false},
};

// Alt with a key of the main block: the PC gives it as an extended key with
// the scan code of that key, whatever Shift does (Alt+A and Alt+Shift+A are
// both 0, 30). Index: the printable ASCII character the terminal sent after
// its Esc. 0 where the PC's keyboard call gives nothing: Alt with the
// punctuation keys and with Backspace, Tab and Enter exist only on the
// enhanced keyboard, which that call never reports (as with F11 and F12).
// Alt+Space is just a space on the PC.
constexpr std::uint8_t kAltScanCodes[0x7F - 0x20] = {
    //  space  !    "    #    $    %    &    '    (    )    *    +    ,    -    .    /
    0, 120, 0, 122, 123, 124, 126, 0, 128, 129, 127, 131, 0, 130, 0, 0,
    //  0    1    2    3    4    5    6    7    8    9    :    ;    <    =    >    ?
    129, 120, 121, 122, 123, 124, 125, 126, 127, 128, 0, 0, 0, 131, 0, 0,
    //  @   A   B   C   D   E   F   G   H   I   J   K   L   M   N   O
    121, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,
    //  P   Q   R   S   T   U   V   W   X   Y   Z   [   \   ]   ^    _
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 0, 0, 0, 125, 130,
    //  `   a   b   c   d   e   f   g   h   i   j   k   l   m   n   o
    0, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,
    //  p   q   r   s   t   u   v   w   x   y   z   {   |   }   ~
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 0, 0, 0, 0,
};

// Backspace, Tab and Enter with Alt: keys the PC's call never gives either.
bool IsAltControlKey(std::uint8_t b) { return b == 0x7F || b == 0x08 || b == 0x09 || b == 0x0D; }

// CSI and SS3 sequence bytes: parameters and intermediates, then a final.
bool IsParameter(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// ESC, the introducer, the first parameter (without modifiers; a lone "1"
// only for '~' keys) and the final byte.
// `out` has room for the whole sequence; the result is a view of it.
std::string_view Normalise(std::string_view seq, char* out) {
  std::size_t n = 0;
  out[n++] = seq[0];
  out[n++] = seq[1];
  char final = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  if (seq[1] == '[') {
    std::string_view first = params.substr(0, params.find(';'));
    // The linux console's CSI [ A has nothing to strip; a lone "1" stands
    // only before '~'.
    if (!params.empty() && params[0] == '[') first = params;
    if (final == '~' || first != "1")
      for (char c : first) out[n++] = c;
  }
  // SS3 parameters are only ever modifiers: dropped.
  out[n++] = final;
  return {out, n};
}

}  // namespace

// ======================================================================
// Byte by byte
// ======================================================================

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  Poll(nowMs);
  nowMs_ = nowMs;
  for (char c : bytes) Byte(static_cast<std::uint8_t>(c));
}

void KeyDecoder::Poll(std::int64_t nowMs) {
  if (state_ == State::kGround || nowMs - seqStartMs_ < kEscWaitMs) return;
  State stalled = state_;
  state_ = State::kGround;
  utf8Left_ = 0;
  if (stalled == State::kEsc) {
    Push(key::kEsc);  // a real Esc key
  } else if ((stalled == State::kCsi || stalled == State::kSs3) && seqLen_ == 2) {
    // Esc and '[' or 'O' at once with nothing after them: Alt with that key
    // (Alt+O; Alt+[ gives nothing).
    if (int scan = kAltScanCodes[static_cast<std::uint8_t>(seq_[1]) - 0x20]; scan != 0)
      Extended(scan);
  }
  dropCharacter_ = false;
  seqLen_ = 0;
  // A stalled longer sequence or half a UTF-8 character is dropped.
}

std::int64_t KeyDecoder::MsUntilSettled(std::int64_t nowMs) const {
  if (state_ == State::kGround) return -1;
  std::int64_t left = seqStartMs_ + kEscWaitMs - nowMs;
  return left < 0 ? 0 : left;
}

int KeyDecoder::TakeKey() {
  int code = ring_[head_];
  head_ = (head_ + 1) % kRing;
  if (head_ == tail_) lastBase_ = 0;  // a key taken can no longer change
  return code;
}

bool KeyDecoder::Push(int code) {
  lastBase_ = 0;
  int next = (tail_ + 1) % kRing;
  if (next == head_) return false;  // full, like the PC's keyboard buffer
  ring_[tail_] = code;
  tail_ = next;
  return true;
}

void KeyDecoder::PushChar(int byte, char32_t ch) {
  if (Push(byte)) lastBase_ = ch;
}

// Decomposed text: a letter, then a mark that goes on it. The letter is
// still the last key in the buffer, and becomes the accented one where code
// page 437 has it; otherwise the letter stays and the mark is dropped.
void KeyDecoder::ComposeWithLast(char32_t mark) {
  const int byte = lastBase_ == 0 ? -1 : cp437::Compose(lastBase_, mark);
  if (byte < 0) {
    if (everyCharacter_) Push(key::kCharacter + static_cast<int>(mark));
    return;
  }
  ring_[(tail_ + kRing - 1) % kRing] = byte;
  lastBase_ = cp437::ToUnicode(static_cast<std::uint8_t>(byte));
}

bool KeyDecoder::MayCompose() const {
  int used = (tail_ - head_ + kRing) % kRing;
  return lastBase_ != 0 && used + kRoomForARead < kRing;
}

void KeyDecoder::Extended(int scan) {
  lastBase_ = 0;
  int used = (tail_ - head_ + kRing) % kRing;
  if (used + 2 >= kRing) return;  // both codes or neither
  Push(key::kExtended);
  Push(scan);
}

void KeyDecoder::Byte(std::uint8_t b) {
  switch (state_) {
    case State::kGround:
      break;

    case State::kEsc:
      if (b == '[' || b == 'O') {
        Append(b);
        state_ = b == '[' ? State::kCsi : State::kSs3;
        return;
      }
      state_ = State::kGround;
      seqLen_ = 0;
      // Esc and a key at once: the terminal's way of sending Alt with it.
      if (b >= 0x20 && b < 0x7F) {
        if (b == ' ')
          PushChar(' ', U' ');
        else if (int scan = kAltScanCodes[b - 0x20]; scan != 0)
          Extended(scan);
        return;
      }
      if (IsAltControlKey(b)) return;
      if (b >= 0xC2 && b <= 0xF4) {
        // Alt with a character the PC's keyboard has no key for: read
        // whole, then dropped.
        dropCharacter_ = true;
        break;
      }
      // Esc followed by anything else is the Esc key, then that byte.
      Push(key::kEsc);
      break;

    case State::kCsi:
    case State::kSs3:
    case State::kCsiBracket:
      if (state_ == State::kCsi && b == '[' && seqLen_ == 2) {
        Append(b);
        state_ = State::kCsiBracket;
        return;
      }
      if (IsFinal(b)) {
        Append(b);
        FinishSequence();
        return;
      }
      if (IsParameter(b) && state_ != State::kCsiBracket) {
        Append(b);
        return;
      }
      // Anything else breaks the sequence off: what came so far is
      // dropped and the byte counts on its own.
      state_ = State::kGround;
      seqLen_ = 0;
      break;

    case State::kUtf8:
      if ((b & 0xC0) == 0x80) {
        utf8_ = (utf8_ << 6) | (b & 0x3F);
        if (--utf8Left_ > 0) return;
        state_ = State::kGround;
        // Overlong forms and surrogates are not characters.
        bool valid = utf8_ >= utf8Min_ && utf8_ <= 0x10FFFF &&
                     !(utf8_ >= 0xD800 && utf8_ <= 0xDFFF);
        bool dropped = dropCharacter_;
        dropCharacter_ = false;
        if (!valid || dropped) return;
        Character(utf8_);
        return;
      }
      state_ = State::kGround;  // a broken character is dropped
      dropCharacter_ = false;
      break;
  }

  // Ground state.
  bool cr = b == 0x0D;
  if (b < 0x20 || b == 0x7F) {
    Control(b);
  } else if (b < 0x80) {
    PushChar(b, b);
  } else if (highBytes_ != nullptr) {  // one byte, one character
    if (highBytes_[b - 0x80] != 0) Character(highBytes_[b - 0x80]);
  } else if (b >= 0xC2 && b <= 0xF4) {  // a UTF-8 lead byte
    state_ = State::kUtf8;
    seqStartMs_ = nowMs_;
    utf8Left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    utf8Min_ = b < 0xE0 ? 0x80 : b < 0xF0 ? 0x800 : 0x10000;
    utf8_ = b & (b < 0xE0 ? 0x1F : b < 0xF0 ? 0x0F : 0x07);
  }
  // Other bytes above 0x7F are not UTF-8 and are dropped.
  afterCr_ = cr;
}

void KeyDecoder::Character(char32_t ch) {
  if (cp437::IsCombiningMark(ch)) {
    ComposeWithLast(ch);
    return;
  }
  // A character the PC lacks is dropped, and so is one it shows only as the
  // glyph of a control code: a pasted note or arrow must not arrive as
  // Enter or Esc. Kept, they come as kCharacter codes, which only the line
  // input of a UTF-8 quiz reads.
  int byte = cp437::FromUnicode(ch);
  if (byte >= 0x20 && byte != 0x7F)
    PushChar(byte, ch);
  else if (everyCharacter_)
    PushChar(key::kCharacter + static_cast<int>(ch), ch);
}

void KeyDecoder::Control(std::uint8_t b) {
  switch (b) {
    case 0x1B:
      state_ = State::kEsc;
      seqLen_ = 0;
      Append(b);
      seqStartMs_ = nowMs_;
      return;
    case 0x0D:
      Push(key::kEnter);
      return;
    case 0x0A:
      // Enter arrives as CR; LF too from some terminals, and pasted text
      // may carry CR LF, which is one line break, not two.
      if (!afterCr_) Push(key::kEnter);
      return;
    case 0x7F:  // what most terminals send for Backspace
    case 0x08:
      Push(key::kBackspace);
      return;
    case 0x00:
      // Ctrl-Space or Ctrl-@: the PC gives this as extended scan code 3.
      Extended(3);
      return;
    default:
      // Tab, Ctrl+letter 1-26 (Ctrl-C is 3, never a signal), and the PC's
      // Ctrl-\ ] ^ _ as 28-31.
      Push(b);
      return;
  }
}

void KeyDecoder::Append(std::uint8_t b) {
  if (seqLen_ < kMaxSequence) seq_[seqLen_] = static_cast<char>(b);
  if (seqLen_ <= kMaxSequence) ++seqLen_;  // one past full marks an overflow
}

void KeyDecoder::FinishSequence() {
  state_ = State::kGround;
  int len = seqLen_;
  seqLen_ = 0;
  if (len > kMaxSequence) return;  // too long to be a key
  char buffer[kMaxSequence];
  std::string_view norm = Normalise({seq_, static_cast<std::size_t>(len)}, buffer);
  for (const KeySequence& s : kSequences) {
    if (s.bytes != norm) continue;
    if (s.extended)
      Extended(s.code);
    else
      Push(s.code);
    return;
  }
  // An unknown sequence (another key, a terminal report) is dropped whole.
}

}  // namespace platform
