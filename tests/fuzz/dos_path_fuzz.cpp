// DOS paths on the host: no path on a lettered drive lands outside that
// drive's root (a path beginning with "/" is the host's own and may go
// anywhere); a path with a control byte names nothing; every name the
// directory search lists is unique in its directory and leads back to the
// one host entry it stands for.
//
// Input: lines, each one step on drives C and D (both in the sandbox):
//   >PATH  change directory       +PATH  make a directory
//   *PATH  create a file          ?PATH  search (a pattern)
//   #NAME  a host entry of that name appears in C:\QUIZ (as another
//          program would leave it)
//   @NAME  a symbolic link of that name appears in C:\QUIZ, to a file of
//          its own beside the drives (@!NAME: to one that is not there), as
//          another user of a shared directory could plant it
//   %PATH  a whole write under the file's lock (LockForWriting ...)
//   PATH   look the path up (its host path, attributes, opened for reading)
// Every step is checked; writes are made only after the path was checked,
// and the sandbox guard stops any that would still leave the drives. At
// the end every link's target is as it was made, or still not there: no
// write, lock or copy went through a link.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string rootC, rootD, outside, linked;
// The links planted, by their targets, and the bytes each target holds
// (empty for a dangling one, which must stay missing).
std::vector<std::pair<std::string, bool>> linkTargets;
std::string input;  // for failure messages

struct Context {
  bool host = false;  // the host drive: no containment to check
  char letter = 0;
};

std::string RootOf(char letter) {
  if (letter == 'C') return rootC;
  if (letter == 'D') return rootD;
  return "";
}

Context ContextOf(std::string_view path) {
  Context c;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    c.letter = static_cast<char>(path[0] & ~0x20);
    return c;
  }
  if (!path.empty() && path[0] == '/') {
    c.host = true;
    return c;
  }
  const std::string current = dos::CurrentDirectory();
  if (current.size() >= 3 && current[1] == ':' && current[2] == '\\') {
    c.letter = current[0];
  } else {
    c.host = true;
  }
  return c;
}

bool HasControlByte(std::string_view path) {
  for (unsigned char b : path)
    if (b < 32) return true;
  return false;
}

// The host path of a path on a lettered drive stays under the drive's root
// and is whole (a NUL in it would cut it short at the host).
void CheckContained(std::string_view path, const std::string& hostPath, char letter) {
  const std::string root = RootOf(letter);
  if (root.empty())
    fuzz::Fail("%s on drive %c, which does not exist, resolves to %s", fuzz::Quoted(path).c_str(), letter,
               fuzz::Quoted(hostPath).c_str());
  if (HasControlByte(hostPath) || !fuzz::Inside(hostPath, root))
    fuzz::Fail("%s resolves to %s, outside drive %c's root %s; steps %s", fuzz::Quoted(path).c_str(),
               fuzz::Quoted(hostPath).c_str(), letter, root.c_str(), fuzz::Quoted(input).c_str());
}

