// Quiz files for the editor's tests: a quiz directory on drive C, quizzes
// written into it byte for byte, and the bytes read back.
#pragma once
#include <string>

#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/file_sandbox.h"
#include "tests/unit/test_support.h"

namespace testing_support {

// "Description\r\n3\r\nQ1\r\nA1\r\n..." with the given count and pairs
// numbered first to last.
inline std::string QuizBytes(const std::string& description, int count, int first, int last) {
  std::string bytes = description + "\r\n" + std::to_string(count) + "\r\n";
  for (int i = first; i <= last; ++i)
    bytes += "Q" + std::to_string(i) + "\r\nA" + std::to_string(i) + "\r\n";
  return bytes;
}
inline std::string QuizBytes(int count) { return QuizBytes("Numbers", count, 1, count); }

class EditorTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    MakeHostDirectory(DriveRoot('C') + "/QUIZ");
    QuizOptions.quizDirectory = "C:\\QUIZ";
  }
  static std::string HostPath(const std::string& name) { return DriveRoot('C') + "/QUIZ/" + name; }
  static std::string FileBytes(const std::string& name) { return ReadHostFile(HostPath(name)); }

  // Writes the quiz file NAME.VLX and loads it as the program does.
  void LoadQuiz(const std::string& name, const std::string& bytes) {
    WriteHostFile(HostPath(name + ".VLX"), bytes);
    QuizSession.quizName = name;
    ASSERT_TRUE(LoadQuizFile());
  }
  // A directory where the temporary file goes makes every write through it fail.
  static void BlockTemporaryFile() { MakeHostDirectory(HostPath("tempfile.tmp")); }
};

}  // namespace testing_support
