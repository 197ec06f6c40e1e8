// What the fuzz harnesses share: a private sandbox directory for the drives,
// a guard that keeps every write of the program inside it, and the way a
// broken property is reported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A fresh directory of this process (on a memory file system where there is
// one), made at the first call and removed at exit. HOME and the XDG
// directories point into it, so nothing reaches the user's own files.
const std::string& SandboxRoot();

// Empties a host directory, keeping the directory itself.
void ClearDirectory(const std::string& path);
void MakeHostDirectory(const std::string& path);
void WriteHostFile(const std::string& path, std::string_view bytes);
std::string ReadHostFile(const std::string& path);
bool HostExists(const std::string& path);
// The names in a host directory, "." and ".." left out, sorted.
std::vector<std::string> ListHostDirectory(const std::string& path);

// Points drive `letter` at SandboxRoot()/<letter> (made empty) and makes the
// file layer read the drives again. Gives the drive's root.
std::string UseDrive(char letter);

// While the guard is on, a write anywhere but under SandboxRoot() (an open
// for writing, mkdir, rename, unlink, chmod, ...) is refused with EACCES, as
// a read-only host would refuse it, and counted. A harness can thus let the
// program follow any typed host path without ever touching the machine.
void GuardWrites(bool on);
int RefusedWrites();                 // since the guard was last switched on
const std::string& LastRefusedPath();

// The host path with "." and ".." resolved and repeated slashes gone, made
// absolute against the working directory; nothing is looked up.
std::string LexicalPath(std::string_view path);
// True when `path` (after LexicalPath) is `root` or lies below it.
bool Inside(const std::string& path, const std::string& root);

// A property does not hold: the message goes to stderr and the run stops,
// so that libFuzzer keeps the input as a finding.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bytes shown as a C string literal, for failure messages (a long text
// shows its beginning).
std::string Quoted(std::string_view bytes);

}  // namespace fuzz
