// The DOS file layer, file side: the hidden siblings, the text files and
// the appends in place. Every write goes to a hidden sibling of its target
// and replaces the target only once the sibling is complete and on the disk.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"
#include "platform/files/dos_internal.h"
#include "platform/files/file_calls.h"

namespace dos {

using internal::BeginOutput;
using internal::Commit;
using internal::Discard;
using internal::Flush;
using internal::IgnoreFileSizeSignal;
using internal::ReadSome;
using internal::ShareHost;
using internal::WriteAll;

// --------------------------------------------------------------- siblings --
std::atomic<unsigned> internal::siblingCounter{0};

void internal::IgnoreFileSizeSignal() {
  static const bool ignored = (std::signal(SIGXFSZ, SIG_IGN), true);
  (void)ignored;
}

void IgnoreFileSizeLimitSignal() { IgnoreFileSizeSignal(); }

namespace {
// The writer's process number in a sibling's name, ".~NAME.<pid>.<n>.tmp";
// 0 when the name is no sibling's.
long SiblingWriter(std::string_view entry) {
  constexpr std::string_view kTail = ".tmp";
  if (entry.size() < 2 + kTail.size() || entry.substr(0, 2) != ".~" ||
      entry.substr(entry.size() - kTail.size()) != kTail)
    return 0;
  std::string_view rest = entry.substr(2, entry.size() - 2 - kTail.size());
  auto number = [&rest]() -> long {
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size() || rest.size() - dot > 12) return -1;
    long value = 0;
    for (char c : rest.substr(dot + 1)) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    rest = rest.substr(0, dot);
    return value;
  };
  if (number() < 0) return 0;
  const long pid = number();
  return pid > 0 && !rest.empty() ? pid : 0;
}

// Whether a writer still has the sibling open: it holds a record lock on
// it from its making to its rename (OpenSibling), which a network file
// system's server keeps for writers on other machines too. A sibling this
// user may not open cannot be told, and is kept.
bool SiblingInUse(const std::string& path) {
  const int fd = filecalls::Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_OFD_GETLK, &range) != 0 || range.l_type != F_UNLCK;
  close(fd);
  return held;
}
}  // namespace

void internal::RemoveOrphans(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (dirent* d = readdir(dir)) {
    const long pid = SiblingWriter(d->d_name);
    // Only a sibling whose writer is gone: a process that is not there
    // (another user's live one gives EPERM) and no lock on the file.
    if (pid <= 0 || pid == getpid() || pid > INT_MAX || kill(static_cast<pid_t>(pid), 0) == 0 ||
        errno != ESRCH)
      continue;
    const std::string path = host::Join(directory, d->d_name);
    if (!SiblingInUse(path)) filecalls::Unlink(path.c_str());
  }
  closedir(dir);
}

std::string internal::SiblingPath(const std::string& directory, const std::string& name) {
  char tail[64];
  std::snprintf(tail, sizeof tail, ".%ld.%u.tmp", static_cast<long>(getpid()), siblingCounter.fetch_add(1));
  return host::Join(directory, ".~" + name + tail);
}

int internal::OpenSibling(const std::string& target, mode_t mode, std::string& sibling, int& fd) {
  IgnoreFileSizeSignal();
  std::size_t slash = target.rfind('/');
  std::string directory = slash == 0 ? "/" : target.substr(0, slash);
  std::string name = target.substr(slash + 1);
  RemoveOrphans(directory);
  for (int attempt = 0; attempt < 100; ++attempt) {
    sibling = SiblingPath(directory, name);
    fd = filecalls::Open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      // Marks it as being written (see SiblingInUse); where the host has
      // no such locks, the process number alone tells. A mark, not a lock
      // anything waits for, so a failure here changes nothing.
      struct flock range {};
      range.l_type = F_WRLCK;
      range.l_whence = SEEK_SET;
      fcntl(fd, F_OFD_SETLK, &range);
      return kOk;
    }
    if (errno != EEXIST) return host::CodeOf(errno);
  }
  return kAccessDenied;
}

