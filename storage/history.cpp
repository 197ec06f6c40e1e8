#include "storage/history.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <unordered_map>
#include "platform/fast_paths.h"
#if VELTRIX_SSE2
#include <emmintrin.h>
#endif

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/text_convert.h"
#include "storage/quiz_format.h"

namespace history {
namespace {

// Seven fields, and an eighth (the quiz's DOS path) from the writers that
// know it.
constexpr int kFields = 8;
constexpr int kOldFields = 7;

bool IsBreak(char c) { return c == '\t' || c == '\r' || c == '\n'; }

void AppendField(std::string& line, std::string_view text) {
  // Whole runs at a time: this is on the way of every try.
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!IsBreak(text[at])) continue;
    line.append(text.substr(from, at - from));
    line += ' ';
    from = at + 1;
  }
  line.append(text.substr(from));
}

void PutDigits(std::string& out, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int low, int high) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return value >= low && value <= high;
}

// "YYYY-MM-DDTHH:MM:SS", then "Z", "+HH:MM", "-HH:MM" or nothing.
bool IsTime(std::string_view t) {
  if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':')
    return false;
  if (!Digits(t, 0, 4, 0, 9999) || !Digits(t, 5, 2, 1, 12) || !Digits(t, 8, 2, 1, 31) ||
      !Digits(t, 11, 2, 0, 23) || !Digits(t, 14, 2, 0, 59) || !Digits(t, 17, 2, 0, 60))
    return false;
  std::string_view zone = t.substr(19);
  if (zone.empty() || zone == "Z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
         Digits(zone, 1, 2, 0, 23) && Digits(zone, 4, 2, 0, 59);
}

// IsTime for the form every writer uses, "YYYY-MM-DDTHH:MM:SS+HH:MM", its
// layout checked sixteen bytes at a time: the same answer, in a fraction of
// the time, on every line of the history.
bool IsLocalTime(std::string_view t) {
#if VELTRIX_SSE2
  if (t.size() != 25 || (t[19] != '+' && t[19] != '-')) return IsTime(t);
  // Bytes 0-15 and 9-24: a digit where the pattern has '0' (at most 9 from
  // it), the separator itself elsewhere (0 from it); the sign is seen above.
  alignas(16) static constexpr char kHead[] = "0000-00-00T00:00";
  alignas(16) static constexpr char kTail[] = "0T00:00:00+00:00";
  alignas(16) static constexpr unsigned char kHeadMost[16] = {9, 9, 9, 9, 0, 9, 9, 0,
                                                              9, 9, 0, 9, 9, 0, 9, 9};
  alignas(16) static constexpr unsigned char kTailMost[16] = {9, 0, 9, 9, 0, 9, 9, 0,
                                                              9, 9, 255, 9, 9, 0, 9, 9};
  const auto fits = [](const char* at, const char* pattern, const unsigned char* most) {
    const __m128i off =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(pattern)));
    const __m128i over = _mm_subs_epu8(off, _mm_load_si128(reinterpret_cast<const __m128i*>(most)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
  };
  if (!fits(t.data(), kHead, kHeadMost) || !fits(t.data() + 9, kTail, kTailMost)) return false;
  const auto two = [&t](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  const int month = two(5), day = two(8);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && two(11) <= 23 && two(14) <= 59 &&
         two(17) <= 60 && two(20) <= 23 && two(23) <= 59;
#else
  return IsTime(t);
#endif
}

// A quiz's DOS path as the writer puts it in the eighth field: a drive
// letter, ":\\", a name ending in .VLX, upper case, no control character.
bool IsDosQuizPath(std::string_view path) {
  if (path.size() < 8 || path[0] < 'A' || path[0] > 'Z' || path[1] != ':' || path[2] != '\\' ||
      path.substr(path.size() - 4) != ".VLX")
    return false;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 32 || (c >= 'a' && c <= 'z')) return false;
  return true;
}

bool ParseQuestionNumber(std::string_view text, int& value) {
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    at = 1;
  }
  if (at == text.size() || text.size() - at > 5) return false;
  long v = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    v = v * 10 + (text[at] - '0');
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

