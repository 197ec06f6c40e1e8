// Inside the DOS file layer: the helpers that dos_files.cpp, dos_copy.cpp and
// dos_host_paths.cpp share (the hidden siblings, the raw reads and writes,
// the buffered text file's output). Nothing outside platform/files/ includes
// it.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/dos_files.h"

namespace dos::internal {

// Numbers the siblings this process opens, so that no two get one name.
extern std::atomic<unsigned> siblingCounter;

// A write past the file-size limit (ulimit -f) would end the program with
// SIGXFSZ; ignored, it fails with EFBIG like a full disk, and the old file
// stays.
void IgnoreFileSizeSignal();

// The host path of a new sibling of `directory`/`name`, ".~NAME.<pid>.<n>.tmp":
// unique to this process and never the name of a sibling it made before.
std::string SiblingPath(const std::string& directory, const std::string& name);

// Siblings left in `directory` by programs that were killed while writing
// (of any file there): their writer is gone, so they can never replace
// anything. A sibling whose writer runs is never touched.
void RemoveOrphans(const std::string& directory);

// Opens a new, empty hidden sibling of `target` in the same directory.
int OpenSibling(const std::string& target, mode_t mode, std::string& sibling, int& fd);

// Writes all `count` bytes, again after an interrupted write; false on an
// error.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t count);

// One read, again after an interrupted one: the bytes read, 0 at the end,
// -1 on an error.
ssize_t ReadSome(int fd, unsigned char* bytes, std::size_t count);

// Flushes, syncs and renames the sibling over the target; on any failure
// the sibling goes and the target stays as it was.
int Commit(int fd, const std::string& sibling, const std::string& target, int error,
           bool durable = true, bool synced = false, bool keepExisting = false);

// Binds the open descriptor `fd` to `file` for reading from its start, with
// an empty buffer and no end or error seen yet.
void BeginInput(TextFile& file, int fd);

// Closes the file and puts it back to closed, unbound; an output's sibling
// goes.
void Discard(TextFile& file);

// Writes the buffer out; the file's write error, 0 if none.
int Flush(TextFile& file);

// Opens the sibling that a write to `path` goes to (a link there is
// replaced itself), with
// the permission bits of the file it will replace (`existing`, if any),
// and binds it to `file` for output.
int BeginOutput(TextFile& file, const std::string& path, const struct stat* existing);

// Gives the host file `sourceHost` the second name `to`, replacing what was
// there in one step, or makes `to` a scratch copy of it (dos_copy.cpp).
int ShareHost(const std::string& sourceHost, const struct stat& source, std::string_view to);

}  // namespace dos::internal
