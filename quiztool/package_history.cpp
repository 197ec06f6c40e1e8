// A deck package's review log and the answer history, both ways.
#include "quiztool/package_history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "quiztool/history_report.h"
#include "quiztool/quiz_directory.h"
#include "quiztool/schedule/parameter_file.h"
#include "quiztool/schedule/review_cards.h"
#include "storage/history.h"

namespace quiztool {

bool IsGradedReview(int ease, int type) { return ease >= 1 && ease <= 4 && type != 4 && type != 5; }

void ReviewImport::Pair(long long card, int question, std::string_view questionText,
                        std::string_view answerText, bool utf8) {
  Side& side = sides_[utf8];
  side.questionOfCard[card] = question;
  side.questions.resize(static_cast<std::size_t>(question));
  side.answers.resize(static_cast<std::size_t>(question));
  history::TextFromQuiz(questionText, utf8, side.questions[static_cast<std::size_t>(question - 1)]);
  history::TextFromQuiz(answerText, utf8, side.answers[static_cast<std::size_t>(question - 1)]);
}

void ReviewImport::Review(long long card, long long id, int ease, int type) {
  if (!sides_[0].questionOfCard.count(card) && !sides_[1].questionOfCard.count(card)) return;
  if (!IsGradedReview(ease, type)) {
    ++ungraded_;
    return;
  }
  // The id is milliseconds since 1970; the history keeps whole seconds.
  const long long seconds = id / 1000 - (id % 1000 < 0 ? 1 : 0);
  if (history::TimeOfSeconds(seconds).empty()) {
    ++outOfRange_;
    return;
  }
  reviews_.push_back({seconds, card, ease >= 2});
  right_ += ease >= 2;
}

bool ReviewImport::Write(const std::string& quizKey, const std::string& dosPath, bool utf8,
                         Diagnostics& diagnostics, long& added, long& present) {
  const Side& side = sides_[utf8];
  const std::vector<std::string>& questions_ = side.questions;
  const std::vector<std::string>& answers_ = side.answers;

  added = present = 0;
  // The history is let go when the command is done with it.
  struct Closer {
    ~Closer() { history::EndSession(); }
  } closer;
  const std::string path = history::HistoryPath();
  if (path.empty()) {
    diagnostics.Error("--history", "there is no state directory for the answer history (HOME "
                                   "and XDG_STATE_HOME are unset); no try was written");
    return false;
  }
  // What the history holds of this quiz already, in every file of its
  // folder (another machine's tries of it too): its questions' times.
  // A try names its question as review and missed find it: by number while
  // the text is that question's, else by its text (a quiz imported again
  // may number its pairs otherwise).
  std::unordered_map<std::string_view, int> firstWithText;
  for (std::size_t k = questions_.size(); k-- > 0;) firstWithText[questions_[k]] = static_cast<int>(k + 1);
  // How many tries of each question and second it holds: a review of the
  // log stands for one of them, so that two reviews of one second in the
  // log are two tries, never one nor three.
  std::map<std::pair<int, long long>, long> held;
  std::string failed;
  const int read = history::ScanHistoryFolder(
      [&](const history::TryView& t) {
        long long seconds = 0;
        if (!history::SecondsOfTime(t.time, seconds)) return;
        int question = 0;
        if (t.question >= 1 && static_cast<std::size_t>(t.question) <= questions_.size() &&
            questions_[static_cast<std::size_t>(t.question - 1)] == t.questionText)
          question = t.question;
        else if (const auto found = firstWithText.find(t.questionText); found != firstWithText.end())
          question = found->second;
        if (question) ++held[{question, seconds}];
      },
      [&quizKey](std::string_view key) { return key == quizKey; }, &failed);
  if (read && read != ENOENT) {
    diagnostics.Error(failed, std::string("cannot read it: ") + std::strerror(read) +
                                  "; no try was written (the quiz was)");
    return false;
  }
  // In time order, as they were made; the ones of one second in the log's.
  std::stable_sort(reviews_.begin(), reviews_.end(),
                   [](const Entry& a, const Entry& b) { return a.seconds < b.seconds; });
  // Each review's question in the quiz written.
  std::vector<int> questionOf(reviews_.size());
  for (std::size_t k = 0; k < reviews_.size(); ++k) {
    const auto found = side.questionOfCard.find(reviews_[k].card);
    questionOf[k] = found == side.questionOfCard.end() ? 0 : found->second;
  }
  std::vector<bool> there(reviews_.size());
  for (std::size_t k = 0; k < reviews_.size(); ++k) {
    const auto found = held.find({questionOf[k], reviews_[k].seconds});
    if (found != held.end() && found->second > 0) {
      --found->second;
      there[k] = true;
      ++present;
    }
  }
  const long missing =
      static_cast<long>(std::count_if(questionOf.begin(), questionOf.end(), [](int q) { return q > 0; })) -
      present;
  present = 0;
  history::Try t;
  t.quizPath = quizKey;
  t.dosPath = dosPath;
  for (std::size_t k = 0; k < reviews_.size(); ++k) {
    const Entry& r = reviews_[k];
    if (!questionOf[k]) continue;  // a card of the quiz not chosen alone
    if (there[k]) {
      ++present;
      continue;
    }
    t.time = history::TimeOfSeconds(r.seconds);
    t.question = questionOf[k];
    t.right = r.right;
    t.questionText = questions_[static_cast<std::size_t>(t.question - 1)];
    t.storedAnswer = answers_[static_cast<std::size_t>(t.question - 1)];
    if (const int error = history::AppendTry(t)) {
      diagnostics.Error(path, std::string("cannot write it: ") + std::strerror(error) + "; " +
                                  WithThousands(added) + " of " + WithThousands(missing) +
                                  " tries were written (the quiz was); import again with "
                                  "--force --history to add the rest");
      return false;
    }
    ++added;
  }
  return true;
}

std::string DosPathInQuizDirectory(const std::string& hostPath) {
  const std::string directory = QuizDirectoryFromOptions();
  std::string hostDirectory;
  if (dos::HostPathOf(directory, hostDirectory) != dos::kOk) return "";
  const std::string path = dos::AbsoluteHostPath(hostPath);
  const std::size_t slash = path.rfind('/');
  std::string name;
  if (slash == std::string::npos ||
      !hostfiles::SameFile(slash ? path.substr(0, slash) : "/", hostDirectory) ||
      dos::DosNameOfHostFile(path, name) != dos::kOk)
    return "";
  // As the quiz program makes it: the directory, a backslash, the name as
  // its list shows it, in upper case.
  std::string dosPath = directory + "\\" + name;
  for (char& c : dosPath)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return dosPath;
}

bool ScheduleOfQuiz(const std::string& quizPath, std::vector<PackageCardLog>& cards,
                    long long& created, Diagnostics& diagnostics) {
  const std::string today = Today();
  // The parameters review takes without options: optimize's file, when
  // there is one, else the defaults.
  LoadedParameters parameters;
  if (!LoadParameters(ParameterChoice(), diagnostics, parameters)) return false;
  CardCollector collector(fsrs::kDefaultRetention, today, parameters.parameters, parameters.model,
                          parameters.fsrs7);
  if (!collector.AddQuiz(quizPath, diagnostics)) return false;
  cards.assign(collector.quizzes().front().pairs.size(), PackageCardLog());
  long firstDay = DayNumber(today);
  collector.onReview = [&](const QuizCards& quiz, std::size_t pair, const history::TryView& t,
                           int lastInterval) {
    PackageCardLog& card = cards[pair];
    PackageReviewRow row;
    history::SecondsOfTime(t.time, row.seconds);  // the reader took only times that read
    row.right = t.right;
    row.interval = quiz.cards[pair].interval;
    row.lastInterval = lastInterval;
    if (!t.right && !card.reviews.empty()) ++card.lapses;
    card.reviews.push_back(row);
    firstDay = std::min(firstDay, DayNumber(t.Date()));
  };
  if (collector.ReadHistory(diagnostics)) return false;
  // The collection counts its days from the local midnight of the first
  // try's date (or today's), so that every card's day is 0 or more.
  if (!history::SecondsOfTime(DateOfDay(firstDay) + "T00:00:00", created)) created = 0;
  const QuizCards& quiz = collector.quizzes().front();
  for (std::size_t k = 0; k < cards.size(); ++k) {
    cards[k].interval = quiz.cards[k].interval;
    cards[k].due = quiz.cards[k].DueDay() - firstDay;
  }
  return true;
}

}  // namespace quiztool
