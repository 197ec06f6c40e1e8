// Inside the DOS file layer: how a DOS path is found on the host. Shared by
// dos_paths.cpp and dos_files.cpp; nothing outside platform/ includes it.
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

// 0, 3 (a directory on the way is missing, or the last name is empty),
// 15 (the drive cannot be selected).
int Locate(std::string_view path, Location& where);

// The entry of `directory` that a DOS name stands for, or "" when none.
std::string FindEntry(const std::string& directory, const std::string& dosName);

// A component with the blanks at the end of its base name and extension
// dropped and X.EXE turned into x; "" when nothing is left of the base.
std::string NormaliseName(std::string_view component);

std::string Join(const std::string& directory, const std::string& name);

// Writes a file's parent directory entry to the disk after a rename.
void SyncDirectory(const std::string& directory);

// Maps an errno of a failed open or create to a DOS code.
int CodeOf(int error);

}  // namespace dos::host
