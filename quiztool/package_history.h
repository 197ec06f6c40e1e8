// A deck package's review log and the answer history, both ways: the log's
// reviews of the cards an import takes become tries of the quiz it writes
// (import --history, counted by info), and a quiz's tries become the log
// and the schedule of the package export writes (export --history).
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quiztool/diagnostics.h"
#include "quiztool/formats/deck_package.h"

namespace quiztool {

// Whether a review log row is a review with a grade: an ease of 1 (again)
// to 4 (easy), and not an entry of a due date set by hand (type 4) or of a
// card rescheduled (type 5). Filtered-deck entries (type 3) count when the
// learner graded them.
bool IsGradedReview(int ease, int type);

// The reviews of an import's cards, gathered while the package is read,
// then written to the answer history as tries of the quiz written.
class ReviewImport {
 public:
  // Pair `question` (from 1) of the quiz, from the package's card `card`;
  // its texts as the quiz holds them, in code page 437 or, for a UTF-8
  // quiz, UTF-8 (an import that chooses at the end gives both).
  void Pair(long long card, int question, std::string_view questionText,
            std::string_view answerText, bool utf8 = false);
  // A row of the review log; rows of cards no pair came from are passed by.
  void Review(long long card, long long id, int ease, int type);

  long graded() const { return static_cast<long>(reviews_.size()); }
  long ungraded() const { return ungraded_; }
  long right() const { return right_; }
  // Rows whose time is before year 1 or after 9999 (no time stamp of the
  // history holds them): left out.
  long outOfRange() const { return outOfRange_; }

  // Appends to the answer history, under the quiz key `quizKey` and the
  // DOS path `dosPath` ("" for none), each review in time order as a try
  // at its second, right for grades 2 to 4, wrong for 1, with the pair's
  // texts and no typed answer, except those whose quiz, question and time
  // the history (every file of its folder) already holds. `added` and
  // `present` count them. false when the history could not be read or
  // written (reported, saying how many went in).
  // `utf8`: the quiz written is the UTF-8 one.
  bool Write(const std::string& quizKey, const std::string& dosPath, bool utf8,
             Diagnostics& diagnostics, long& added, long& present);

 private:
  struct Entry {
    long long seconds;
    long long card;
    bool right;
  };
  // Each quiz's pairs: the card's question, and the texts as the history
  // writes them, by question - 1.
  struct Side {
    std::unordered_map<long long, int> questionOfCard;
    std::vector<std::string> questions, answers;
  };
  Side sides_[2];  // code page 437, UTF-8
  std::vector<Entry> reviews_;
  long ungraded_ = 0, right_ = 0, outOfRange_ = 0;
};

// The DOS path the quiz program names the quiz at `hostPath` by when it
// plays it from its quiz directory (the options file's), as its tries
// carry it: "" when the quiz is elsewhere.
std::string DosPathInQuizDirectory(const std::string& hostPath);

// What an export with --history puts in the package: for each pair, its
// tries (the history's, in order) and its schedule after them, as review
// and due compute it (the default retention and parameters file, now);
// and `created`, the local
// midnight (seconds since 1970) the collection counts its days from: that
// of the first try's date, or of today.
bool ScheduleOfQuiz(const std::string& quizPath, std::vector<PackageCardLog>& cards,
                    long long& created, Diagnostics& diagnostics);

}  // namespace quiztool
