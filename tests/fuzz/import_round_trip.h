// The companion's importers: a fuzzed word list is imported; nothing
// crashes, a failed import writes nothing, and a quiz that imported cleanly
// exports and imports back to the same bytes. Each import harness is this
// with its format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "quiztool/commands.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// Runs the companion in-process as its command line would; its writes
// stay in the sandbox (they all go to the harness's own files).
inline int Companion(std::vector<std::string> args, std::string& errors) {
  std::vector<const char*> argv{"veltrix-quiz"};
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  GuardWrites(true);
  const int rc = quiztool::RunCompanion(static_cast<int>(argv.size()), argv.data(), out, err);
  const int refused = RefusedWrites();
  const std::string where = LastRefusedPath();
  GuardWrites(false);
  if (refused) Fail("%s wrote outside its files: %s", args[0].c_str(), where.c_str());
  errors = err.str();
  return rc;
}

// `options` go to the first import only (an encoding, say): the list
// exported is UTF-8 as always, and must import to the same quiz.
inline void ImportRoundTrip(const std::string& format, const std::uint8_t* data, std::size_t size,
                            const std::vector<std::string>& options = {}) {
  const std::string base = SandboxRoot() + "/io";
  MakeHostDirectory(base);
  ClearDirectory(base);
  for (const char* d : {"/first", "/words", "/again"}) MakeHostDirectory(base + d);
  const std::string list = base + "/list." + format;
  // The same base name for both quizzes: a word list without a
  // description gives the quiz its file's base name.
  const std::string first = base + "/first/QUIZ.VLX";
  const std::string words = base + "/words/list." + format;
  const std::string again = base + "/again/QUIZ.VLX";
  const std::string input(reinterpret_cast<const char*>(data), size);
  WriteHostFile(list, input);

  std::string errors;
  std::vector<std::string> args{"import", list, "-o", first, "--format", format};
  args.insert(args.end(), options.begin(), options.end());
  const int imported = Companion(args, errors);
  if (imported != 0) {
    if (HostExists(first))
      Fail("a failed %s import (exit %d) wrote %s; input %s", format.c_str(), imported, first.c_str(),
           Quoted(input).c_str());
    return;
  }
  const std::string quiz = ReadHostFile(first);

  const int exported = Companion({"export", first, "-o", words, "--format", format}, errors);
  if (exported != 0) return;  // a quiz this format cannot hold is refused, and said so
  const std::string list2 = ReadHostFile(words);

  const int reimported = Companion({"import", words, "-o", again, "--format", format}, errors);
  if (reimported != 0)
    Fail("the %s list exported from an imported quiz does not import (exit %d: %s); list %s; input %s",
         format.c_str(), reimported, errors.c_str(), Quoted(list2).c_str(), Quoted(input).c_str());
  const std::string quiz2 = ReadHostFile(again);
  if (quiz2 != quiz)
    Fail("%s import, export, import gives %s, the first import %s; input %s", format.c_str(),
         Quoted(quiz2).c_str(), Quoted(quiz).c_str(), Quoted(input).c_str());
}

}  // namespace fuzz
