// The DOS file layer, copies: a file copied, or given a second name, through
// a hidden sibling of its target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"
#include "platform/files/dos_internal.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_calls.h"

namespace dos {

using internal::Commit;
using internal::OpenSibling;
using internal::ReadSome;
using internal::RemoveOrphans;
using internal::ShareHost;
using internal::SiblingPath;
using internal::WriteAll;

// ---------------------------------------------------------------- copying --
namespace {
// Copies the host file `sourceHost` over `finalTarget` through a sibling.
int CopyHost(const std::string& sourceHost, mode_t mode, const std::string& finalTarget, bool durable) {
  int in = filecalls::Open(sourceHost.c_str(), O_RDONLY | O_CLOEXEC);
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
  // A signal (a resize) may cut a transfer short or stop it before it
  // starts: both go on, as the reads and writes below do.
  ssize_t n;
  bool copied = false;
  while ((n = filecalls::CopyRange(in, out, 1 << 30)) > 0 || (n < 0 && errno == EINTR))
    copied = copied || n > 0;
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
}  // namespace

int internal::ShareHost(const std::string& sourceHost, const struct stat& source,
                        std::string_view to) {
  host::Location target;
  if (host::Locate(to, target) != kOk) return kPathNotFound;
  if (target.name.empty() || target.IsDirectory()) return kAccessDenied;
  if (target.exists && (!target.IsRegular() || (target.info.st_mode & 0222) == 0)) return kAccessDenied;
  // A second name of the source that stands there already is replaced by
  // a copy too.
  const std::string finalTarget = target.Path();
  const std::size_t slash = finalTarget.rfind('/');
  RemoveOrphans(slash == 0 ? "/" : finalTarget.substr(0, slash));
  // A file of its own, never a second name: a program that writes one name
  // in place (a Create New Quiz adding its lines to tempfile.tmp) must not
  // change the other. The copy is made in the kernel, which shares the
  // blocks where the file system can (a reflink).
  return CopyHost(sourceHost, source.st_mode & 0777, finalTarget, false);
}

namespace {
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

  return CopyHost(source.Path(), source.info.st_mode & 0777, target.Path(), durable);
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

}  // namespace dos
