// Deleting and adding, killed with SIGKILL at many points: every time the
// quiz file is whole, old or new, and while pairs are being added it is the
// old file plus whole pairs, never half of one. (The exit's files are killed
// the same way in atomic_write_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "storage/quiz_edit.h"
#include "storage/quizfile.h"
#include "storage/records.h"
#include "tests/unit/editor_support.h"
#include "tests/unit/kill_support.h"
#include "tests/unit/test_support.h"

using namespace testing_support;

namespace {

std::string Question(int k) { return std::string(60, 'q') + std::to_string(k); }
std::string Answer(int k) { return std::string(40, 'a') + std::to_string(k); }
std::string Pairs(int first, int last) {
  std::string s;
  for (int k = first; k <= last; ++k) s += Question(k) + "\r\n" + Answer(k) + "\r\n";
  return s;
}
std::string Quiz(int count, int first, int last) {
  return "Killed\r\n" + std::to_string(count) + "\r\n" + Pairs(first, last);
}

// Reads a quiz file of these pairs: its count line, and the numbers of its
// pairs in file order. False when anything in it is not a whole pair.
bool ReadPairs(const std::string& bytes, int& count, std::vector<int>& numbers) {
  numbers.clear();
  const std::string head = "Killed\r\n";
  if (bytes.compare(0, head.size(), head) != 0) return false;
  std::size_t at = head.size();
  std::size_t end = bytes.find("\r\n", at);
  if (end == std::string::npos) return false;
  count = std::atoi(bytes.c_str() + at);
  at = end + 2;
  while (at < bytes.size()) {
    const std::size_t qEnd = bytes.find("\r\n", at);
    if (qEnd == std::string::npos) return false;
    const std::size_t aEnd = bytes.find("\r\n", qEnd + 2);
    if (aEnd == std::string::npos) return false;
    const int k = std::atoi(bytes.c_str() + at + 60);
    if (bytes.compare(at, aEnd + 2 - at, Pairs(k, k)) != 0) return false;
    numbers.push_back(k);
    at = aEnd + 2;
  }
  return true;
}

class KilledEdit : public EditorTest {
 protected:
  // Runs `pass` in a child over and over and kills it at a point drawn
  // from three times the pass's length, 150 times; `check` looks at what
  // the kill left.
  void KillRounds(const std::function<void()>& pass, const std::function<void(int)>& check) {
    // The shortest of three passes: the first one of a process also pays
    // for its start.
    long passMicros = LONG_MAX;
    for (int i = 0; i < 3; ++i) {
      auto started = std::chrono::steady_clock::now();
      pid_t timing = fork();
      ASSERT_GE(timing, 0);
      if (timing == 0) {
        pass();
        _exit(0);
      }
      waitpid(timing, nullptr, 0);
      passMicros = std::min<long>(
          passMicros, std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started).count());
    }
    passMicros = std::max<long>(200, passMicros);
    unsigned seed = 4242;
    for (int round = 0; round < 150; ++round) {
      ASSERT_TRUE(KilledAtARandomMoment(seed, passMicros, [&] {
        dos::ResetFileLayer();
        for (;;) pass();
      }));
      SCOPED_TRACE("round " + std::to_string(round));
      check(round);
      if (HasFatalFailure()) return;
    }
  }

  static bool SiblingOfQuizThere() {
    for (const auto& e : std::filesystem::directory_iterator(HostPath("")))
      if (e.path().filename().string().rfind(".~GENERAL.VLX.", 0) == 0 &&
          e.path().extension() == ".tmp")
        return true;
    return false;
  }
};