namespace {

// The folder VELTRIX_HISTORY_DIR names: an absolute path, else nothing.
std::string SharedFolder() {
  const char* folder = std::getenv("VELTRIX_HISTORY_DIR");
  if (!folder || folder[0] != '/') return "";
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsInstallationId(std::string_view id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string StateHistoryPath() {
  std::string state = hostfiles::StateHome();
  if (state.empty()) return "";
  return state + "/veltrix/history.tsv";
}

std::string HistoryDirectory() {
  const std::string folder = SharedFolder();
  if (!folder.empty()) return folder;
  std::string state = hostfiles::StateHome();
  return state.empty() ? "" : state + "/veltrix";
}

std::string InstallationId() {
  const std::string state = hostfiles::StateHome();
  if (state.empty()) return "";
  const std::string path = state + "/veltrix/installation-id";
  // Read once per state directory: the writer looks its path up again and
  // again during play, and the id never changes.
  static std::string knownPath, knownId;
  if (path == knownPath) return knownId;
  std::string bytes;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (hostfiles::ReadWholeFile(path, bytes) == 0) {
      if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
      if (!IsInstallationId(bytes)) return "";
      knownPath = path;
      knownId = bytes;
      return bytes;
    }
    // None yet: a new one, put in place only when no other program made
    // one meanwhile (then that one is read).
    std::random_device random;
    char id[17];
    for (int i = 0; i < 16; i += 4)
      std::snprintf(id + i, 5, "%04x", static_cast<unsigned>(random() & 0xFFFF));
    const int made = hostfiles::CreateOnce(path, std::string(id, 16) + "\n");
    if (made != 0 && made != EEXIST) return "";
  }
  return "";
}

std::string HistoryPath() {
  const std::string folder = SharedFolder();
  if (folder.empty()) return StateHistoryPath();
  const std::string id = InstallationId();
  return id.empty() ? "" : folder + "/history-" + id + ".tsv";
}

bool HistoryEnabled() {
  const char* value = std::getenv("VELTRIX_HISTORY");
  if (!value) return true;
  std::string_view v = value;
  return !(v.size() == 3 && (v[0] == 'o' || v[0] == 'O') && (v[1] == 'f' || v[1] == 'F') &&
           (v[2] == 'f' || v[2] == 'F'));
}

std::string TextFromCp437(std::string_view cp437) {
  std::string out;
  TextFromCp437(cp437, out);
  return out;
}

void TextFromCp437(std::string_view cp437, std::string& out) {
  out.clear();
  out.reserve(cp437.size() + cp437.size() / 2);
  textconv::Cp437ToUtf8(cp437, out);
  for (char& c : out)
    if (IsBreak(c)) c = ' ';
}

void TextFromQuiz(std::string_view text, bool utf8, std::string& out) {
  if (!utf8) return TextFromCp437(text, out);
  out.assign(text);
  for (char& c : out)
    if (IsBreak(c)) c = ' ';
}

std::string TextFromQuiz(std::string_view text, bool utf8) {
  std::string out;
  TextFromQuiz(text, utf8, out);
  return out;
}

std::string QuizKey(const std::string& hostPath) {
  std::string key = hostfiles::CanonicalPath(hostPath);
  for (char& c : key)
    if (IsBreak(c)) c = ' ';
  return key;
}

std::string FormatTime(const platform::LocalDateTime& when) {
  const int offset = when.utcOffsetMinutes < 0 ? -when.utcOffsetMinutes : when.utcOffsetMinutes;
  std::string text;
  text.reserve(25);
  const auto abs = [](int v) { return v < 0 ? -v : v; };
  PutDigits(text, abs(when.date.year) % 10000, 4);
  text += '-';
  PutDigits(text, abs(when.date.month) % 100, 2);
  text += '-';
  PutDigits(text, abs(when.date.day) % 100, 2);
  text += 'T';
  PutDigits(text, abs(when.hour) % 100, 2);
  text += ':';
  PutDigits(text, abs(when.minute) % 100, 2);
  text += ':';
  PutDigits(text, abs(when.second) % 100, 2);
  text += when.utcOffsetMinutes < 0 ? '-' : '+';
  PutDigits(text, offset / 60 % 100, 2);
  text += ':';
  PutDigits(text, offset % 60, 2);
  return text;
}

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long CivilDays(int year, int month, int day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - static_cast<int>(era * 400);
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int Two(std::string_view t, std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

}  // namespace

bool SecondsOfTime(std::string_view time, long long& seconds) {
  if (!IsTime(time)) return false;
  const int year = Two(time, 0) * 100 + Two(time, 2), month = Two(time, 5), day = Two(time, 8);
  const int hour = Two(time, 11), minute = Two(time, 14), second = Two(time, 17);
  const std::string_view zone = time.substr(19);
  if (zone.empty()) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return false;
    seconds = static_cast<long long>(t);
    return true;
  }
  long long offset = 0;
  if (zone != "Z")
    offset = (zone[0] == '-' ? -60 : 60) * (Two(zone, 1) * 60 + Two(zone, 4));
  seconds = CivilDays(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  return true;
}

std::string TimeOfSeconds(long long seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  if (static_cast<long long>(t) != seconds) return "";
  std::tm local{};
  if (!localtime_r(&t, &local) || local.tm_year + 1900 < 1 || local.tm_year + 1900 > 9999)
    return "";
  platform::LocalDateTime when{};
  when.date.year = static_cast<decltype(when.date.year)>(local.tm_year + 1900);
  when.date.month = static_cast<decltype(when.date.month)>(local.tm_mon + 1);
  when.date.day = static_cast<decltype(when.date.day)>(local.tm_mday);
  when.hour = local.tm_hour;
  when.minute = local.tm_min;
  when.second = local.tm_sec;
  when.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return FormatTime(when);
}

std::string FormatLine(const Try& entry) {
  std::string line;
  FormatLine(entry, line);
  return line;
}

void FormatLine(const Try& entry, std::string& line) {
  line.clear();
  line.reserve(entry.time.size() + entry.quizPath.size() + entry.questionText.size() +
               entry.storedAnswer.size() + entry.typedAnswer.size() + entry.dosPath.size() + 16);
  AppendField(line, entry.time);
  line += '\t';
  AppendField(line, entry.quizPath);
  line += '\t';
  line += std::to_string(entry.question);
  line += entry.right ? "\t1\t" : "\t0\t";
  AppendField(line, entry.questionText);
  line += '\t';
  AppendField(line, entry.storedAnswer);
  line += '\t';
  AppendField(line, entry.typedAnswer);
  if (IsDosQuizPath(entry.dosPath)) {
    line += '\t';
    AppendField(line, entry.dosPath);
  }
  line += '\n';
}

namespace {

// The line's fields at its TABs, in one pass over its bytes, sixteen at a
// time where the processor can (this runs on every line of the history).
// False when the line holds a CR (the writer puts a blank for a CR in a
// field: a CR left inside the line comes from no writer, and the try would
// not write back as itself) or not kOldFields or kFields fields.
bool SplitFields(std::string_view line, std::string_view (&field)[kFields]) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  int count = 0;
  std::size_t start = 0, at = 0;
  const auto tab = [&](std::size_t end) {
    if (count == kFields - 1) return false;  // a field too many
    field[count++] = std::string_view(data + start, end - start);
    start = end + 1;
    return true;
  };
#if VELTRIX_SSE2
  const __m128i tabs = _mm_set1_epi8('\t'), crs = _mm_set1_epi8('\r');
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i isTab = _mm_cmpeq_epi8(bytes, tabs), isCr = _mm_cmpeq_epi8(bytes, crs);
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isTab, isCr)));
    if (mask == 0) continue;
    if (_mm_movemask_epi8(isCr) != 0) return false;
    for (; mask != 0; mask &= mask - 1)
      if (!tab(at + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
  }
  // The last bytes: the line's last sixteen, without those already seen.
  if (at < size && size >= 16) {
    const std::size_t from = size - 16;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const __m128i isTab = _mm_cmpeq_epi8(bytes, tabs), isCr = _mm_cmpeq_epi8(bytes, crs);
    const unsigned seen = 16 - static_cast<unsigned>(size - at);
    if ((static_cast<unsigned>(_mm_movemask_epi8(isCr)) >> seen) != 0) return false;
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(isTab)) >> seen << seen; mask != 0;
         mask &= mask - 1)
      if (!tab(from + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
    at = size;
  }
#endif
  for (; at < size; ++at) {
    if (data[at] == '\r') return false;
    if (data[at] == '\t' && !tab(at)) return false;
  }
  field[count++] = std::string_view(data + start, size - start);
  if (count == kOldFields) field[kFields - 1] = {};
  return count == kOldFields || count == kFields;
}

}  // namespace

