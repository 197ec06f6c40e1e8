/*
 * Runs the companion inside the test process and gives tests the paths, quiz bytes and directory
 * listings they compare with. File names made by WorkPath go back in as arguments of RunQuizTool,
 * whose exit code and two captured streams come out as one CompanionRun.
 */
#include "tests/unit/quiztool_support.h"

#include <dirent.h>

#include <algorithm>
#include <sstream>

#include "quiztool/commands.h"

namespace testing_support {

CompanionRun RunQuizTool(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"veltrix-quiz"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  CompanionRun run;
  run.exitCode = quiztool::RunCompanion(static_cast<int>(argv.size()), argv.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string WorkPath(const std::string& name) {
  const std::string directory = SandboxRoot() + "/work";
  // Created on first use, so callers need no setup call before they ask for a path.
  if (!HostExists(directory)) MakeHostDirectory(directory);
  return directory + "/" + name;
}

std::string QuizBytes(const std::string& description,
                      const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string bytes = description + "\r\n" + std::to_string(pairs.size()) + "\r\n";
  for (const auto& [q, a] : pairs) bytes += q + "\r\n" + a + "\r\n";
  return bytes;
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* d = readdir(dir)) {
      const std::string name = d->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, so sorting lets a test compare with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
