// The bulk readers against the reading rules themselves. MeasureQuizFile: the same number of
// lines as SkipLine finds, the bytes of the text before the first Ctrl-Z,
// and whether the text ends inside a line, for line ends, LFs and Ctrl-Zs
// at the edges of the reads (4 KiB first, 64 KiB after) and of the
// counter's 16-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/dos_files.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"

using namespace testing_support;

namespace {

class Measure : public EditorTest {};

TEST_F(Measure, AgreesWithTheReadingRules) {
  const std::size_t big = dos::TextFile::kBufferSize;
  auto at = [](std::size_t n, const std::string& tail) { return std::string(n, 'x') + tail; };
  const std::string cases[] = {
      "",
      "\r\n",
      "a",
      "a\r",
      "a\n",
      "a\r\nb",
      "\r\r\n\n",
      "one\r\ntwo\r\n\x1a" "three\r\n",
      "\x1a\r\n\r\n",
      at(15, "\r\n") + at(16, "\r") + at(31, "\r\n\r"),
      at(4095, "\r\n") + "next\r\n",        // CR last of the first read, LF first of the next
      at(4094, "\r\n") + "x",
      at(4096 + big - 1, "\r\nz"),          // the same at the edge of a big read
      at(4096 + big - 1, "\r\x1a\n"),
      at(4096 + big, "\x1a") + "\r\n\r\n",  // Ctrl-Z first of a read
      at(300, "\r\n") + at(big * 2, "\n") + "end",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE("file of " + std::to_string(bytes.size()) + " bytes ending \"" +
                 bytes.substr(bytes.size() > 6 ? bytes.size() - 6 : 0) + "\"");
    WriteHostFile(HostPath("M.VLX"), bytes);
    QuizSession.quizName = "M";
    dos::Assign(QuizFileCursor.quizFile, QuizFilePath());

    long lines = 0;
    dos::TextFile reference;
    dos::Assign(reference, QuizFilePath());
    ASSERT_EQ(dos::OpenForReading(reference), dos::kOk);
    while (!AtEndOfText(reference)) {
      SkipLine(reference);
      ++lines;
    }
    dos::Close(reference);
    const std::size_t z = bytes.find('\x1a');
    const std::string text = bytes.substr(0, z);
    const bool open = !text.empty() && text.back() != '\r' &&
                      !(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);

    QuizFileShape shape;
    ASSERT_EQ(MeasureQuizFile(shape), dos::kOk);
    EXPECT_EQ(shape.lines, lines);
    EXPECT_EQ(shape.textBytes, static_cast<long>(text.size()));
    EXPECT_EQ(shape.fileBytes, static_cast<long>(bytes.size()));
    EXPECT_EQ(shape.lineOpen, open);
  }
}

// CopyTextLines against ReadTextLine and WriteTextLine line by line: the
// same bytes, for lines cut at 255, CRs without LF, lone LFs, a Ctrl-Z,
// and line ends at the edges of the 16-byte blocks and of the reads.
TEST_F(Measure, CopiedLinesAreTheLinesAsReadAndWritten) {
  const std::size_t big = dos::TextFile::kBufferSize;
  auto at = [](std::size_t n, const std::string& tail) { return std::string(n, 'y') + tail; };
  std::string many;
  for (int i = 0; i < 3000; ++i) many += std::string(static_cast<std::size_t>(i % 37), 'm') + "\r\n";
  // Short lines of every length, now and then a CR without LF, a lone LF
  // or a CR LF LF: several line ends in most 16-byte blocks.
  std::string mixed;
  for (unsigned seed = 27, i = 0; i < 6000; ++i) {
    seed = seed * 1103515245u + 12345u;
    mixed += std::string((seed >> 16) % 23, 'k');
    const unsigned end = (seed >> 8) % 50;
    mixed += end == 0 ? "\r" : end == 1 ? "\n" : end == 2 ? "\r\n\n" : "\r\n";
  }
  const std::string cases[] = {
      mixed,
      "a\r\nb\r\n",
      at(255, "\r\n") + at(256, "\r\n") + at(300, "\r\n") + "end",
      "a\rb\r\nc\n\r\n\r\r\n",
      at(14, "\r\n") + at(15, "\r\n") + at(16, "\r\n") + at(13, "\r") + "\n",
      "x\r\ny\r\n\x1az\r\n",
      at(4094, "\r\n") + at(big - 2, "\r\n") + "w\r\n",
      at(4095, "\r\n") + "v\r\n",
      many + at(1000, "\r\n"),
  };
  for (const std::string& bytes : cases) {
    for (long count : {1L, 2L, 5L, 777L, 100000L}) {
      SCOPED_TRACE("file of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(count) +
                   " lines");
      WriteHostFile(HostPath("L.TXT"), bytes);
      std::string expected;
      dos::TextFile reference;
      dos::Assign(reference, "C:\\QUIZ\\L.TXT");
      ASSERT_EQ(dos::OpenForReading(reference), dos::kOk);
      for (long i = 0; i < count && !AtEndOfText(reference); ++i) {
        BoundedText<255> line;
        ReadTextLine(reference, line);
        expected.append(line.view()).append("\r\n");
      }
      std::string restExpected;
      for (int b; (b = dos::ReadByte(reference)) >= 0;) restExpected += static_cast<char>(b);
      dos::Close(reference);

      std::string got;
      dos::TextFile file;
      dos::Assign(file, "C:\\QUIZ\\L.TXT");
      ASSERT_EQ(dos::OpenForReading(file), dos::kOk);
      CopyTextLines(file, count, 255, [&](std::string_view b) { got.append(b); });
      std::string rest;
      for (int b; (b = dos::ReadByte(file)) >= 0;) rest += static_cast<char>(b);
      dos::Close(file);
      EXPECT_EQ(got, expected);
      EXPECT_EQ(rest, restExpected) << "the file stands where the line reader leaves it";
    }
  }
}

}  // namespace
