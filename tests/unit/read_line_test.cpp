// Lines read a buffer-full at a time: the cases where a line, its CR LF or
// a Ctrl-Z meets the edge of the file layer's buffer.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "tests/unit/quiz_directory.h"

using testing_support::QuizDirectory;

namespace {

constexpr std::size_t kBuffer = sizeof(dos::TextFile{}.buffer);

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
  const std::string pad(kBuffer - 3, 'p');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      // CR the last byte of a buffer, its LF the first of the next.
      {std::string(kBuffer - 1, 'x') + "\r\nnext\r\n", {std::string(255, 'x'), "next", ""}},
      // A line running over the edge keeps its first 255 characters.
      {pad + "\r\n" + "abcdef" + "\r\n", {std::string(255, 'p'), "abcdef", ""}},
      {pad + "\r\nab" + std::string(300, 'q') + "\r\nz", {std::string(255, 'p'),
                                                        "ab" + std::string(253, 'q'), "z"}},
      // Ctrl-Z just past the edge ends the text for good.
      {std::string(kBuffer, 'c') + "\x1a" "after\r\n", {std::string(255, 'c'), "", ""}},
      {"one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw", ""}},
      // A lone LF is an ordinary byte; a file without a last CR ends its line.
      {"a\nb\r\nc", {"a\nb", "c", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadLines(c.bytes, static_cast<int>(c.lines.size())), c.lines)
        << c.bytes.size() << " bytes";
}

}  // namespace
