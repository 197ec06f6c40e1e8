// Lines read a buffer-full at a time and sixteen bytes at a time: the cases
// where a line, its CR LF or a Ctrl-Z meets the edge of the file layer's
// buffer or of a block of the line search, and where a line meets the
// capacity it is read into.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "tests/fuzz/reading_model.h"
#include "tests/unit/quiz_directory.h"

using testing_support::QuizDirectory;

namespace {

constexpr std::size_t kBuffer = dos::TextFile::kBufferSize;
// Where the buffer's fills meet in a file: after the first, small read and
// after the first big one.
constexpr std::size_t kFirstEdge = dos::TextFile::kFirstReadSize;
constexpr std::size_t kSecondEdge = kFirstEdge + kBuffer;

// Escapes the bytes a failure message would otherwise hide.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == 26) out += "^Z";
    else out += static_cast<char>(c);
  }
  return out;
}

std::vector<std::string> ReadLines(const std::string& bytes, int count) {
  QuizDirectory dir;
  dir.WriteFile("LINES.TXT", bytes);
  dos::TextFile file;
  dos::Assign(file, dir.path + "/LINES.TXT");
  EXPECT_EQ(dos::OpenForReading(file), dos::kOk);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    BoundedText<255> line;
    ReadTextLine(file, line);
    lines.emplace_back(line.view());
  }
  dos::Close(file);
  return lines;
}

TEST(ReadTextLine, AcrossTheBufferEdge) {
  const std::string pad(kSecondEdge - 3, 'p');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      // CR the last byte of a buffer, its LF the first of the next.
      {std::string(kSecondEdge - 1, 'x') + "\r\nnext\r\n", {std::string(255, 'x'), "next", ""}},
      // A line running over the edge keeps its first 255 characters.
      {pad + "\r\n" + "abcdef" + "\r\n", {std::string(255, 'p'), "abcdef", ""}},
      {pad + "\r\nab" + std::string(300, 'q') + "\r\nz", {std::string(255, 'p'),
                                                        "ab" + std::string(253, 'q'), "z"}},
      // Ctrl-Z just past the edge ends the text for good.
      {std::string(kSecondEdge, 'c') + "\x1a" "after\r\n", {std::string(255, 'c'), "", ""}},
      {"one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw", ""}},
      // A lone LF is an ordinary byte; a file without a last CR ends its line.
      {"a\nb\r\nc", {"a\nb", "c", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadLines(c.bytes, static_cast<int>(c.lines.size())), c.lines)
        << c.bytes.size() << " bytes";
}

// Reads `bytes` line after line as the rules say (fuzz::Model) and as the
// reader does, each line into `capacity` (0: SkipLine), until the text's
// end; then the rest of the file, byte by byte, must be the same too. The
// first `padding` bytes are one line ending in CR LF, skipped by the reader
// and stepped over at once by the model. The first difference, as text;
// empty when there is none.
std::string DifferenceFromTheRules(const std::string& path, const std::string& bytes,
                                   std::size_t capacity, std::size_t padding) {
  dos::TextFile file;
  dos::Assign(file, path);
  if (dos::OpenForReading(file) != dos::kOk) return "cannot open the file";
  fuzz::Model model{bytes};
  SkipLine(file);
  model.pos = padding;
  std::string difference;
  for (int line = 1; difference.empty(); ++line) {
    const bool atEnd = AtEndOfText(file);
    const std::string want = model.Line(capacity);
    std::string got;
    if (capacity == 0) {
      SkipLine(file);
    } else {
      char text[255];
      std::uint8_t length = 0;
      ReadTextLine(file, text, length, capacity);
      got.assign(text, length);
    }
    if (got != want) difference = "line " + std::to_string(line) + " reads \"" + Shown(got) + "\"";
    if (atEnd) break;  // one read at the end of the text, which must read as empty
  }
  std::string rest;
  for (int b; (b = dos::ReadByte(file)) >= 0;) rest += static_cast<char>(b);
  if (difference.empty() && rest != bytes.substr(model.pos))
    difference = "the file goes on at byte " + std::to_string(bytes.size() - rest.size()) + ", not " +
                 std::to_string(model.pos);
  dos::Close(file);
  return difference;
}