bool ParseLine(std::string_view line, TryView& entry) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view field[kFields];
  if (!SplitFields(line, field)) return false;
  if (!IsLocalTime(field[0]) || field[1].empty()) return false;
  int question = 0;
  if (!ParseQuestionNumber(field[2], question)) return false;
  if (field[3] != "0" && field[3] != "1") return false;
  if (!field[7].empty() && !IsDosQuizPath(field[7])) return false;
  entry.time = field[0];
  entry.quizPath = field[1];
  entry.question = question;
  entry.right = field[3] == "1";
  entry.questionText = field[4];
  entry.storedAnswer = field[5];
  entry.typedAnswer = field[6];
  entry.dosPath = field[7];
  return true;
}

namespace {

void CopyTry(const TryView& from, Try& to) {
  to.time = from.time;
  to.quizPath = from.quizPath;
  to.question = from.question;
  to.right = from.right;
  to.questionText = from.questionText;
  to.storedAnswer = from.storedAnswer;
  to.typedAnswer = from.typedAnswer;
  to.dosPath = from.dosPath;
}

}  // namespace

bool ParseLine(std::string_view line, Try& entry) {
  TryView view;
  if (!ParseLine(line, view)) return false;
  CopyTry(view, entry);
  return true;
}

namespace {

// Splits bytes that arrive a piece at a time into lines and hands on the
// tries that parse.
class LineReader {
 public:
  explicit LineReader(const TryViewVisitor& visit, const QuizFilter* wanted = nullptr)
      : visit_(visit), wanted_(wanted && *wanted ? wanted : nullptr) {}

