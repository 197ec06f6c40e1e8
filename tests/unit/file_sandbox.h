// Every unit test runs with drive C and the state directory (the answer
// history) in a fresh temporary directory of its own, so no test reads or
// writes the user's real files and no test sees another's. These helpers reach the host files behind the DOS names.
#pragma once
#include <set>
#include <string>
#include <string_view>

namespace testing_support {

// The temporary directory of the running test; drive C is its "C".
const std::string& SandboxRoot();
std::string DriveRoot(char letter);  // SandboxRoot() + "/" + letter
// The history file the programs write in this test:
// SandboxRoot() + "/state/veltrix/history.tsv".
std::string HistoryFile();

// Makes drive `letter` exist (its directory and VELTRIX_DRIVE_<letter>) and
// makes the file layer read the drives again.
std::string AddDrive(char letter);

void WriteHostFile(const std::string& path, std::string_view bytes);
std::string ReadHostFile(const std::string& path);  // "" when missing
bool HostExists(const std::string& path);
void MakeHostDirectory(const std::string& path);
// The names in a host directory, "." and ".." left out.
std::set<std::string> HostNames(const std::string& directory);

// Through the file layer, by DOS paths: where a path lands ("error N" when
// it cannot be placed, the code in `code`), a file's bytes ("error N" when
// it cannot be opened), and a whole write (Create, or OpenForAppending)
// giving Close's result.
std::string HostOf(std::string_view dosPath, int* code = nullptr);
std::string ReadAll(std::string_view dosPath);
int WriteAll(std::string_view dosPath, std::string_view bytes, bool append = false);

}  // namespace testing_support
