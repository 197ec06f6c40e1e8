// The DOS file layer, names: how a component given by the program is read,
// and the DOS name each host entry is seen under, short aliases included.
#include "platform/files/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/cp437.h"
#include "platform/files/dos_host.h"
#include "platform/text_convert.h"

namespace dos::names {
namespace {

// DOS names are code page 437 bytes, upper case as DOS makes them: a-z, and
// an accented small letter whose capital the code page has (e acute is E
// acute, e grave stays).
char Upper(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x80) return c;
  const char32_t u = cp437::ToUnicode(b);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
    const int capital = cp437::FromUnicode(u - 0x20);
    if (capital >= 0x80) return static_cast<char>(capital);
  }
  return c;
}
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A host name (UTF-8) in code page 437, by the text converter's table. A
// character the code page lacks, and a byte that is no UTF-8, become "_"
// and make the result `lossy`. A letter followed by a combining accent (as
// some systems store names) is the accented letter.
std::string CodePageName(std::string_view host, bool& lossy) {
  std::string out;
  std::vector<textconv::Unmappable> problems;
  lossy = !textconv::Utf8ToCp437(host, out, problems, 1, '_');
  return out;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

using host::Join;

void DropTrailingBlanks(std::string_view& s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
}

// A byte that may stand in a stored 8.3 name: no dot, nothing DOS refuses.
// A blank may, only never at the start of a name nor at the end of a base
// name or an extension (where DOS skips and pads them).
bool IsNameByte(unsigned char c) { return c != '.' && !IsInvalidByte(c); }

bool AllNameBytes(std::string_view s, bool wildcards) {
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (wildcards && (c == '*' || c == '?')) continue;
    if (!IsNameByte(b)) return false;
  }
  return true;
}

// True when `name` already is an 8.3 name as DOS stores it: a base of 1 to
// 8 bytes and, after one dot, an extension of 1 to 3.
bool IsShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || !AllNameBytes(base, false)) return false;
  if (base.front() == ' ' || base.back() == ' ' || (!ext.empty() && ext.back() == ' '))
    return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  return AllNameBytes(ext, false);
}

bool IsExecutable(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0111); }

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && IsExecutable(st);
}

// The name an entry asks to be seen under: its host name without the
// leading dot of a hidden entry, in code page 437 and upper case, and X.EXE
// for a program. `lossy` when the code page could not hold it.
std::string WantedName(const std::string& directory, const std::string& hostName, bool& lossy) {
  std::string_view core = hostName;
  if (!core.empty() && core[0] == '.') core.remove_prefix(1);
  std::string wanted = UpperCase(CodePageName(core, lossy));
  if (core.find('.') == std::string_view::npos && !core.empty() &&
      IsExecutableFile(Join(directory, hostName)))
    wanted += ".EXE";
  return wanted;
}

// An entry that is its own DOS name, which nothing else in the directory
// can take from it: visible, ASCII, already upper case and 8.3, and not a
// program.
// `status`, when known, is the entry's own, so that it need not be looked
// at again.
bool IsExactShortName(const std::string& directory, const std::string& hostName,
                      const EntryStatus* status = nullptr) {
  if (!IsAscii(hostName) || !IsShortName(hostName) || UpperCase(hostName) != hostName)
    return false;
  if (hostName.find('.') != std::string::npos) return true;
  if (status && status->known) return !IsExecutable(status->info);
  return !IsExecutableFile(Join(directory, hostName));
}

// The base and extension an alias is made of; true when the extension
// kept is shorter than the host name's.
bool AliasParts(const std::string& wanted, std::string& base, std::string& ext) {
  base.clear();
  ext.clear();
  std::size_t dot = wanted.rfind('.');
  std::string_view whole = wanted;
  std::string_view b = whole.substr(0, dot);
  std::string_view e = dot == std::string::npos ? std::string_view{} : whole.substr(dot + 1);
  for (char c : b) {
    if (c == ' ' || c == '.') continue;
    base += IsInvalidByte(static_cast<unsigned char>(c)) ? '_' : c;
  }
  for (char c : e) {
    if (c == ' ') continue;
    if (ext.size() == 3) return true;
    ext += IsInvalidByte(static_cast<unsigned char>(c)) ? '_' : c;
  }
  return false;
}

}  // namespace

bool IsInvalidByte(unsigned char c) {
  if (c < 32) return true;
  switch (c) {
    case '"': case '*': case '+': case ',': case '/': case ':': case ';': case '<':
    case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return true;
    default:
      return false;
  }
}

Kind ReadComponent(std::string_view component, std::string& dosName, bool wildcards) {
  dosName.clear();
  std::string_view name = component;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  DropTrailingBlanks(name);
  if (name == ".") return Kind::kCurrent;
  if (name == "..") return Kind::kParent;
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return Kind::kInvalid;
  DropTrailingBlanks(base);
  if (base.empty() || !AllNameBytes(base, wildcards) || !AllNameBytes(ext, wildcards))
    return Kind::kInvalid;
  // DOS keeps 8 characters of the base and 3 of the extension; a blank that
  // the cut leaves at the end is padding.
  base = base.substr(0, std::min<std::size_t>(base.size(), 8));
  ext = ext.substr(0, std::min<std::size_t>(ext.size(), 3));
  DropTrailingBlanks(base);
  DropTrailingBlanks(ext);
  if (base.empty()) return Kind::kInvalid;
  dosName = UpperCase(base);
  if (!ext.empty()) dosName += "." + UpperCase(ext);
  return Kind::kName;
}