  void Take(std::string_view piece) {
    while (!piece.empty()) {
      const std::size_t end = piece.find('\n');
      if (end == std::string_view::npos) {
        Gather(piece);
        return;
      }
      if (partial_.empty() && !overlong_) {
        Line(piece.substr(0, end));
      } else {
        Gather(piece.substr(0, end));
        if (overlong_) ++skipped_;
        else Line(partial_);
        partial_.clear();
        overlong_ = false;
      }
      piece.remove_prefix(end + 1);
    }
  }

  // A last line without its line feed is torn, or still being written.
  std::size_t Finish() { return skipped_ + (partial_.empty() && !overlong_ ? 0 : 1); }

 private:
  void Line(std::string_view line) {
    if (line.empty()) return;
    // A line that names its quiz's DOS path is always read: the key it
    // counts under is known only once that path is looked up.
    std::string_view body = line;
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    const std::size_t lastTab = wanted_ ? body.rfind('\t') : std::string_view::npos;
    if (wanted_ && !(lastTab != std::string_view::npos &&
                     IsDosQuizPath(body.substr(lastTab + 1)))) {
      const std::size_t quiz = line.find('\t');
      if (quiz != std::string_view::npos) {
        const std::size_t end = line.find('\t', quiz + 1);
        if (!(*wanted_)(line.substr(quiz + 1, end == std::string_view::npos ? end : end - quiz - 1)))
          return;
      }
    }
    if (!ParseLine(line, entry_)) ++skipped_;
    else visit_(entry_);
  }

  // The start of a line that goes on in the next piece. A writer's line is
  // at most a few kilobytes (a path and three texts of 255 characters); a
  // longer one is damage and is not gathered, only skipped when it ends.
  static constexpr std::size_t kLongestLine = 64 * 1024;
  void Gather(std::string_view part) {
    if (overlong_) return;
    if (partial_.size() + part.size() > kLongestLine) {
      overlong_ = true;
      std::string().swap(partial_);
      return;
    }
    partial_.append(part);
  }

  const TryViewVisitor& visit_;
  const QuizFilter* wanted_;
  std::string partial_;
  bool overlong_ = false;
  TryView entry_;
  std::size_t skipped_ = 0;
};

}  // namespace

std::vector<Try> ParseHistory(std::string_view bytes, std::size_t* skipped) {
  std::vector<Try> tries;
  const TryViewVisitor keep = [&tries](const TryView& t) { CopyTry(t, tries.emplace_back()); };
  LineReader reader(keep);
  reader.Take(bytes);
  const std::size_t bad = reader.Finish();
  if (skipped) *skipped = bad;
  return tries;
}

int ScanHistory(const std::string& path, const TryVisitor& visit, std::size_t* skipped) {
  Try entry;
  return ScanHistoryViews(
      path,
      [&visit, &entry](const TryView& t) {
        CopyTry(t, entry);
        visit(entry);
      },
      skipped);
}

int ScanHistoryViews(const std::string& path, const TryViewVisitor& visit, std::size_t* skipped,
                     const QuizFilter& wanted) {
  if (skipped) *skipped = 0;
  LineReader reader(visit, &wanted);
  const int error =
      hostfiles::ReadInPieces(path, [&reader](std::string_view piece) { reader.Take(piece); });
  const std::size_t bad = reader.Finish();
  if (error) return error;
  if (skipped) *skipped = bad;
  return 0;
}

