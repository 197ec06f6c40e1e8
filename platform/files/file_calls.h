// The system calls of the file layer, in one place: every open, read,
// write, sync, rename, unlink, link, lock and status call that
// platform/files/ makes on a file goes through here. Tests make the Nth
// call of one kind fail (an errno, or fewer bytes than asked), or every
// read past a byte of a file, to show that each operation built on them
// leaves the old file or the new one and says what is true. Unarmed, each
// call is the system call and one test of a flag. An open, rename, unlink
// or link that a signal cuts short (EINTR) is made again.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace filecalls {

enum class Call : unsigned char {
  kOpen,    // open
  kRead,    // read, pread
  kWrite,   // write, ftruncate
  kSync,    // fsync, fdatasync
  kRename,  // rename, renameat2
  kUnlink,  // unlink
  kLink,    // link
  kLock,    // fcntl's record locks
  kCopy,    // copy_file_range
  kStatus,  // fstat
};
constexpr int kCallKinds = 10;
const char* NameOf(Call call);

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* bytes, std::size_t count);
ssize_t ReadAt(int fd, void* bytes, std::size_t count, off_t at);
ssize_t Write(int fd, const void* bytes, std::size_t count);
int Truncate(int fd, off_t length);
int Sync(int fd);
int DataSync(int fd);
int Rename(const char* from, const char* to);
int RenameAt2(const char* from, const char* to, unsigned flags);
int Unlink(const char* path);
int Link(const char* from, const char* to);
int SetLock(int fd, struct flock* range);  // fcntl(fd, F_OFD_SETLK, range)
ssize_t CopyRange(int from, int to, std::size_t count);
int Status(int fd, struct stat* st);

// ------------------------------------------------------------- for tests --
// What a fault does to the call it hits: fails it with `error`, or, with
// `error` 0, lets it move fewer bytes than asked (half, at least one; a
// call of another kind then fails with EIO).
struct Fault {
  Call call = Call::kRead;
  long nth = 1;  // the nth call of that kind from now
  int error = 0;
};
// Arms one fault and counts the calls from now on; `fromNthOn`: every call
// of the kind from the nth on meets it.
void Arm(const Fault& fault, bool fromNthOn = false);
// From now on every read at or past byte `offset` of a file fails with
// `error`; a read that would cross it stops at it.
void FailReadsPast(off_t offset, int error);
// Runs `action` once, just before the nth call of `call` from now: what
// another program does between two steps (a link swapped in after a
// check). Disarm forgets it.
void ActBefore(Call call, long nth, std::function<void()> action);
// Disarms everything.
void Disarm();
// The calls of one kind since Arm, and whether the fault was hit.
long CallsMade(Call call);
bool FaultHit();

}  // namespace filecalls
