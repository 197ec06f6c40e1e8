// The DOS file layer, locks: each file's own lock file beside it
// (.~NAME.lock), held by an open file description lock on the whole of it,
// and the locked writes that every writer of a shared file goes through.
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
// or removed it and made a new one, since it was opened. The entry itself
// is looked at: a link in its place is no lock file.
bool StillThere(int fd, const std::string& lockPath) {
  struct stat held, there;
  return filecalls::Status(fd, &held) == 0 && lstat(lockPath.c_str(), &there) == 0 &&
         held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

// The permission bits of a new lock file: read and write for every class
// of user that may write the directory, and so replace the file, so that
// each of them can take its lock too; always for its owner.
void ShareWithWriters(int fd, const std::string& directory) {
  struct stat dir;
  if (stat(directory.c_str(), &dir) != 0) return;
  const mode_t writers = dir.st_mode & 0222;
  // A class directory's group, where its maker belongs to it (a directory
  // without the set-group-ID bit gives its files the maker's own group).
  if (fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) {
  }
  fchmod(fd, 0600 | writers | (writers << 1));
}

enum class Opened { kLockFile, kAgain, kInUse, kFailed };

// Opens the lock file at `lockPath` for locking, making it when it is not
// there. Never follows a link: a link in its place (a dangling one would
// make a file wherever it leads) is removed, as one removes a stale lock
// file. A lock file this user cannot write (made by another user under an
// older program, or with a narrow umask) that nobody holds is stale: it is
// removed and a new one made; one held by its maker is "in use".
Opened OpenLockFile(const std::string& directory, const std::string& lockPath, int& fd,
                    int& error) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // Made for this user alone and opened to the others at once; one who
  // meets it in between cannot read it either, and tries again.
  fd = filecalls::Open(lockPath.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    ShareWithWriters(fd, directory);
    return Opened::kLockFile;
  }
  if (errno != EEXIST) {
    error = errno;  // no such directory, or one this user may not write
    if (error != ELOOP) return Opened::kFailed;
  } else {
    fd = filecalls::Open(lockPath.c_str(), kFlags);
    error = errno;
  }
  if (fd >= 0) {
    struct stat st;
    if (filecalls::Status(fd, &st) == 0 && S_ISREG(st.st_mode)) return Opened::kLockFile;
    close(fd);  // a FIFO, a device: nothing a program of ours made
    fd = -1;
    error = EACCES;
    return Opened::kFailed;
  }
  if (error == ENOENT) return Opened::kAgain;  // removed by its holder meanwhile
  struct stat st;
  if (error == ELOOP && lstat(lockPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (filecalls::Unlink(lockPath.c_str()) == 0 || errno == ENOENT) return Opened::kAgain;
    error = errno;
    return Opened::kFailed;
  }
  if (error != EACCES && error != EPERM) return Opened::kFailed;
  // Not writable by this user. A read lock that can be had at once shows
  // that no program holds it; while this program holds that read lock
  // nobody can take it either, so it can be removed.
  // One this user cannot even read is waited for: a lock file just made,
  // whose bits are being set, or one nobody but its maker may judge.
  const int reader = filecalls::Open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0)
    return errno == ENOENT ? Opened::kAgain
           : errno == EACCES ? Opened::kInUse
                             : Opened::kFailed;
  struct flock range = WholeFile(F_RDLCK);
  if (filecalls::SetLock(reader, &range) != 0) {
    const int lockError = errno;
    close(reader);
    if (lockError == EAGAIN || lockError == EACCES || lockError == EINTR) return Opened::kInUse;
    error = lockError;
    return Opened::kFailed;
  }
  Opened result = Opened::kAgain;
  if (StillThere(reader, lockPath) && filecalls::Unlink(lockPath.c_str()) != 0 && errno != ENOENT) {
    error = errno;  // a directory with the sticky bit: only its maker may remove it
    result = Opened::kFailed;
  }
  close(reader);
  return result;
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
  int attempts = 0;
  for (;;) {
    bool inUse = false;
    if (fd < 0) {
      int error = 0;
      switch (OpenLockFile(directory, lockPath, fd, error)) {
        case Opened::kLockFile: break;
        case Opened::kAgain:
          // Made or removed by another program meanwhile; a directory
          // where that never settles is one where no lock can be had.
          if (++attempts < 1000) continue;
          return kAccessDenied;
        case Opened::kInUse: inUse = true; break;
        case Opened::kFailed: return error == ENOLCK ? kSharingViolation : host::CodeOf(error);
      }
    }
    if (!inUse && filecalls::SetLock(fd, &range) == 0) {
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
    const int error = inUse ? EAGAIN : errno;
    if (fd >= 0) close(fd);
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

// ------------------------------------------------------------ locked writes --
int LockForWriting(LockedWrite& write, std::string_view path) {
  AbandonWriting(write);
  write.host = false;
  Assign(write.file, path);
  return LockFile(path, write.lock);
}

int LockHostForWriting(LockedWrite& write, std::string_view hostPath) {
  AbandonWriting(write);
  write.host = true;
  Assign(write.file, hostPath);
  return LockHostFile(hostPath, write.lock);
}

int BeginWriting(LockedWrite& write, bool replaceExisting) {
  if (write.lock.fd < 0 || !write.lock.held) return kAccessDenied;
  const std::string name = write.file.name;
  if (write.host) return CreateHostFile(write.file, name, replaceExisting);
  return Create(write.file);
}

int FinishWriting(LockedWrite& write, std::string_view alsoAs) {
  const int rc = alsoAs.empty() ? Close(write.file) : CloseSharing(write.file, alsoAs);
  Unlock(write.lock);
  return rc;
}

void AbandonWriting(LockedWrite& write) {
  const std::string name = write.file.name;
  Assign(write.file, name);  // a fresh binding throws the sibling away
  Unlock(write.lock);
}

}  // namespace dos