int ReadHistory(const std::string& path, std::vector<Try>& tries, std::size_t* skipped,
                const TryPredicate& keep) {
  tries.clear();
  const int error = ScanHistory(
      path,
      [&tries, &keep](const Try& t) {
        if (!keep || keep(t)) tries.push_back(t);
      },
      skipped);
  if (error) tries.clear();
  return error;
}


// ------------------------------------------------ the history as a whole --
namespace {

// Seconds since 1970 of a time stamp that IsTime took, its zone applied
// (none is UTC): the order of tries written in different zones.
long long InstantOf(std::string_view t) {
  const auto number = [&t](std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (t[i] - '0');
    return value;
  };
  int y = number(0, 4);
  const int m = number(5, 2), d = number(8, 2);
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  long long seconds = days * 86400 + number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
  if (t.size() == 25) {
    const long long offset = number(20, 2) * 3600 + number(23, 2) * 60;
    seconds += t[19] == '-' ? offset : -offset;
  }
  return seconds;
}

bool IsHistoryFileName(std::string_view name) {
  return name.size() >= 11 && name.substr(0, 7) == "history" &&
         name.substr(name.size() - 4) == ".tsv";
}

// The key a try is counted under: its quiz on this machine by its DOS path
// when that names a quiz here, else the path its writer saw.
class QuizNamer {
 public:
  std::string_view KeyOf(const TryView& t) {
    if (t.dosPath.empty()) return t.quizPath;
    if (t.dosPath != lastDos_) {
      auto found = keys_.find(std::string(t.dosPath));
      if (found == keys_.end()) {
        std::string key, host;
        bool regular = false;
        if (dos::HostPathOf(t.dosPath, host) == dos::kOk && dos::HostFileExists(host, &regular) &&
            regular)
          key = QuizKey(host);
        found = keys_.emplace(std::string(t.dosPath), std::move(key)).first;
      }
      lastDos_ = found->first;
      lastKey_ = &found->second;
    }
    return lastKey_->empty() ? t.quizPath : std::string_view(*lastKey_);
  }

 private:
  std::unordered_map<std::string, std::string> keys_;
  std::string lastDos_;
  const std::string* lastKey_ = nullptr;
};

// One file of the folder, a whole line at a time, for the merge.
class FileCursor {
 public:
  int Open(const std::string& path) {
    const int error = reader_.Open(path);
    if (error == 0) Advance();
    return error;
  }
  bool has() const { return has_; }
  long long instant() const { return instant_; }
  const std::string& line() const { return line_; }
  int error() const { return reader_.error(); }

  // The next line that parses; has() false at the end of the file (a last
  // line without its line feed is left out).
  void Advance() {
    has_ = false;
    for (;;) {
      const std::size_t end = piece_.find('\n');
      if (end == std::string_view::npos) {
        if (!overlong_ && partial_.size() + piece_.size() <= kLongestLine) partial_.append(piece_);
        else overlong_ = true;
        if (!reader_.Next(piece_)) return;
        continue;
      }
      const bool overlong = overlong_ || partial_.size() + end > kLongestLine;
      line_.assign(partial_);
      line_.append(piece_.substr(0, end));
      partial_.clear();
      overlong_ = false;
      piece_.remove_prefix(end + 1);
      TryView view;
      if (overlong || line_.empty() || !ParseLine(line_, view)) continue;
      instant_ = InstantOf(view.time);
      has_ = true;
      return;
    }
  }

 private:
  static constexpr std::size_t kLongestLine = 64 * 1024;
  hostfiles::PieceReader reader_;
  std::string_view piece_;
  std::string partial_;
  bool overlong_ = false;
  std::string line_;
  long long instant_ = 0;
  bool has_ = false;
};

}  // namespace

std::vector<std::string> HistoryFiles() {
  std::vector<std::string> files;
  const std::string folder = HistoryDirectory();
  std::vector<std::string> names;
  if (!folder.empty() && hostfiles::RegularFilesIn(folder, names) == 0) {
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      if (IsHistoryFileName(name)) files.push_back(folder + "/" + name);
  }
  const std::string state = StateHistoryPath();
  bool regular = false;
  if (!state.empty() && dos::HostFileExists(state, &regular) && regular) {
    bool listed = false;
    for (const std::string& file : files) listed = listed || hostfiles::SameFile(file, state);
    if (!listed) files.push_back(state);
  }
  return files;
}

