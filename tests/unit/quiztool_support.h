// Running the companion in-process on files of the test's sandbox.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/file_sandbox.h"

namespace testing_support {

struct CompanionRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// veltrix-quiz ARGS..., with standard output and error captured.
CompanionRun RunQuizTool(const std::vector<std::string>& args);

// A directory of the sandbox for word lists and quizzes, and a path in it.
std::string WorkPath(const std::string& name);

// The bytes of a quiz file as the program writes it.
std::string QuizBytes(const std::string& description,
                      const std::vector<std::pair<std::string, std::string>>& pairs);

// The names in a host directory, hidden ones included (to see that nothing
// was left behind).
std::vector<std::string> DirectoryNames(const std::string& directory);

}  // namespace testing_support
