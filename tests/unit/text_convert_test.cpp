// UTF-8 to code page 437 and back.
#include "platform/text_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ConvertCase {
  std::string utf8;
  std::string cp437;
  std::vector<std::pair<std::size_t, char32_t>> problems;  // column, code point
};

TEST(TextConvert, MapsComposesAndReportsEveryCharacterWithoutAForm) {
  const ConvertCase cases[] = {
      {"plain ASCII", "plain ASCII", {}},
      {"Stra\xC3\x9F" "e", "Stra\xE1" "e", {}},             // sharp s
      {"caf\xC3\xA9", "caf\x82", {}},                       // precomposed e acute
      {"cafe\xCC\x81", "caf\x82", {}},                      // e + U+0301
      {"u\xCC\x88" "ber", "\x81" "ber", {}},                // u + diaeresis
      {"N\xCC\x83" "and\xC3\xBA", "\xA5" "and\xA3", {}},    // N + tilde
      {"\xCE\xB2\xCE\xBC", "\xE1\xE6", {}},                 // beta and mu
      {"\xE2\x8C\x82\xC2\xA0", "\x7F\xFF", {}},             // house glyph, no-break space
      {"he\xC5\x82lo \xC5\x81", "helo ", {{3, 0x142}, {7, 0x141}}},
      {"x\xCC\x81y", "xy", {{2, 0x301}}},                   // no x acute: the mark stays alone
      {"\xCC\x81" "a", "a", {{1, 0x301}}},                  // a mark with nothing before it
      {"a\xCC\x81\xCC\x81", "\xA0", {{3, 0x301}}},          // the second mark composes with nothing
      {"\xE2\x82\xAC 5", " 5", {{1, 0x20AC}}},              // the euro sign
      {"\xF0\x9F\x98\x80!", "!", {{1, 0x1F600}}},
      // Characters the PC shows only as the symbols of control codes: in a
      // quiz line they would be those control codes.
      {"\xC2\xB6 1", " 1", {{1, 0xB6}}},                     // pilcrow, 0x14
      {"\xC2\xA7 2", " 2", {{1, 0xA7}}},                     // section sign, 0x15
      {"\xE2\x99\xAA\xE2\x86\x90\xE2\x80\xA2", "", {{1, 0x266A}, {2, 0x2190}, {3, 0x2022}}},
  };
  for (const ConvertCase& c : cases) {
    std::string out;
    std::vector<textconv::Unmappable> problems;
    const bool clean = textconv::Utf8ToCp437(c.utf8, out, problems);
    EXPECT_EQ(out, c.cp437) << c.utf8;
    EXPECT_EQ(clean, c.problems.empty()) << c.utf8;
    ASSERT_EQ(problems.size(), c.problems.size()) << c.utf8;
    for (std::size_t i = 0; i < problems.size(); ++i) {
      EXPECT_EQ(problems[i].column, c.problems[i].first) << c.utf8;
      EXPECT_EQ(problems[i].codePoint, c.problems[i].second) << c.utf8;
      EXPECT_FALSE(problems[i].invalidUtf8) << c.utf8;
    }
  }
}

TEST(TextConvert, ColumnsStartWhereTheFieldStandsAndReplacementStandsIn) {
  std::string out;
  std::vector<textconv::Unmappable> problems;
  EXPECT_FALSE(textconv::Utf8ToCp437("\xC3\xA9\xC5\x82", out, problems, 7, '?'));
  EXPECT_EQ(out, "\x82?");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].column, 8u);
}

TEST(TextConvert, BytesThatAreNoUtf8AreReportedOneByOne) {
  const struct {
    std::string utf8;
    std::size_t column;
    unsigned firstByte;
  } cases[] = {
      {"ab\xC3", 3, 0xC3},               // cut short at the end
      {"a\xC3(b", 2, 0xC3},              // continuation missing
      {"\xC0\xAF", 1, 0xC0},             // overlong slash
      {"\xED\xA0\x80", 1, 0xED},         // a surrogate
      {"\xF4\x90\x80\x80", 1, 0xF4},     // above U+10FFFF
      {"x\x80", 2, 0x80},                // a lone continuation byte
      {"Latin-1 \xE9t\xE9", 9, 0xE9},    // a Latin-1 file
  };
  for (const auto& c : cases) {
    std::string out;
    std::vector<textconv::Unmappable> problems;
    EXPECT_FALSE(textconv::Utf8ToCp437(c.utf8, out, problems, 1, '?')) << c.utf8;
    ASSERT_FALSE(problems.empty()) << c.utf8;
    EXPECT_TRUE(problems[0].invalidUtf8) << c.utf8;
    EXPECT_EQ(problems[0].column, c.column) << c.utf8;
    EXPECT_EQ(problems[0].codePoint, c.firstByte) << c.utf8;
  }
}

TEST(TextConvert, EveryByteGoesToUtf8AndBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string utf8, back;
    textconv::Cp437ToUtf8(byte, utf8);
    std::vector<textconv::Unmappable> problems;
    EXPECT_TRUE(textconv::Utf8ToCp437(utf8, back, problems)) << "byte " << b;
    EXPECT_EQ(back, byte) << "byte " << b;
  }
  std::string utf8;
  textconv::Cp437ToUtf8("\tA\x82\xE1\xDB", utf8);
  EXPECT_EQ(utf8, "\tA\xC3\xA9\xC3\x9F\xE2\x96\x88");  // TAB stays a TAB, then é ß █
}

}  // namespace