int ScanHistoryFolder(const TryViewVisitor& visit, const QuizFilter& wanted,
                      std::string* failedPath) {
  const std::vector<std::string> files = HistoryFiles();
  if (files.empty()) return ENOENT;
  QuizNamer namer;
  TryView named;
  const auto hand = [&](const TryView& t) {
    named = t;
    named.quizPath = namer.KeyOf(t);
    if (!wanted || wanted(named.quizPath)) visit(named);
  };
  const auto failed = [&](const std::string& path, int error) {
    if (failedPath) *failedPath = path;
    return error;
  };
  if (files.size() == 1) {
    // The lines of unwanted quizzes without a DOS path are passed over
    // before they are parsed.
    const int error = ScanHistoryViews(files[0], hand, nullptr, wanted);
    return error == ENOENT || error == EINVAL ? 0 : error ? failed(files[0], error) : 0;
  }

  // Several files: merged by their time stamps' instants. The lines of one
  // instant are gathered from every file, and each distinct line handed on
  // as often as the file holding it most often holds it.
  std::vector<FileCursor> cursors(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    const int error = cursors[f].Open(files[f]);
    // A file gone since the listing (a sync engine renamed it) or no
    // regular file is no part of the history.
    if (error != 0 && error != ENOENT && error != EINVAL && error != EISDIR)
      return failed(files[f], error);
  }
  struct Gathered {
    std::string line;
    std::size_t file;
  };
  std::vector<Gathered> run;
  for (;;) {
    bool any = false;
    long long first = 0;
    for (const FileCursor& c : cursors)
      if (c.has() && (!any || c.instant() < first)) {
        first = c.instant();
        any = true;
      }
    if (!any) break;
    run.clear();
    for (std::size_t f = 0; f < cursors.size(); ++f)
      for (FileCursor& c = cursors[f]; c.has() && c.instant() == first; c.Advance())
        run.push_back({c.line(), f});
    for (std::size_t i = 0; i < run.size(); ++i) {
      bool seen = false;
      for (std::size_t j = 0; j < i && !seen; ++j) seen = run[j].line == run[i].line;
      if (seen) continue;
      // How often the file that holds it most often holds it.
      std::size_t most = 0;
      for (std::size_t f = 0; f < cursors.size(); ++f) {
        std::size_t here = 0;
        for (const Gathered& g : run) here += g.file == f && g.line == run[i].line;
        most = std::max(most, here);
      }
      TryView view;
      ParseLine(run[i].line, view);
      for (std::size_t k = 0; k < most; ++k) hand(view);
    }
  }
  for (std::size_t f = 0; f < cursors.size(); ++f)
    if (cursors[f].error() != 0) return failed(files[f], cursors[f].error());
  return 0;
}

int ScanHistoryFolder(const TryVisitor& visit, std::string* failedPath) {
  Try entry;
  return ScanHistoryFolder(
      [&visit, &entry](const TryView& t) {
        CopyTry(t, entry);
        visit(entry);
      },
      {}, failedPath);
}

// ---------------------------------------------------- a review's origins --
namespace {

constexpr std::string_view kOriginsHeading = "VELTRIX review origins 1";
constexpr std::size_t kMostOrigins = kMostQuestions;  // a quiz's most pairs

bool EndsInVlx(std::string_view key) {
  if (key.size() < 4) return false;
  const std::string_view ext = key.substr(key.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'v' && (ext[2] | 0x20) == 'l' &&
         (ext[3] | 0x20) == 'x';
}

Origin ParseOrigin(std::string_view line) {
  Origin origin;
  const std::size_t tab1 = line.find('\t');
  const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return origin;
  const std::string_view text = line.substr(tab2 + 1);
  int question = 0;
  if (!IsOriginQuizKey(line.substr(0, tab1)) ||
      !ParseQuestionNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), question) || question < 1 ||
      text.find_first_of("\t\r") != std::string_view::npos)
    return origin;
  origin.quizKey = line.substr(0, tab1);
  origin.question = question;
  origin.questionText = text;
  return origin;
}

}  // namespace

std::string OriginsPath(const std::string& quizHostPath) { return quizHostPath + ".origin"; }

bool IsOriginQuizKey(std::string_view key) {
  if (key.size() < 6 || key.size() > 4096 || key[0] != '/' || !EndsInVlx(key)) return false;
  for (char c : key)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  std::size_t at = 0;
  while (at < key.size()) {  // every component a real name
    const std::size_t slash = key.find('/', at + 1);
    const std::string_view part =
        key.substr(at + 1, slash == std::string_view::npos ? slash : slash - at - 1);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    at = slash;
  }
  return true;
}

