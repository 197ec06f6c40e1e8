// The DOS file layer, path side: drives and their current directories, the
// reading of DOS paths, the directory search, attributes, and making and
// changing directories.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_calls.h"

namespace dos {
namespace {

// ------------------------------------------------------------------ names --
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ----------------------------------------------------------------- drives --
// Index 0 is the host drive, 1-26 the drives A-Z.
struct Drive {
  bool known = false;
  std::string root;               // host path, no trailing "/" except for "/"
  std::vector<std::string> cwd;   // host names below the root
};

struct State {
  bool started = false;
  int current = 0;
  Drive drives[27];
};
State state;

std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    if (j > i) parts.emplace_back(path.substr(i, j - i));
    i = j;
  }
  return parts;
}

std::string ProcessDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) return buffer;
  return "/";
}

Drive* DriveOf(int index);

// The host names below `root` that lead to `path`, when `path` lies inside
// it (both resolved, so links on the way do not matter).
bool InsideRoot(const std::string& root, const std::string& path,
                std::vector<std::string>& components) {
  // The root itself, named the same (the working directory is a whole
  // path, so this is the directory it names): nothing to resolve.
  if (path == root) {
    components.clear();
    return true;
  }
  char resolvedRoot[PATH_MAX], resolvedPath[PATH_MAX];
  if (!realpath(root.c_str(), resolvedRoot) || !realpath(path.c_str(), resolvedPath)) return false;
  std::string r = resolvedRoot, p = resolvedPath;
  if (r == "/") r.clear();
  if (p != r && p.compare(0, r.size() + 1, r + "/") != 0) return false;
  components = SplitHost(p.substr(r.size()));
  return true;
}

// At start drive C is the current drive, as on the PC. Its current
// directory is the process's working directory when that lies inside C's
// root, so a program started from its own folder on C finds its files
// there, and C's root otherwise. The host drive keeps the working directory
// too, for paths that begin with "/".
void Start() {
  if (state.started) return;
  state = State{};
  state.started = true;
  const std::string working = ProcessDirectory();
  state.drives[0].known = true;
  state.drives[0].root = "/";
  state.drives[0].cwd = SplitHost(working);
  state.current = 0;
  if (Drive* c = DriveOf(3)) {
    state.current = 3;
    std::vector<std::string> components;
    if (InsideRoot(c->root, working, components)) c->cwd = components;
  }
}

bool IsDirectoryPath(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p for the default home of drive C.
void MakeAll(const std::string& path) {
  std::string sofar;
  for (const auto& part : SplitHost(path)) {
    sofar += "/" + part;
    mkdir(sofar.c_str(), 0777);
  }
}

std::string DefaultDriveC() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : ProcessDirectory()) + "/.local/share";
  }
  return base + "/veltrix/C";
}

// The drive for a letter, or nullptr when it cannot be selected.
Drive* DriveOf(int index) {
  Start();
  Drive& drive = state.drives[index];
  if (drive.known) return &drive;
  if (index == 0) return &drive;
  char variable[] = "VELTRIX_DRIVE_X";
  variable[sizeof variable - 2] = static_cast<char>('A' + index - 1);
  const char* value = std::getenv(variable);
  std::string root;
  if (value && value[0]) {
    root = value;
    if (root[0] != '/') root = ProcessDirectory() + "/" + root;
  } else if (index == 3) {
    root = DefaultDriveC();
    MakeAll(root);
  } else {
    return nullptr;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!IsDirectoryPath(root)) return nullptr;
  drive.known = true;
  drive.root = root;
  drive.cwd.clear();
  return &drive;
}

// ------------------------------------------------------------------ paths --
struct ParsedPath {
  int drive = 0;
  bool namedDrive = false;  // "X:" or a leading "/"
  bool fromRoot = false;
  bool invalid = false;     // a byte below 32: the path names nothing
  std::vector<std::string> parts;
};