bool ListDirectory(const std::string& directory, std::vector<Entry>& entries) {
  entries.clear();
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  std::vector<std::string> hostNames;
  while (dirent* d = readdir(dir)) {
    std::string_view name = d->d_name;
    // ".~" names are the file layer's own: siblings being written and the
    // lock file. They are no entries of the directory.
    if (name != "." && name != ".." && name.substr(0, 2) != ".~") hostNames.emplace_back(name);
  }
  closedir(dir);
  std::sort(hostNames.begin(), hostNames.end());

  struct Candidate {
    std::string wanted;
    int rank;  // 0 the exact name, 1 a visible entry, 2 a hidden one
    bool named = false;
  };
  std::vector<Candidate> candidates(hostNames.size());
  std::vector<std::size_t> claimants;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    const std::string& host = hostNames[i];
    Candidate& c = candidates[i];
    bool lossy = false;
    c.wanted = WantedName(directory, host, lossy);
    c.rank = host[0] == '.' ? 2 : (c.wanted == host ? 0 : 1);
    if (!lossy && IsShortName(c.wanted)) claimants.push_back(i);
  }
  // Entries that are already 8.3 names claim them first, by rank and then
  // in host name order (the sort is stable).
  std::stable_sort(claimants.begin(), claimants.end(), [&](std::size_t a, std::size_t b) {
    return candidates[a].rank < candidates[b].rank;
  });
  std::set<std::string> taken;
  entries.resize(hostNames.size());
  for (std::size_t i : claimants) {
    if (!taken.insert(candidates[i].wanted).second) continue;
    entries[i].dosName = candidates[i].wanted;
    candidates[i].named = true;
  }
  // The rest get aliases, numbered in host name order.
  std::map<std::string, unsigned> lastNumber;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    entries[i].hostName = hostNames[i];
    if (candidates[i].named) continue;
    std::string base, ext;
    entries[i].extensionCut = AliasParts(candidates[i].wanted, base, ext);
    const std::string key = base.substr(0, 6) + "." + ext;
    unsigned& n = lastNumber[key];
    for (;;) {
      const std::string number = std::to_string(++n);
      const std::size_t keep = number.size() < 7 ? 7 - number.size() : 0;
      std::string alias = base.substr(0, std::min<std::size_t>(keep, 6)) + "~" + number;
      if (!ext.empty()) alias += "." + ext;
      if (taken.insert(alias).second) {
        entries[i].dosName = alias;
        break;
      }
    }
  }
  return true;
}

bool StatusOf(const std::string& path, EntryStatus& status) {
  status = EntryStatus{};
  if (lstat(path.c_str(), &status.info) != 0) return false;
  // A link is seen as what it leads to; a link that leads nowhere is an
  // entry of unknown status.
  status.known = !S_ISLNK(status.info.st_mode) || stat(path.c_str(), &status.info) == 0;
  return true;
}

std::string FindEntry(const std::string& directory, const std::string& dosName,
                      EntryStatus* status) {
  if (status) *status = EntryStatus{};
  if (dosName.empty()) return "";
  EntryStatus own;
  if (StatusOf(Join(directory, dosName), own) && IsExactShortName(directory, dosName, &own)) {
    if (status) *status = own;
    return dosName;
  }
  std::vector<Entry> entries;
  ListDirectory(directory, entries);
  for (const Entry& e : entries)
    if (e.dosName == dosName) return e.hostName;
  return "";
}

std::string DosNameOf(const std::string& directory, const std::string& hostName) {
  struct stat st;
  if (lstat(Join(directory, hostName).c_str(), &st) != 0) return "";
  if (IsExactShortName(directory, hostName)) return hostName;
  std::vector<Entry> entries;
  ListDirectory(directory, entries);
  for (const Entry& e : entries)
    if (e.hostName == hostName) return e.dosName;
  return "";
}

bool SeenByAlias(const std::string& directory, const std::string& hostName) {
  bool lossy = false;
  const std::string own = WantedName(directory, hostName, lossy);
  return lossy || DosNameOf(directory, hostName) != own;
}

std::string CreationName(const std::string& dosName) {
  const std::size_t dot = dosName.find('.');
  std::string name = dosName;
  if (dot != std::string::npos && dot > 0 && dosName.substr(dot) == ".EXE") {
    name = dosName.substr(0, dot);
    for (char& c : name) c = Lower(c);
  }
  // The host keeps its names in UTF-8.
  if (IsAscii(name)) return name;
  std::string host;
  for (char c : name) cp437::AppendUtf8(host, cp437::ToUnicode(static_cast<unsigned char>(c)));
  return host;
}

bool IsOwnName(std::string_view hostName) {
  std::string_view core = hostName;
  if (!core.empty() && core[0] == '.') core.remove_prefix(1);
  bool lossy = false;
  const std::string wanted = UpperCase(CodePageName(core, lossy));
  return !lossy && IsShortName(wanted);
}

}  // namespace dos::names
