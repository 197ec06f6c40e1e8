/*
 * Gives each fuzz process a throwaway directory and refuses guarded calls that would write outside
 * it. SandboxRoot makes the directory once, UseDrive puts the drives below it, and the plain file
 * helpers fill, empty and read them. The linker routes the program's file calls to the __wrap_
 * functions at the end, which ask Allowed or AllowedAt and then call the __real_ function or
 * return -1 with EACCES. A harness switches the guard on, runs the program, and reads the refusals
 * before calling GuardWrites again, since that call clears them.
 */
#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/dos_files.h"

namespace fuzz {
namespace {

// Empty until SandboxRoot has made the directory, so it also tells whether that work is done.
std::string root;
bool guarding = false;
int refused = 0;
std::string lastRefused;

// Callback for nftw: a nonzero result ends the walk, so the first entry that cannot be removed
// leaves the rest in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveSandbox() {
  guarding = false;
  // FTW_DEPTH hands over a directory after its contents, when remove can take it. FTW_PHYS reports
  // a symbolic link itself, so nothing is deleted through a link.
  if (!root.empty()) nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

// A run that crashed ends at once, without its exit handlers: its sandbox,
// named after its process, goes when the next run starts.
void RemoveStaleSandboxes(const std::string& base) {
  for (const std::string& name : ListHostDirectory(base)) {
    if (name.rfind("veltrix-fuzz-", 0) != 0) continue;
    // The prefix is 13 characters long and strtol stops at the next dash:
    // "veltrix-fuzz-4211-a1B2c3" gives 4211. A name without digits there gives 0, which the test
    // below rejects, as kill would take 0 for the caller's process group.
    const long pid = std::strtol(name.c_str() + 13, nullptr, 10);
    // Signal 0 delivers nothing and only asks whether the process exists. Any error but ESRCH,
    // such as EPERM for another user's live process, keeps the directory.
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      const std::string path = base + "/" + name;
      nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
  }
}

const std::string& SandboxRoot() {
  if (!root.empty()) return root;
  struct stat st;
  std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
                         ? "/dev/shm"
                         : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  RemoveStaleSandboxes(base);
  std::string pattern = base + "/veltrix-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) Fail("cannot make a sandbox under %s: %s", base.c_str(), std::strerror(errno));
  root = buffer.data();
  std::atexit(RemoveSandbox);
  // Nothing the program does may reach the user's own data or history.
  setenv("XDG_DATA_HOME", (root + "/xdg-data").c_str(), 1);
  setenv("XDG_STATE_HOME", (root + "/xdg-state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  return root;
}

void ClearDirectory(const std::string& path) {
  // The names are collected before anything is removed, so the deletions cannot disturb the
  // directory read. A missing directory gives no names and nothing happens.
  for (const std::string& name : ListHostDirectory(path)) {
    std::string entry = path + "/" + name;
    nftw(entry.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
}

// The result is ignored: a directory left by the previous input is simply kept, which UseDrive
// relies on.
void MakeHostDirectory(const std::string& path) { mkdir(path.c_str(), 0777); }

void WriteHostFile(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot write %s: %s", path.c_str(), std::strerror(errno));
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the rest is offered again. Empty input skips the
  // loop and leaves an empty file.
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot write %s: %s", path.c_str(), std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

std::string ReadHostFile(const std::string& path) {
  std::string out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened reads the same as an empty one; HostExists tells them apart.
  if (fd < 0) return out;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return out;
}

bool HostExists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListHostDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) return names;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting keeps runs repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string UseDrive(char letter) {
  std::string drive = SandboxRoot() + "/" + letter;
  MakeHostDirectory(drive);
  ClearDirectory(drive);
  std::string variable = std::string("VELTRIX_DRIVE_") + letter;
  // The variable must be set before the reset below, after which the file layer reads the drives
  // again.
  setenv(variable.c_str(), drive.c_str(), 1);
  dos::ResetFileLayer();
  return drive;
}

void GuardWrites(bool on) {
  // Allowed compares against root, and with an empty root Inside would accept every absolute path,
  // so the sandbox has to exist first.
  SandboxRoot();
  guarding = on;
  refused = 0;
  lastRefused.clear();
}

int RefusedWrites() { return refused; }
const std::string& LastRefusedPath() { return lastRefused; }

// Works on the text alone: "/a/./b//../c" collects a and b, drops b at "..", adds c and gives
// "/a/c". A ".." with nothing left to drop stays at "/".
std::string LexicalPath(std::string_view path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    char cwd[4096];
    full = getcwd(cwd, sizeof cwd) ? cwd : "/";
    full += "/";
  }
  full.append(path);
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool Inside(const std::string& path, const std::string& base) {
  std::string p = LexicalPath(path);
  // The slash test keeps a sibling with the same beginning out: "/s/C2" is not inside "/s/C". Only
  // path is normalised, so base must already be absolute, without a trailing slash.
  return p == base || (p.size() > base.size() && p.compare(0, base.size(), base) == 0 &&
                       p[base.size()] == '/');
}

void Fail(const char* format, ...) {
  guarding = false;  // libFuzzer writes the input down next
  std::fputs("\n*** property failed: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  // abort skips the exit handlers, so this sandbox stays until a later run's RemoveStaleSandboxes.
  std::abort();
}

std::string Quoted(std::string_view bytes) {
  constexpr std::size_t kShown = 400;
  std::string out = "\"";
  // Unsigned, so that a byte of 128 or more prints as two hex digits (\xe9) and not as a
  // sign-extended int.
  for (unsigned char c : bytes.substr(0, kShown)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  out += "\"";
  if (bytes.size() > kShown) out += " (the first " + std::to_string(kShown) + " of " + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// ------------------------------------------------------------ the guard --
// Bound by the linker (--wrap) in every harness: the program's own calls of
// these functions come here first.
namespace {
// A NUL-terminated path as given; a write through it is allowed when the
// guard is off or when it stays inside the sandbox.
bool Allowed(const char* path) {
  if (!guarding) return true;
  // An empty path names nothing: the call fails on its own (ENOENT).
  if (path && (path[0] == '\0' || Inside(path, root))) return true;
  ++refused;
  lastRefused = path ? path : "(null)";
  // Set last, so that the string assignment above cannot change the errno the caller will see.
  errno = EACCES;
  return false;
}
bool Writes(int flags) {
  // O_RDONLY is 0 and cannot be tested as a bit, so the flags that write, create or truncate are
  // looked for instead.
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}
// A path relative to a directory descriptor: only AT_FDCWD and absolute
// paths can be judged; anything else is refused while guarding.
bool AllowedAt(int dirfd, const char* path) {
  if (!guarding) return true;
  // The system ignores the descriptor when the path is absolute, so Allowed can judge that path by
  // itself.
  if (dirfd == AT_FDCWD || (path && path[0] == '/')) return Allowed(path);
  ++refused;
  lastRefused = path ? path : "(null)";
  errno = EACCES;
  return false;
}
}  // namespace

}  // namespace fuzz

extern "C" {
// With --wrap, the linker binds each __real_ name to the library's own function; a newly wrapped
// call needs its declaration here, its __wrap_ function and its linker option.
int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
int __real_openat(int dirfd, const char* path, int flags, ...);
int __real_creat(const char* path, mode_t mode);
int __real_mkdir(const char* path, mode_t mode);
int __real_rmdir(const char* path);
int __real_unlink(const char* path);
int __real_unlinkat(int dirfd, const char* path, int flags);
int __real_rename(const char* from, const char* to);
int __real_renameat(int fromfd, const char* from, int tofd, const char* to);
int __real_chmod(const char* path, mode_t mode);
int __real_remove(const char* path);
int __real_truncate(const char* path, off_t length);
int __real_link(const char* from, const char* to);
int __real_symlink(const char* target, const char* path);

namespace {
mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}
}  // namespace

int __wrap_open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  // Opens that only read skip the guard, so the program may still read anywhere on the host.
  if (fuzz::Writes(flags) && !fuzz::Allowed(path)) return -1;
  return __real_open(path, flags, mode);
}
int __wrap_open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (fuzz::Writes(flags) && !fuzz::Allowed(path)) return -1;
  return __real_open64(path, flags, mode);
}
int __wrap_openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (fuzz::Writes(flags) && !fuzz::AllowedAt(dirfd, path)) return -1;
  return __real_openat(dirfd, path, flags, mode);
}
int __wrap_creat(const char* path, mode_t mode) {
  return fuzz::Allowed(path) ? __real_creat(path, mode) : -1;
}
int __wrap_mkdir(const char* path, mode_t mode) {
  return fuzz::Allowed(path) ? __real_mkdir(path, mode) : -1;
}
int __wrap_rmdir(const char* path) { return fuzz::Allowed(path) ? __real_rmdir(path) : -1; }
int __wrap_unlink(const char* path) { return fuzz::Allowed(path) ? __real_unlink(path) : -1; }
int __wrap_unlinkat(int dirfd, const char* path, int flags) {
  return fuzz::AllowedAt(dirfd, path) ? __real_unlinkat(dirfd, path, flags) : -1;
}
int __wrap_rename(const char* from, const char* to) {
  // A rename changes both directories, so both ends must be allowed. A refused source ends the
  // test, and the call counts once.
  return fuzz::Allowed(from) && fuzz::Allowed(to) ? __real_rename(from, to) : -1;
}
int __wrap_renameat(int fromfd, const char* from, int tofd, const char* to) {
  return fuzz::AllowedAt(fromfd, from) && fuzz::AllowedAt(tofd, to)
             ? __real_renameat(fromfd, from, tofd, to)
             : -1;
}
int __wrap_chmod(const char* path, mode_t mode) {
  return fuzz::Allowed(path) ? __real_chmod(path, mode) : -1;
}
int __wrap_remove(const char* path) { return fuzz::Allowed(path) ? __real_remove(path) : -1; }
int __wrap_truncate(const char* path, off_t length) {
  return fuzz::Allowed(path) ? __real_truncate(path, length) : -1;
}
int __wrap_link(const char* from, const char* to) {
  return fuzz::Allowed(to) ? __real_link(from, to) : -1;
}
// Only the place of the new link is judged; the target is stored as text and need not exist.
int __wrap_symlink(const char* target, const char* path) {
  return fuzz::Allowed(path) ? __real_symlink(target, path) : -1;
}
}  // extern "C"
