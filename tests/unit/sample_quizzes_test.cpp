// The sample quizzes shipped with the installer: their bytes as the quiz
// reader and the play screen need them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at CR LF; a lone CR or LF, or text after the last CR LF, is a fault.
bool SplitCrLf(const std::string& bytes, std::vector<std::string>& lines, std::string& why) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t cr = bytes.find('\r', start);
    const std::size_t lf = bytes.find('\n', start);
    if (cr == std::string::npos) {
      why = "text after the last CR LF";
      return false;
    }
    if (lf < cr || cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') {
      why = "a line not ended by CR LF, line " + std::to_string(lines.size() + 1);
      return false;
    }
    lines.push_back(bytes.substr(start, cr - start));
    start = cr + 2;
  }
  return true;
}

// The accented letters the French quizzes use, as code page 437 bytes.
bool IsAllowedByte(unsigned char b) {
  if (b >= 32 && b < 127) return true;
  switch (b) {
    case 0x82:  // é
    case 0x8A:  // è
    case 0x88:  // ê
    case 0x85:  // à
    case 0x87:  // ç
    case 0x93:  // ô
      return true;
    default:
      return false;
  }
}

struct Sample {
  const char* name;
  const char* description;
};

const Sample kSamples[] = {
    {"BFREN03.VLX", "Beginners' French: everyday words"},
    {"FRENCH02.VLX", "French vocabulary with accents"},
    {"PHYSICS1.VLX", "Physics: units, particles and laws"},
    {"GENERAL.VLX", "General knowledge"},
};

TEST(SampleQuizzes, FormatCountsAndFields) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.name);
    const std::string bytes =
        ReadBytes(std::string(VELTRIX_SOURCE_DIR) + "/samples/" + sample.name);
    ASSERT_FALSE(bytes.empty()) << "missing or empty";

    std::vector<std::string> lines;
    std::string why;
    ASSERT_TRUE(SplitCrLf(bytes, lines, why)) << why;
    ASSERT_GE(lines.size(), 2u);

    EXPECT_EQ(lines[0], sample.description);
    EXPECT_LE(lines[0].size(), 40u) << "the description field holds 40";

    const std::size_t pairs = (lines.size() - 2) / 2;
    EXPECT_EQ(lines.size() % 2, 0u) << "a question without its answer";
    EXPECT_EQ(lines[1], std::to_string(pairs)) << "line 2 counts the pairs, in plain digits";
    EXPECT_GE(pairs, 25u);

    for (std::size_t i = 2; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const bool question = i % 2 == 0;
      SCOPED_TRACE("line " + std::to_string(i + 1));
      ASSERT_FALSE(line.empty());
      // A question fits the two rows of the question box; an answer can be
      // typed within the console's 126 characters and has no blanks at its
      // ends that a player could not see.
      EXPECT_LE(line.size(), question ? 132u : 126u);
      if (!question) {
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
      }
      for (unsigned char b : line) EXPECT_TRUE(IsAllowedByte(b)) << "byte " << int(b);
    }
  }
}

TEST(SampleQuizzes, FrenchQuizzesUseCodePage437Accents) {
  // The accents stand as single code page 437 bytes, not as UTF-8 pairs.
  const std::string vocabulary = ReadBytes(std::string(VELTRIX_SOURCE_DIR) + "/samples/FRENCH02.VLX");
  EXPECT_NE(vocabulary.find("the coffee (r\x82pondez en fran\x87" "ais"), std::string::npos);
  EXPECT_NE(vocabulary.find("\r\nle caf\x82\r\n"), std::string::npos);
  for (const char* accented : {"\x8A", "\x88", "\x85", "\x87", "\x93"})
    EXPECT_NE(vocabulary.find(accented), std::string::npos) << int(accented[0] & 0xFF);

  const std::string beginners = ReadBytes(std::string(VELTRIX_SOURCE_DIR) + "/samples/BFREN03.VLX");
  EXPECT_NE(beginners.find("\r\nle gar\x87on\r\n"), std::string::npos);
}

TEST(SampleQuizzes, TheBuildPutsThemInTheDistribution) {
  for (const Sample& sample : kSamples) {
    const std::string source = ReadBytes(std::string(VELTRIX_SOURCE_DIR) + "/samples/" + sample.name);
    const std::string shipped = ReadBytes(std::string(VELTRIX_DIST_DIR) + "/" + sample.name);
    EXPECT_EQ(shipped, source) << sample.name;
  }
}

}  // namespace
