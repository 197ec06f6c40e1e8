// Inside the DOS file layer: DOS names on a host directory. The program
// names files in the 8.3 form; the host holds any name. Each host entry is
// seen under one DOS name: its own when it already is an 8.3 name, and a
// short alias (LONGER~1.VLX) otherwise. Nothing outside platform/files/
// includes this.
#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace dos::names {

// What one component of a path given by the program stands for.
enum class Kind { kName, kCurrent, kParent, kInvalid };

// Reads a component as DOS reads it: blanks at its start and at the end of
// the base name and of the extension dropped, then "." and ".." recognised; otherwise the
// base is cut to 8 characters and the extension to 3, and both are put in
// upper case (`dosName`), blanks the cut leaves at the end dropped too.
// Invalid: an empty base, a second dot, a byte below 32, or one of
// "*+,/:;<=>?[\]|. A blank inside a name is a character like any other.
// With `wildcards`, "*" and "?" are allowed (a search pattern).
Kind ReadComponent(std::string_view component, std::string& dosName, bool wildcards = false);

// True for a byte DOS does not allow in a name (wildcards included).
bool IsInvalidByte(unsigned char c);

// One entry of a host directory and the DOS name it is seen under.
struct Entry {
  std::string hostName;
  std::string dosName;
  // An alias whose extension is only the start of the host name's (an
  // editor's GENERAL.VLX~ seen as GENERA~1.VLX): the entry has no such
  // extension, and a search for it must not find it.
  bool extensionCut = false;
};

// Every entry of `directory` ("." and ".." left out) with its DOS name, in
// host name order. Host names are read as UTF-8, DOS names are code page 437
// bytes. DOS names are unique in the directory: an entry whose name is
// already 8.3 (in any case; a leading dot, which marks a hidden entry,
// aside; X.EXE for an executable `x`; every character in the code page)
// keeps it, unless an entry ranked before it holds it (the exact upper-case
// name first, then visible entries, then hidden ones, each in host name
// order). Every other entry gets an alias: upper case, blanks and all dots
// but the last dropped, invalid bytes and characters the code page lacks
// replaced by "_", the first 6 characters of the base, "~", a number N and
// the first 3 characters of the extension. N counts from 1 among the
// entries giving the same alias, in host name order; from N = 10 the base
// keeps 5 characters. An alias never equals another DOS name of the
// directory. False when the directory cannot be read.
bool ListDirectory(const std::string& directory, std::vector<Entry>& entries);

// What a lookup learnt of the entry it found: its status with links
// followed, when it had to look at it anyway (`known`).
struct EntryStatus {
  bool known = false;
  struct stat info {};
};

// The status of `path` from one lstat, and a stat after it only when the
// entry is a symbolic link. False when there is no such entry.
bool StatusOf(const std::string& path, EntryStatus& status);

// The host entry of `directory` seen under `dosName`, or "" when none;
// `status`, when given, gets what was learnt of it.
std::string FindEntry(const std::string& directory, const std::string& dosName,
                      EntryStatus* status = nullptr);

// The DOS name under which the host entry `hostName` of `directory` is
// seen ("" when there is no such entry).
std::string DosNameOf(const std::string& directory, const std::string& hostName);

// Whether the host entry `hostName` of `directory` is seen under an alias
// rather than under its own name.
bool SeenByAlias(const std::string& directory, const std::string& hostName);

// Whether a host entry named `hostName` is seen under that name itself, in
// upper case (hidden entries without their dot), when no other entry of its
// directory holds the name first; false when it needs an alias.
bool IsOwnName(std::string_view hostName);

// The host name a new entry with this DOS name gets: the DOS name itself,
// as DOS stores it (in UTF-8), except that a program X.EXE becomes `x`.
std::string CreationName(const std::string& dosName);

}  // namespace dos::names