bool internal::WriteAll(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = filecalls::Write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

ssize_t internal::ReadSome(int fd, unsigned char* bytes, std::size_t count) {
  for (;;) {
    ssize_t n = filecalls::Read(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

namespace {
// Puts the sibling at the target without replacing a file that is there:
// in one step where the file system can, else by a look just before.
int PlaceWithoutReplacing(const std::string& sibling, const std::string& target) {
  if (filecalls::RenameAt2(sibling.c_str(), target.c_str(), RENAME_NOREPLACE) == 0)
    return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return host::CodeOf(errno);
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) return kFileExists;
  if (filecalls::Rename(sibling.c_str(), target.c_str()) != 0) return host::CodeOf(errno);
  return kOk;
}
}  // namespace

int internal::Commit(int fd, const std::string& sibling, const std::string& target, int error,
                     bool durable, bool synced, bool keepExisting) {
  // A file synced already is not synced again: the directory's sync below
  // writes what changed about it since (a second name) with the rename.
  if (!error && durable && !synced && filecalls::Sync(fd) != 0) error = kDiskWriteError;
  if (close(fd) != 0 && !error) error = kDiskWriteError;
  if (!error && keepExisting) {
    error = PlaceWithoutReplacing(sibling, target);
    if (error) {
      filecalls::Unlink(sibling.c_str());
      return error;
    }
    std::size_t slash = target.rfind('/');
    if (durable) host::SyncDirectory(slash == 0 ? "/" : target.substr(0, slash));
    return kOk;
  }
  if (!error && !durable) {
    // A scratch file changes places with the old one, which then goes:
    // renaming over the old file would make the file system write the new
    // one's blocks out at once, the wait that a scratch file is spared.
    if (filecalls::RenameAt2(sibling.c_str(), target.c_str(), RENAME_EXCHANGE) == 0) {
      filecalls::Unlink(sibling.c_str());
      return kOk;
    }
  }
  if (!error && filecalls::Rename(sibling.c_str(), target.c_str()) != 0) error = host::CodeOf(errno);
  if (error) {
    filecalls::Unlink(sibling.c_str());
    return error;
  }
  if (!durable) return kOk;
  std::size_t slash = target.rfind('/');
  host::SyncDirectory(slash == 0 ? "/" : target.substr(0, slash));
  return kOk;
}

void internal::BeginInput(TextFile& file, int fd) {
  file.fd = fd;
  file.mode = TextFile::kInput;
  file.bufferLength = file.bufferPosition = 0;
  file.ctrlZAt = TextFile::kUnsearched;
  file.endOfFile = false;
  file.readFailed = false;
  file.filled = 0;
}

void internal::Discard(TextFile& file) {
  if (file.fd >= 0) close(file.fd);
  if (file.mode == TextFile::kOutput) filecalls::Unlink(file.siblingPath.c_str());
  file.fd = -1;
  file.mode = TextFile::kClosed;
  file.bufferLength = file.bufferPosition = 0;
  file.endOfFile = false;
  file.readFailed = false;
  file.scratch = false;
  file.writeError = 0;
  file.targetPath.clear();
  file.siblingPath.clear();
  file.keepExisting = false;
}

int internal::Flush(TextFile& file) {
  if (file.bufferLength && !file.writeError &&
      !WriteAll(file.fd, file.buffer, file.bufferLength))
    file.writeError = kDiskWriteError;
  file.bufferLength = 0;
  return file.writeError;
}

int internal::BeginOutput(TextFile& file, const std::string& path, const struct stat* existing) {
  // A link in the target's place is replaced itself, never what it
  // leads to: in a directory others may write, a link planted there would
  // otherwise carry the write anywhere.
  const std::string& target = path;
  int fd = -1;
  std::string sibling;
  const int rc = OpenSibling(target, 0666, sibling, fd);
  if (rc != kOk) return rc;
  if (existing) {
    // The new file takes the old one's owner and group where this user may
    // give them (root; a group this user is in), then its mode: every user
    // who could write the file before still can. What cannot be given
    // stays this user's.
    if (fchown(fd, existing->st_uid, existing->st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    fchmod(fd, existing->st_mode & 07777);
  }
  file.fd = fd;
  file.mode = TextFile::kOutput;
  file.targetPath = target;
  file.siblingPath = sibling;
  file.bufferLength = 0;
  file.writeError = 0;
  file.scratch = false;
  return kOk;
}

namespace {
// Where a write to the bound file goes: checks the target and opens the
// sibling. `mustExist` for appending.
int StartWriting(TextFile& file, bool mustExist) {
  Close(file);
  host::Location where;
  int rc = host::Locate(file.name, where);
  if (rc != kOk) return kPathNotFound;
  if (where.name.empty() || where.IsDirectory()) return kAccessDenied;
  if (!where.exists && mustExist) return kFileNotFound;
  if (where.exists && (!where.IsRegular() || (where.info.st_mode & 0222) == 0))
    return kAccessDenied;
  return BeginOutput(file, where.Path(), where.exists ? &where.info : nullptr);
}

}  // namespace

// ------------------------------------------------------------- text files --
TextFile& TextFile::operator=(const TextFile& other) {
  if (this != &other) {
    Discard(*this);
    name = other.name;
  }
  return *this;
}

TextFile::~TextFile() { Discard(*this); }

void Assign(TextFile& file, std::string_view path) {
  Discard(file);
  file.name = std::string(path);
}

bool IsOpen(const TextFile& file) { return file.mode != TextFile::kClosed; }

int OpenForReading(TextFile& file) {
  Close(file);
  host::Location where;
  int rc = host::Locate(file.name, where);
  if (rc != kOk) return kPathNotFound;
  if (where.name.empty() || where.IsDirectory()) return kAccessDenied;
  if (!where.exists) return kFileNotFound;
  int fd = filecalls::Open(where.Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  internal::BeginInput(file, fd);
  return kOk;
}

int OpenFound(TextFile& file, const SearchRec& rec) {
  Close(file);
  if (rec.directory.empty() || rec.hostName.empty()) return kFileNotFound;
  if (rec.attributes & kDirectory) return kAccessDenied;
  int fd = filecalls::Open(host::Join(rec.directory, rec.hostName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  internal::BeginInput(file, fd);
  return kOk;
}

int Create(TextFile& file) { return StartWriting(file, false); }

int CreateScratch(TextFile& file) {
  const int rc = StartWriting(file, false);
  if (rc == kOk) file.scratch = true;
  return rc;
}

int OpenForAppending(TextFile& file) {
  int rc = StartWriting(file, true);
  if (rc != kOk) return rc;
  int in = filecalls::Open(file.targetPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Discard(file);
    return kAccessDenied;
  }
  // The old text goes into the sibling first, held back one byte so that a
  // Ctrl-Z at its very end can be dropped.
  int last = -1;
  ssize_t n;
  while ((n = ReadSome(in, file.buffer, sizeof file.buffer)) > 0) {
    if (last >= 0) {
      unsigned char held = static_cast<unsigned char>(last);
      if (!WriteAll(file.fd, &held, 1)) file.writeError = kDiskWriteError;
    }
    last = file.buffer[n - 1];
    if (n > 1 && !WriteAll(file.fd, file.buffer, static_cast<std::size_t>(n - 1)))
      file.writeError = kDiskWriteError;
  }
  close(in);
  if (n < 0) {
    Discard(file);
    return kDiskReadError;
  }
  if (last >= 0 && last != 26) {
    unsigned char held = static_cast<unsigned char>(last);
    if (!WriteAll(file.fd, &held, 1)) file.writeError = kDiskWriteError;
  }
  if (file.writeError) {
    Discard(file);
    return kDiskWriteError;
  }
  return kOk;
}

bool Fill(TextFile& file) {
  if (file.mode != TextFile::kInput || file.endOfFile) return false;
  // A file read on past its first, small read is read in big blocks.
  ssize_t n = ReadSome(file.fd, file.buffer,
                       file.filled == 0 ? TextFile::kFirstReadSize : sizeof file.buffer);
  ++file.filled;
  if (n <= 0) {
    file.endOfFile = true;
    file.readFailed = n < 0;
    file.bufferLength = file.bufferPosition = 0;
    file.ctrlZAt = TextFile::kUnsearched;
    return false;
  }
  file.bufferLength = static_cast<std::size_t>(n);
  file.bufferPosition = 0;
  // The Ctrl-Z is looked for only by the readers that ask: the line reader
  // finds it in the same pass as its CRs, and a pass of its own over every
  // buffer was a part of play's sequential read of a big quiz that showed.
  file.ctrlZAt = TextFile::kUnsearched;
  return true;
}

std::size_t TextEndInBuffer(TextFile& file) {
  if (file.ctrlZAt < file.bufferPosition || file.ctrlZAt > file.bufferLength) {
    const std::size_t from = std::min(file.bufferPosition, file.bufferLength);
    const void* z = std::memchr(file.buffer + from, 26, file.bufferLength - from);
    file.ctrlZAt = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - file.buffer)
                     : file.bufferLength;
  }
  return file.ctrlZAt;
}

int Write(TextFile& file, std::string_view bytes) {
  if (file.mode != TextFile::kOutput) return kFileNotOpenForOutput;
  const char* from = bytes.data();
  std::size_t left = bytes.size();
  // A run of half a buffer or more goes straight to the file, not through
  // the buffer: a copy saved on every big write.
  if (left >= sizeof file.buffer / 2 && file.bufferLength + left > sizeof file.buffer) {
    if (!Flush(file) && !WriteAll(file.fd, reinterpret_cast<const unsigned char*>(from), left))
      file.writeError = kDiskWriteError;
    return file.writeError;
  }
  while (left > 0 && !file.writeError) {
    if (file.bufferLength == sizeof file.buffer) Flush(file);
    std::size_t room = sizeof file.buffer - file.bufferLength;
    std::size_t n = left < room ? left : room;
    std::memcpy(file.buffer + file.bufferLength, from, n);
    file.bufferLength += n;
    from += n;
    left -= n;
  }
  return file.writeError;
}

int Close(TextFile& file) { return CloseSharing(file, {}); }

int CloseSharing(TextFile& file, std::string_view alsoAs) {
  switch (file.mode) {
    case TextFile::kClosed: return kOk;
    case TextFile::kInput: Discard(file); return kOk;
    case TextFile::kOutput:
      if (file.targetPath.empty()) {  // a scratch file replaces nothing
        Discard(file);
        return kOk;
      }
      break;
  }
  int error = Flush(file);
  if (!alsoAs.empty() && !error) {
    // On the disk first; then the second name, before the file replaces its
    // target, so a failure there still keeps the old file.
    struct stat st;
    if (filecalls::Sync(file.fd) != 0 || filecalls::Status(file.fd, &st) != 0) error = kDiskWriteError;
    if (!error) error = ShareHost(file.siblingPath, st, alsoAs);
  }
  int rc = Commit(file.fd, file.siblingPath, file.targetPath, error, !file.scratch, !alsoAs.empty(),
                  file.keepExisting);
  file.fd = -1;
  file.mode = TextFile::kClosed;  // the sibling is gone either way
  Discard(file);
  return rc;
}

int MayReplace(std::string_view path) {
  host::Location where;
  if (int rc = host::Locate(path, where)) return rc;
  if (where.name.empty()) return kAccessDenied;
  struct stat directory, entry;
  if (stat(where.directory.c_str(), &directory) != 0) return kPathNotFound;
  if (access(where.directory.c_str(), W_OK | X_OK) != 0) return kAccessDenied;
  const uid_t me = geteuid();
  if ((directory.st_mode & S_ISVTX) && me != 0 && directory.st_uid != me &&
      lstat(where.Path().c_str(), &entry) == 0 && entry.st_uid != me)
    return kAccessDenied;
  return kOk;
}

// ----------------------------------------------------------------- erase --
int Erase(std::string_view path) {
  host::Location where;
  if (int rc = host::Locate(path, where)) return rc;
  if (where.name.empty() || !where.exists) return kFileNotFound;
  if (where.IsDirectory()) return kAccessDenied;
  // The entry itself goes: a link, never what it leads to.
  if (filecalls::Unlink(where.Path().c_str()) != 0) return host::CodeOf(errno);
  return kOk;
}

// ----------------------------------------------------- appending in place --
namespace {
void StampFrom(const struct stat& st, FileStamp& stamp) {
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.changedNanoseconds =
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.links = static_cast<std::uint64_t>(st.st_nlink);
}
}  // namespace

int StampOf(std::string_view path, FileStamp& stamp) {
  stamp = FileStamp{};
  host::Location where;
  if (host::Locate(path, where) != kOk) return kPathNotFound;
  if (where.name.empty() || !where.exists) return kFileNotFound;
  StampFrom(where.info, stamp);
  return kOk;
}

int StampOf(const TextFile& file, FileStamp& stamp) {
  stamp = FileStamp{};
  struct stat st;
  if (file.fd < 0 || filecalls::Status(file.fd, &st) != 0) return kFileNotOpenForInput;
  StampFrom(st, stamp);
  return kOk;
}

int StampOf(const FileLock& lock, FileStamp& stamp) {
  stamp = FileStamp{};
  if (lock.target.empty()) return kPathNotFound;
  struct stat st;
  if (lstat(lock.target.c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : kPathNotFound;
  const bool link = S_ISLNK(st.st_mode);
  if (link && stat(lock.target.c_str(), &st) != 0)
    return errno == ENOENT ? kFileNotFound : kPathNotFound;
  StampFrom(st, stamp);
  // A link in the file's place is no name of the file: nothing is written
  // through it in place (AppendInPlace), it is replaced.
  if (link) stamp.links = 0;
  return kOk;
}

int AppendInPlace(const FileLock& lock, std::string_view bytes, FileStamp& after,
                  std::uint64_t names, bool scratch) {
  if (lock.fd < 0 || !lock.held || lock.target.empty()) return kAccessDenied;
  IgnoreFileSizeSignal();
  // Not blocking: anything but a regular file is refused below, and a FIFO
  // would otherwise wait for a reader.
  int fd = filecalls::Open(lock.target.c_str(),
                           O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? kFileNotFound
           : errno == EISDIR || errno == ELOOP ? kAccessDenied
                                               : host::CodeOf(errno);
  struct stat st;
  // Read-only is the missing write bits, also for a user the host lets
  // write anyway; a file of another number of names would change under each.
  if (filecalls::Status(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
      static_cast<std::uint64_t>(st.st_nlink) != names) {
    close(fd);
    return kAccessDenied;
  }
  const off_t oldSize = st.st_size;
  ssize_t n;
  do n = filecalls::Write(fd, bytes.data(), bytes.size());
  while (n < 0 && errno == EINTR);
  // A write cut short goes on with the rest, so that the bytes are whole
  // whenever the disk takes them; only when it will not are they cut back.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const bool whole = n >= 0 && (static_cast<std::size_t>(n) == bytes.size() ||
                                WriteAll(fd, data + n, bytes.size() - static_cast<std::size_t>(n)));
  int error = kOk;
  if (!whole || (!scratch && filecalls::DataSync(fd) != 0)) error = kDiskWriteError;
  if (error) {
    // A part of the bytes is no whole pair: the file goes back to its length.
    if (filecalls::Truncate(fd, oldSize) == 0 && !scratch) filecalls::DataSync(fd);
  } else if (filecalls::Status(fd, &st) == 0) {
    StampFrom(st, after);
  }
  if (close(fd) != 0 && !error) error = kDiskWriteError;
  return error;
}

}  // namespace dos