std::string FormatOrigins(const std::vector<Origin>& origins) {
  std::string out(kOriginsHeading);
  out += '\n';
  for (const Origin& o : origins) {
    AppendField(out, o.quizKey);
    out += '\t';
    out += std::to_string(o.question);
    out += '\t';
    AppendField(out, o.questionText);
    out += '\n';
  }
  return out;
}

bool ReadOrigins(const std::string& path, std::vector<Origin>& origins) {
  origins.clear();
  // One planted by another user (a shared quiz directory) would send this
  // user's tries wherever it says.
  if (!hostfiles::IsOwnFile(path)) return false;
  std::string partial;
  bool headed = false, bad = false;
  auto line = [&](std::string_view text) {
    if (bad) return;
    if (!headed) {
      headed = text == kOriginsHeading;
      bad = !headed;
    } else if (origins.size() == kMostOrigins) {
      bad = true;
    } else {
      origins.push_back(ParseOrigin(text));
    }
  };
  auto take = [&](std::string_view piece) {
    while (!bad && !piece.empty()) {
      const std::size_t end = piece.find('\n');
      if (end == std::string_view::npos) {
        partial.append(piece);
        if (partial.size() > 64 * 1024) bad = true;  // no line of ours is that long
        return;
      }
      if (partial.empty()) {
        line(piece.substr(0, end));
      } else {
        partial.append(piece.substr(0, end));
        line(partial);
        partial.clear();
      }
      piece.remove_prefix(end + 1);
    }
  };
  // A file found bad is read no further, however long it is.
  const int error = hostfiles::ReadInPieces(path, take, &bad);
  if (error || bad || !headed) {
    origins.clear();
    return false;
  }
  return true;
}

namespace {

// What the play screen's tries share: the open history, and the quiz last
// looked up.
struct Session {
  hostfiles::RecordAppender history;
  bool enabled = true;  // VELTRIX_HISTORY, read at each look-up
  std::string historyPath;
  std::string dosQuizPath;
  std::string quizKey;    // blanked as a field is
  std::string keyField;   // quizKey and the TAB after it: a try's line takes both
  std::vector<Origin> origins;  // the quiz's side file, when it is a review
  std::string quizDos;                  // the quiz's DOS path, upper case
  std::vector<std::string> originsDos;  // each origin's, when it lies beside the review
  std::chrono::steady_clock::time_point lookedUp;
  bool known = false;
  std::string questionText;  // the try's, as the history writes it
  std::string line;
  std::string time;  // the last time stamp made, and the TAB after it
  std::chrono::steady_clock::time_point timeValidUntil;
};

Session& TheSession() {
  static Session session;
  return session;
}

constexpr std::chrono::seconds kLookUpAgain{2};

// Code page 437 text converted onto the end of the line, TAB, CR and LF in
// it made blanks as it lands: the line is not searched for them again.
// A UTF-8 quiz's text goes in as it is.
void AppendTextField(std::string& line, std::string_view text, bool utf8) {
  const std::size_t from = line.size();
  if (utf8)
    line.append(text);
  else
    textconv::Cp437ToUtf8(text, line);
  for (std::size_t at = from; at < line.size(); ++at)
    if (IsBreak(line[at])) line[at] = ' ';
}

void AppendNumber(std::string& line, int value) {
  char digits[12];
  char* at = digits + sizeof digits;
  const bool negative = value < 0;
  unsigned v = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do *--at = static_cast<char>('0' + v % 10);
  while ((v /= 10) != 0);
  if (negative) *--at = '-';
  line.append(at, static_cast<std::size_t>(digits + sizeof digits - at));
}

}  // namespace

void StartTries() { TheSession().known = false; }

