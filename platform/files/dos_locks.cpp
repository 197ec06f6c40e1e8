// The DOS file layer, locks: one record lock per file on a byte of the
// directory's lock file.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"

namespace dos {
namespace {

int lockWaitMilliseconds = 2000;

// The lock file of a host name: the name without the dot of a hidden
// entry, upper case, so that VELTRIX.OPT and .VELTRIX.OPT share one.
std::string LockName(const std::string& hostName) {
  std::string name = ".~";
  for (std::size_t i = hostName.size() > 1 && hostName[0] == '.' ? 1 : 0; i < hostName.size(); ++i) {
    char c = hostName[i];
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return name + ".lock";
}

void Sleep(long microseconds) {
  timespec ts{0, microseconds * 1000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

FileLock::~FileLock() { Unlock(*this); }

// The holder removes the lock file while it still holds it, so a file that
// is there unlocked was left by a program that ended without its release;
// a program that locked a file already removed tries again with a new one.
void Unlock(FileLock& lock) {
  if (lock.fd < 0) return;
  unlink(lock.path.c_str());
  close(lock.fd);  // its only descriptor: the record lock goes with it
  lock.fd = -1;
  lock.path.clear();
}

void SetLockWait(int milliseconds) { lockWaitMilliseconds = milliseconds < 0 ? 0 : milliseconds; }

namespace {
int LockAt(const std::string& directory, const std::string& name, FileLock& lock);
}  // namespace

int LockFile(std::string_view path, FileLock& lock) {
  Unlock(lock);
  host::Location where;
  if (int rc = host::Locate(path, where)) return rc == kInvalidDrive ? rc : kPathNotFound;
  if (where.name.empty()) return kAccessDenied;
  return LockAt(where.directory, where.name, lock);
}

int LockHostFile(std::string_view hostPath, FileLock& lock) {
  Unlock(lock);
  std::string path(hostPath);
  if (path.empty() || path.back() == '/') return kAccessDenied;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return LockAt(directory, path.substr(slash == std::string::npos ? 0 : slash + 1), lock);
}

namespace {
int LockAt(const std::string& directory, const std::string& name, FileLock& lock) {
  const std::string lockPath = host::Join(directory, LockName(name));

  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // the whole file
  range.l_pid = 0;  // an open file description lock: held by this descriptor alone
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  long pause = 200;  // microseconds, doubled up to 20 ms
  for (;;) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return host::CodeOf(errno);
    if (fcntl(fd, F_OFD_SETLK, &range) == 0) {
      struct stat held, there;
      if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &there) == 0 &&
          held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
        lock.fd = fd;
        lock.path = lockPath;
        return kOk;
      }
      close(fd);  // removed by its last holder meanwhile: a new one is made
      continue;
    }
    const int error = errno;
    close(fd);
    if (error != EAGAIN && error != EACCES && error != EINTR)
      return error == ENOLCK ? kSharingViolation : host::CodeOf(error);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= lockWaitMilliseconds) return kSharingViolation;
    Sleep(pause);
    if (pause < 20000) pause *= 2;
  }
}

}  // namespace

}  // namespace dos
