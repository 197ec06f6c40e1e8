// The DOS file layer, host paths: text files opened, created and asked
// about by a host path, not a DOS one, and the unnamed scratch files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"
#include "platform/files/dos_internal.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_calls.h"

namespace dos {

using internal::BeginInput;
using internal::BeginOutput;
using internal::Discard;
using internal::Flush;
using internal::IgnoreFileSizeSignal;
using internal::OpenSibling;
using internal::ReadSome;
using internal::WriteAll;

// ------------------------------------------------------------- host paths --
int OpenHostFileForReading(TextFile& file, std::string_view hostPath, bool fileOnly) {
  Close(file);
  const std::string path(hostPath);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : kPathNotFound;
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (fileOnly && !S_ISREG(st.st_mode)) return kAccessDenied;
  // Not blocking: a FIFO put in the file's place after the look above
  // would wait for a writer. A regular file reads the same either way.
  int fd = filecalls::Open(path.c_str(), O_RDONLY | O_CLOEXEC | (fileOnly ? O_NONBLOCK : 0));
  if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  if (fileOnly && (filecalls::Status(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return kAccessDenied;
  }
  file.name = path;
  BeginInput(file, fd);
  return kOk;
}

int CreateHostFile(TextFile& file, std::string_view hostPath, bool replaceExisting) {
  Close(file);
  std::string path(hostPath);
  if (path.empty() || path.back() == '/') return kAccessDenied;
  if (path.find('/') == std::string::npos) path = "./" + path;
  // A link at the path is replaced itself, whatever it leads to; a file is
  // replaced only while it is not read-only, which is its mode, also for a
  // user (root) whom the host would let write it anyway.
  struct stat st;
  const bool exists = lstat(path.c_str(), &st) == 0;
  if (exists && !replaceExisting) return kFileExists;
  const bool link = exists && S_ISLNK(st.st_mode);
  // Another user's file that this user may not write in place is still
  // replaced by whoever may write the directory, as the quiz program adds
  // to it: read-only is the missing write bits alone.
  if (exists && !link && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0))
    return kAccessDenied;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat dirInfo;
  // A missing directory is a path not found, as when a DOS path names one.
  if (stat(directory.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode)) return kPathNotFound;
  const int rc = BeginOutput(file, path, exists && !link ? &st : nullptr);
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
  int fd = filecalls::Open(directory.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a sibling, unlinked at once.
    std::string sibling;
    const int rc = OpenSibling(path, 0600, sibling, fd);
    if (rc != kOk) return rc;
    close(fd);
    fd = filecalls::Open(sibling.c_str(), O_RDWR | O_CLOEXEC);
    filecalls::Unlink(sibling.c_str());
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
  BeginInput(file, file.fd);
  return kOk;
}

int HandOverScratchFile(TextFile& file, int& descriptor) {
  descriptor = -1;
  if (const int rc = RewindScratchFile(file); rc != kOk) return rc;
  descriptor = file.fd;
  file.fd = -1;
  file.mode = TextFile::kClosed;
  return kOk;
}

void CloseHandedOver(int descriptor) {
  if (descriptor >= 0) close(descriptor);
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
  // A size that cannot be had is no empty scratch file.
  struct stat st;
  if (filecalls::Status(scratch.fd, &st) != 0) {
    Discard(scratch);
    file.writeError = kDiskReadError;
    return kDiskReadError;
  }
  int error = kOk;
  off_t remaining = st.st_size;
  bool kernel = true;
  while (remaining > 0 && kernel) {
    const ssize_t n = filecalls::CopyRange(scratch.fd, file.fd, static_cast<std::size_t>(remaining));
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

bool HasOwnDosName(std::string_view hostFileName) { return names::IsOwnName(hostFileName); }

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
