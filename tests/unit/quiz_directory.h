// A scratch quiz directory on the host for tests that read real quiz files.
// It is removed with everything in it when the test ends.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class QuizDirectory {
 public:
  QuizDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-quiz-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~QuizDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  QuizDirectory(const QuizDirectory&) = delete;
  QuizDirectory& operator=(const QuizDirectory&) = delete;

  // A file with exactly these bytes.
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + "/" + name, std::ios::binary) << bytes;
  }

  // A quiz file as the program writes one: every line ends with CR LF.
  void WriteQuiz(const std::string& name, const std::string& description,
                 const std::vector<std::pair<std::string, std::string>>& pairs) const {
    WriteQuiz(name, description, static_cast<int>(pairs.size()), pairs);
  }
  void WriteQuiz(const std::string& name, const std::string& description, int count,
                 const std::vector<std::pair<std::string, std::string>>& pairs) const {
    std::string bytes = description + "\r\n" + std::to_string(count) + "\r\n";
    for (const auto& [q, a] : pairs) bytes += q + "\r\n" + a + "\r\n";
    WriteFile(name, bytes);
  }

  std::string path;
};

}  // namespace testing_support
