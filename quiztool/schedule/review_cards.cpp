// The cards of review and due, scheduled from the history.
#include "quiztool/schedule/review_cards.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "quiztool/history_report.h"
#include "quiztool/reshape.h"

namespace quiztool {

// Replays the answer history through the scheduler to give each question of each quiz its current
// card. Quizzes come from AddQuiz, or, when none was named, from the history itself as QuizOf
// meets their paths; AddNeverNamed adds files that neither has brought up. ReadHistory passes each
// try to Take, which finds the quiz, then the question, and updates that card. index_ maps a quiz
// key to its place in quizzes_, or to -1 for a key without a quiz, and recent_ is a small cache in
// front of it. Name the quizzes before reading the history, since the lines of others are passed
// over.
CardCollector::CardCollector(double retention, std::string today,
                             const fsrs::Parameters& parameters, fsrs::Model model,
                             const fsrs7::Weights& fsrs7)
    : scheduler_(retention, parameters, model, fsrs7),
      today_(std::move(today)),
      todayNumber_(DayNumber(today_)),
      recentFrom_(todayNumber_ - 29) {}

// With null diagnostics a failure is silent, for quizzes that nobody asked for by name. After a
// failure `quiz` may be partly filled; the callers drop it.
bool CardCollector::Load(QuizCards& quiz, Diagnostics* diagnostics) {
  QuizReader reader;
  if (diagnostics) {
    if (!OpenQuiz(reader, quiz.path, *diagnostics)) return false;
  } else if (reader.Open(quiz.path) != 0 || reader.failed()) {
    return false;
  }
  quiz.description = reader.description();
  const auto count = static_cast<std::size_t>(std::max<int>(reader.count(), 0));
  quiz.pairs.reserve(count);
  quiz.textEnds.reserve(count);
  quiz.firstWithText.reserve(count);
  std::string text;
  for (QuizPair pair; reader.Next(pair);) {
    history::TextFromCp437(pair.question, text);
    quiz.textBytes += text;
    // Texts lie end to end in textBytes and only their ends are kept: "ab" and "cde" give 2 and 5.
    quiz.textEnds.push_back(static_cast<std::uint32_t>(quiz.textBytes.size()));
    // try_emplace keeps the first of several questions with the same text, which is the one Take
    // falls back to.
    quiz.firstWithText.try_emplace(text, quiz.pairs.size());
    quiz.pairs.push_back(std::move(pair));
  }
  if (reader.failed()) {
    if (diagnostics) ReadToTheEnd(reader, quiz.path, *diagnostics);
    return false;
  }
  // One fresh card for each pair, at the same index; Take relies on the two matching.
  quiz.cards.resize(quiz.pairs.size());
  return true;
}

bool CardCollector::AddQuiz(const std::string& path, Diagnostics& diagnostics) {
  // Set even if this quiz then fails to load: naming a quiz at all stops the history from bringing
  // in others.
  fromHistory_ = false;
  QuizCards quiz;
  quiz.path = path;
  quiz.key = history::QuizKey(path);
  const auto named = index_.find(quiz.key);
  // A place of -1 does not count as named: an earlier lookup may have missed this key, and it is
  // replaced below.
  if (named != index_.end() && named->second >= 0) return true;  // named twice
  if (!Load(quiz, &diagnostics)) return false;
  index_[quiz.key] = static_cast<long>(quizzes_.size());
  quizzes_.push_back(std::move(quiz));
  for (Recent& recent : recent_) recent = {};  // one may hold the key as no quiz's
  return true;
}

bool CardCollector::AddNeverNamed(const std::string& path) {
  QuizCards quiz;
  quiz.path = path;
  quiz.key = history::QuizKey(path);
  // Any entry refuses the path, a -1 as well as a loaded quiz, so run this after ReadHistory for
  // the history's quizzes to be known.
  if (index_.find(quiz.key) != index_.end()) return false;
  bool regular = false;
  std::vector<history::Origin> origins;
  if (!dos::HostFileExists(path, &regular) || !regular ||
      history::ReadOrigins(history::OriginsPath(path), origins) || !Load(quiz, nullptr))
    return false;
  // A key not in index_ is in no slot of recent_ either.
  index_[quiz.key] = static_cast<long>(quizzes_.size());
  quizzes_.push_back(std::move(quiz));
  return true;
}

std::size_t CardCollector::RecentSlot(std::string_view key) {
  // The length and the last eight bytes (where the file names differ),
  // and eight from the middle (where the directories do).
  std::uint64_t tail = 0, middle = 0;
  // For 40 bytes, `tail` is bytes 32 to 39 and `middle` 16 to 23. From 8 to 15 bytes the two may
  // overlap, and a shorter key goes into `tail` alone.
  const std::size_t size = key.size();
  if (size >= 8) {
    std::memcpy(&tail, key.data() + size - 8, 8);
    std::memcpy(&middle, key.data() + (size >= 16 ? size / 2 - 4 : 0), 8);
  } else {
    std::memcpy(&tail, key.data(), size);
  }
  const std::uint64_t mixed = (tail ^ (middle * 31) ^ size) * 0x9E3779B97F4A7C15ull;
  // The top bits of the product are the best mixed, and kRecentBits of them number a slot. Two
  // keys may share one; QuizOf compares the whole key.
  return static_cast<std::size_t>(mixed >> (64 - kRecentBits));
}

// Null when the key has no quiz. The pointer lasts only until quizzes_ grows, which a later lookup
// can cause.
QuizCards* CardCollector::QuizOf(std::string_view key) {
  Recent& recent = recent_[RecentSlot(key)];
  if (recent.key.size() != key.size() || recent.key != key) {
    auto found = index_.find(key);
    if (found == index_.end()) {
      long place = -1;
      if (fromHistory_) {
        // A quiz the history names: taken when it is still there, as a plain
        // file (never a FIFO or a device), and is no review quiz.
        const std::string path(key);
        bool regular = false;
        std::vector<history::Origin> origins;
        if (dos::HostFileExists(path, &regular) && regular &&
            !history::ReadOrigins(history::OriginsPath(path), origins)) {
          QuizCards quiz;
          quiz.path = path;
          quiz.key = path;
          if (Load(quiz, nullptr)) {
            place = static_cast<long>(quizzes_.size());
            quizzes_.push_back(std::move(quiz));
          }
        }
      }
      // Misses are stored too, as -1, so a file that is gone or unreadable is tried once and not
      // again for each of its tries.
      found = index_.emplace(std::string(key), place).first;
    }
    recent = {found->first, found->second};
  }
  return recent.place < 0 ? nullptr : &quizzes_[static_cast<std::size_t>(recent.place)];
}

void CardCollector::Take(const history::TryView& t) {
  const std::string_view date = t.Date();
  if (date != lastDate_) {  // tries come in runs of the same day
    lastDate_ = date;
    // A date after today is skipped along with an invalid one. This comes before QuizOf, so such a
    // try never opens a quiz.
    lastDateTaken_ = date <= std::string_view(today_) && IsDate(date);
    if (lastDateTaken_) lastDay_ = DayNumber(date);
  }
  if (!lastDateTaken_) return;
  QuizCards* quiz = QuizOf(t.quizPath);
  if (!quiz) return;
  std::size_t at = 0;
  const std::size_t numbered = static_cast<std::size_t>(t.question - 1);
  // Number and text must both agree, which tells apart two questions with the same text. If
  // question 3 has since moved to place 5, the text lookup finds it at index 4.
  if (t.question >= 1 && numbered < quiz->pairs.size() && quiz->Text(numbered) == t.questionText) {
    at = numbered;
  } else if (auto found = quiz->firstWithText.find(t.questionText);
             found != quiz->firstWithText.end()) {
    at = found->second;
  } else {
    return;  // no longer in the quiz
  }
  fsrs::Card& card = quiz->cards[at];
  // Tested before Review changes the card: a first try and a repeat on the same day are not
  // counted. recentFrom_ is today less 29, so the window is 30 days with today.
  if (card.reviews > 0 && lastDay_ > card.lastDay && lastDay_ >= recentFrom_) {
    ++quiz->recentReviews;
    quiz->recentRight += t.right;
  }
  if (scheduler_.model() == fsrs::Model::kFsrs7) {
    long long local = 0, utc = 0;
    // An unreadable time becomes noon of the try's day, as in ReviewLog::Add.
    if (!SecondsOf(t.time, local, utc)) local = utc = static_cast<long long>(lastDay_) * 86400 + 43200;
    scheduler_.Review(card, lastDay_, local, utc, t.right);
  } else {
    scheduler_.Review(card, lastDay_, t.right);
  }
  if (onTry) onTry(static_cast<std::size_t>(quiz - quizzes_.data()), at, lastDay_, t.right, t.time);
}

int CardCollector::ReadHistory(Diagnostics& diagnostics) {
  // With quizzes named, the lines of the others are passed over.
  history::QuizFilter wanted;
  // QuizOf also fills the cache here, so Take's lookup of the same key is usually a plain
  // comparison.
  if (!fromHistory_) wanted = [this](std::string_view key) { return QuizOf(key) != nullptr; };
  std::string path;
  const int error = history::ScanHistoryFolder(
      [this](const history::TryView& t) { Take(t); }, wanted, &path);
  // No history yet is not an error: the cards stay new.
  if (error == ENOENT) return 0;
  if (error) diagnostics.Error(path, std::string("cannot read it: ") + std::strerror(error));
  return error;
}

namespace {

// Checks the length itself, so callers may pass any position. `value` may be overwritten even when
// the result is false.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int high, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return value <= high;
}

// Dates are written with four-digit years: a day, the forecast after it
// (at most 366 days) and the 30 days before it must all have one.
bool InReach(std::string_view date) {
  // Text order is day order for such dates. 366 days after 9998-12-30 is 9999-12-31, the last day
  // with a four-digit year.
  return IsDate(date) && date >= std::string_view("0001-01-01") &&
         date <= std::string_view("9998-12-30");
}

}  // namespace

