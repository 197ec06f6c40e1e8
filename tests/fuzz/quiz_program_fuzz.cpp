// The whole quiz program on the headless machine: a fuzzed quiz file (and
// options and progress files) in a private drive C, played with a fuzzed
// key script through whatever screens the keys reach (load, play, view,
// add, delete, create, options), and then left the way a person in a hurry
// leaves it: Esc, Up and Enter, again and again, until it has ended. Besides
// the sanitizers, afterwards:
// - every quiz file the program changed reads by the rules with a count
//   from 0 to 32,767 (a screen stopped in the middle of adding, when the
//   keys ran out, may have appended pairs without rewriting the count yet:
//   then an old count may stand, but no new count outside that range);
// - once the program has ended, no half-written sibling of a file is left
//   behind;
// - nothing was written outside drive C (a typed host path such as "/tmp"
//   as the quiz directory is refused by the sandbox guard, as a read-only
//   host would refuse it).
//
// Input: sections divided by the line "--8<--":
//   KEYS --8<-- QUIZ [--8<-- OPTIONS [--8<-- PROGRESS]]
// KEYS are key codes as the keyboard gives them (an extended key as 0 and
// its scan code), each typed when the program waits for a key. QUIZ is
// C:\VELTRIX\FUZZ.VLX. OPTIONS (C:\VELTRIX.OPT, hidden) and PROGRESS
// (C:\VELTRIX\VELTRIX.INI) default to a quiz directory of C:\VELTRIX and
// the quiz FUZZ loaded.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/headless.h"
#include "quiz/screens.h"
#include "storage/quizfile.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/reading_model.h"
#include "tests/unit/program_state.h"

namespace {

constexpr std::string_view kMarker = "\n--8<--\n";
constexpr std::string_view kOptions = "C:\\VELTRIX\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n";
constexpr std::string_view kProgress = "FUZZ\r\n0\r\n0\r\n1\r\n";
// Esc leaves a screen (a second one a question it asked on the way), Up
// then Enter picks the last item of a menu (Exit in the main menu); Enter
// also ends a line being typed.
constexpr std::string_view kLeave{"\x1b\x1b\x00\x48\r", 5};
constexpr int kLeaveRounds = 40;
constexpr std::string_view kOther = "Other quiz\r\n2\r\nOne\r\n1\r\nTwo\r\n2\r\n";

std::string root;
std::string input;

std::vector<std::string> Sections(std::string_view data) {
  std::vector<std::string> out;
  for (;;) {
    std::size_t at = data.find(kMarker);
    out.emplace_back(data.substr(0, at));
    if (at == std::string_view::npos) return out;
    data.remove_prefix(at + kMarker.size());
  }
}

bool IsQuizFile(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".VLX";
}

// Every file under `directory`, by its path below the drive's root.
void Collect(const std::string& directory, const std::string& below, std::map<std::string, std::string>& files) {
  for (const std::string& name : fuzz::ListHostDirectory(directory)) {
    const std::string path = directory + "/" + name;
    const std::string shown = below.empty() ? name : below + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      Collect(path, shown, files);
    else
      files[shown] = fuzz::ReadHostFile(path);
  }
}

// A sibling the file layer writes before it replaces a file:
// ".~NAME.<pid>.<n>.tmp", with this process's id. A quiz the user named
// ".~X" is none.
bool IsSibling(const std::string& name) {
  const std::string pid = "." + std::to_string(getpid()) + ".";
  const std::size_t at = name.rfind(pid);
  if (name.rfind(".~", 0) != 0 || at == std::string::npos || name.size() < 4 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return false;
  const std::string counter = name.substr(at + pid.size(), name.size() - 4 - at - pid.size());
  return !counter.empty() && counter.find_first_not_of("0123456789") == std::string::npos;
}

std::int16_t CountOf(const std::string& bytes) {
  fuzz::Model model{bytes};
  model.Line(40);
  return static_cast<std::int16_t>(model.Number());
}

void CheckFiles(const std::map<std::string, std::string>& before, bool ended) {
  std::map<std::string, std::string> after;
  Collect(root, "", after);
  for (const auto& [path, bytes] : after) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (ended && IsSibling(name))
      fuzz::Fail("a half-written sibling %s is left behind; input %s", path.c_str(), fuzz::Quoted(input).c_str());
    auto old = before.find(path);
    if (!IsQuizFile(name) || (old != before.end() && old->second == bytes)) continue;
    const std::int16_t count = CountOf(bytes);
    if (count < 0 && (ended || old == before.end() || count != CountOf(old->second)))
      fuzz::Fail("the program wrote %s with the count %d; input %s; file %s", path.c_str(), count,
                 fuzz::Quoted(input).c_str(), fuzz::Quoted(bytes).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input.assign(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts = Sections(input);
  const std::string& keys = parts[0];

  root = fuzz::UseDrive('C');
  fuzz::MakeHostDirectory(root + "/VELTRIX");
  fuzz::WriteHostFile(root + "/.VELTRIX.OPT", parts.size() > 2 ? parts[2] : std::string(kOptions));
  fuzz::WriteHostFile(root + "/VELTRIX/VELTRIX.INI", parts.size() > 3 ? parts[3] : std::string(kProgress));
  fuzz::WriteHostFile(root + "/VELTRIX/FUZZ.VLX", parts.size() > 1 ? parts[1] : std::string(kOther));
  fuzz::WriteHostFile(root + "/VELTRIX/OTHER.VLX", kOther);
  std::map<std::string, std::string> before;
  Collect(root, "", before);

  testing_support::ResetProgramState();
  dos::ResetFileLayer();
  platform::Headless machine;
  machine.Install();
  for (char k : keys) machine.Type(std::string(1, k));
  for (int i = 0; i < kLeaveRounds; ++i)
    for (char k : kLeave) machine.Type(std::string(1, k));

  fuzz::GuardWrites(true);
  bool ended = false;
  try {
    RunQuizProgram();
    ended = true;
  } catch (const platform::KeysExhausted&) {
    // Still not out: what was written so far is checked all the same.
  }
  fuzz::GuardWrites(false);
  dos::Close(QuizFileCursor.quizFile);
  platform::InstallBackends(platform::Backends{});

  CheckFiles(before, ended);
  for (const std::string& name : fuzz::ListHostDirectory(fuzz::SandboxRoot()))
    if (name != "C" && name.rfind("xdg-", 0) != 0)
      fuzz::Fail("%s was written beside drive C; input %s", name.c_str(), fuzz::Quoted(input).c_str());
  return 0;
}