TEST_F(KilledEdit, DeletingLeavesTheOldQuizOrTheNew) {
  const int n = 3000;
  LoadQuiz("GENERAL", Quiz(n, 1, n));
  // Each pass deletes the first question the file holds; a quiz running
  // out of questions is put back whole (one atomic replace).
  auto pass = [n] {
    std::int16_t count = 0;
    ReadQuizCount("C:\\QUIZ\\GENERAL.VLX", count);
    if (count < 10) {
      dos::TextFile full;
      dos::Assign(full, "C:\\QUIZ\\GENERAL.VLX");
      if (dos::Create(full) != dos::kOk || dos::Write(full, Quiz(n, 1, n)) != dos::kOk ||
          dos::Close(full) != dos::kOk)
        _exit(5);
      count = static_cast<std::int16_t>(n);
    }
    const int first = n - count + 1;
    std::int16_t newCount = 0;
    if (DeleteQuizPair(1, Question(first), Answer(first), newCount) != dos::kOk) _exit(3);
  };
  int deleted = 0;
  KillRounds(pass, [&](int) {
    const std::string quiz = FileBytes("GENERAL.VLX");
    std::int16_t count = 0;
    ASSERT_EQ(ReadQuizCount("C:\\QUIZ\\GENERAL.VLX", count), dos::kOk);
    ASSERT_GT(count, 0);
    ASSERT_TRUE(quiz == Quiz(count, n - count + 1, n)) << "quiz file of " << quiz.size() << " bytes";
    deleted = n - count;
    if (HostExists(HostPath("TEMPFILE.TMP"))) {
      const std::string temporary = FileBytes("TEMPFILE.TMP");
      const int left = std::atoi(temporary.c_str() + 8);
      ASSERT_TRUE(temporary == Quiz(left, n - left + 1, n)) << "temporary file of " << temporary.size() << " bytes";
    }
  });
  EXPECT_GT(deleted, 0) << "the kills fell after some deletions were done";
}

TEST_F(KilledEdit, AddingLeavesTheOldQuizPlusWholePairs) {
  const int n = 2500;
  LoadQuiz("GENERAL", Quiz(n, 1, n));
  // Each pass adds three pairs, numbered on from the last pair in the file,
  // and rewrites the count.
  auto pass = [] {
    AddedPairs added;
    for (int i = 0; i < 3; ++i) {
      QuizFileShape shape;
      MeasureQuizFile(shape);
      const int next = static_cast<int>(shape.lines - 2) / 2 + 1;
      if (AddQuizPair(added, Question(next), Answer(next)) != dos::kOk) _exit(3);
    }
    std::int16_t count = 0;
    if (RewriteQuizCount(added, count) != dos::kOk) _exit(4);
  };
  int midAppends = 0, midRewrite = 0;
  KillRounds(pass, [&](int) {
    const bool rewriting = SiblingOfQuizThere();
    // The old pairs and every pair added since, each one whole and once,
    // the counted ones first; the count covers at least the old pairs.
    const std::string quiz = FileBytes("GENERAL.VLX");
    int count = 0;
    std::vector<int> numbers;
    ASSERT_TRUE(ReadPairs(quiz, count, numbers)) << "quiz file of " << quiz.size() << " bytes";
    ASSERT_GE(count, n);
    ASSERT_LE(count, static_cast<int>(numbers.size()));
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], static_cast<int>(i) + 1);
    for (int k = 1; k <= n; ++k) ASSERT_EQ(numbers[k - 1], k);
    if (static_cast<int>(numbers.size()) > count) ++midAppends;
    if (rewriting) ++midRewrite;
    if (HostExists(HostPath("TEMPFILE.TMP"))) {
      const std::string temporary = FileBytes("TEMPFILE.TMP");
      int c = 0;
      std::vector<int> inTemporary;
      ASSERT_TRUE(ReadPairs(temporary, c, inTemporary)) << "temporary file of " << temporary.size() << " bytes";
      ASSERT_LE(c, static_cast<int>(inTemporary.size()));
    }
  });
  EXPECT_GT(midAppends, 0) << "some kills fell among the appends";
  EXPECT_GT(midRewrite, 0) << "some kills fell in the count rewrite";
}

}  // namespace