int RecordTry(std::string_view dosQuizPath, int question, bool right, std::string_view questionText,
              std::string_view storedAnswer, std::string_view typedAnswer, bool utf8) {
  Session& session = TheSession();
  const auto now = std::chrono::steady_clock::now();
  if (!session.known || session.dosQuizPath != dosQuizPath ||
      now - session.lookedUp >= kLookUpAgain) {
    session.known = false;
    session.enabled = HistoryEnabled();
    if (!session.enabled) {
      session.dosQuizPath = dosQuizPath;
      session.lookedUp = now;
      session.known = true;
      return 0;
    }
    session.historyPath = HistoryPath();
    if (session.historyPath.empty()) return ENOENT;
    std::string quizPath;
    if (dos::HostPathOf(dosQuizPath, quizPath) != dos::kOk) return ENOENT;
    session.dosQuizPath = dosQuizPath;
    session.quizKey = QuizKey(quizPath);
    session.keyField = session.quizKey + '\t';
    session.quizDos = dosQuizPath;
    for (char& c : session.quizDos)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!IsDosQuizPath(session.quizDos)) session.quizDos.clear();  // no drive: no DOS path to share
    ReadOrigins(OriginsPath(quizPath), session.origins);
    // An origin in the review's own folder (the quiz directory, where
    // review writes it) has a DOS path there too.
    session.originsDos.assign(session.origins.size(), std::string());
    const std::size_t slash = session.quizKey.rfind('/');
    const std::size_t backslash = session.quizDos.rfind('\\');
    for (std::size_t i = 0; i < session.origins.size() && slash != std::string::npos &&
                            backslash != std::string::npos;
         ++i) {
      const std::string& key = session.origins[i].quizKey;
      std::string name;
      if (key.size() > slash && key.compare(0, slash + 1, session.quizKey, 0, slash + 1) == 0 &&
          key.find('/', slash + 1) == std::string::npos &&
          dos::DosNameOfHostFile(key, name) == dos::kOk)
        if (IsDosQuizPath(session.quizDos.substr(0, backslash + 1) + name))
          session.originsDos[i] = session.quizDos.substr(0, backslash + 1) + name;
    }
    session.lookedUp = now;
    session.known = true;
  }
  if (!session.enabled) return 0;

  // Tries in a burst within one second share their time stamp: it is made
  // again (four clock reads) only once the second it names may have ended.
  if (session.time.empty() || now >= session.timeValidUntil) {
    const std::uint32_t hundredths = platform::ClockHundredths();
    const platform::LocalDateTime when = platform::Now();
    session.time = FormatTime(when);
    session.time += '\t';
    const auto second = static_cast<std::uint32_t>((when.hour * 60 + when.minute) * 60 + when.second);
    // What is left of that second, a hundredth short to be sure.
    session.timeValidUntil =
        second == hundredths / 100 ? now + std::chrono::milliseconds((99 - hundredths % 100) * 10)
                                   : now;
  }
  // The line is made in the session's buffer, field by field, each text
  // converted straight into it (FormatLine's layout).
  session.questionText.clear();
  AppendTextField(session.questionText, questionText, utf8);
  std::string& line = session.line;
  line.clear();
  line += session.time;
  // A review's pair counts for the question it came from, while it is the
  // same question.
  const Origin* origin = nullptr;
  const std::string* dosPath = &session.quizDos;
  if (question >= 1 && static_cast<std::size_t>(question) <= session.origins.size()) {
    const Origin& o = session.origins[static_cast<std::size_t>(question - 1)];
    // Only to a quiz beside the review quiz, in the quiz directory: a side
    // file must not make a later review read a quiz from anywhere else.
    const std::size_t slash = session.quizKey.rfind('/');
    const bool beside = slash != std::string::npos && o.quizKey.size() > slash + 1 &&
                        o.quizKey.compare(0, slash + 1, session.quizKey, 0, slash + 1) == 0 &&
                        o.quizKey.find('/', slash + 1) == std::string::npos;
    if (beside && o.question >= 1 && o.questionText == session.questionText) {
      origin = &o;
      dosPath = &session.originsDos[static_cast<std::size_t>(question - 1)];
    }
  }
  if (origin) {
    AppendField(line, origin->quizKey);
    line += '\t';
    AppendNumber(line, origin->question);
  } else {
    line += session.keyField;
    AppendNumber(line, question);
  }
  line += right ? "\t1\t" : "\t0\t";
  line += session.questionText;
  line += '\t';
  AppendTextField(line, storedAnswer, utf8);
  line += '\t';
  AppendTextField(line, typedAnswer, utf8);
  // Set at the look-up only when IsDosQuizPath holds: no breaks in it.
  if (!dosPath->empty()) {
    line += '\t';
    line += *dosPath;
  }
  line += '\n';
  return session.history.Append(session.historyPath, line);
}

int AppendTry(const Try& entry) {
  Session& session = TheSession();
  // The path as RecordTry finds it; looked up for each line, as a line
  // brought in costs its write anyway.
  const std::string path = HistoryPath();
  if (path.empty()) return ENOENT;
  FormatLine(entry, session.line);
  return session.history.Append(path, session.line);
}

void EndSession() {
  Session& session = TheSession();
  session.history.Close();
  session.known = false;
  session.origins.clear();
  session.time.clear();
}

}  // namespace history
