// The DOS file layer, path side: drives and their current directories, the
// reading of DOS paths, the directory search, attributes, and making and
// changing directories.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/dos_host.h"

namespace dos {
namespace {

// ------------------------------------------------------------------ names --
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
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

void Start() {
  if (state.started) return;
  state = State{};
  state.started = true;
  state.drives[0].known = true;
  state.drives[0].root = "/";
  state.drives[0].cwd = SplitHost(ProcessDirectory());
  state.current = 0;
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
  std::vector<std::string> parts;
};

void Parse(std::string_view path, ParsedPath& parsed) {
  Start();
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

// Walks `count` parts as directories from where the path starts.
int Walk(const Drive& drive, const ParsedPath& parsed, std::size_t count,
         std::vector<std::string>& components) {
  components = parsed.fromRoot ? std::vector<std::string>{} : drive.cwd;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string& part = parsed.parts[k];
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    std::string here = HostOf(drive, components);
    std::string entry = host::FindEntry(here, host::NormaliseName(part));
    if (entry.empty() || !IsDirectoryPath(host::Join(here, entry))) return kPathNotFound;
    components.push_back(entry);
  }
  return kOk;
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

std::string DosNameOf(const std::string& hostName, const struct stat& st) {
  std::string name = hostName[0] == '.' ? hostName.substr(1) : hostName;
  bool program = S_ISREG(st.st_mode) && (st.st_mode & 0111) && name.find('.') == std::string::npos;
  name = UpperCase(name);
  if (program && !name.empty()) name += ".EXE";
  return name;
}

void Take(SearchRec& rec) {
  const SearchRec::Entry& e = rec.remaining[rec.next++];
  rec.name = e.name;
  rec.attributes = e.attributes;
  rec.size = e.size;
}

}  // namespace

// =============================================================== host side ==
namespace host {

std::string Location::Path() const { return name.empty() ? directory : Join(directory, name); }

std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string NormaliseName(std::string_view component) {
  if (component == "." || component == "..") return std::string(component);
  // A name given with its leading dot is a host name (a hidden entry).
  std::string prefix;
  while (!component.empty() && component[0] == '.') {
    prefix += '.';
    component.remove_prefix(1);
  }
  std::string_view base = component, ext;
  std::size_t dot = component.rfind('.');
  if (dot != std::string_view::npos) {
    base = component.substr(0, dot);
    ext = component.substr(dot + 1);
  }
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  while (!ext.empty() && ext.back() == ' ') ext.remove_suffix(1);
  if (base.empty()) return prefix.empty() ? std::string() : prefix + std::string(ext);
  if (prefix.empty() && SameName(ext, "EXE")) {
    std::string program(base);
    for (char& c : program) c = Lower(c);
    return program;
  }
  std::string out = prefix + std::string(base);
  if (!ext.empty()) out += "." + std::string(ext);
  return out;
}

// A new entry's host name: upper case as DOS stores it, except a program
// (X.EXE gives x) and a name given with its leading dot, kept as given.
std::string CreationName(std::string_view component, const std::string& dosName) {
  if (dosName[0] == '.') return dosName;
  std::string_view trimmed = component;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  if (trimmed.size() > 4 && SameName(trimmed.substr(trimmed.size() - 4), ".EXE")) return dosName;
  return UpperCase(dosName);
}

std::string FindEntry(const std::string& directory, const std::string& dosName) {
  if (dosName.empty()) return "";
  struct stat st;
  if (lstat(Join(directory, dosName).c_str(), &st) == 0) return dosName;  // exact
  DIR* dir = opendir(directory.c_str());
  if (!dir) return "";
  std::string visible, hidden;
  const bool dotted = dosName[0] == '.';
  while (dirent* d = readdir(dir)) {
    std::string_view entry = d->d_name;
    if (entry == "." || entry == "..") continue;
    if (SameName(entry, dosName)) {
      if (visible.empty()) visible = entry;
    } else if (!dotted && entry[0] == '.' && SameName(entry.substr(1), dosName)) {
      if (hidden.empty()) hidden = entry;
    }
  }
  closedir(dir);
  return visible.empty() ? hidden : visible;
}

int Locate(std::string_view path, Location& where) {
  ParsedPath parsed;
  Parse(path, parsed);
  Drive* drive = DriveOf(parsed.drive);
  if (!drive) return kInvalidDrive;
  where = Location{};
  std::size_t count = parsed.parts.size();
  bool last = count > 0 && parsed.parts.back() != "." && parsed.parts.back() != "..";
  std::vector<std::string> components;
  if (int rc = Walk(*drive, parsed, last ? count - 1 : count, components)) return rc;
  where.directory = HostOf(*drive, components);
  if (last) {
    std::string dosName = NormaliseName(parsed.parts.back());
    if (dosName.empty()) return kPathNotFound;
    std::string entry = FindEntry(where.directory, dosName);
    where.name = entry.empty() ? CreationName(parsed.parts.back(), dosName) : entry;
  }
  where.exists = stat(where.Path().c_str(), &where.info) == 0;
  return kOk;
}

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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
  for (std::size_t i = 0; i < drive.cwd.size(); ++i) {
    if (i) out += "\\";
    out += UpperCase(drive.cwd[i]);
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
  std::string wanted = host::NormaliseName(parsed.parts.back());
  const bool wild = wanted.find_first_of("*?") != std::string::npos;
  if (!wild) {
    // A plain name: the same lookup as every other service, so X.EXE and
    // padded names are found here too.
    std::string entry = host::FindEntry(directory, wanted);
    if (entry.empty()) return kFileNotFound;
    wanted = entry;
  }

  DIR* dir = opendir(directory.c_str());
  if (!dir) return kPathNotFound;
  const std::uint8_t special = kHidden | kSystem | kDirectory;
  while (dirent* d = readdir(dir)) {
    std::string hostName = d->d_name;
    if (hostName == "." || hostName == "..") continue;
    if (!wild && hostName != wanted) continue;
    struct stat st;
    if (stat(host::Join(directory, hostName).c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    std::uint8_t a = AttributesOf(hostName, st);
    if ((a & special) & ~attributes) continue;
    std::string name = DosNameOf(hostName, st);
    if (name.empty() || (wild && !PatternMatches(wanted, name))) continue;
    rec.remaining.push_back({name, a, static_cast<std::uint64_t>(st.st_size)});
  }
  closedir(dir);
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
    if (rename(where.Path().c_str(), host::Join(where.directory, renamed).c_str()) != 0)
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
