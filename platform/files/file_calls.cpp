// The file layer's system calls, and the faults tests arm on them.
#include "platform/files/file_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace filecalls {
namespace {

bool armed = false;
Fault fault;
bool fromNth = false;
bool hit = false;
long counts[kCallKinds] = {};
off_t readLimit = -1;
int readLimitError = 0;
Call actCall = Call::kOpen;
long actLeft = 0;
std::function<void()> action;

// Counts the call and gives the errno it is to fail with, 0 to let it
// run; a short count cuts `count`.
int FaultFor(Call call, std::size_t* count = nullptr) {
  if (actLeft > 0 && call == actCall && --actLeft == 0) {
    auto act = std::move(action);
    action = nullptr;
    if (act) act();
  }
  if (!armed) return 0;
  const long n = ++counts[static_cast<int>(call)];
  if (call != fault.call || (fromNth ? n < fault.nth : n != fault.nth)) return 0;
  hit = true;
  if (fault.error != 0) return fault.error;
  if (!count) return EIO;
  if (*count > 1) *count /= 2;
  return 0;
}

// The read limit: the errno of a read at or past it, or the count cut to
// stop at it.
int LimitFor(int fd, off_t at, std::size_t& count) {
  if (readLimit < 0) return 0;
  // Read passes -1, meaning the descriptor's own position. Where that cannot be had, as on a pipe,
  // the limit does not apply.
  if (at < 0) at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return 0;
  if (at >= readLimit) return readLimitError;
  // With a limit of 100, a read of 64 bytes at 90 is cut to 10; the next one starts at 100 and
  // meets the error.
  if (static_cast<off_t>(count) > readLimit - at) count = static_cast<std::size_t>(readLimit - at);
  return 0;
}

int Fail(int error) {
  errno = error;
  return -1;
}

// A call a signal cut short (EINTR) is made again: it did nothing, and a
// failure it is not. A bound keeps a fault armed from the Nth call on from
// looping for ever.
constexpr int kRetriesAfterSignal = 1000;
template <typename Run>
int Retried(Call call, Run&& run) {
  int result = -1;
  for (int tries = 0; tries <= kRetriesAfterSignal; ++tries) {
    if (int e = FaultFor(call)) {
      result = Fail(e);
    } else {
      result = run();
    }
    if (result >= 0 || errno != EINTR) break;
  }
  return result;
}
}  // namespace

const char* NameOf(Call call) {
  // Must stay in the order of Call's enumerators, which index it.
  static const char* const names[kCallKinds] = {"open", "read",   "write", "sync", "rename",
                                                "unlink", "link", "lock",  "copy", "fstat"};
  return names[static_cast<int>(call)];
}

int Open(const char* path, int flags, mode_t mode) {
  return Retried(Call::kOpen, [&] { return ::open(path, flags, mode); });
}

ssize_t Read(int fd, void* bytes, std::size_t count) {
  if (int e = FaultFor(Call::kRead, &count)) return Fail(e);
  if (int e = LimitFor(fd, -1, count)) return Fail(e);
  return ::read(fd, bytes, count);
}

ssize_t ReadAt(int fd, void* bytes, std::size_t count, off_t at) {
  if (int e = FaultFor(Call::kRead, &count)) return Fail(e);
  if (int e = LimitFor(fd, at, count)) return Fail(e);
  return ::pread(fd, bytes, count, at);
}

ssize_t Write(int fd, const void* bytes, std::size_t count) {
  if (int e = FaultFor(Call::kWrite, &count)) return Fail(e);
  return ::write(fd, bytes, count);
}

int Truncate(int fd, off_t length) {
  // Shares the write count with Write. No byte count is passed, so a fault with error 0 gives EIO
  // here.
  if (int e = FaultFor(Call::kWrite)) return Fail(e);
  return ::ftruncate(fd, length);
}

int Sync(int fd) {
  if (int e = FaultFor(Call::kSync)) return Fail(e);
  return ::fsync(fd);
}

int DataSync(int fd) {
  if (int e = FaultFor(Call::kSync)) return Fail(e);
  return ::fdatasync(fd);
}

int Rename(const char* from, const char* to) {
  return Retried(Call::kRename, [&] { return ::rename(from, to); });
}

int RenameAt2(const char* from, const char* to, unsigned flags) {
  return Retried(Call::kRename, [&] { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags); });
}

int Unlink(const char* path) {
  return Retried(Call::kUnlink, [&] { return ::unlink(path); });
}

int Link(const char* from, const char* to) {
  return Retried(Call::kLink, [&] { return ::link(from, to); });
}

int SetLock(int fd, struct flock* range) {
  if (int e = FaultFor(Call::kLock)) return Fail(e);
  // These locks belong to the open file description, not the process, so closing another
  // descriptor of the same file does not drop them.
  return ::fcntl(fd, F_OFD_SETLK, range);
}

ssize_t CopyRange(int from, int to, std::size_t count) {
  if (int e = FaultFor(Call::kCopy, &count)) return Fail(e);
  // Null offsets make the copy use and advance both descriptors' own positions.
  return ::copy_file_range(from, nullptr, to, nullptr, count, 0);
}

int Status(int fd, struct stat* st) {
  if (int e = FaultFor(Call::kStatus)) return Fail(e);
  return ::fstat(fd, st);
}

void Arm(const Fault& f, bool fromNthOn) {
  fault = f;
  fromNth = fromNthOn;
  hit = false;
  for (long& n : counts) n = 0;
  armed = true;
}

void FailReadsPast(off_t offset, int error) {
  readLimit = offset;
  readLimitError = error;
}

void ActBefore(Call call, long nth, std::function<void()> act) {
  actCall = call;
  actLeft = nth;
  action = std::move(act);
}

void Disarm() {
  actLeft = 0;
  action = nullptr;
  armed = false;
  hit = false;
  readLimit = -1;
  readLimitError = 0;
}

long CallsMade(Call call) { return counts[static_cast<int>(call)]; }
bool FaultHit() { return hit; }

}  // namespace filecalls
