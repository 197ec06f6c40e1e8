/*
 * Gives each test its own directory under /tmp whose subdirectories stand in for drives, and
 * removes it when the test ends. A GoogleTest listener makes it before the fixture is built and
 * points the drive, data and state variables into it. The helpers then work on the shared root,
 * some on host files directly and the last ones through the dos layer, so a test can write one way
 * and check the other.
 */
#include "tests/unit/file_sandbox.h"

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/files/dos_files.h"
#include "storage/history.h"

namespace testing_support {
namespace {

std::string root;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // A nonzero result stops the nftw walk at that entry.
  return remove(path);
}

void ClearDriveVariables() {
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string name = std::string("VELTRIX_DRIVE_") + c;
    unsetenv(name.c_str());
  }
}

class FileSandbox : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    char pattern[] = "/tmp/veltrix-test-XXXXXX";
    root = mkdtemp(pattern);
    ClearDriveVariables();
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    unsetenv("VELTRIX_HISTORY");
    unsetenv("VELTRIX_HISTORY_DIR");
    AddDrive('C');
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS
    // removes a symbolic link itself and does not follow it.
    nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    ClearDriveVariables();
    dos::ResetFileLayer();
    history::EndSession();
  }
};

// The initializer registers the listener before main runs the tests; GoogleTest's list then owns
// it.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FileSandbox);
  return true;
}();

}  // namespace

const std::string& SandboxRoot() { return root; }
std::string DriveRoot(char letter) { return root + "/" + letter; }
std::string HistoryFile() { return root + "/state/veltrix/history.tsv"; }

// AddDrive('D') makes root/D and sets VELTRIX_DRIVE_D to that path.
std::string AddDrive(char letter) {
  std::string path = DriveRoot(letter);
  mkdir(path.c_str(), 0777);
  std::string name = std::string("VELTRIX_DRIVE_") + letter;
  setenv(name.c_str(), path.c_str(), 1);
  dos::ResetFileLayer();
  return path;
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string; HostExists tells the two apart.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HostExists(const std::string& path) {
  struct stat st;
  // lstat also counts a dangling symbolic link as present.
  return lstat(path.c_str(), &st) == 0;
}

// Makes one level only, so parents come first; an existing directory stays as it is.
void MakeHostDirectory(const std::string& path) { mkdir(path.c_str(), 0777); }

// Hidden names are included; a directory that can't be opened gives an empty set.
std::set<std::string> HostNames(const std::string& directory) {
  std::set<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

std::string HostOf(std::string_view dosPath, int* code) {
  std::string host;
  const int rc = dos::HostPathOf(dosPath, host);
  if (code) *code = rc;
  return rc == dos::kOk ? host : "error " + std::to_string(rc);
}

std::string ReadAll(std::string_view dosPath) {
  dos::TextFile f;
  dos::Assign(f, dosPath);
  // A failed open comes back as text, so code 2 gives "error 2".
  if (int rc = dos::OpenForReading(f)) return "error " + std::to_string(rc);
  std::string out;
  for (int b; (b = dos::ReadByte(f)) >= 0;) out += static_cast<char>(b);
  dos::Close(f);
  return out;
}

int WriteAll(std::string_view dosPath, std::string_view bytes, bool append) {
  dos::TextFile f;
  dos::Assign(f, dosPath);
  const int rc = append ? dos::OpenForAppending(f) : dos::Create(f);
  if (rc) return rc;
  dos::Write(f, bytes);
  return dos::Close(f);
}

}  // namespace testing_support