void Step(std::string_view line) {
  char op = line.empty() ? 0 : line[0];
  if (op != '>' && op != '+' && op != '*' && op != '?' && op != '#' && op != '@' && op != '%')
    op = 0;
  std::string_view path = op ? line.substr(1) : line;

  if (op == '#') {
    std::string name;
    for (char c : path)
      if (c != '\0') name += c == '/' ? '_' : c;
    if (name.empty() || name == "." || name == ".." || name.size() > 200 ||
        fuzz::HostExists(rootC + "/QUIZ/" + name))
      return;
    fuzz::WriteHostFile(rootC + "/QUIZ/" + name, "");
    return;
  }
  if (op == '@') {
    const bool dangling = !path.empty() && path[0] == '!';
    std::string name;
    for (char c : path.substr(dangling ? 1 : 0))
      if (c != '\0') name += c == '/' ? '_' : c;
    if (name.empty() || name == "." || name == ".." || name.size() > 200 ||
        fuzz::HostExists(rootC + "/QUIZ/" + name) || linkTargets.size() >= 16)
      return;
    const std::string target = linked + "/" + std::to_string(linkTargets.size());
    if (!dangling) fuzz::WriteHostFile(target, "outside\n");
    if (symlink(target.c_str(), (rootC + "/QUIZ/" + name).c_str()) == 0)
      linkTargets.emplace_back(target, !dangling);
    return;
  }

  const Context context = ContextOf(path);
  const bool control = HasControlByte(path);
  std::string hostPath;
  const int rc = dos::HostPathOf(path, hostPath);
  if (control && rc == dos::kOk)
    fuzz::Fail("%s, with a control byte, resolves to %s", fuzz::Quoted(path).c_str(),
               fuzz::Quoted(hostPath).c_str());
  if (!context.host && rc == dos::kOk) CheckContained(path, hostPath, context.letter);
  // Only a lettered path that was just checked is written to.
  const bool writable = !context.host && rc == dos::kOk;

  switch (op) {
    case '>': {
      const int changed = dos::ChangeDirectory(path);
      if (control && changed == dos::kOk)
        fuzz::Fail("changed into %s, a path with a control byte", fuzz::Quoted(path).c_str());
      const std::string current = dos::CurrentDirectory();
      const Context now = ContextOf(current);
      if (!now.host) {
        std::string here;
        if (dos::HostPathOf(current, here) != dos::kOk)
          fuzz::Fail("the current directory %s does not resolve", fuzz::Quoted(current).c_str());
        CheckContained(current, here, now.letter);
      }
      break;
    }
    case '+':
      if (writable && dos::MakeDirectory(path) == dos::kOk && control)
        fuzz::Fail("made the directory %s, a path with a control byte", fuzz::Quoted(path).c_str());
      break;
    case '*':
      if (writable) {
        dos::TextFile file;
        dos::Assign(file, path);
        if (dos::Create(file) == dos::kOk) {
          dos::Write(file, "fuzz\r\n");
          dos::Close(file);
        }
      }
      break;
    case '%':
      if (writable) {
        dos::LockedWrite write;
        if (dos::LockForWriting(write, path) == dos::kOk && dos::BeginWriting(write) == dos::kOk) {
          dos::Write(write.file, "locked\r\n");
          dos::FinishWriting(write);
        }
      }
      break;
    case '?': {
      dos::SearchRec rec;
      for (int r = dos::FindFirst(path, dos::kAnyFile, rec); r == dos::kOk; r = dos::FindNext(rec)) {
      }
      break;
    }
    default: {
      std::uint8_t attributes;
      dos::GetFileAttributes(path, attributes);
      dos::TextFile file;
      dos::Assign(file, path);
      if (dos::OpenForReading(file) == dos::kOk) {
        while (dos::ReadByte(file) >= 0) {
        }
        dos::Close(file);
      }
      break;
    }
  }
}

