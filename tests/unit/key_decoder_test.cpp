// Key decoding: terminal bytes in, PC key codes out.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyDecoder;
using Codes = std::vector<int>;

// The input with its control and non-ASCII bytes spelt out, for messages.
std::string Shown(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "ESC";
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

Codes Drain(KeyDecoder& d) {
  Codes out;
  while (d.HasKey()) out.push_back(d.TakeKey());
  return out;
}

// Everything fed at once, then time enough for any pending Esc to settle.
Codes Decode(std::string_view bytes) {
  KeyDecoder d;
  d.Feed(bytes, 0);
  d.Poll(1000);
  return Drain(d);
}

struct Case {
  std::string input;
  Codes expected;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.input), c.expected) << "input: " << Shown(c.input);
}

TEST(KeyDecoder, PlainAndControlKeys) {
  ExpectAll({
      {"a", {'a'}},
      {"Zz9 ~", {'Z', 'z', '9', ' ', '~'}},
      {"\r", {13}},
      {"\n", {13}},
      {"\r\n", {13}},           // one line break, not two
      {"\r\r\n\n", {13, 13, 13}},
      {"\x7f", {8}},
      {"\x08", {8}},
      {"\t", {9}},
      {"\x01", {1}},
      {"\x03", {3}},            // Ctrl-C is a key, not a signal
      {"\x13\x11", {19, 17}},   // Ctrl-S and Ctrl-Q: no flow control
      {"\x1a", {26}},
      {"\x1c", {28}},
      {std::string(1, '\0'), {0, 3}},  // Ctrl-Space
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  ExpectAll({
      {"\x1b[A", {0, 72}},   {"\x1b[B", {0, 80}},   {"\x1b[C", {0, 77}},
      {"\x1b[D", {0, 75}},   {"\x1bOA", {0, 72}},   {"\x1bOB", {0, 80}},
      {"\x1bOC", {0, 77}},   {"\x1bOD", {0, 75}},   {"\x1b[H", {0, 71}},
      {"\x1b[F", {0, 79}},   {"\x1bOH", {0, 71}},   {"\x1bOF", {0, 79}},
      {"\x1b[1~", {0, 71}},  {"\x1b[4~", {0, 79}},  {"\x1b[7~", {0, 71}},
      {"\x1b[8~", {0, 79}},  {"\x1b[5~", {0, 73}},  {"\x1b[6~", {0, 81}},
      {"\x1b[2~", {0, 82}},  {"\x1b[3~", {0, 83}},  {"\x1b[Z", {0, 15}},
  });
}

TEST(KeyDecoder, FunctionKeysInEveryDialect) {
  const char* ss3[] = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"};
  const char* linux[] = {"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"};
  const char* vt220[] = {"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~",
                         "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
  std::vector<Case> cases;
  for (int i = 0; i < 4; ++i) cases.push_back({ss3[i], {0, 59 + i}});
  for (int i = 0; i < 5; ++i) cases.push_back({linux[i], {0, 59 + i}});
  for (int i = 0; i < 10; ++i) cases.push_back({vt220[i], {0, 59 + i}});
  ExpectAll(cases);
}

TEST(KeyDecoder, ModifiedKeysActAsPlainOnes) {
  ExpectAll({
      {"\x1b[1;5A", {0, 72}},   // Ctrl-Up
      {"\x1b[1;2B", {0, 80}},   // Shift-Down
      {"\x1b[1;3H", {0, 71}},   // Alt-Home
      {"\x1b[5;5~", {0, 73}},   // Ctrl-PgUp
      {"\x1b[3;2~", {0, 83}},   // Shift-Del
      {"\x1b[1;2P", {0, 59}},   // Shift-F1
      {"\x1b[15;5~", {0, 63}},  // Ctrl-F5
      {"\x1bO5A", {0, 72}},     // old xterm: modifier inside SS3
  });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  ExpectAll({{"\x1bOM", {13}}, {"\x1bOp\x1bOy", {'0', '9'}}, {"\x1bOk", {'+'}}});
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  ExpectAll({
      {"\x1b[99~x", {'x'}},
      {"\x1b[23~", {}},                       // F11: a key the PC's BIOS call never gives
      {"\x1b[?1;2c", {}},                     // a device attributes report
      {"\x1b[2A", {}},                        // a count is not a key
      {"\x1b[200~hi\x1b[201~", {'h', 'i'}},   // paste brackets
      {"\x1bOz", {}},
      {"\x1b[" + std::string(40, '1') + "~a", {'a'}},  // runaway parameters
      {"\x1b[1\rx", {13, 'x'}},               // a control byte breaks a sequence off
  });
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  ExpectAll({
      {"\xC3\xA9", {0x82}},          // é
      {"\xC3\xA8\xC3\xAA", {0x8A, 0x88}},  // è ê
      {"\xE2\x94\x82", {0xB3}},      // │
      {"\xE2\x96\x88", {0xDB}},      // █
      {"\xC3\xBF", {0x98}},          // ÿ
      {"a\xE2\x82\xAC" "b", {'a', 'b'}},  // € is not in code page 437
      {"\xE6\x97\xA5", {}},          // nor is 日
      {"\xF0\x9F\x98\x80!", {'!'}},  // nor an emoji
      {"\xC3" "a", {'a'}},           // a broken character is dropped, not what follows
      {"\xFF\x80" "b", {'b'}},       // stray bytes
      {"\xC0\xA1", {}},              // overlong '!'
      {"\xED\xA0\x80", {}},          // a surrogate
      // Glyphs the PC shows for control codes are not those keys.
      {"a\xE2\x99\xAA" "b", {'a', 'b'}},  // the note of 13 is not Enter
      {"\xE2\x86\x90", {}},               // the arrow of 27 is not Esc
      {"\xE2\x97\x98", {}},               // the glyph of 8 is not Backspace
      {"\xC2\xA7\xE2\x80\xA2", {}},        // section sign (21), bullet (7)
      {"\xE2\x8C\x82", {}},               // the house of 127
  });
}

TEST(KeyDecoder, AltWithALetterOrDigitIsItsExtendedKey) {
  // The PC's scan codes of the letter keys, A to Z, and of the digits 0-9.
  const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  const int digits[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};
  std::vector<Case> cases;
  for (int i = 0; i < 26; ++i) {
    cases.push_back({std::string("\x1b") + static_cast<char>('a' + i), {0, letters[i]}});
    cases.push_back({std::string("\x1b") + static_cast<char>('A' + i), {0, letters[i]}});
  }
  for (int i = 0; i < 10; ++i)
    cases.push_back({std::string("\x1b") + static_cast<char>('0' + i), {0, digits[i]}});
  ExpectAll(cases);
}

TEST(KeyDecoder, AltWithOtherKeys) {
  ExpectAll({
      {"\x1b-", {0, 130}},  {"\x1b=", {0, 131}},   {"\x1b_", {0, 130}},
      {"\x1b!", {0, 120}},  {"\x1b)", {0, 129}},   // Alt+Shift+1, Alt+Shift+0
      {"\x1b ", {' '}},     // Alt+Space is a space
      // Keys of the enhanced keyboard only, which the PC's call never
      // gives: nothing (above all, Alt+] is not scan code 27, the Esc code).
      {"\x1b]x", {'x'}},    {"\x1b;", {}},  {"\x1b'", {}},  {"\x1b`", {}},
      {"\x1b\\", {}},     {"\x1b,", {}},  {"\x1b.", {}},  {"\x1b/", {}},
      {"\x1b\x7f", {}},    {"\x1b\t", {}}, {"\x1b\r", {}},
      {"\x1b\xC3\xA9" "x", {'x'}},  // Alt+é: no such PC key
      {"\x1b\x01", {27, 1}},      // nor Alt+Ctrl+A: Esc, then Ctrl+A
      {"\x1bxy", {0, 45, 'y'}},    // only the key right after the Esc
      {"\x1b\x1b", {27, 27}},
  });
}

TEST(KeyDecoder, LetterAndCombiningMarkBecomeTheAccentedLetter) {
  ExpectAll({
      {"cafe\xCC\x81", {'c', 'a', 'f', 0x82}},   // e + acute: é
      {"E\xCC\x81", {0x90}},                     // É
      {"a\xCC\x80" "a\xCC\x82" "a\xCC\x88" "a\xCC\x8A", {0x85, 0x83, 0x84, 0x86}},
      {"c\xCC\xA7" "C\xCC\xA7" "n\xCC\x83" "N\xCC\x83", {0x87, 0x80, 0xA4, 0xA5}},
      {"o\xCC\x88" "O\xCC\x88" "u\xCC\x88" "U\xCC\x88" "A\xCC\x8A", {0x94, 0x99, 0x81, 0x9A, 0x8F}},
      {"x\xCC\x81", {'x'}},                      // no x acute: the letter stays
      {"e\xCC\x81\xCC\x81", {0x82}},              // a second mark has nothing to go on
      {"\xCC\x81" "a", {'a'}},                    // a mark with no letter
      {"\r\xCC\x81", {13}},                        // nor after Enter
      {"\x1b[A\xCC\x81", {0, 72}},                 // nor after an extended key
      {"\xC3\xA9\xCC\x81", {0x82}},                // é already composed
  });
}

TEST(KeyDecoder, MarkOnAKeyAlreadyTakenIsDropped) {
  KeyDecoder d;
  d.Feed("e", 0);
  EXPECT_TRUE(d.MayCompose());
  EXPECT_EQ(d.TakeKey(), 'e');
  EXPECT_FALSE(d.MayCompose());
  d.Feed("\xCC\x81", 1);
  EXPECT_FALSE(d.HasKey());
  d.Feed("\x1b[A", 2);
  EXPECT_FALSE(d.MayCompose());
}

// However a terminal cuts its bytes into reads, the keys are the same, as
// long as the pieces come within the lone-Esc wait of each other.
TEST(KeyDecoder, SameBytesSplitAnywhereGiveTheSameKeys) {
  const std::string inputs[] = {
      "a\x1bx\x1b[A\x1b[1;5B\x1bOP\x1b[15~\xC3\xA9" "cafe\xCC\x81\x1b" "9\r\n\x1b[[A",
      "\x1b\x1b[6~\x1bO\xE2\x94\x82" "n\xCC\x83\x1b\xC3\xA9" "z",
  };
  for (const std::string& input : inputs) {
    const Codes whole = Decode(input);
    for (std::size_t cut = 1; cut < input.size(); ++cut) {
      for (std::size_t cut2 = cut; cut2 < input.size(); cut2 += 3) {
        KeyDecoder d;
        d.Feed(input.substr(0, cut), 0);
        d.Feed(input.substr(cut, cut2 - cut), 5);
        d.Feed(input.substr(cut2), 10);
        d.Poll(1000);
        EXPECT_EQ(Drain(d), whole) << "input: " << Shown(input) << " cut at " << cut
                                   << " and " << cut2;
      }
    }
  }
}

TEST(KeyDecoder, LoneEscArrivesOnlyAfterTheWait) {
  KeyDecoder d;
  d.Feed("\x1b", 100);
  EXPECT_FALSE(d.HasKey());
  EXPECT_EQ(d.MsUntilSettled(100), KeyDecoder::kEscWaitMs);
  d.Poll(100 + KeyDecoder::kEscWaitMs - 1);
  EXPECT_FALSE(d.HasKey());
  d.Poll(100 + KeyDecoder::kEscWaitMs);
  EXPECT_EQ(Drain(d), Codes({27}));
  EXPECT_EQ(d.MsUntilSettled(200), -1);
  static_assert(KeyDecoder::kEscWaitMs < 50, "a lone Esc must be there within 50 ms");
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder d;
  d.Feed("\x1b", 0);
  d.Feed("[", 3);
  d.Feed("6~", 6);
  EXPECT_EQ(Drain(d), Codes({0, 81}));
}

TEST(KeyDecoder, TimingCases) {
  struct Timed {
    std::string first;
    std::int64_t gapMs;
    std::string second;
    Codes expected;
  };
  const Timed cases[] = {
      {"\x1b", 40, "[A", {27, '[', 'A'}},   // Esc, then typed keys
      {"\x1b[", 40, "", {}},                 // Alt+[ (its bytes begin a sequence)
      {"\x1bO", 40, "x", {0, 24, 'x'}},      // Alt+O, then x typed
      {"\x1b", 100, "x", {27, 'x'}},          // Esc, then x 100 ms later
      {"\x1b", 10, "x", {0, 45}},             // Esc and x within the wait: Alt+X
      {"\x1b[1;", 40, "a", {'a'}},           // a stalled sequence is dropped
      {"\xE2\x94", 40, "b", {'b'}},          // so is half a character
      {"\x1b\x1b", 40, "", {27, 27}},
      {"\x1bx", 0, "", {0, 45}},             // Esc and a letter in one read: Alt+X
  };
  for (const Timed& c : cases) {
    KeyDecoder d;
    d.Feed(c.first, 0);
    d.Feed(c.second, c.gapMs);
    d.Poll(c.gapMs + 1000);
    EXPECT_EQ(Drain(d), c.expected)
        << "input: " << Shown(c.first) << " then after " << c.gapMs << " ms "
        << Shown(c.second);
  }
}

TEST(KeyDecoder, SecondEscStartsItsOwnWait) {
  KeyDecoder d;
  d.Feed("\x1b", 0);
  d.Feed("\x1b", 20);  // the first is an Esc at once; the second waits anew
  EXPECT_EQ(Drain(d), Codes({27}));
  d.Poll(30);
  EXPECT_FALSE(d.HasKey());
  d.Poll(20 + KeyDecoder::kEscWaitMs);
  EXPECT_EQ(Drain(d), Codes({27}));
}

TEST(KeyDecoder, FullBufferNeverSplitsAnExtendedKey) {
  for (int fill = 1018; fill <= 1030; ++fill) {
    KeyDecoder d;
    d.Feed(std::string(fill, 'a') + "\x1b[A", 0);
    Codes got = Drain(d);
    ASSERT_FALSE(got.empty());
    bool endsWithUp = got.size() >= 2 && got[got.size() - 2] == 0 && got.back() == 72;
    EXPECT_TRUE(endsWithUp || got.back() == 'a') << "after " << fill << " letters";
    EXPECT_NE(got.back(), 0) << "after " << fill << " letters";
  }
}

TEST(KeyDecoder, DropKeysForgetsDecodedKeys) {
  KeyDecoder d;
  d.Feed("ab\x1b", 0);
  d.DropKeys();
  EXPECT_FALSE(d.HasKey());
  d.Feed("[B", 1);  // the unfinished sequence survives
  EXPECT_EQ(Drain(d), Codes({0, 80}));
}

}  // namespace

namespace {

// A terminal of ISO-8859-1: each byte above 0x7F is the character of the
// same number.
const char32_t* Latin1() {
  static char32_t table[128];
  for (int b = 0x80; b < 0x100; ++b) table[b - 0x80] = static_cast<char32_t>(b);
  return table;
}

Codes DecodeLatin1(std::string_view bytes) {
  KeyDecoder d;
  d.UseHighBytes(Latin1());
  d.Feed(bytes, 0);
  d.Poll(1000);
  return Drain(d);
}

TEST(KeyDecoder, SingleByteCharacterSetTerminal) {
  const std::vector<Case> cases = {
      {"\xE9", {0x82}},                       // é, at once: no UTF-8 to wait for
      {"Stra\xDF" "e", {'S', 't', 'r', 'a', 0xE1, 'e'}},  // ß
      {"\xC4\xD6\xDC", {0x8E, 0x99, 0x9A}},    // ÄÖÜ, not a UTF-8 lead byte
      {"\xA4x", {'x'}},                        // ¤: code page 437 has none
      {"\x1B[A\xE4", {0, 72, 0x84}},           // Up, then ä
      {"\xC3\xA9", {}},                        // Ã©, not é in UTF-8: 437 has neither
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeLatin1(c.input), c.expected) << "input: " << Shown(c.input);
  // Without the table the same bytes are UTF-8, as before.
  EXPECT_EQ(Decode("\xC3\xA9"), Codes{0x82});
  EXPECT_EQ(Decode("\xE9"), Codes{});
}

}  // namespace
