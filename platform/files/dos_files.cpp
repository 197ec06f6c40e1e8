// The DOS file layer, file side: text files and the file copy. Every write
// goes to a hidden sibling of its target and replaces the target only once
// the sibling is complete and on the disk.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"
#include "platform/files/dos_names.h"

namespace dos {
namespace {

int ShareHost(const std::string& sourceHost, const struct stat& source, std::string_view to);

// --------------------------------------------------------------- siblings --
std::atomic<unsigned> siblingCounter{0};

// A write past the file-size limit (ulimit -f) would end the program with
// SIGXFSZ; ignored, it fails with EFBIG like a full disk, and the old file
// stays.
void IgnoreFileSizeSignal() {
  static const bool ignored = (std::signal(SIGXFSZ, SIG_IGN), true);
  (void)ignored;
}

// Siblings of `name` left by a program that was killed while writing: their
// writer is gone, so they can never replace anything.
void RemoveOrphans(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  const std::string prefix = ".~" + name + ".";
  while (dirent* d = readdir(dir)) {
    std::string_view entry = d->d_name;
    if (entry.size() <= prefix.size() + 4 || entry.substr(0, prefix.size()) != prefix ||
        entry.substr(entry.size() - 4) != ".tmp")
      continue;
    long pid = std::strtol(d->d_name + prefix.size(), nullptr, 10);
    if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink(host::Join(directory, std::string(entry)).c_str());
  }
  closedir(dir);
}

// Opens a new, empty hidden sibling of `target` in the same directory.
int OpenSibling(const std::string& target, mode_t mode, std::string& sibling, int& fd) {
  IgnoreFileSizeSignal();
  std::size_t slash = target.rfind('/');
  std::string directory = slash == 0 ? "/" : target.substr(0, slash);
  std::string name = target.substr(slash + 1);
  RemoveOrphans(directory, name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld.%u.tmp", static_cast<long>(getpid()),
                  siblingCounter.fetch_add(1));
    sibling = host::Join(directory, ".~" + name + tail);
    fd = open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return kOk;
    if (errno != EEXIST) return host::CodeOf(errno);
  }
  return kAccessDenied;
}

// The file a write really replaces: the target of a symbolic link, so that
// the link stays a link.
std::string RealTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
  }
  return path;
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

