// The cards that review and due schedule: every question of the quizzes
// asked for, each with its FSRS memory (quiztool/schedule/fsrs.h) after the tries the
// answer history holds for it. A card is a question of a quiz, named as
// missed names it: the question with the try's number when its text is the
// try's, else the first question with that text (a renumbered question is
// the same card); a try of a question no longer in its quiz counts for no
// card. The history is read once, a try at a time: memory follows the
// questions, not the history's lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quiztool/diagnostics.h"
#include "quiztool/schedule/fsrs.h"
#include "quiztool/quiz_model.h"
#include "storage/history.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace quiztool {

// Looks texts up by a view into the history's line, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct QuizCards {
  std::string path;  // as given, or the history's key
  std::string key;   // history::QuizKey
  std::string description;
  std::vector<QuizPair> pairs;     // as the quiz holds them now
  // The questions as the history writes them, one after another in one
  // buffer (a try's text is compared with its card's on every line: kept
  // together, the cards' texts come from memory in order).
  std::string textBytes;
  std::vector<std::uint32_t> textEnds;  // where each question's text ends
  std::string_view Text(std::size_t pair) const {
    const std::size_t begin = pair ? textEnds[pair - 1] : 0;
    return std::string_view(textBytes).substr(begin, textEnds[pair] - begin);
  }
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> firstWithText;
  std::vector<fsrs::Card> cards;   // one per pair
  // Reviews of cards already learnt, a day or more after their last try,
  // over the 30 days that end today: the retention the learner had.
  long recentReviews = 0;
  long recentRight = 0;
};

class CardCollector {
 public:
  // `today` is the local date of --now: tries dated after it are left out.
  // Without quizzes added, every quiz the history names that still exists
  // (a regular file, not itself a review quiz with its side file) is taken,
  // in the order the history first names them.
  CardCollector(double retention, std::string today, const fsrs::Parameters& parameters = {},
                fsrs::Model model = fsrs::Model::kFsrs6,
                const fsrs7::Weights& fsrs7 = fsrs7::DefaultWeights());

  // When set, each try that counts for a card is also handed here, in
  // history order: the card's quiz and pair, the try's day, right or wrong,
  // and its time stamp.
  std::function<void(std::size_t quiz, std::size_t pair, long day, bool right,
                     std::string_view time)>
      onTry;

  // A quiz named on the command line, read now. False when it cannot be
  // read (reported).
  bool AddQuiz(const std::string& path, Diagnostics& diagnostics);

  // Without quizzes added, after the history: a quiz of the quiz directory
  // that the history never named, all of its questions new. False when it
  // was named (or is a review quiz, or cannot be read).
  bool AddNeverNamed(const std::string& path);

  // One try of the history, in file order.
  void Take(const history::TryView& t);

  // Reads the history (every file of its folder, history::ScanHistoryFolder)
  // through Take.
  // 0, or the errno of a failed read (reported); a missing history is no
  // failure (no tries).
  int ReadHistory(Diagnostics& diagnostics);

  std::vector<QuizCards>& quizzes() { return quizzes_; }
  const fsrs::Scheduler& scheduler() const { return scheduler_; }
  long today() const { return todayNumber_; }

 private:
  QuizCards* QuizOf(std::string_view key);
  bool Load(QuizCards& quiz, Diagnostics* diagnostics);

  fsrs::Scheduler scheduler_;
  std::string today_;
  long todayNumber_;
  long recentFrom_;
  bool fromHistory_ = true;
  std::vector<QuizCards> quizzes_;
  // key: place in quizzes_, -1 none. Its keys stay where they are while it
  // grows (a node each), so recent_ may view them.
  std::unordered_map<std::string, long, TextHash, std::equal_to<>> index_;
  // The quizzes of recent lines, by a slot chosen from a key's length and a
  // few of its bytes. A history interleaves its quizzes line by line (a
  // review quiz alone spans several), so the quiz changes from one line to
  // the next: found here, it costs a comparison of the key, where index_
  // would hash the whole path on every line.
  struct Recent {
    std::string_view key;  // into index_
    long place = -1;
  };
  static constexpr int kRecentBits = 6;
  Recent recent_[1 << kRecentBits];
  static std::size_t RecentSlot(std::string_view key);
  std::string lastDate_;
  long lastDay_ = 0;
  bool lastDateTaken_ = false;
};

// A history time stamp ("2026-12-22T09:05:07+01:00") in seconds since
// 1970-01-01, as local time and as UTC. False when it is not one.
bool SecondsOf(std::string_view time, long long& local, long long& utc);

// The local date ("YYYY-MM-DD") of --now: an ISO 8601 date, or a date and
// time ("2026-12-25T08:30", seconds and a zone, "Z" or "+01:00", optional;
// a time with a zone is turned into local time). False when it is neither.
bool LocalDateOf(std::string_view when, std::string& date);

// What review and due share on their command lines: --now's check, the
// --retention option, and the local date --now names ("" for now).
CLI::Validator NowValidator();
void AddRetentionOption(CLI::App& command, double& retention);
std::string TodayOf(const std::string& now);

}  // namespace quiztool
