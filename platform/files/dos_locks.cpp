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
#include "platform/files/file_calls.h"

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

// The whole lock file, for an open file description lock: held by the
// descriptor that took it alone.
struct flock WholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  range.l_pid = 0;
  return range;
}

// True when `fd` still is the lock file at `lockPath`: nobody removed it,
// or removed it and made a new one, since it was opened.
bool StillThere(int fd, const std::string& lockPath) {
  struct stat held, there;
  return filecalls::Status(fd, &held) == 0 && stat(lockPath.c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

void Forget(FileLock& lock) {
  lock.fd = -1;
  lock.held = false;
  lock.path.clear();
  lock.target.clear();
}

int LockAt(const std::string& directory, const std::string& name, FileLock& lock);

}  // namespace

FileLock::~FileLock() { Unlock(*this); }

// The holder removes the lock file while it still holds it, so a file that
// is there unlocked was left by a program that ended without its release,
// or is kept by one between two steps; a program that locked a file already
// removed tries again with a new one.
void Unlock(FileLock& lock) {
  if (lock.fd < 0) return;
  if (!lock.held) {
    // Kept between steps: it is removed only by whoever holds it, and only
    // while it is still the one at its place.
    struct flock range = WholeFile(F_WRLCK);
    lock.held = filecalls::SetLock(lock.fd, &range) == 0 && StillThere(lock.fd, lock.path);
  }
  if (lock.held) filecalls::Unlink(lock.path.c_str());
  close(lock.fd);  // its only descriptor: the record lock goes with it
  Forget(lock);
}

void Release(FileLock& lock) {
  if (lock.fd < 0 || !lock.held) return;
  struct flock range = WholeFile(F_UNLCK);
  if (filecalls::SetLock(lock.fd, &range) != 0) {
    // Not let go of: closing the only descriptor does it.
    Unlock(lock);
    return;
  }
  lock.held = false;
}

void SetLockWait(int milliseconds) { lockWaitMilliseconds = milliseconds < 0 ? 0 : milliseconds; }

int LockFile(std::string_view path, FileLock& lock) {
  host::Location where;
  if (int rc = host::Locate(path, where)) {
    Unlock(lock);
    return rc == kInvalidDrive ? rc : kPathNotFound;
  }
  if (where.name.empty()) {
    Unlock(lock);
    return kAccessDenied;
  }
  const int rc = LockAt(where.directory, where.name, lock);
  if (rc == kOk) lock.target = where.Path();
  return rc;
}

int LockHostFile(std::string_view hostPath, FileLock& lock) {
  std::string path(hostPath);
  if (path.empty() || path.back() == '/') {
    Unlock(lock);
    return kAccessDenied;
  }
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int rc = LockAt(directory, path.substr(slash == std::string::npos ? 0 : slash + 1), lock);
  if (rc == kOk) lock.target = path;
  return rc;
}

namespace {
int LockAt(const std::string& directory, const std::string& name, FileLock& lock) {
  const std::string lockPath = host::Join(directory, LockName(name));
  // A lock held is let go first; a lock file kept for this file is tried
  // before a new one is opened.
  if (lock.held || (lock.fd >= 0 && lock.path != lockPath)) Unlock(lock);
  int fd = lock.fd;
  Forget(lock);

  struct flock range = WholeFile(F_WRLCK);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  long pause = 200;  // microseconds, doubled up to 20 ms
  for (;;) {
    if (fd < 0) fd = filecalls::Open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return host::CodeOf(errno);
    if (filecalls::SetLock(fd, &range) == 0) {
      if (StillThere(fd, lockPath)) {
        lock.fd = fd;
        lock.held = true;
        lock.path = lockPath;
        return kOk;
      }
      close(fd);  // removed by its last holder meanwhile: a new one is made
      fd = -1;
      continue;
    }
    const int error = errno;
    close(fd);
    fd = -1;
    if (error != EAGAIN && error != EACCES && error != EINTR)
      return error == ENOLCK ? kSharingViolation : host::CodeOf(error);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= lockWaitMilliseconds) return kSharingViolation;
    Sleep(pause);
    pause = pause < 10000 ? pause * 2 : 20000;
  }
}

}  // namespace

}  // namespace dos