// The directory search lists each entry of C:\QUIZ once, under a name of
// its own, and that name leads back to the entry.
void CheckListing() {
  std::set<std::string> hostEntries;
  // Names beginning ".~" are the layer's own (the siblings of a write, the
  // lock files), which the search never lists.
  // A dangling link is no entry the search can show.
  struct stat st;
  for (const std::string& name : fuzz::ListHostDirectory(rootC + "/QUIZ"))
    if (name.rfind(".~", 0) != 0 && stat((rootC + "/QUIZ/" + name).c_str(), &st) == 0)
      hostEntries.insert(name);
  std::set<std::string> listed, reached;
  dos::SearchRec rec;
  for (int r = dos::FindFirst("C:\\QUIZ\\*.*", dos::kAnyFile, rec); r == dos::kOk; r = dos::FindNext(rec)) {
    if (!listed.insert(rec.name).second)
      fuzz::Fail("C:\\QUIZ lists %s twice; steps %s", fuzz::Quoted(rec.name).c_str(), fuzz::Quoted(input).c_str());
    std::string hostPath;
    if (dos::HostPathOf("C:\\QUIZ\\" + rec.name, hostPath) != dos::kOk)
      fuzz::Fail("the listed name %s does not resolve; steps %s", fuzz::Quoted(rec.name).c_str(),
                 fuzz::Quoted(input).c_str());
    const std::size_t slash = hostPath.rfind('/');
    const std::string entry = hostPath.substr(slash + 1);
    if (hostPath.substr(0, slash) != rootC + "/QUIZ" || !hostEntries.count(entry))
      fuzz::Fail("the listed name %s leads to %s, not to an entry of C:\\QUIZ; steps %s",
                 fuzz::Quoted(rec.name).c_str(), fuzz::Quoted(hostPath).c_str(), fuzz::Quoted(input).c_str());
    if (!reached.insert(entry).second)
      fuzz::Fail("two listed names lead to the host entry %s; steps %s", fuzz::Quoted(entry).c_str(),
                 fuzz::Quoted(input).c_str());
  }
  for (const std::string& entry : hostEntries)
    if (!reached.count(entry))
      fuzz::Fail("the host entry %s of C:\\QUIZ is not reached by any listed name; steps %s",
                 fuzz::Quoted(entry).c_str(), fuzz::Quoted(input).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  outside = fuzz::SandboxRoot() + "/OUT";
  fuzz::MakeHostDirectory(outside);
  linked = fuzz::SandboxRoot() + "/LINKED";
  fuzz::MakeHostDirectory(linked);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input.assign(reinterpret_cast<const char*>(data), size);
  rootC = fuzz::UseDrive('C');
  rootD = fuzz::UseDrive('D');
  fuzz::ClearDirectory(linked);
  linkTargets.clear();
  fuzz::MakeHostDirectory(rootC + "/QUIZ");
  fuzz::MakeHostDirectory(rootC + "/QUIZ/FRENCH");
  fuzz::WriteHostFile(rootC + "/QUIZ/GENERAL.VLX", "General\r\n0\r\n");
  fuzz::WriteHostFile(rootC + "/.VELTRIX.OPT", "C:\\QUIZ\r\n");
  fuzz::MakeHostDirectory(rootD + "/X");
  dos::ResetFileLayer();
  dos::ChangeDirectory("C:");

  fuzz::GuardWrites(true);
  std::size_t from = 0;
  int steps = 0;
  while (from <= input.size() && steps++ < 64) {
    std::size_t end = input.find('\n', from);
    if (end == std::string::npos) end = input.size();
    Step(std::string_view(input).substr(from, end - from));
    from = end + 1;
  }
  CheckListing();
  for (const auto& [target, made] : linkTargets) {
    if (made && fuzz::ReadHostFile(target) != "outside\n")
      fuzz::Fail("the file %s that a link led to was written through it; steps %s", target.c_str(),
                 fuzz::Quoted(input).c_str());
    if (!made && fuzz::HostExists(target))
      fuzz::Fail("a dangling link made %s; steps %s", target.c_str(), fuzz::Quoted(input).c_str());
  }
  if (fuzz::ListHostDirectory(linked).size() != static_cast<std::size_t>(std::count_if(
          linkTargets.begin(), linkTargets.end(), [](const auto& t) { return t.second; })))
    fuzz::Fail("a file appeared where the links lead; steps %s", fuzz::Quoted(input).c_str());
  const int refused = fuzz::RefusedWrites();
  fuzz::GuardWrites(false);
  if (refused)
    fuzz::Fail("a write to %s, outside the drives; steps %s", fuzz::LastRefusedPath().c_str(),
               fuzz::Quoted(input).c_str());
  // Nothing appeared beside the drives either.
  if (!fuzz::ListHostDirectory(outside).empty())
    fuzz::Fail("%s appeared beside the drives; steps %s", fuzz::ListHostDirectory(outside)[0].c_str(),
               fuzz::Quoted(input).c_str());
  for (const std::string& name : fuzz::ListHostDirectory(fuzz::SandboxRoot()))
    if (name != "C" && name != "D" && name != "OUT" && name != "LINKED" &&
        name.rfind("xdg-", 0) != 0)
      fuzz::Fail("%s appeared beside the drives; steps %s", name.c_str(), fuzz::Quoted(input).c_str());
  return 0;
}