void Parse(std::string_view path, ParsedPath& parsed) {
  Start();
  // A NUL or another control byte never reaches the host, where it would
  // cut the path short or name something else.
  for (char c : path)
    if (static_cast<unsigned char>(c) < 32) parsed.invalid = true;
  std::string_view rest = path;
  parsed.drive = state.current;
  if (path.size() >= 2 && path[1] == ':' && Upper(path[0]) >= 'A' && Upper(path[0]) <= 'Z') {
    parsed.drive = Upper(path[0]) - 'A' + 1;
    parsed.namedDrive = true;
    rest = path.substr(2);
  } else if (!path.empty() && path[0] == '/') {
    parsed.drive = 0;
    parsed.namedDrive = true;
  }
  parsed.fromRoot = !rest.empty() && IsSeparator(rest[0]);
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    if (j > i) parsed.parts.emplace_back(rest.substr(i, j - i));
    i = j;
  }
}

std::string HostOf(const Drive& drive, const std::vector<std::string>& components) {
  std::string path = drive.root;
  for (const auto& c : components) path = host::Join(path, c);
  return path;
}

bool IsHostDrive(const Drive& drive) { return &drive == &state.drives[0]; }

// The host entry of `directory` that one part of a path names, or "" when
// none; `kind` and `dosName` are what the part reads as. On the host drive a
// part that is exactly the name of an entry names that entry, so host paths
// typed by the user ("/home/me/.quizzes") mean what they mean to the shell.
// `status` gets what the lookup learnt of the entry, so that the caller
// looks at it only when it is not known yet.
std::string EntryOf(const Drive& drive, const std::string& directory, const std::string& part,
                    names::Kind kind, const std::string& dosName, names::EntryStatus& status) {
  status = names::EntryStatus{};
  if (IsHostDrive(drive) && names::StatusOf(host::Join(directory, part), status)) return part;
  if (kind != names::Kind::kName) return "";
  return names::FindEntry(directory, dosName, &status);
}

bool IsDirectoryEntry(const std::string& path, const names::EntryStatus& status) {
  return status.known ? S_ISDIR(status.info.st_mode) : IsDirectoryPath(path);
}

// Walks `count` parts as directories from where the path starts; ".."
// stops at the drive's root.
int Walk(const Drive& drive, const ParsedPath& parsed, std::size_t count,
         std::vector<std::string>& components) {
  if (parsed.invalid) return kPathNotFound;
  components = parsed.fromRoot ? std::vector<std::string>{} : drive.cwd;
  for (std::size_t k = 0; k < count; ++k) {
    std::string dosName;
    const names::Kind kind = names::ReadComponent(parsed.parts[k], dosName);
    if (kind == names::Kind::kCurrent) continue;
    if (kind == names::Kind::kParent) {
      if (!components.empty()) components.pop_back();
      continue;
    }
    std::string here = HostOf(drive, components);
    names::EntryStatus status;
    std::string entry = EntryOf(drive, here, parsed.parts[k], kind, dosName, status);
    if (entry.empty() || !IsDirectoryEntry(host::Join(here, entry), status)) return kPathNotFound;
    components.push_back(entry);
  }
  return kOk;
}

// True when the last part of the path is a name rather than "." or "..".
bool EndsInName(const ParsedPath& parsed) {
  if (parsed.parts.empty()) return false;
  std::string dosName;
  names::Kind kind = names::ReadComponent(parsed.parts.back(), dosName);
  return kind != names::Kind::kCurrent && kind != names::Kind::kParent;
}