// Takes only the 25-character form with a numeric offset and leaves both results alone otherwise.
// A second of 60 is let through for leap seconds.
bool SecondsOf(std::string_view time, long long& local, long long& utc) {
  int hour = 0, minute = 0, second = 0, hours = 0, minutes = 0;
  if (time.size() != 25 || !IsDate(time.substr(0, 10)) || time[10] != 'T' ||
      !Digits(time, 11, 2, 23, hour) || time[13] != ':' || !Digits(time, 14, 2, 59, minute) ||
      time[16] != ':' || !Digits(time, 17, 2, 60, second) || (time[19] != '+' && time[19] != '-') ||
      !Digits(time, 20, 2, 23, hours) || time[22] != ':' || !Digits(time, 23, 2, 59, minutes))
    return false;
  local = static_cast<long long>(DayNumber(time.substr(0, 10))) * 86400 + hour * 3600 +
          minute * 60 + second;
  // Local time runs ahead of UTC east of it, so the offset is subtracted: 01:30:00+02:00 is 5400 -
  // 7200 = -1800, or 23:30 the day before.
  utc = local - (hours * 3600 + minutes * 60) * (time[19] == '-' ? -1 : 1);
  return true;
}

// Accepts a bare date, a date and time without a zone, or one with "Z" or an offset. Only the
// zoned forms are converted. `date` may be set even when the result is false, if the day is out of
// reach.
bool LocalDateOf(std::string_view when, std::string& date) {
  if (when.size() < 10 || !IsDate(when.substr(0, 10))) return false;
  if (when.size() == 10) {
    date = when;
    return InReach(date);
  }
  int hour = 0, minute = 0, second = 0;
  if ((when[10] != 'T' && when[10] != ' ') || !Digits(when, 11, 2, 23, hour) ||
      when.size() < 16 || when[13] != ':' || !Digits(when, 14, 2, 59, minute))
    return false;
  std::string_view zone = when.substr(16);
  if (!zone.empty() && zone[0] == ':') {
    if (!Digits(zone, 1, 2, 60, second)) return false;
    // Drops ":SS", leaving just the zone. A fraction of a second would stay in front of it and be
    // refused.
    zone.remove_prefix(3);
  }
  if (zone.empty()) {  // local time already
    date = when.substr(0, 10);
    return InReach(date);
  }
  int offset = 0;
  if (zone != "Z") {
    int hours = 0, minutes = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
        !Digits(zone, 1, 2, 23, hours) || !Digits(zone, 4, 2, 59, minutes))
      return false;
    offset = (hours * 60 + minutes) * (zone[0] == '-' ? -1 : 1);
  }
  // The day can change on conversion: 23:30Z on May 1 is May 2 where local time is two hours
  // ahead.
  const std::time_t utc = static_cast<std::time_t>(DayNumber(when.substr(0, 10))) * 86400 +
                          hour * 3600 + minute * 60 + second - offset * 60;
  std::tm local{};
  if (!localtime_r(&utc, &local)) return false;
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  date = text;
  return InReach(date);
}

}  // namespace quiztool