// A line that starts `before` bytes before a buffer's edge and holds
// `length` bytes, then one of the stop bytes the search looks for: its CR
// (with or without LF) or a Ctrl-Z, so that each lands in every place of a
// sixteen-byte block, in the buffer's last bytes (fewer than a block), and
// first and last in a buffer.
TEST(ReadTextLine, StopBytesAtTheEdgesOfBlocksAndBuffers) {
  QuizDirectory dir;
  const std::string path = dir.path + "/EDGES.TXT";
  const struct {
    const char* name;
    const char* bytes;
  } ends[] = {{"CR LF", "\r\n"}, {"a lone CR", "\r"}, {"Ctrl-Z", "\x1a"}, {"CR, Ctrl-Z", "\r\x1a\n"}};
  const std::size_t places[] = {0, 1, 2, 14, 15, 16, 17, 31, 32, 33, 47, 48};
  for (std::size_t edge : {kFirstEdge, kSecondEdge}) {
    for (std::size_t before : places) {
      std::vector<std::size_t> lengths(std::begin(places), std::end(places));
      for (std::size_t near : {before - 1, before, before + 1, before + 15, before + 16})
        if (near <= before + 16) lengths.push_back(near);  // also wraps below 0: left out
      for (std::size_t length : lengths) {
        for (const auto& end : ends) {
          const std::size_t padding = edge - before;
          const std::string bytes = std::string(padding - 2, 'p') + "\r\n" + std::string(length, 'a') +
                                    end.bytes + "next\r\n\r\nlast";
          dir.WriteFile("EDGES.TXT", bytes);
          for (std::size_t capacity : {255, 16, 0})
            EXPECT_EQ(DifferenceFromTheRules(path, bytes, capacity, padding), "")
                << "a line of " << length << " bytes from " << before << " bytes before the edge at "
                << edge << ", then " << end.name << ", read into " << capacity;
        }
      }
    }
  }
}

// A line is cut to the capacity it is read into, and nothing past that
// capacity is written, whether the line ends in the same block or blocks
// later; a Ctrl-Z inside a line ends it there.
TEST(ReadTextLine, KeepsAtMostItsCapacityAndWritesNothingPastIt) {
  QuizDirectory dir;
  const std::string path = dir.path + "/CUT.TXT";
  std::string bytes;
  std::vector<std::string> lines;
  for (std::size_t length = 0; length <= 290; ++length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('A' + (i * 7 + length) % 26);
    lines.push_back(line);
    bytes += line + (length % 3 ? "\r\n" : "\r");
  }
  bytes += "before\x1a" "after\r\n";
  lines.push_back("before");
  dir.WriteFile("CUT.TXT", bytes);

  for (std::size_t capacity : {1, 15, 16, 17, 31, 32, 40, 239, 240, 241, 254, 255}) {
    dos::TextFile file;
    dos::Assign(file, path);
    ASSERT_EQ(dos::OpenForReading(file), dos::kOk);
    for (const std::string& line : lines) {
      char text[255 + 32];
      std::memset(text, '#', sizeof text);
      std::uint8_t length = 0;
      ReadTextLine(file, text, length, capacity);
      const std::string want = line.substr(0, capacity);
      EXPECT_EQ(std::string(text, length), want) << "a line of " << line.size() << " into " << capacity;
      EXPECT_EQ(std::string(text + capacity, sizeof text - capacity), std::string(sizeof text - capacity, '#'))
          << "written past the capacity: a line of " << line.size() << " into " << capacity;
    }
    EXPECT_TRUE(AtEndOfText(file)) << "at the Ctrl-Z";
    EXPECT_EQ(dos::ReadByte(file), 26);
    dos::Close(file);
  }
}

}  // namespace