ssize_t ReadSome(int fd, unsigned char* bytes, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Puts the sibling at the target without replacing a file that is there:
// in one step where the file system can, else by a look just before.
int PlaceWithoutReplacing(const std::string& sibling, const std::string& target) {
  if (renameat2(AT_FDCWD, sibling.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return kOk;
  if (errno == EEXIST) return kFileExists;
  if (errno != EINVAL && errno != ENOSYS) return host::CodeOf(errno);
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) return kFileExists;
  if (rename(sibling.c_str(), target.c_str()) != 0) return host::CodeOf(errno);
  return kOk;
}

// Flushes, syncs and renames the sibling over the target; on any failure
// the sibling goes and the target stays as it was.
int Commit(int fd, const std::string& sibling, const std::string& target, int error,
           bool durable = true, bool synced = false, bool keepExisting = false) {
  // A file synced already is not synced again: the directory's sync below
  // writes what changed about it since (a second name) with the rename.
  if (!error && durable && !synced && fsync(fd) != 0) error = kDiskWriteError;
  if (close(fd) != 0 && !error) error = kDiskWriteError;
  if (!error && keepExisting) {
    error = PlaceWithoutReplacing(sibling, target);
    if (error) {
      unlink(sibling.c_str());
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
    if (renameat2(AT_FDCWD, sibling.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      unlink(sibling.c_str());
      return kOk;
    }
  }
  if (!error && rename(sibling.c_str(), target.c_str()) != 0) error = host::CodeOf(errno);
  if (error) {
    unlink(sibling.c_str());
    return error;
  }
  if (!durable) return kOk;
  std::size_t slash = target.rfind('/');
  host::SyncDirectory(slash == 0 ? "/" : target.substr(0, slash));
  return kOk;
}

void Discard(TextFile& file) {
  if (file.fd >= 0) close(file.fd);
  if (file.mode == TextFile::kOutput) unlink(file.siblingPath.c_str());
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

int Flush(TextFile& file) {
  if (file.bufferLength && !file.writeError &&
      !WriteAll(file.fd, file.buffer, file.bufferLength))
    file.writeError = kDiskWriteError;
  file.bufferLength = 0;
  return file.writeError;
}

// Opens the sibling that a write to `path` goes to (links resolved), with
// the permission bits of the file it will replace (`existing`, if any),
// and binds it to `file` for output.
int BeginOutput(TextFile& file, const std::string& path, const struct stat* existing) {
  const std::string target = RealTarget(path);
  int fd = -1;
  std::string sibling;
  const int rc = OpenSibling(target, 0666, sibling, fd);
  if (rc != kOk) return rc;
  if (existing) fchmod(fd, existing->st_mode & 07777);
  file.fd = fd;
  file.mode = TextFile::kOutput;
  file.targetPath = target;
  file.siblingPath = sibling;
  file.bufferLength = 0;
  file.writeError = 0;
  file.scratch = false;
  return kOk;
}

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
  int fd = open(where.Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  file.fd = fd;
  file.mode = TextFile::kInput;
  file.bufferLength = file.bufferPosition = file.ctrlZAt = 0;
  file.endOfFile = false;
  file.filled = 0;
  return kOk;
}

int OpenFound(TextFile& file, const SearchRec& rec) {
  Close(file);
  if (rec.directory.empty() || rec.hostName.empty()) return kFileNotFound;
  if (rec.attributes & kDirectory) return kAccessDenied;
  int fd = open(host::Join(rec.directory, rec.hostName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  file.fd = fd;
  file.mode = TextFile::kInput;
  file.bufferLength = file.bufferPosition = file.ctrlZAt = 0;
  file.endOfFile = false;
  file.filled = 0;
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
  int in = open(file.targetPath.c_str(), O_RDONLY | O_CLOEXEC);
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
  // The first read is small: many files are opened for their first lines
  // only (the browser's list, the count); a file read on is read in big
  // blocks from then on.
  ssize_t n = ReadSome(file.fd, file.buffer, file.filled == 0 ? 4096 : sizeof file.buffer);
  ++file.filled;
  if (n <= 0) {
    file.endOfFile = true;
    file.readFailed = n < 0;
    file.bufferLength = file.bufferPosition = file.ctrlZAt = 0;
    return false;
  }
  file.bufferLength = static_cast<std::size_t>(n);
  file.bufferPosition = 0;
  const void* z = std::memchr(file.buffer, 26, file.bufferLength);
  file.ctrlZAt = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - file.buffer)
                   : file.bufferLength;
  return true;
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
    if (fsync(file.fd) != 0 || fstat(file.fd, &st) != 0) error = kDiskWriteError;
    if (!error) error = ShareHost(file.siblingPath, st, alsoAs);
  }
  int rc = Commit(file.fd, file.siblingPath, file.targetPath, error, !file.scratch, !alsoAs.empty(),
                  file.keepExisting);
  file.fd = -1;
  file.mode = TextFile::kClosed;  // the sibling is gone either way
  Discard(file);
  return rc;
}

// ----------------------------------------------------- appending in place --
namespace {
void StampFrom(const struct stat& st, FileStamp& stamp) {
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modifiedNanoseconds =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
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

int AppendInPlace(std::string_view path, std::string_view bytes, FileStamp& after,
                  std::uint64_t names) {
  IgnoreFileSizeSignal();
  host::Location where;
  if (host::Locate(path, where) != kOk) return kPathNotFound;
  if (where.name.empty() || where.IsDirectory()) return kAccessDenied;
  if (!where.exists) return kFileNotFound;
  if (!where.IsRegular() || (where.info.st_mode & 0222) == 0) return kAccessDenied;
  int fd = open(where.Path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return host::CodeOf(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return kAccessDenied;
  }
  if (static_cast<std::uint64_t>(st.st_nlink) != names) {
    close(fd);
    return kAccessDenied;
  }
  const off_t oldSize = st.st_size;
  ssize_t n;
  do n = ::write(fd, bytes.data(), bytes.size());
  while (n < 0 && errno == EINTR);
  int error = kOk;
  if (n != static_cast<ssize_t>(bytes.size()) || fdatasync(fd) != 0) error = kDiskWriteError;
  if (error) {
    // A part of the bytes is no whole pair: the file goes back to its length.
    if (ftruncate(fd, oldSize) == 0) fdatasync(fd);
  } else if (fstat(fd, &st) == 0) {
    StampFrom(st, after);
  }
  if (close(fd) != 0 && !error) error = kDiskWriteError;
  return error;
}

// ---------------------------------------------------------------- copying --
namespace {
// Copies the host file `sourceHost` over `finalTarget` through a sibling.
int CopyHost(const std::string& sourceHost, mode_t mode, const std::string& finalTarget, bool durable) {
  int in = open(sourceHost.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return kAccessDenied;
  std::string sibling;
  int out = -1;
  int rc = OpenSibling(finalTarget, mode, sibling, out);
  if (rc != kOk) {
    close(in);
    return rc;
  }
  int error = kOk;
  // In the kernel where it can (no copy through this program), by reads
  // and writes where it cannot.
  ssize_t n;
  bool copied = false;
  while ((n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) copied = true;
  if (n < 0 && !copied && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    unsigned char chunk[16384];
    while ((n = ReadSome(in, chunk, sizeof chunk)) > 0)
      if (!WriteAll(out, chunk, static_cast<std::size_t>(n))) {
        error = kDiskWriteError;
        break;
      }
    if (n < 0) error = kDiskReadError;
  } else if (n < 0) {
    error = errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? kDiskWriteError : kDiskReadError;
  }
  close(in);
  return Commit(out, sibling, finalTarget, error, durable);
}

// Gives the host file `sourceHost` the second name `to`, replacing what was
// there in one step, or makes `to` a scratch copy of it.
int ShareHost(const std::string& sourceHost, const struct stat& source, std::string_view to) {
  host::Location target;
  if (host::Locate(to, target) != kOk) return kPathNotFound;
  if (target.name.empty() || target.IsDirectory()) return kAccessDenied;
  if (target.exists && (!target.IsRegular() || (target.info.st_mode & 0222) == 0)) return kAccessDenied;
  if (target.exists && target.info.st_dev == source.st_dev && target.info.st_ino == source.st_ino)
    return kOk;
  const std::string finalTarget = RealTarget(target.Path());
  const std::size_t slash = finalTarget.rfind('/');
  const std::string directory = slash == 0 ? "/" : finalTarget.substr(0, slash);
  const std::string name = finalTarget.substr(slash + 1);
  RemoveOrphans(directory, name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld.%u.tmp", static_cast<long>(getpid()), siblingCounter.fetch_add(1));
    const std::string sibling = host::Join(directory, ".~" + name + tail);
    if (link(sourceHost.c_str(), sibling.c_str()) != 0) {
      if (errno == EEXIST) continue;
      break;  // no links here (another drive, a file system without them): a copy
    }
    if (rename(sibling.c_str(), finalTarget.c_str()) != 0) {
      const int code = host::CodeOf(errno);
      unlink(sibling.c_str());
      return code;
    }
    return kOk;
  }
  return CopyHost(sourceHost, source.st_mode & 0777, finalTarget, false);
}

int CopyBetween(std::string_view from, std::string_view to, bool durable) {
  host::Location source;
  if (host::Locate(from, source) != kOk) return kPathNotFound;
  if (!source.exists || source.name.empty()) return kFileNotFound;
  if (!source.IsRegular()) return kAccessDenied;

  host::Location target;
  if (host::Locate(to, target) != kOk) return kPathNotFound;
  if (target.IsDirectory()) {
    // Into a directory the copy goes under the source's DOS name, as DOS
    // copies it; an existing entry of that name keeps its host name.
    std::string directory = target.Path();
    std::string dosName = names::DosNameOf(source.directory, source.name);
    if (dosName.empty()) return kFileNotFound;
    std::string entry = names::FindEntry(directory, dosName);
    target = host::Location{};
    target.directory = directory;
    target.name = entry.empty() ? names::CreationName(dosName) : entry;
    target.exists = stat(target.Path().c_str(), &target.info) == 0;
  }
  if (target.name.empty() || target.IsDirectory()) return kAccessDenied;
  if (target.exists && (!target.IsRegular() || (target.info.st_mode & 0222) == 0))
    return kAccessDenied;
  if (target.exists && target.info.st_dev == source.info.st_dev &&
      target.info.st_ino == source.info.st_ino)
    return kAccessDenied;  // a file cannot be copied onto itself

  return CopyHost(source.Path(), source.info.st_mode & 0777, RealTarget(target.Path()), durable);
}
}  // namespace

int CopyFile(std::string_view from, std::string_view to) { return CopyBetween(from, to, true); }

int ShareFile(std::string_view from, std::string_view to) {
  host::Location source;
  if (host::Locate(from, source) != kOk) return kPathNotFound;
  if (!source.exists || source.name.empty()) return kFileNotFound;
  if (!source.IsRegular()) return kAccessDenied;
  return ShareHost(source.Path(), source.info, to);
}

// ------------------------------------------------------------- host paths --
int OpenHostFileForReading(TextFile& file, std::string_view hostPath) {
  Close(file);
  const std::string path(hostPath);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : kPathNotFound;
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  file.name = path;
  file.fd = fd;
  file.mode = TextFile::kInput;
  file.bufferLength = file.bufferPosition = file.ctrlZAt = 0;
  file.endOfFile = false;
  file.readFailed = false;
  file.filled = 0;
  return kOk;
}

int CreateHostFile(TextFile& file, std::string_view hostPath, bool replaceExisting) {
  Close(file);
  std::string path(hostPath);
  if (path.empty() || path.back() == '/') return kAccessDenied;
  if (path.find('/') == std::string::npos) path = "./" + path;
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !replaceExisting) return kFileExists;
  if (exists && (!S_ISREG(st.st_mode) || access(path.c_str(), W_OK) != 0)) return kAccessDenied;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat dirInfo;
  // A missing directory is a path not found, as when a DOS path names one.
  if (stat(directory.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode)) return kPathNotFound;
  const int rc = BeginOutput(file, path, exists ? &st : nullptr);
  if (rc != kOk) return rc;
  file.name = path;
  file.keepExisting = !replaceExisting;
  return kOk;
}

int CreateScratchFile(TextFile& file, std::string_view hostPathBeside) {
  Close(file);
  IgnoreFileSizeSignal();
  std::string path(hostPathBeside);
  if (path.find('/') == std::string::npos) path = "./" + path;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(directory.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a sibling, unlinked at once.
    std::string sibling;
    const int rc = OpenSibling(path, 0600, sibling, fd);
    if (rc != kOk) return rc;
    close(fd);
    fd = open(sibling.c_str(), O_RDWR | O_CLOEXEC);
    unlink(sibling.c_str());
  }
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : host::CodeOf(errno);
  file.name = path;
  file.fd = fd;
  file.mode = TextFile::kOutput;
  file.targetPath.clear();
  file.siblingPath.clear();
  file.bufferLength = 0;
  file.writeError = 0;
  return kOk;
}

int RewindScratchFile(TextFile& file) {
  if (file.mode != TextFile::kOutput || !file.targetPath.empty()) return kFileNotOpenForOutput;
  if (Flush(file) || lseek(file.fd, 0, SEEK_SET) != 0) {
    Discard(file);
    return kDiskWriteError;
  }
  file.mode = TextFile::kInput;
  file.bufferLength = file.bufferPosition = file.ctrlZAt = 0;
  file.endOfFile = false;
  file.readFailed = false;
  file.filled = 0;
  return kOk;
}

// The copy is the kernel's where it can (no bytes through this process),
// read and write otherwise.
int CopyScratchFile(TextFile& scratch, TextFile& file) {
  if (scratch.mode != TextFile::kInput || file.mode != TextFile::kOutput) {
    Discard(scratch);
    return kFileNotOpenForOutput;
  }
  if (Flush(file)) {
    Discard(scratch);
    return kDiskWriteError;
  }
  int error = kOk;
  struct stat st;
  off_t remaining = fstat(scratch.fd, &st) == 0 ? st.st_size : 0;
  bool kernel = true;
  while (remaining > 0 && kernel) {
    const ssize_t n = copy_file_range(scratch.fd, nullptr, file.fd, nullptr,
                                      static_cast<std::size_t>(remaining), 0);
    if (n > 0) remaining -= n;
    else if (n < 0 && errno == EINTR) continue;
    else if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                       errno == EOPNOTSUPP))
      kernel = false;
    else {
      error = n == 0 ? kDiskReadError : kDiskWriteError;
      break;
    }
  }
  if (!error && !kernel) {
    unsigned char chunk[16384];
    ssize_t n;
    while ((n = ReadSome(scratch.fd, chunk, sizeof chunk)) > 0)
      if (!WriteAll(file.fd, chunk, static_cast<std::size_t>(n))) {
        error = kDiskWriteError;
        break;
      }
    if (n < 0) error = kDiskReadError;
  }
  if (error) file.writeError = error;
  Discard(scratch);
  return error;
}

int DosNameOfHostFile(std::string_view hostPath, std::string& dosName, bool* alias) {
  std::string path(hostPath);
  if (path.find('/') == std::string::npos) path = "./" + path;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  dosName = names::DosNameOf(directory, name);
  if (dosName.empty()) return kFileNotFound;
  if (alias) *alias = names::SeenByAlias(directory, name);
  return kOk;
}

bool HostFileExists(std::string_view hostPath, bool* isRegular) {
  struct stat st;
  const bool exists = stat(std::string(hostPath).c_str(), &st) == 0;
  if (isRegular) *isRegular = exists && S_ISREG(st.st_mode);
  return exists;
}

std::string AbsoluteHostPath(std::string_view hostPath) {
  if (!hostPath.empty() && hostPath[0] == '/') return std::string(hostPath);
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  std::string path(buffer.data());
  if (hostPath.empty()) return path;
  if (path.back() != '/') path += '/';
  return path + std::string(hostPath);
}


}  // namespace dos
