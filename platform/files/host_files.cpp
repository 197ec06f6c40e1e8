#include "platform/files/host_files.h"

#include "platform/files/dos_files.h"
#include "platform/files/file_calls.h"

#include <fcntl.h>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

namespace hostfiles {
namespace {

// Opened for reading as well, to look at the last byte; a file the user
// made write-only is still appended to.
int OpenForAppend(const std::string& path) {
  for (int access : {O_RDWR, O_WRONLY}) {
    int fd;
    // Non-blocking: a FIFO put in the file's place must not stall play;
    // and a link put there is not followed, as by every other write.
    do fd = filecalls::Open(path.c_str(),
                             access | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EACCES) return fd;
  }
  return -1;
}

// Makes every missing directory on the way to `directory`, each 0700.
bool MakeDirectories(const std::string& directory) {
  std::size_t at = 1;
  while (at <= directory.size()) {
    std::size_t slash = directory.find('/', at);
    if (slash == std::string::npos) slash = directory.size();
    std::string part = directory.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    at = slash + 1;
  }
  struct stat st;
  return stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the file is not empty and its last byte is not a line feed.
bool EndsTorn(int fd, const struct stat& st) {
  if (st.st_size == 0) return false;
  char last = '\n';
  return filecalls::ReadAt(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}


// The file opened for appending, its missing directories made; a regular
// file only. The descriptor, or -1 with the errno in `error`.
int OpenRecordFile(const std::string& path, struct stat& st, int& error) {
  dos::IgnoreFileSizeLimitSignal();  // past the limit, the write fails and the caller carries on
  int fd = OpenForAppend(path);
  if (fd < 0 && errno == ENOENT) {
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && MakeDirectories(path.substr(0, slash)))
      fd = OpenForAppend(path);
  }
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (filecalls::Status(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // only ever a regular file
    close(fd);
    error = EINVAL;
    return -1;
  }
  return fd;
}

// One write of the whole record: the line feed in front, when needed, goes
// in the same write, so a record never lands in two pieces.
int WriteRecord(int fd, bool torn, std::string_view record) {
  char stack[8192];
  std::vector<char> heap;
  const std::size_t size = record.size() + (torn ? 1 : 0);
  char* bytes = stack;
  if (size > sizeof stack) {
    heap.resize(size);
    bytes = heap.data();
  }
  std::size_t at = 0;
  if (torn) bytes[at++] = '\n';
  record.copy(bytes + at, record.size());

  ssize_t written;
  do written = filecalls::Write(fd, bytes, size);
  while (written < 0 && errno == EINTR);
  if (written < 0) return errno;
  if (static_cast<std::size_t>(written) != size) return ENOSPC;  // torn: the reader skips it
  return 0;
}

}  // namespace

int AppendRecord(const std::string& path, std::string_view record) {
  struct stat st;
  int error = 0;
  const int fd = OpenRecordFile(path, st, error);
  if (fd < 0) return error;
  error = WriteRecord(fd, EndsTorn(fd, st), record);
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

void RecordAppender::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  path_.clear();
  expectedSize_ = -1;
}

namespace {

// The names and the size of an open file, asking for no time stamp: where
// time stamps are kept fine-grained only once someone has looked at them
// (Linux's multigrain time stamps), an fstat before every write would make
// every write update the file's times on the disk, which more than doubles
// its cost.
bool LinksAndSize(int fd, struct stat& st) {
#ifdef STATX_NLINK
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_NLINK | STATX_SIZE, &sx) == 0 &&
      (sx.stx_mask & (STATX_NLINK | STATX_SIZE)) == (STATX_NLINK | STATX_SIZE)) {
    st.st_nlink = sx.stx_nlink;
    st.st_size = static_cast<off_t>(sx.stx_size);
    return true;
  }
#endif
  return fstat(fd, &st) == 0;
}

}  // namespace

int RecordAppender::Append(const std::string& path, std::string_view record) {
  struct stat st;
  if (fd_ >= 0 && path != path_) Close();
  // A look at the file costs a system call, as much again as the write: it
  // is taken before a record that comes a second or more after the last
  // look, so every try of a person playing is checked and a burst of
  // records within a second shares one look.
  const auto now = std::chrono::steady_clock::now();
  bool looked = false;
  if (fd_ >= 0 && now - lookedAt_ >= lookAgain_) {
    // A file with no name left was removed, or replaced by another one:
    // the record goes to whatever the path names now.
    if (!LinksAndSize(fd_, st) || st.st_nlink == 0) Close();
    else looked = true;
  }
  if (fd_ < 0) {
    int error = 0;
    fd_ = OpenRecordFile(path, st, error);
    if (fd_ < 0) return error;
    path_ = path;
    expectedSize_ = -1;
    looked = true;
  }
  // The last byte is looked at only when someone else wrote since.
  const bool torn = looked && st.st_size != expectedSize_ && EndsTorn(fd_, st);
  const int error = WriteRecord(fd_, torn, record);
  if (error) {
    Close();  // opened afresh next time: the file may have changed
    return error;
  }
  if (looked) {
    lookedAt_ = now;
    expectedSize_ = static_cast<long long>(st.st_size);
  }
  expectedSize_ += static_cast<long long>(record.size()) + (torn ? 1 : 0);
  return 0;
}

int ReadInPieces(const std::string& path, const std::function<void(std::string_view)>& take,
                 const bool* enough) {
  int fd;
  do fd = filecalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st;
  if (filecalls::Status(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  std::vector<char> buffer(1 << 16);
  int error = 0;
  for (;;) {
    ssize_t n = filecalls::Read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    if (enough && *enough) break;
  }
  close(fd);
  return error;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  return ReadInPieces(path, [&bytes](std::string_view piece) { bytes.append(piece); });
}

std::string StateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  std::string base = home && home[0] == '/' ? home : "";
  if (base.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
      base = found->pw_dir;
  }
  if (base.empty()) return "";
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/.local/state";
}

namespace {

// "." and empty components dropped, ".." taking back the one before it, as
// the path reads before any link is followed. Plain string work: the
// library's path class would bring its locale machinery into every
// program that names a quiz, and most of a megabyte of code with it.
std::string LexicallyNormal(const std::string& absolute) {
  std::vector<std::string_view> parts;
  std::string_view rest(absolute);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  const std::string absolute = dos::AbsoluteHostPath(path);
  return absolute.empty() ? path : LexicallyNormal(absolute);
}

bool IsOwnFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

bool OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    int opened;
    do opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    while (opened < 0 && errno == EINTR);
    if (opened != fd) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int RegularFilesIn(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir(directory.c_str());
  if (!dir) return errno;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (stat((directory + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
    errno = 0;
  }
  const int error = errno;
  closedir(dir);
  if (error) names.clear();
  return error;
}

int PieceReader::Open(const std::string& path) {
  Close();
  error_ = 0;
  int fd;
  do fd = filecalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return error_ = errno;
  struct stat st;
  if (filecalls::Status(fd, &st) != 0) {
    error_ = errno;
    close(fd);
    return error_;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  fd_ = fd;
  buffer_.resize(1 << 16);
  return 0;
}

bool PieceReader::Next(std::string_view& piece) {
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = filecalls::Read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) {
      Close();
      return false;
    }
    piece = std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    return true;
  }
}

void PieceReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  std::vector<char>().swap(buffer_);
}

int CreateOnce(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return EINVAL;
  const std::string directory = path.substr(0, slash);
  // The directories, one level at a time from the top.
  for (std::size_t at = 1; at <= directory.size(); ++at) {
    if (at != directory.size() && directory[at] != '/') continue;
    if (mkdir(directory.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  const std::string beside = path + "." + std::to_string(getpid()) + ".new";
  int fd;
  do fd = filecalls::Open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int error = 0;
  std::size_t done = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t n = filecalls::Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
  if (error == 0 && filecalls::Sync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && filecalls::Link(beside.c_str(), path.c_str()) != 0) error = errno;
  filecalls::Unlink(beside.c_str());
  return error;
}

}  // namespace hostfiles
