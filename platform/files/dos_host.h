// Inside the DOS file layer: how a DOS path is found on the host. Shared by
// the files of platform/files/; nothing outside that folder includes it.
#pragma once
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace dos::host {

// Where a DOS path lands on the host. `name` is the host name of its last
// component: an existing entry's own name, or the name a new entry gets.
// An empty `name` means the path is a directory itself ("C:\", "X:", "\").
struct Location {
  std::string directory;  // host path of the directory that holds the entry
  std::string name;
  bool exists = false;
  struct stat info {};    // when it exists (links followed)

  std::string Path() const;
  bool IsDirectory() const { return exists && S_ISDIR(info.st_mode); }
  bool IsRegular() const { return exists && S_ISREG(info.st_mode); }
};

// 0, 3 (a directory on the way is missing, or a name is invalid: an empty
// base, a control byte, a byte DOS refuses), 15 (the drive cannot be
// selected).
int Locate(std::string_view path, Location& where);

std::string Join(const std::string& directory, const std::string& name);

// Notes a directory whose change the disk did not confirm.
void NoteUnconfirmed(const std::string& directory);
long UnconfirmedCount();

// Writes a file's parent directory entry to the disk after a rename; false
// when the disk did not take it (then noted, see dos::UnconfirmedWrites).
bool SyncDirectory(const std::string& directory);

// Maps an errno of a failed open or create to a DOS code.
int CodeOf(int error);

}  // namespace dos::host