// --------------------------------------------------------- directory search --
bool Matches(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with one backtrack point for the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool PatternMatches(std::string_view pattern, std::string_view name) {
  if (Matches(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return Matches(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// An entry's DOS attributes and DOS name.
std::uint8_t AttributesOf(const std::string& hostName, const struct stat& st) {
  std::uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kDirectory;
  else a |= kArchive;
  if (!hostName.empty() && hostName[0] == '.') a |= kHidden;
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) a |= kReadOnly;
  return a;
}

void Take(SearchRec& rec) {
  const SearchRec::Entry& e = rec.remaining[rec.next++];
  rec.name = e.name;
  rec.attributes = e.attributes;
  rec.size = e.size;
  rec.hostName = e.hostName;
}

}  // namespace

// =============================================================== host side ==
namespace host {

std::string Location::Path() const { return name.empty() ? directory : Join(directory, name); }

std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

int Locate(std::string_view path, Location& where) {
  ParsedPath parsed;
  Parse(path, parsed);
  Drive* drive = DriveOf(parsed.drive);
  if (!drive) return kInvalidDrive;
  where = Location{};
  std::size_t count = parsed.parts.size();
  bool last = EndsInName(parsed);
  std::vector<std::string> components;
  if (int rc = Walk(*drive, parsed, last ? count - 1 : count, components)) return rc;
  where.directory = HostOf(*drive, components);
  if (last) {
    std::string dosName;
    const names::Kind kind = names::ReadComponent(parsed.parts.back(), dosName);
    names::EntryStatus status;
    std::string entry = EntryOf(*drive, where.directory, parsed.parts.back(), kind, dosName, status);
    if (entry.empty() && kind != names::Kind::kName) return kPathNotFound;
    where.name = entry.empty() ? names::CreationName(dosName) : entry;
    if (status.known) {
      where.exists = true;
      where.info = status.info;
      return kOk;
    }
  }
  where.exists = stat(where.Path().c_str(), &where.info) == 0;
  return kOk;
}

namespace {
long unconfirmed = 0;
}  // namespace

void NoteUnconfirmed(const std::string&) { ++unconfirmed; }
long UnconfirmedCount() { return unconfirmed; }

bool SyncDirectory(const std::string& directory) {
  int fd = filecalls::Open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool synced = fd >= 0 && filecalls::Sync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced) NoteUnconfirmed(directory);
  return synced;
}

int CodeOf(int error) {
  switch (error) {
    case ENOENT: return kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return kDiskWriteError;
    default: return kAccessDenied;
  }
}

}  // namespace host

long UnconfirmedWrites() { return host::UnconfirmedCount(); }

// ============================================================= the services ==
void ResetFileLayer() { state = State{}; }

int HostPathOf(std::string_view path, std::string& hostPath) {
  host::Location where;
  int rc = host::Locate(path, where);
  if (rc == kOk) hostPath = where.Path();
  return rc;
}

int MakeDirectory(std::string_view path) {
  host::Location where;
  int rc = host::Locate(path, where);
  if (rc == kInvalidDrive) return kPathNotFound;
  if (rc != kOk) return rc;
  if (where.name.empty() || where.exists) return kAccessDenied;
  if (mkdir(where.Path().c_str(), 0777) == 0) return kOk;
  return errno == ENOENT ? kPathNotFound : kAccessDenied;
}

int ChangeDirectory(std::string_view path) {
  ParsedPath parsed;
  Parse(path, parsed);
  if (parsed.invalid) return kPathNotFound;
  if (parsed.namedDrive) {
    if (!DriveOf(parsed.drive)) return kInvalidDrive;
    state.current = parsed.drive;
    if (parsed.parts.empty() && !parsed.fromRoot) return kOk;
  }
  if (parsed.parts.empty() && !parsed.fromRoot) return kPathNotFound;  // ""
  Drive* drive = DriveOf(parsed.drive);
  if (!drive) return kInvalidDrive;
  std::vector<std::string> components;
  if (int rc = Walk(*drive, parsed, parsed.parts.size(), components)) return rc;
  drive->cwd = components;
  return kOk;
}

std::string CurrentDirectory() {
  Start();
  const Drive& drive = state.drives[state.current];
  if (state.current == 0) return HostOf(drive, drive.cwd);
  std::string out = std::string(1, static_cast<char>('A' + state.current - 1)) + ":\\";
  std::string here = drive.root;
  for (std::size_t i = 0; i < drive.cwd.size(); ++i) {
    if (i) out += "\\";
    std::string name = names::DosNameOf(here, drive.cwd[i]);
    out += name.empty() ? UpperCase(drive.cwd[i]) : name;
    here = host::Join(here, drive.cwd[i]);
  }
  return out;
}

int FindFirst(std::string_view pattern, std::uint8_t attributes, SearchRec& rec) {
  rec = SearchRec{};
  ParsedPath parsed;
  Parse(pattern, parsed);
  Drive* drive = DriveOf(parsed.drive);
  if (!drive || parsed.parts.empty()) return kPathNotFound;
  std::vector<std::string> components;
  if (Walk(*drive, parsed, parsed.parts.size() - 1, components)) return kPathNotFound;
  const std::string directory = HostOf(*drive, components);
  std::string wanted;
  const names::Kind kind = names::ReadComponent(parsed.parts.back(), wanted, true);
  const bool wild = kind == names::Kind::kName && wanted.find_first_of("*?") != std::string::npos;
  // What the search asked for keeps an entry in the list.
  const std::uint8_t special = kHidden | kSystem | kDirectory;
  const auto take = [&](std::string dosName, std::string hostName, const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    std::uint8_t a = AttributesOf(hostName, st);
    if ((a & special) & ~attributes) return;
    rec.remaining.push_back({std::move(dosName), a, static_cast<std::uint64_t>(st.st_size),
                             std::move(hostName)});
  };
  rec.directory = directory;

  // A plain name is found as every other service finds it.
  std::string hostEntry;
  if (!wild) {
    names::EntryStatus status;
    hostEntry = EntryOf(*drive, directory, parsed.parts.back(), kind, wanted, status);
    if (hostEntry.empty()) return kind == names::Kind::kName ? kFileNotFound : kPathNotFound;
    // On a DOS drive the entry found is seen under that very name, so the
    // directory need not be read again for it (on the host drive a part
    // may name an entry by its host name, which need not be its DOS name).
    if (!IsHostDrive(*drive)) {
      struct stat st;
      if (hostEntry[0] == '.' && !(attributes & kHidden)) return kFileNotFound;
      if (status.known) st = status.info;
      else if (stat(host::Join(directory, hostEntry).c_str(), &st) != 0) return kFileNotFound;
      take(wanted, hostEntry, st);
      if (rec.remaining.empty()) return kFileNotFound;
      Take(rec);
      return kOk;
    }
  }

  std::vector<names::Entry> entries;
  if (!names::ListDirectory(directory, entries)) return kPathNotFound;
  // Each entry is looked at from the directory, not through its whole path.
  const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return kPathNotFound;
  for (names::Entry& e : entries) {
    // A cut extension goes on past the alias's: "*.VLX" does not match
    // GENERAL.VLX~, "*.*" does.
    if (wild ? !PatternMatches(wanted, e.extensionCut ? e.dosName + '\x01' : e.dosName)
             : e.hostName != hostEntry)
      continue;
    // A hidden entry is not stat'ed when the search leaves hidden files out.
    if (e.hostName[0] == '.' && !(attributes & kHidden)) continue;
    struct stat st;
    if (fstatat(dirFd, e.hostName.c_str(), &st, 0) != 0) continue;
    take(std::move(e.dosName), std::move(e.hostName), st);
  }
  close(dirFd);
  std::sort(rec.remaining.begin(), rec.remaining.end(),
            [](const SearchRec::Entry& x, const SearchRec::Entry& y) { return x.name < y.name; });
  if (rec.remaining.empty()) return wild ? kNoMoreFiles : kFileNotFound;
  Take(rec);
  return kOk;
}

int FindNext(SearchRec& rec) {
  if (rec.next >= rec.remaining.size()) return kNoMoreFiles;
  Take(rec);
  return kOk;
}

int GetFileAttributes(std::string_view path, std::uint8_t& attributes) {
  host::Location where;
  int rc = host::Locate(path, where);
  if (rc != kOk) return kPathNotFound;
  if (!where.exists) return kFileNotFound;
  attributes = where.name.empty() ? std::uint8_t{kDirectory} : AttributesOf(where.name, where.info);
  return kOk;
}

int SetFileAttributes(std::string_view path, std::uint8_t attributes) {
  host::Location where;
  int rc = host::Locate(path, where);
  if (rc != kOk) return kPathNotFound;
  if (!where.exists) return kFileNotFound;
  if (where.name.empty()) return kAccessDenied;
  std::string name = where.name;
  const bool hidden = name[0] == '.';
  const bool wantHidden = attributes & kHidden;
  if (hidden != wantHidden) {
    std::string renamed = wantHidden ? "." + name : name.substr(1);
    if (renamed.empty()) return kAccessDenied;
    if (filecalls::Rename(where.Path().c_str(), host::Join(where.directory, renamed).c_str()) != 0)
      return kAccessDenied;
    host::SyncDirectory(where.directory);
    name = renamed;
  }
  if (S_ISREG(where.info.st_mode)) {
    mode_t mode = where.info.st_mode & 07777;
    const bool readOnly = (mode & 0222) == 0;
    const bool wantReadOnly = attributes & kReadOnly;
    if (readOnly != wantReadOnly) {
      mode = wantReadOnly ? (mode & ~0222) : (mode | 0200);
      if (chmod(host::Join(where.directory, name).c_str(), mode) != 0) return kAccessDenied;
    }
  }
  return kOk;
}

}  // namespace dos
